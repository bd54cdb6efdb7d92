#pragma once
// The game program started on a fresh documents directory, in a 1280 x 720 window of the
// 570 x 320 content area, on the manual clock: what the game benchmarks measure over.
#include <memory>

#include "app/start-up.hpp"
#include "engine/testing/harness.hpp"

namespace tilsora {

struct StartedApp {
    std::unique_ptr<engine::Harness> harness;
    std::unique_ptr<App> app;

    explicit StartedApp(CommandLine options = {}) {
        engine::HarnessOptions ho;
        ho.contentWidth = 570;
        ho.contentHeight = 320;
        ho.pixelWidth = 1280;
        ho.pixelHeight = 720;
        harness = std::make_unique<engine::Harness>(ho);
        engine::SystemConfig sc;
        sc.documentsDirectory = harness->documentsDir().string();
        sc.resourcesDirectory = TILSORA_RESOURCES_DIR;
        sc.temporaryDirectory = harness->temporaryDir().string();
        sc.cachesDirectory = harness->cachesDir().string();
        sc.screenWidth = 1280;
        sc.screenHeight = 720;
        sc.appVersion = "1.0";
        sc.language = "en";
        app = startUp(std::move(options), harness->runtime(), std::make_unique<engine::SystemInfo>(sc));
        harness->advance(100);
    }
    ~StartedApp() {
        harness.reset();  // scenes first: they hold the app
        app.reset();
    }
};

}  // namespace tilsora
