// Picture bundles from the local content server, on the event thread, with the frames
// driven by the wall clock as the game's loop drives them:
//  - a whole bundle (five pictures and their twins) from the download button until the
//    picker scene is on show after its fade, with the longest frame meanwhile and while
//    the pictures are still coming (the window redraws once per frame);
//  - the seasonal update of the opening scene, whose blocking downloads stall the event
//    thread: its longest frame.
// The bundles are the generated ones (1024 x 576 pictures, 2048 x 1152 twins).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/start-up.hpp"
#include "catalogue/content-refresh.hpp"
#include "catalogue/game-download-bundle.hpp"
#include "catalogue/game-opening.hpp"
#include "engine/testing/harness.hpp"
#include "tools/content-server/content-server.hpp"

using namespace tilsora;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Landing : engine::Scene {};

struct ServedApp {
    ContentServer server{std::string(TILSORA_BINARY_DIR) + "/content"};
    std::unique_ptr<engine::Harness> harness;
    std::unique_ptr<App> app;

    explicit ServedApp(bool earlierVersion) {
        server.start();
        engine::HarnessOptions ho;
        ho.contentWidth = 570;
        ho.contentHeight = 320;
        ho.pixelWidth = 1280;
        ho.pixelHeight = 720;
        harness = std::make_unique<engine::Harness>(ho);
        if (earlierVersion) {
            fs::create_directories(harness->documentsDir() / "images/puzzleImages");
            fs::create_directories(harness->documentsDir() / "images/downloadables");
            std::ofstream(harness->documentsDir() / "settings.ini")
                << R"({"hasRunBefore":1,"hasRunBeforeNoDownloadScene":1})";
        }
        engine::SystemConfig sc;
        sc.documentsDirectory = harness->documentsDir().string();
        sc.resourcesDirectory = TILSORA_RESOURCES_DIR;
        sc.temporaryDirectory = harness->temporaryDir().string();
        sc.cachesDirectory = harness->cachesDir().string();
        sc.screenWidth = 1280;
        sc.screenHeight = 720;
        sc.appVersion = "1.0";
        sc.language = "en";
        CommandLine options;
        options.contentServer = server.baseUrl() + "/tilsora";
        options.probeHost = "127.0.0.1:" + std::to_string(server.port());
        app = startUp(options, harness->runtime(), std::make_unique<engine::SystemInfo>(sc));
        app->runtime.scenes().registerScene(bundle_scenes::kPicker, [] { return std::make_unique<Landing>(); });
    }
    ~ServedApp() {
        harness.reset();
        app.reset();
    }

    // One frame after the wall time since the last; returns that frame's own wall time.
    double frame(Clock::time_point& last) {
        // An idle loop sleeps until the next event: at least a millisecond between frames.
        std::this_thread::sleep_until(last + std::chrono::milliseconds(1));
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        harness->advance(gap);
        return std::chrono::duration<double, std::milli>(Clock::now() - now).count();
    }
};

void BM_WholeBundleUntilThePicker(benchmark::State& state) {
    ServedApp s(false);
    auto& scenes = s.app->runtime.scenes();
    Clock::time_point last = Clock::now();
    for (int i = 0; i < 200; ++i) s.frame(last);  // the opening's refresh is done
    double longest = 0, longestFetching = 0, frames = 0, over50 = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= 5; ++i) {
            for (const char* suffix : {".jpg", "@2x.jpg"})
                fs::remove(s.harness->documentsDir() / ("images/puzzleImages/Sea Life0" + std::to_string(i) + suffix));
        }
        s.app->runtime.scenes().removeScene(kDownloadBundleSceneName);
        engine::SceneOptions o;
        o.params.values = {{"imageCategory", "Sea Life"}, {"currentScreen", 1}};
        scenes.gotoScene(kDownloadBundleSceneName, o);
        for (int i = 0; i < 60; ++i) s.frame(last);  // the tile's flight and the preview
        auto* scene = dynamic_cast<DownloadBundleScene*>(scenes.find(kDownloadBundleSceneName));
        last = Clock::now();
        state.ResumeTiming();
        scene->download();
        while (scenes.currentName() != bundle_scenes::kPicker || scenes.busy()) {
            const bool fetching = scene->downloading();
            const double ms = s.frame(last);
            longest = std::max(longest, ms);
            if (fetching) longestFetching = std::max(longestFetching, ms);
            ++frames;
            if (ms > 50) ++over50;
        }
    }
    state.counters["longestFrameMs"] = longest;
    state.counters["longestWhileFetchingMs"] = longestFetching;
    state.counters["frames"] = frames;
    state.counters["framesOver50ms"] = over50;
}
BENCHMARK(BM_WholeBundleUntilThePicker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SeasonalUpdateLongestStall(benchmark::State& state) {
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ServedApp s(true);
        Clock::time_point last = Clock::now();
        s.frame(last);  // the opening scene is made
        auto* opening = dynamic_cast<OpeningScene*>(s.app->runtime.scenes().find(kOpeningSceneName));
        // The first frames show the opening and start its refresh, which holds the hand-over.
        for (int i = 0; i < 1000 && opening && opening->canGoToNextScreen(); ++i) s.frame(last);
        state.ResumeTiming();
        int frames = 0;
        while (opening && !opening->canGoToNextScreen() && frames++ < 100000) longest = std::max(longest, s.frame(last));
        state.PauseTiming();
        s.harness.reset();
        s.app.reset();
        state.ResumeTiming();
    }
    state.counters["longestFrameMs"] = longest;
}
BENCHMARK(BM_SeasonalUpdateLongestStall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
