// Long random play on a fixed seed, under the sanitizers in CI: taps, drags, keys, alert
// answers, suspends, low-memory warnings, window resizes, dropped files and jumps to every scene (the game,
// the menu, the picture picker, the player's own puzzles, the bundle downloads from a content server on
// 127.0.0.1, the settings, the about page) in any order. Nothing may crash, nothing may run
// on a scene that has gone. TILSORA_RANDOM_PLAY_STEPS and
// TILSORA_RANDOM_PLAY_SEED make longer or other runs (tools/reliability-long.sh);
// TILSORA_RANDOM_PLAY_HOSTILE=cut|bomb|drip|slow|silent plays against the hostile content
// server in that mode instead ("silent": a probe host that never answers).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "app/library-reloadScene.hpp"
#include "catalogue/game-download-bundle.hpp"
#include "catalogue/game-opening.hpp"
#include "catalogue/game-pickPuzzle-create.hpp"
#include "catalogue/game-pickPuzzle-download.hpp"
#include "catalogue/game-pickPuzzle-slideView.hpp"
#include "catalogue/game-pickPuzzle.hpp"
#include "game/game-endscore.hpp"
#include "game/game-options.hpp"
#include "progress/game-about.hpp"
#include "progress/game-config.hpp"
#include "tests/catalogue/bundle-rig.hpp"
#include "tests/game/game-scene-rig.hpp"
#include "tests/reliability/hostile-server.hpp"

namespace tilsora {
namespace {

using namespace testing_support;

// Unset or empty gives the fallback. Text that does not begin with a number gives 0 instead, and
// anything after the digits is ignored: "500x" is read as 500.
long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

TEST(RandomPlay, ThousandsOfStepsWithLowMemorySuspendsAndSceneJumps) {
    const long steps = envNumber("TILSORA_RANDOM_PLAY_STEPS", 2500);
    const auto seed = std::uint32_t(envNumber("TILSORA_RANDOM_PLAY_SEED", 17));
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };

    // A content server with one bundle, so the downloads and the list refresh really run.
    ContentTree tree;
    tree.list(nlohmann::json::array({{{"category", "Sea Life"}, {"images", bundleImages("Sea Life")}}}));
    tree.bundle("Sea Life");
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    const char* hostileMode = std::getenv("TILSORA_RANDOM_PLAY_HOSTILE");
    std::unique_ptr<HostileServer> hostile;
    TempDir hostileLog;
    BundleRig rig;
    if (hostileMode && *hostileMode) {
        const std::string mode = hostileMode;
        hostile = std::make_unique<HostileServer>(tree.dir.path, mode == "silent" ? "plain" : mode,
                                                  hostileLog.path / "server.log", "", 3600);
        ASSERT_GT(hostile->port(), 0);
        const int probe = mode == "silent" ? hostile->silent() : hostile->port();
        rig.start("http://127.0.0.1:" + std::to_string(hostile->port()) + "/tilsora", "127.0.0.1:" + std::to_string(probe));
    } else {
        rig.start(server);
    }
    engine::Harness& h = *rig.harness;
    h.advance(100);
    rig.app->settings->set("settings", "difficulty", kEasyId);
    auto& scenes = rig.app->runtime.scenes();
    const float W = rig.app->runtime.contentWidth(), H = rig.app->runtime.contentHeight();
    auto x = [&] { return float(uniform(0, W)); };
    auto y = [&] { return float(uniform(0, H)); };
    auto openGame = [&](const std::string& name) {
        engine::SceneOptions o;
        o.effect = "zoomInOut";
        o.time = 500;
        o.params.values = {{"name", name}, {"sys", "resources"}, {"scene", kPickPuzzleScene}};
        scenes.gotoScene(kGameSceneName, o);
        h.advance(600);
        return dynamic_cast<GameScene*>(scenes.find(kGameSceneName));
    };
    openGame("Animals01");
    const std::string picture = std::string(TILSORA_RESOURCES_DIR) + "/images/puzzleImages/Animals02.jpg";
    const std::string notAPicture = std::string(TILSORA_RESOURCES_DIR) + "/no-such-file.txt";

