#pragma once
// A content server on 127.0.0.1 over a small content tree made by the test, and the game
// started over a fresh documents directory, pointed at that server.
#include <cstdio>
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/start-up.hpp"
#include "engine/testing/harness.hpp"
#include "net/qel-analytics.hpp"
#include "tests/app/temp-dir.hpp"
#include "tools/content-server/content-server.hpp"

namespace tilsora::testing_support {

inline void writeImageFile(const std::filesystem::path& path, int w, int h, bool png) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 120, 40));
    const int rc = png ? IMG_SavePNG(s, path.c_str()) : IMG_SaveJPG(s, path.c_str(), 80);
    SDL_FreeSurface(s);
    ASSERT_EQ(rc, 0) << IMG_GetError();
}

// Two digits, as picture numbers are written; built without the concatenation that sets off
// a false bounds warning in optimised builds.
inline std::string two(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return digits;
}

// The five picture records of a bundle, as the list gives them.
inline nlohmann::json bundleImages(const std::string& category) {
    nlohmann::json images = nlohmann::json::array();
    for (int i = 1; i <= 5; ++i)
        images.push_back({{"title", category + two(i)}, {"description", "Picture " + std::to_string(i) + " by Tester"}});
    return images;
}

// The files of a content tree below <root>/tilsora, with blanks in server names as "_".
struct ContentTree {
    TempDir dir;
    std::filesystem::path base() const { return dir.path / "tilsora"; }
    std::string server(std::string name) const {
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    }
    void list(const nlohmann::json& bundles) const {
        std::filesystem::create_directories(base());
        std::ofstream(base() / "imagelist.txt") << bundles.dump();
    }
    // A bundle's five pictures (and their twins unless told), lock and preview images.
    void bundle(const std::string& category, bool twins = true) const {
        for (int i = 1; i <= 5; ++i) {
            writeImageFile(base() / (server(category + two(i)) + ".jpg"), 64, 36, false);
            if (twins) writeImageFile(base() / (server(category + two(i)) + "@2x.jpg"), 128, 72, false);
        }
        writeImageFile(base() / (server(category) + "_lock.png"), 48, 27, true);
        writeImageFile(base() / (server(category) + ".png"), 64, 40, true);
    }
};

struct BundleRig {
    std::unique_ptr<engine::Harness> harness;
    std::unique_ptr<App> app;

    // Makes the harness; the documents directory may be prepared before start().
    BundleRig() {
        engine::HarnessOptions ho;
        ho.contentWidth = 480;
        ho.contentHeight = 320;
        harness = std::make_unique<engine::Harness>(ho);
    }
    ~BundleRig() {
        harness.reset();  // scenes first: they hold the app
        app.reset();
    }
    std::filesystem::path docs() const { return harness->documentsDir(); }

    // The state of a player who installed an earlier version: has run, never saw the
    // seasonal bundle.
    void earlierVersionPlayer() const {
        std::filesystem::create_directories(docs() / "images/puzzleImages");
        std::filesystem::create_directories(docs() / "images/downloadables");
        std::ofstream(docs() / "settings.ini") << R"({"hasRunBefore":1,"hasRunBeforeNoDownloadScene":1})";
    }

    // Start-up pointed at a content server (base address) and a probe host.
    void start(const std::string& contentServer, const std::string& probeHost) {
        CommandLine options;
        options.screenWidth = 480;
        options.screenHeight = 320;
        options.contentServer = contentServer;
        options.probeHost = probeHost;
        engine::SystemConfig sc;
        sc.documentsDirectory = harness->documentsDir().string();
        sc.resourcesDirectory = TILSORA_RESOURCES_DIR;
        sc.temporaryDirectory = harness->temporaryDir().string();
        sc.cachesDirectory = harness->cachesDir().string();
        sc.screenWidth = 480;
        sc.screenHeight = 320;
        sc.appVersion = "1.0";
        sc.language = "en";
        engine::ManualClock* clock = &harness->clock();
        sc.timeSource = [clock] { return std::int64_t(clock->epochSeconds()); };
        app = startUp(options, harness->runtime(), std::make_unique<engine::SystemInfo>(sc));
    }
    void start(const ContentServer& server) { start(server.baseUrl() + "/tilsora", "127.0.0.1:" + std::to_string(server.port())); }

    // Frames of 10 ms, each with a moment of real time for the loopback transfers, until
    // the condition holds or the limit (in frames) is reached; a slow machine (two busy cores
    // under the sanitizers) gets more frames, up to a minute of real time, so a transfer that
    // is merely slow does not fail the test.
    template <class F>
    bool until(F condition, int frames = 3000) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames || std::chrono::steady_clock::now() - start < std::chrono::seconds(60); ++i) {
            if (condition()) return true;
            harness->advance(10);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return condition();
    }

    std::vector<std::string> events(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : app->analyticsLog->events())
            if (e.name.rfind(prefix, 0) == 0) out.push_back(e.name);
        return out;
    }
};

// Every regular file below a directory with its contents, for before/after comparisons.
inline std::map<std::string, std::string> filesBelow(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); it != std::filesystem::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        out[std::filesystem::relative(it->path(), dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

}  // namespace tilsora::testing_support
