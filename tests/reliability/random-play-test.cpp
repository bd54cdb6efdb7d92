// Long random play on a fixed seed, under the sanitizers in CI: taps, drags, keys, alert
// answers, suspends, low-memory warnings and scene jumps in any order. Nothing may crash,
// nothing may run on a scene that has gone. TILSORA_RANDOM_PLAY_STEPS and
// TILSORA_RANDOM_PLAY_SEED make longer or other runs (tools/reliability-long.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "app/library-reloadScene.hpp"
#include "catalogue/game-opening.hpp"
#include "catalogue/game-pickPuzzle.hpp"
#include "game/game-endscore.hpp"
#include "game/game-options.hpp"
#include "tests/game/game-scene-rig.hpp"

namespace tilsora {
namespace {

using testing_support::GameRig;

// Unset or empty gives the fallback. Text that does not begin with a number gives 0 instead, and
// anything after the digits is ignored: "500x" is read as 500.
long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

TEST(RandomPlay, ThousandsOfStepsWithLowMemorySuspendsAndSceneJumps) {
    const long steps = envNumber("TILSORA_RANDOM_PLAY_STEPS", 2500);
    // Cut to 32 bits, so -1 becomes 4294967295. A seed repeats its run with the same compiler and
    // standard library; elsewhere the distributions may draw differently, and so may the order in
    // which x() and y() are evaluated as arguments.
    const auto seed = std::uint32_t(envNumber("TILSORA_RANDOM_PLAY_SEED", 17));
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    // A whole number from 0 to n - 1. n must be at least 1, or the distribution's range is
    // invalid.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };

    GameRig rig;
    engine::Harness& h = *rig.harness;
    auto& scenes = rig.app->runtime.scenes();
    const float W = rig.app->runtime.contentWidth(), H = rig.app->runtime.contentHeight();
    auto x = [&] { return float(uniform(0, W)); };
    auto y = [&] { return float(uniform(0, H)); };
    rig.open("Animals01");

    std::map<std::string, int> done;
    for (long i = 0; i < steps; ++i) {
        // The width of each band below is its share in percent: 38 taps, 10 drags, down to 5
        // suspends. The bands must keep rising, as the first match wins.
        const int roll = pick(100);
        std::string what;
        if (roll < 38) {
            what = "tap";
            h.tap(x(), y());
        } else if (roll < 48) {
            what = "drag";
            h.drag(x(), y(), x(), y(), 1 + pick(6));
        } else if (roll < 62) {
            what = "wait";
            h.advance(uniform(16, 1500));
        } else if (roll < 68) {
            what = "key";
            h.key(pick(2) ? "back" : "menu");
        } else if (roll < 74) {
            what = "answer";
            // Buttons count from 1, hence the 1 + pick. With no alert up the step does nothing but
            // still counts as "answer" below.
            const auto pending = h.pendingAlerts();
            if (!pending.empty()) h.answer(1 + pick(int(pending.back().buttons.size())));
        } else if (roll < 79) {
            what = "suspend";
            h.suspend();
            h.advance(uniform(16, 300));
            h.resume();
        } else if (roll < 86) {
            what = "lowmemory";
            h.lowMemory();
        } else if (roll < 93) {
            what = "goto game";
            engine::SceneOptions o;
            static const char* kEffects[] = {"", "fade", "zoomInOut", "slideLeft", "crossFade"};
            o.effect = kEffects[pick(5)];
            o.time = uniform(0, 600);
            // The last two are there to be odd names, and one time in five the folder is
            // "documents", so failed openings are mixed in with good ones.
            static const char* kNames[] = {"Animals01", "Animals02", "NoSuchPicture", "../settings"};
            o.params.values = {{"name", kNames[pick(4)]}, {"sys", pick(5) ? "resources" : "documents"}};
            scenes.gotoScene(kGameSceneName, o);
        } else {
            what = "goto scene";
            static const char* kScenes[] = {kOpeningSceneName, kOptionsSceneName, kReloadSceneName,
                                            kPickPuzzleScene, kEndScoreSceneName};
            engine::SceneOptions o;
            const std::string name = kScenes[pick(5)];
            // The reload scene is told which scene to load and with what options; the other four
            // are entered without params.
            if (name == kReloadSceneName) o.params.values = {{"sceneName", kGameSceneName},
                                                             {"reloadOptions", {{"params", {{"name", "Animals01"}, {"sys", "resources"}}}}}};
            scenes.gotoScene(name, o);
        }
        ++done[what];
        h.step();
    }
    h.advance(2000);
    // Every kind of step ran, and the game still answers: a fresh game opens and shows.
    for (const char* kind : {"tap", "drag", "wait", "key", "answer", "suspend", "lowmemory", "goto game", "goto scene"})
        EXPECT_GT(done[kind], 0) << kind;
    while (!h.pendingAlerts().empty()) h.answer(1);
    // Opened on the same rig, after the leftover alerts are answered, so it starts from whatever
    // state the random steps left.
    EXPECT_NE(rig.open("Animals01"), nullptr);
    EXPECT_EQ(scenes.currentName(), kGameSceneName);
}

}  // namespace
}  // namespace tilsora
