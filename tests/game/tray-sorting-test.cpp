// Sorting and scrolling the tray in a running game: the edges-first toggle of the config
// list, in both states and across a restart, and the wheel and the arrow and page keys
// over the tray, in the harness and through a real window's events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>

#include "tests/app/temp-dir.hpp"
#include "tests/game/game-scene-rig.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using testing_support::GameRig;

std::vector<PiecePtr> shuffledInTray(GameScene& g) {
    std::vector<PiecePtr> out;
    for (const PiecePtr& p : g.sideMenu()->randPieces)
        if (p->getActiveSide() == g.sideMenu()) out.push_back(p);
    return out;
}

// The tray's pieces edges first, each group in the shuffled order.
std::vector<PiecePtr> edgesFirst(GameScene& g) {
    std::vector<PiecePtr> edges, inner;
    for (const PiecePtr& p : shuffledInTray(g)) (isEdgePiece(p) ? edges : inner).push_back(p);
    edges.insert(edges.end(), inner.begin(), inner.end());
    return edges;
}

// The column at rest: one step apart, the last piece one margin above the bottom.
void expectRespaced(GameRig& rig, GameScene& g) {
    rig.harness->advance(400);
    SideMenu& tray = *g.sideMenu();
    const auto column = tray.pieces();
    for (std::size_t k = 0; k < column.size(); ++k) {
        EXPECT_FLOAT_EQ(column[k]->y + tray.offset(), tray.trayHeight() - tray.margin() - float(column.size() - 1 - k) * tray.step()) << k;
        EXPECT_FLOAT_EQ(column[k]->x, tray.lineX()) << k;
    }
}

struct ConfigRig {
    GameRig rig;
    GameScene* g = nullptr;
    std::shared_ptr<ToggleButton> toggle() {
        const auto& list = g->controls()->configList();
        if (!list->currentStatus) {
            rig.tapCentre(*list->mainButton);
            rig.harness->advance(400);
        }
        for (const auto& c : list->subGrupo->children())
            if (auto t = std::dynamic_pointer_cast<ToggleButton>(c); t && t->theTitle == "edgesFirst") return t;
        return nullptr;
    }
};

TEST(TraySorting, EdgesFirstToggleOrdersTheTrayAtOnceAndSurvivesARestart) {
    ConfigRig c;
    c.g = c.rig.open("Animals01");
    ASSERT_NE(c.g, nullptr);
    GameScene& g = *c.g;
    const auto shuffled = g.sideMenu()->randPieces;
    // a new player's tray is as it always was: the shuffled order
    EXPECT_EQ(g.sideMenu()->pieces(), shuffled);
    auto t = c.toggle();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->visiblePosition(), 1);

    // a piece on the board first: the sorting leaves it there
    const engine::Bounds b = g.sideMenu()->pieces().back()->contentBounds();
    c.rig.harness->drag((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 150, 150, 8);
    c.rig.harness->advance(300);
    ASSERT_EQ(g.sideMenu()->pieces().size(), 19u);

    t = c.toggle();
    c.rig.tapCentre(*t);
    EXPECT_EQ(c.rig.app->settings->get("settings", "edgesFirst"), true);
    EXPECT_EQ(g.sideMenu()->pieces(), edgesFirst(g));
    EXPECT_EQ(g.sideMenu()->randPieces, shuffled);  // the spot cheat still draws from it all
    expectRespaced(c.rig, g);

    t = c.toggle();
    EXPECT_EQ(t->visiblePosition(), 2);
    c.rig.tapCentre(*t);
    EXPECT_EQ(c.rig.app->settings->get("settings", "edgesFirst"), false);
    EXPECT_EQ(g.sideMenu()->pieces(), shuffledInTray(g));
    expectRespaced(c.rig, g);

    // on, a new game (in the next run) starts sorted, with the toggle showing it
    c.rig.tapCentre(*c.toggle());
    ConfigRig next;
    fs::copy_file(c.rig.harness->documentsDir() / "settings.ini", next.rig.harness->documentsDir() / "settings.ini",
                  fs::copy_options::overwrite_existing);
    next.rig.app->settings->free("settings");
    next.g = next.rig.open("Animals02");
    ASSERT_NE(next.g, nullptr);
    EXPECT_EQ(next.g->sideMenu()->pieces(), edgesFirst(*next.g));
    EXPECT_NE(next.g->sideMenu()->randPieces, next.g->sideMenu()->pieces());
    EXPECT_EQ(next.toggle()->visiblePosition(), 2);
}

