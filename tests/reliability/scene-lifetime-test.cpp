// Nothing runs on a scene that has gone: what a scene started (an alert's question, a
// timer, a transition of an object outside its view, a guarded callback) is dropped unrun
// once the scene is unloaded.
#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"
#include "game/game-options.hpp"
#include "tests/game/game-scene-rig.hpp"

namespace tilsora {
namespace {

using testing_support::GameRig;

// A scene that records, through a shared log that outlives it, what ran on it.
struct Probe : engine::Scene {
    std::shared_ptr<std::vector<std::string>> log;
    explicit Probe(std::shared_ptr<std::vector<std::string>> l) : log(std::move(l)) {}
    ~Probe() override { log->push_back("gone"); }
    void note(const char* what) { log->push_back(what); }
};

TEST(SceneLifetime, WhatAnUnloadedSceneStartedNeverRunsOnIt) {
    engine::Harness h;
    auto& rt = h.runtime();
    auto log = std::make_shared<std::vector<std::string>>();
    rt.scenes().registerScene("probe", [log] { return std::make_unique<Probe>(log); });
    rt.scenes().registerScene("other", [] { return std::make_unique<engine::Scene>(); });
    rt.scenes().gotoScene("probe");
    h.step();
    auto* probe = static_cast<Probe*>(rt.scenes().find("probe"));
    ASSERT_NE(probe, nullptr);

    // Everything here captures the scene itself, as scene code does.
    rt.alerts().show("t", "m", {"Ok"}, [probe](int) { probe->note("alert"); }, probe->owner());
    rt.timers().performWithDelay(500, [probe] { probe->note("timer"); }, 1, probe->owner());
    auto elsewhere = std::make_shared<engine::Rect>(10, 10);
    rt.stage()->insert(elsewhere);  // not in the scene's view: unloading the view misses it
    engine::TransitionParams p;
    p.x = 100;
    p.time = 500;
    p.owner = probe->owner();
    p.onComplete = [probe] { probe->note("transition"); };
    rt.transitions().to(elsewhere, p);
    std::function<void(int)> request = probe->guard([probe](int) { probe->note("request"); });
    std::function<bool()> answer = probe->guard([probe] { probe->note("answer"); return true; });

    rt.scenes().gotoScene("other");
    h.step();
    rt.scenes().removeHidden();
    h.step();
    ASSERT_EQ(*log, std::vector<std::string>{"gone"});
    const float xWhenGone = elsewhere->x;

    EXPECT_TRUE(rt.alerts().pending().empty()) << "the question went with its scene";
    EXPECT_FALSE(rt.alerts().any());
    EXPECT_FALSE(h.answer(1));
    h.advance(1000);
    request(200);
    EXPECT_FALSE(answer()) << "a guarded callback of a gone scene answers the default";
    EXPECT_EQ(*log, std::vector<std::string>{"gone"});
    EXPECT_EQ(elsewhere->x, xWhenGone) << "the transition ended where it was";
    EXPECT_LT(xWhenGone, 100);
}

TEST(SceneLifetime, CallbacksWithoutAnOwnerOrWithALiveOneStillRun) {
    engine::Harness h;
    auto& rt = h.runtime();
    int ran = 0;
    engine::Lifetime alive;
    rt.alerts().show("t", "m", {"Ok"}, [&](int) { ++ran; });
    EXPECT_TRUE(h.answer(1));
    rt.alerts().show("t", "m", {"Ok"}, [&](int) { ++ran; }, alive.owner());
    h.step();
    EXPECT_TRUE(h.answer(1));
    rt.timers().performWithDelay(10, [&] { ++ran; }, 1, alive.owner());
    h.advance(50);
    EXPECT_EQ(ran, 3);
    // An alert asked for by something already gone is not shown at all.
    engine::Lifetime gone;
    const engine::Owner owner = gone.owner();
    gone.end();
    EXPECT_EQ(rt.alerts().show("t", "m", {"Ok"}, [&](int) { ++ran; }, owner), 0);
    EXPECT_FALSE(rt.alerts().any());
}

// The game is paused, leave is tapped and, while its question is up, a low-memory warning
// unloads the hidden game. Answering "Ok" used to run the game's callback on the freed scene.
TEST(SceneLifetime, LowMemoryWhileTheLeaveQuestionIsUpTakesTheQuestionWithTheGame) {
    GameRig rig;
    ASSERT_NE(rig.open("Animals01"), nullptr);
    rig.scene()->pausegame();
    rig.harness->advance(600);
    auto& scenes = rig.app->runtime.scenes();
    auto* options = dynamic_cast<OptionsScene*>(scenes.find(kOptionsSceneName));
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(scenes.currentName(), kOptionsSceneName);
    options->leave();
    rig.harness->step();
    ASSERT_EQ(rig.harness->pendingAlerts().size(), 1u);

    rig.harness->lowMemory();
    rig.harness->advance(100);
    ASSERT_FALSE(scenes.isLoaded(kGameSceneName));
    EXPECT_TRUE(rig.harness->pendingAlerts().empty());
    EXPECT_FALSE(rig.harness->answer(1));
    rig.harness->advance(600);
    // The pause screen is still there and can go on: its game is gone, so to the pictures.
    EXPECT_EQ(scenes.currentName(), kOptionsSceneName);
    options->leave();
    rig.harness->advance(600);
    EXPECT_NE(scenes.currentName(), kOptionsSceneName);
}

}  // namespace
}  // namespace tilsora
