#pragma once
// A started game on the harness: start-up over a fresh documents directory, then the game
// scene opened by name as the picker opens it, drawn offscreen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "app/start-up.hpp"
#include "engine/testing/harness.hpp"
#include "game/class-board.hpp"
#include "game/class-piece.hpp"
#include "game/class-sidemenu.hpp"
#include "game/game-initialize.hpp"
#include "net/qel-analytics.hpp"

namespace tilsora::testing_support {

inline constexpr int kEasyId = 1;
// A hand-held device, whose screen turns with it (a desktop's does not).
inline constexpr const char* kTurningModel = "Nexus 7";

struct GameRig {
    std::unique_ptr<engine::Harness> harness;
    std::unique_ptr<App> app;

    // A screen of other proportions than the content area (pixelWidth, pixelHeight) shows
    // bands beside or above and below it.
    // The model decides the device flags (a desktop counts as an Android device).
    explicit GameRig(float width = 480, float height = 320, int pixelWidth = 0, int pixelHeight = 0,
                     const std::string& language = "en", const std::string& model = "Desktop") {
        engine::HarnessOptions ho;
        ho.contentWidth = width;
        ho.contentHeight = height;
        ho.pixelWidth = pixelWidth;
        ho.pixelHeight = pixelHeight;
        harness = std::make_unique<engine::Harness>(ho);
        const int screenWidth = pixelWidth > 0 ? pixelWidth : int(width);
        const int screenHeight = pixelHeight > 0 ? pixelHeight : int(height);
        CommandLine options;
        // the reachability probe knocks on a closed port of this machine, never a public host
        options.probeHost = "127.0.0.1:9";
        options.screenWidth = screenWidth;
        options.screenHeight = screenHeight;
        engine::SystemConfig sc;
        sc.documentsDirectory = harness->documentsDir().string();
        sc.resourcesDirectory = TILSORA_RESOURCES_DIR;
        sc.temporaryDirectory = harness->temporaryDir().string();
        sc.cachesDirectory = harness->cachesDir().string();
        sc.screenWidth = screenWidth;
        sc.screenHeight = screenHeight;
        sc.appVersion = "1.0";
        sc.model = model;
        sc.language = language;
        engine::ManualClock* clock = &harness->clock();
        sc.timeSource = [clock] { return std::int64_t(clock->epochSeconds()); };
        app = startUp(options, harness->runtime(), std::make_unique<engine::SystemInfo>(sc));
        harness->advance(100);
        app->settings->set("settings", "difficulty", kEasyId);
    }
    ~GameRig() {
        harness.reset();  // scenes first: they hold the app
        app.reset();
    }

    // Opens the game as the picker does and lets the effect finish.
    GameScene* open(const std::string& name, const std::string& sys = "resources") {
        engine::SceneOptions o;
        o.effect = "zoomInOut";
        o.time = 500;
        o.params.values = {{"name", name}, {"sys", sys}, {"scene", "game-pickPuzzle"}};
        app->runtime.scenes().gotoScene(kGameSceneName, o);
        harness->advance(600);
        return scene();
    }
    GameScene* scene() const {
        return dynamic_cast<GameScene*>(app->runtime.scenes().find(kGameSceneName));
    }

    // Events the analytics facade passed on with this name.
    std::vector<nlohmann::json> events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : app->analyticsLog->events())
            if (e.name == name) out.push_back(e.params);
        return out;
    }

    void tapCentre(const engine::DisplayObject& o) {
        const engine::Bounds b = o.contentBounds();
        harness->tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }

    // Steps in frames of 10 ms until the condition holds; returns the time it took.
    template <class F>
    double until(F condition, double limitMs = 20000) {
        const double start = harness->clock().now();
        while (!condition() && harness->clock().now() - start < limitMs) harness->advance(10);
        return harness->clock().now() - start;
    }
};

// A plain JPEG picture of the given size in <dir>/images/puzzleImages/<title>.jpg.
inline void writePicture(const std::filesystem::path& dir, const std::string& title, int w, int h) {
    std::filesystem::create_directories(dir / "images/puzzleImages");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 40, 120, 200));
    const std::string path = (dir / "images/puzzleImages" / (title + ".jpg")).string();
    ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 80), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// The colour of cell (i, j) (from 0) in the picture below.
inline std::array<int, 3> cellColour(int i, int j) { return {40 + 50 * i, 30 + 60 * j, 200 - 35 * i}; }

// A picture whose every Easy cell (5 x 4) is a flat colour of its own; with `stripes`, the
// middle cell also holds a patch of one-pixel black and white columns (kStripes).
struct StripePatch {
    int x = 410, y = 150, size = 64;
};
inline constexpr StripePatch kStripes{};
inline void writeCellPicture(const std::filesystem::path& dir, const std::string& title, bool stripes = false) {
    std::filesystem::create_directories(dir / "images/puzzleImages");
    const int w = 1000, h = 560;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            const SDL_Rect r{i * w / 5, j * h / 4, w / 5, h / 4};
            const auto c = cellColour(i, j);
            SDL_FillRect(s, &r, SDL_MapRGB(s->format, Uint8(c[0]), Uint8(c[1]), Uint8(c[2])));
        }
    for (int x = 0; stripes && x < kStripes.size; ++x) {
        const SDL_Rect r{kStripes.x + x, kStripes.y, 1, kStripes.size};
        const Uint8 v = x % 2 ? 255 : 0;
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, v, v, v));
    }
    const std::string path = (dir / "images/puzzleImages" / (title + ".jpg")).string();
    ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

}  // namespace tilsora::testing_support
