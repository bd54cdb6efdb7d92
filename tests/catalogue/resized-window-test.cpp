// The window resized while the game runs, as a player drags its edge: started at 1000 x 600
// and resized to 1280 x 720, every scene's edges follow the new screen's at once, in the
// scene on show and in those made afterwards: title bars span the screen, the layer that
// dims the scenes behind an alert covers it, buttons pinned to its edges keep to them.
#include <gtest/gtest.h>

#include "catalogue/game-pickPuzzle-slideView.hpp"
#include "progress/game-config.hpp"
#include "tests/catalogue/menu-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

namespace {

struct ResizedRig : GameRig {
    ResizedRig() : GameRig(512, 320, 1000, 600) { app->settings->set("settings", "isRandomPickPuzzle", 0); }
    engine::SceneManager& scenes() { return app->runtime.scenes(); }
    engine::Bounds screen() const { return app->runtime.renderer()->view().screen; }
    void go(const char* scene) {
        scenes().gotoScene(scene);
        harness->advance(800);
    }
    void resize(int w, int h) {
        app->runtime.input().push(engine::InputEvent::windowEvent(engine::WindowEventType::Resized, w, h));
        harness->advance(20);
    }
    engine::Bounds boundsOf(const std::string& name) const {
        auto o = harness->find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->contentBounds() : engine::Bounds{};
    }
    // The object spans the screen from edge to edge.
    void spans(const std::string& name) const {
        const engine::Bounds b = boundsOf(name), s = screen();
        EXPECT_NEAR(b.xMin, s.xMin, 0.5f) << name;
        EXPECT_NEAR(b.xMax, s.xMax, 0.5f) << name;
    }
};

TEST(ResizedWindow, EveryScenesEdgesFollowTheNewScreenAtOnce) {
    ResizedRig rig;
    const engine::Bounds first = rig.screen();
    ASSERT_NEAR(first.xMax - first.xMin, 1000 * 320.f / 600, 0.5f);

    // The menu on show: its buttons keep their corners, the wood fills the window.
    rig.go(kPickPuzzleScene);
    const engine::Bounds infoBefore = rig.boundsOf("menuInfo"), configBefore = rig.boundsOf("menuConfig");
    rig.resize(1280, 720);
    const engine::Bounds s = rig.screen();
    ASSERT_NEAR(s.xMax - s.xMin, 1280 * 320.f / 720, 0.5f);
    EXPECT_FLOAT_EQ(float(rig.app->globals.LEFT_X), s.xMin);
    EXPECT_FLOAT_EQ(float(rig.app->globals.SCREEN_WIDTH), s.xMax - s.xMin);
    const engine::Bounds info = rig.boundsOf("menuInfo"), config = rig.boundsOf("menuConfig");
    EXPECT_NEAR(s.xMax - info.xMax, first.xMax - infoBefore.xMax, 0.5f);
    EXPECT_NEAR(config.xMin - s.xMin, configBefore.xMin - first.xMin, 0.5f);
    rig.spans("background");
    // the menu's screens lie the new screen's width apart: the next one shows whole, alone
    rig.harness->drag(400, 200, 300, 200, 5);
    rig.harness->advance(800);
    for (const char* next : {"Nature", "Music"}) {
        const engine::Bounds b = rig.boundsOf(next);
        EXPECT_GT(b.xMin, s.xMin) << next;
        EXPECT_LT(b.xMax, s.xMax) << next;
    }
    EXPECT_LT(rig.boundsOf("Animals").xMax, s.xMin);
    rig.harness->drag(300, 200, 400, 200, 5);
    rig.harness->advance(800);
    // a window far wider than the content area: the next screen's piles stay out of sight
    rig.resize(2400, 720);
    const engine::Bounds wide = rig.screen();
    EXPECT_GT(rig.boundsOf("Nature").xMin, wide.xMax);
    rig.resize(1280, 720);

    // An alert over it dims the whole screen.
    rig.app->runtime.alerts().show("Tilsora", "A message", {"Ok"}, nullptr);
    rig.harness->advance(20);
    const engine::Bounds dim = rig.boundsOf("alertDim");
    EXPECT_NEAR(dim.xMin, s.xMin, 0.5f);
    EXPECT_NEAR(dim.xMax, s.xMax, 0.5f);
    ASSERT_TRUE(rig.harness->answer(1));

    // The settings built after the resize, then resized back while on show.
    rig.go(kConfigSceneName);
    rig.spans("titleBar");
    rig.resize(1000, 600);
    rig.spans("titleBar");
    const engine::Bounds back = rig.boundsOf("backButton");
    EXPECT_NEAR(back.xMin - rig.screen().xMin, 0.05f * 512 - (back.xMax - back.xMin) / 2 - s.xMin, 0.5f);

    // The picker on show, and an alert opened before the resize.
    rig.go(kPickPuzzleScene);
    rig.tapCentre(*rig.app->runtime.stage()->findByName("Animals"));
    rig.harness->advance(1000);
    ASSERT_EQ(rig.scenes().currentName(), kPickSlideViewScene);
    rig.app->runtime.alerts().show("Tilsora", "A message", {"Ok"}, nullptr);
    rig.harness->advance(20);
    rig.resize(1280, 720);
    rig.spans("pickerBar");
    rig.spans("alertDim");
    const engine::Bounds play = rig.boundsOf("pickerPlay");
    EXPECT_LT(rig.screen().xMax - play.xMax, 0.2f * (rig.screen().xMax - rig.screen().xMin));
}

}  // namespace