TEST(TrayScrolling, WheelAndKeysOverTheTrayScrollItWithTheDragsBounds) {
    GameRig rig;
    GameScene* g = rig.open("Animals01");
    ASSERT_NE(g, nullptr);
    SideMenu& tray = *g->sideMenu();
    const float overTray = tray.leftEdge() + 10, step = tray.step();
    const auto first = tray.pieces().front(), last = tray.pieces().back();
    auto lastY = [&] { return last->y + tray.offset(); };
    auto firstY = [&] { return first->y + tray.offset(); };
    const float bottom = tray.trayHeight() - tray.margin();
    ASSERT_FLOAT_EQ(lastY(), bottom);

    // a turn away from the player shows what lies above: the column moves down a piece a step
    rig.harness->wheel(overTray, 150, 3);
    rig.harness->advance(400);
    EXPECT_NEAR(lastY(), bottom + 3 * step, 0.01);
    // past the end it bounces back as a released drag does
    rig.harness->wheel(overTray, 150, -10);
    rig.harness->advance(400);
    EXPECT_NEAR(lastY(), bottom, 0.01);
    rig.harness->wheel(overTray, 150, 100);
    rig.harness->advance(400);
    EXPECT_NEAR(firstY(), tray.margin(), 0.01);

    // the keys, with the pointer where the last turn left it, over the tray
    rig.harness->key("End");  // not a scrolling key: nothing moves
    EXPECT_NEAR(firstY(), tray.margin(), 0.01);
    rig.harness->key("Down");
    rig.harness->advance(400);
    EXPECT_NEAR(firstY(), tray.margin() - step, 0.01);
    rig.harness->key("PageDown");
    rig.harness->advance(400);
    const float page = std::max(1.0f, std::floor(bottom / step) - 1);
    EXPECT_NEAR(firstY(), tray.margin() - (1 + page) * step, 0.01);
    rig.harness->key("Up");
    rig.harness->advance(400);
    EXPECT_NEAR(firstY(), tray.margin() - page * step, 0.01);

    // over the board, or while the game is paused, neither wheel nor keys move the tray
    const float before = tray.offset();
    rig.harness->wheel(100, 150, 2);
    rig.harness->key("Up");
    g->pausegame();
    rig.harness->advance(100);
    rig.harness->wheel(overTray, 150, 2);
    rig.harness->advance(400);
    EXPECT_FLOAT_EQ(tray.offset(), before);
}

// SDL's own wheel events, as a window receives them, reach the tray.
TEST(TrayScrolling, TheWheelOfARealWindowScrollsTheTray) {
    auto renderer = engine::Renderer::createWindow(engine::ViewTransform::fit(480, 320, 480, 320), engine::WindowOptions{});
    ASSERT_NE(renderer, nullptr);
    SDL_Window* window = renderer->sdlWindow();
    ASSERT_NE(window, nullptr);
    testing_support::TempDir docs, tmp, caches;
    engine::RuntimeOptions ro;
    ro.contentWidth = 480;
    ro.contentHeight = 320;
    ro.renderer = std::move(renderer);
    auto runtime = std::make_unique<engine::Runtime>(std::move(ro));
    CommandLine options;
    options.probeHost = "127.0.0.1:9";  // a closed port of this machine
    options.screenWidth = 480;
    options.screenHeight = 320;
    engine::SystemConfig sc;
    sc.documentsDirectory = docs.path.string();
    sc.resourcesDirectory = TILSORA_RESOURCES_DIR;
    sc.temporaryDirectory = tmp.path.string();
    sc.cachesDirectory = caches.path.string();
    sc.screenWidth = 480;
    sc.screenHeight = 320;
    sc.appVersion = "1.0";
    sc.language = "en";
    std::unique_ptr<App> app = startUp(options, *runtime, std::make_unique<engine::SystemInfo>(sc));
    app->settings->set("settings", "difficulty", testing_support::kEasyId);
    engine::SceneOptions o;
    o.params.values = {{"name", "Animals01"}, {"sys", "resources"}};
    runtime->scenes().gotoScene(kGameSceneName, o);
    runtime->step();
    auto* g = dynamic_cast<GameScene*>(runtime->scenes().find(kGameSceneName));
    ASSERT_NE(g, nullptr);
    const float before = g->sideMenu()->restingOffset();

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(window);
    wheel.wheel.y = 2;
    wheel.wheel.preciseY = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    wheel.wheel.mouseX = int(g->sideMenu()->leftEdge()) + 10;
    wheel.wheel.mouseY = 150;
    SDL_PushEvent(&wheel);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    runtime->run();
    EXPECT_FLOAT_EQ(g->sideMenu()->restingOffset(), before + 2 * g->sideMenu()->step());
    runtime.reset();  // scenes first: they hold the app
    app.reset();
}

}  // namespace
}  // namespace tilsora
