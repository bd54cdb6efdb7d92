#pragma once
// The game started on the harness over a fresh documents directory, in a 1280 x 720 window
// (the 570 x 320 content area), for tests that go straight to one of its scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/start-up.hpp"
#include "engine/testing/harness.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"

namespace tilsora::testing_support {

struct SceneAppRig {
    std::unique_ptr<engine::Harness> harness;
    std::unique_ptr<App> app;

    explicit SceneAppRig(const std::string& language = "en") {
        engine::HarnessOptions ho;
        ho.contentWidth = 570;
        ho.contentHeight = 320;
        ho.pixelWidth = 1280;
        ho.pixelHeight = 720;
        harness = std::make_unique<engine::Harness>(ho);
        CommandLine options;
        // the reachability probe knocks on a closed port of this machine, never a public host
        options.probeHost = "127.0.0.1:9";
        engine::SystemConfig sc;
        sc.documentsDirectory = harness->documentsDir().string();
        sc.resourcesDirectory = TILSORA_RESOURCES_DIR;
        sc.temporaryDirectory = harness->temporaryDir().string();
        sc.cachesDirectory = harness->cachesDir().string();
        sc.screenWidth = 1280;
        sc.screenHeight = 720;
        sc.appVersion = "1.0";
        sc.language = language;
        app = startUp(options, harness->runtime(), std::make_unique<engine::SystemInfo>(sc));
        harness->advance(100);
    }
    ~SceneAppRig() {
        harness.reset();  // scenes first: they hold the app
        app.reset();
    }

    engine::SceneManager& scenes() { return app->runtime.scenes(); }
    void open(const std::string& name) {
        scenes().gotoScene(name);
        harness->input().settleScenes();
        harness->advance(50);
    }
    template <class S>
    S* scene(const std::string& name) const {
        return dynamic_cast<S*>(app->runtime.scenes().find(name));
    }
    std::string text(const char* key) const { return app->translator->getString(key); }

    // Events the analytics facade passed on with this name.
    std::vector<nlohmann::json> events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : app->analyticsLog->events())
            if (e.name == name) out.push_back(e.params);
        return out;
    }
    static engine::Vec2 centre(const engine::DisplayObject& o) {
        const engine::Bounds b = o.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void tap(const engine::DisplayObject& o) {
        const engine::Vec2 c = centre(o);
        harness->tap(c.x, c.y);
    }
};

}  // namespace tilsora::testing_support