    std::map<std::string, int> done, shown;
    for (long i = 0; i < steps; ++i) {
        const int roll = pick(100);
        std::string what;
        if (roll < 25) {
            what = "tap";
            h.tap(x(), y());
        } else if (roll < 35) {
            // A tap on something that answers touches, so every scene's buttons get pressed.
            what = "press";
            std::vector<engine::DisplayObject*> touchable;
            std::function<void(engine::DisplayObject&)> collect = [&](engine::DisplayObject& o) {
                if (!o.isVisible) return;
                if (o.onTouch) touchable.push_back(&o);
                if (auto* g = dynamic_cast<engine::Group*>(&o))
                    for (const auto& c : g->children()) collect(*c);
            };
            collect(*rig.app->runtime.stage());
            if (!touchable.empty()) {
                const engine::Bounds b = touchable[std::size_t(pick(int(touchable.size())))]->contentBounds();
                h.tap(float(uniform(b.xMin, b.xMax + 0.01)), float(uniform(b.yMin, b.yMax + 0.01)));
            }
        } else if (roll < 48) {
            what = "drag";
            h.drag(x(), y(), x(), y(), 1 + pick(6));
        } else if (roll < 62) {
            what = "wait";
            h.advance(uniform(16, 1500));
        } else if (roll < 68) {
            what = "key";
            h.key(pick(2) ? "back" : "menu");
        } else if (roll < 72) {
            what = "answer";
            const auto pending = h.pendingAlerts();
            if (!pending.empty()) h.answer(1 + pick(int(pending.back().buttons.size())));
        } else if (roll < 74) {
            what = "drop";
            h.drop(pick(3) ? picture : notAPicture);
        } else if (roll < 79) {
            what = "suspend";
            h.suspend();
            h.advance(uniform(16, 300));
            h.resume();
        } else if (roll < 85) {
            what = "lowmemory";
            h.lowMemory();
        } else if (roll < 86) {
            // The window dragged to another size, large ones included: every texture and
            // target of the renderer is made again at the new scale, and a few frames are
            // played there (pieces dragged, scenes changing) before it comes back to a
            // small size, so the run keeps its time.
            what = "resize";
            static const int kSizes[][2] = {{2560, 1440}, {3840, 2160}, {900, 1600}, {2560, 1080}, {200, 120}};
            const auto& size = kSizes[pick(5)];
            h.resize(size[0], size[1]);
            h.drag(x(), y(), x(), y(), 1 + pick(3));
            h.advance(uniform(16, 400));
            if (pick(2)) h.tap(x(), y());
            h.resize(pick(2) ? 480 : 720, pick(2) ? 320 : 480);
        } else if (roll < 91) {
            what = "goto game";
            engine::SceneOptions o;
            static const char* kEffects[] = {"", "fade", "zoomInOut", "slideLeft", "crossFade"};
            o.effect = kEffects[pick(5)];
            o.time = uniform(0, 600);
            static const char* kNames[] = {"Animals01", "Animals02", "NoSuchPicture", "../settings"};
            o.params.values = {{"name", kNames[pick(4)]}, {"sys", pick(5) ? "resources" : "documents"}};
            scenes.gotoScene(kGameSceneName, o);
        } else {
            what = "goto scene";
            static const char* kScenes[] = {kOpeningSceneName,  kOptionsSceneName,       kReloadSceneName,
                                            kPickPuzzleScene,   kEndScoreSceneName,      kCreateSceneName,
                                            kConfigSceneName,   kAboutSceneName,         kDownloadBundleSceneName,
                                            kPickSlideViewScene, kPickDownloadSceneName};
            engine::SceneOptions o;
            static const char* kMoreEffects[] = {"", "fade", "slideLeft"};
            o.effect = kMoreEffects[pick(3)];
            const std::string name = kScenes[pick(11)];
            if (name == kReloadSceneName) o.params.values = {{"sceneName", kGameSceneName},
                                                             {"reloadOptions", {{"params", {{"name", "Animals01"}, {"sys", "resources"}}}}}};
            if (name == kDownloadBundleSceneName) o.params.values = {{"imageCategory", pick(4) ? "Sea Life" : "Nowhere"}};
            if (name == kPickDownloadSceneName) o.params.values = {{"download", "Sea Life"}};
            if (name == kPickSlideViewScene)
                o.params.values = {{"imageCategory", "Animals"},
                                   {"imageList", {"Animals01.jpg", "Animals02.jpg", "NoSuchPicture.jpg"}},
                                   {"imageSystemDirectory", {"resources", "resources", "documents"}}};
            scenes.gotoScene(name, o);
        }
        ++done[what];
        h.step();
        ++shown[scenes.currentName()];
        // The loopback transfers get a moment of real time now and then.
        if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    h.advance(2000);
    // Every kind of step ran, and the game still answers: a fresh game opens and shows.
    for (const char* kind :
         {"tap", "press", "drag", "wait", "key", "answer", "drop", "suspend", "lowmemory", "resize", "goto game", "goto scene"})
        EXPECT_GT(done[kind], 0) << kind;
    // Every scene was on show at some point: none of the jumps was refused.
    for (const char* scene : {kGameSceneName, kPickPuzzleScene, kPickSlideViewScene, kCreateSceneName,
                              kDownloadBundleSceneName, kPickDownloadSceneName, kConfigSceneName, kAboutSceneName,
                              kOptionsSceneName, kEndScoreSceneName})
        EXPECT_GT(shown[scene], 0) << scene;
    while (!h.pendingAlerts().empty()) h.answer(1);
    EXPECT_NE(openGame("Animals01"), nullptr);
    EXPECT_EQ(scenes.currentName(), kGameSceneName);
}

}  // namespace
}  // namespace tilsora
