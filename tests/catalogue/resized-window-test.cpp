// The window resized while the game runs, as a player drags its edge: started at 1000 x 600
// and resized to 1280 x 720, every scene's edges follow the new screen's at once, in the
// scene on show and in those made afterwards: title bars span the screen, the layer that
// dims the scenes behind an alert covers it, buttons pinned to its edges keep to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "catalogue/game-download-bundle.hpp"
#include "catalogue/game-pickPuzzle-slideView.hpp"
#include "game/game-endscore.hpp"
#include "game/puzzle-game.hpp"
#include "progress/game-about.hpp"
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

// Scenes on show while the window changes shape, wider and then taller than the content
// area: the about scene's scrolling area stays the whole screen (its last line can still be
// scrolled into sight, its picture stays in the middle) and its back button keeps to its
// corner; the end sheet keeps to the screen's right and bottom edges, its top below the
// finished game's clock, and what it holds keeps its distance to the right edge; the bundle
// scene's bar stays along the screen's top edge with its title, its back button in its corner.
TEST(ResizedWindow, TheAboutListTheEndSheetAndTheBundleBarFollowTheScreenWhileOnShow) {
    using Check = std::function<void(ResizedRig&, const engine::Bounds& before, const engine::Bounds& after)>;
    // how far an object lies from the screen's right, bottom, left and top edges
    const auto gaps = [](const engine::Bounds& b, const engine::Bounds& s) {
        return std::array<float, 4>{s.xMax - b.xMax, s.yMax - b.yMax, b.xMin - s.xMin, b.yMin - s.yMin};
    };
    // an object whose distances to some of the screen's edges stay as they were
    struct Kept {
        const char* name;
        bool right, bottom, left, top;
    };
    struct Case {
        const char* scene;
        std::function<void(ResizedRig&)> open;
        std::vector<Kept> kept;
        Check check;
    };
    const Case cases[] = {
        {"about",
         [](ResizedRig& rig) { rig.go(kAboutSceneName); },
         {{"backButton", false, true, true, false}},
         [](ResizedRig& rig, const engine::Bounds&, const engine::Bounds& s) {
             auto* about = dynamic_cast<AboutScene*>(rig.scenes().find(kAboutSceneName));
             ASSERT_NE(about, nullptr);
             const auto& list = about->list();
             const engine::Bounds area = list->children().front()->contentBounds();
             EXPECT_NEAR(area.xMin, s.xMin, 0.5f);
             EXPECT_NEAR(area.xMax, s.xMax, 0.5f);
             EXPECT_NEAR(area.yMin, s.yMin, 0.5f);
             EXPECT_NEAR(area.yMax, s.yMax, 0.5f);
             EXPECT_NEAR(list->x + list->clip.xMin, s.xMin, 0.5f);
             EXPECT_NEAR(list->x + list->clip.xMax, s.xMax, 0.5f);
             EXPECT_NEAR(list->y + list->clip.yMax, s.yMax, 0.5f);
             const engine::Bounds logo = rig.boundsOf("logoQALT.png");
             EXPECT_NEAR((logo.xMin + logo.xMax) / 2, 512 / 2.f, 0.5f);
             // at the list's end its last line shows whole, an empty line or two above the
             // screen's bottom
             ASSERT_TRUE(list->scrollByKey("End"));
             const engine::Bounds last = about->creditLines().back()->contentBounds();
             EXPECT_LT(last.yMax + last.height(), s.yMax);
             EXPECT_GT(last.yMax, s.yMax - 0.2f * (s.yMax - s.yMin));
             list->scrollTo(0);
         }},
        {"end sheet",
         [](ResizedRig& rig) {
             GameScene* game = rig.open("Animals01");
             ASSERT_NE(game, nullptr);
             game->objTimer()->stop();
             game->endGame({{"p_score_pieces", 1000},
                            {"p_score_fast", 500},
                            {"p_score_finaltime", 1200},
                            {"p_score_total", 2700},
                            {"p_savedParameters",
                             {{"response", "top10"},
                              {"stars", 2},
                              {"tops", {{"score", false}, {"scoreMax", 2700}, {"timer", false}}}}}});
             rig.until([&] { return rig.scenes().overlay() != nullptr; }, 3000);
             rig.harness->advance(3000);
         },
         {{"endSave", true, false, false, false},
          {"endForward", true, false, false, false},
          {"endStars", true, false, false, false},
          {"scoreLines", true, false, false, false}},
         [](ResizedRig& rig, const engine::Bounds&, const engine::Bounds& s) {
             auto* end = dynamic_cast<EndScoreScene*>(rig.scenes().overlay());
             ASSERT_NE(end, nullptr);
             const engine::Bounds sheet = end->panelBackground()->contentBounds();
             EXPECT_NEAR(sheet.xMax, s.xMax, 0.5f);
             EXPECT_NEAR(sheet.yMax, s.yMax, 0.5f);
             auto* game = dynamic_cast<GameScene*>(rig.scenes().find(kGameSceneName));
             ASSERT_NE(game, nullptr);
             EXPECT_GT(sheet.yMin, game->objTimer()->contentBounds().yMax);  // the clock stays in sight
             EXPECT_LT(sheet.yMin, game->objTimer()->contentBounds().yMax + 20);
         }},
        {"bundle",
         [](ResizedRig& rig) {
             engine::SceneOptions o;
             o.params.values = {{"imageCategory", "Nature"}};
             rig.scenes().gotoScene(kDownloadBundleSceneName, o);
             rig.harness->advance(800);
         },
         {{"backButton", false, true, true, false}, {"title", false, false, true, true}},
         [](ResizedRig& rig, const engine::Bounds&, const engine::Bounds& s) {
             rig.spans("topBar");
             EXPECT_NEAR(rig.boundsOf("topBar").yMin, s.yMin, 0.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ResizedRig rig;
        c.open(rig);
        for (const auto& [w, h] : {std::pair{1600, 900}, std::pair{1000, 800}, std::pair{1000, 600}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            const engine::Bounds before = rig.screen();
            std::vector<std::array<float, 4>> was;
            for (const Kept& k : c.kept) was.push_back(gaps(rig.boundsOf(k.name), before));
            rig.resize(w, h);
            const engine::Bounds after = rig.screen();
            ASSERT_NEAR(after.xMax - after.xMin, w * std::max(512.f / w, 320.f / h), 0.5f);
            for (std::size_t i = 0; i < c.kept.size(); ++i) {
                const Kept& k = c.kept[i];
                const auto now = gaps(rig.boundsOf(k.name), after);
                if (k.right) {
                    EXPECT_NEAR(now[0], was[i][0], 0.5f) << k.name << " to the right edge";
                }
                if (k.bottom) {
                    EXPECT_NEAR(now[1], was[i][1], 0.5f) << k.name << " to the bottom edge";
                }
                if (k.left) {
                    EXPECT_NEAR(now[2], was[i][2], 0.5f) << k.name << " to the left edge";
                }
                if (k.top) {
                    EXPECT_NEAR(now[3], was[i][3], 0.5f) << k.name << " to the top edge";
                }
            }
            c.check(rig, before, after);
        }
    }
}

}  // namespace
