// Frames of a 10 x 6 game on the offscreen software renderer at 1280 x 720, the engine's own
// cost per frame, a drag over the tray, and making the pieces.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/render/sdl-renderer.hpp"
#include "tests/game/piece-test-game.hpp"

using tilsora::Piece;
using tilsora::PiecePtr;
using tilsora::testing_support::TestGame;
using tilsora::testing_support::TestGameOptions;

namespace {

TestGameOptions hardGame() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    TestGameOptions o;
    o.contentWidth = 569;
    o.contentHeight = 320;
    o.pixelWidth = 1280;
    o.pixelHeight = 720;
    o.columns = 10;
    o.rows = 6;
    return o;
}

// Loose on the board, a little off their places so none snaps, all on screen.
void scatterOnBoard(TestGame& g, const std::vector<PiecePtr>& pieces) {
    int k = 0;
    for (const PiecePtr& p : pieces) {
        if (p->getActiveSide() != g.board()) p->ChangeSides();
        p->x = p->targetX() + float(k % 3 - 1) * 0.3f * g.cellX;
        p->y = p->targetY() + (k % 2 ? 0.3f : -0.3f) * g.cellY;
        ++k;
    }
}

void BM_WorstFrame60LoosePieces(benchmark::State& state) {
    TestGame g(hardGame());
    g.settle();
    scatterOnBoard(g, g.PieceGroup());
    g.runtime().draw();
    for (auto _ : state) g.runtime().draw();
    state.counters["triangles"] = double(g.runtime().renderer()->trianglesLastFrame());
}
BENCHMARK(BM_WorstFrame60LoosePieces)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_MidGameFrame(benchmark::State& state) {
    TestGame g(hardGame());
    g.settle();
    auto all = g.PieceGroup();
    for (int k = 0; k < 30; ++k) {
        all[std::size_t(k)]->ChangeSides();
        all[std::size_t(k)]->moveToRightPosition();
    }
    scatterOnBoard(g, {all.begin() + 30, all.begin() + 40});
    g.settle(3000);
    g.runtime().draw();
    for (auto _ : state) g.runtime().draw();
    state.counters["triangles"] = double(g.runtime().renderer()->trianglesLastFrame());
}
BENCHMARK(BM_MidGameFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_EngineCostWithoutRasterising(benchmark::State& state) {
    TestGame g(hardGame());
    g.settle();
    scatterOnBoard(g, g.PieceGroup());
    auto* sdl = dynamic_cast<engine::SdlRenderer*>(g.runtime().renderer());
    if (!sdl) {
        state.SkipWithError("not the SDL renderer");
        return;
    }
    g.runtime().draw();
    for (auto _ : state) benchmark::DoNotOptimize(sdl->buildOnly(*g.runtime().stage()));
}
BENCHMARK(BM_EngineCostWithoutRasterising)->Unit(benchmark::kMicrosecond);

// Each iteration: the dragged piece leaves the tray for the board and comes back, which
// re-spaces the column around it, then scrolls it: two touch moves.
void BM_TouchMoveDraggingOverTray(benchmark::State& state) {
    TestGame g(hardGame());
    g.settle();
    const PiecePtr p = g.sideMenu()->pieces().back();
    engine::TouchDispatcher& touches = g.runtime().touches();
    const engine::Vec2 s = p->parent()->localToContent(p->x, p->y);
    double t = g.harness.clock().now();
    touches.dispatch(engine::TouchPhase::Began, 0, s.x, s.y, t);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        touches.dispatch(engine::TouchPhase::Moved, 0, out ? s.x - 200 : s.x, s.y + (out ? 3.f : -3.f), t += 1);
    }
    touches.dispatch(engine::TouchPhase::Ended, 0, s.x, s.y, t);
}
BENCHMARK(BM_TouchMoveDraggingOverTray)->Unit(benchmark::kMicrosecond);

// The picture is decoded before timing starts: what is measured is making the 60 pieces
// of a fresh game (masks triangulated, images set up, places taken from the board).
void BM_Make60PiecesFrom2048Picture(benchmark::State& state) {
    TestGameOptions o = hardGame();
    o.fillTray = false;
    TestGame g(o);
    g.runtime().draw();  // decodes the 2048 x 1152 twin at this scale
    const auto starts = tilsora::choosePieceStarts(10, 6, false, g.random());
    for (auto _ : state) {
        std::vector<PiecePtr> made;
        for (const auto& s : starts) made.push_back(Piece::create(s.i, s.j, g, s.sides, false, s.rotation));
        benchmark::DoNotOptimize(made.data());
        g.pieceMasks() = tilsora::PieceMasks{};  // the next game triangulates again
    }
}
BENCHMARK(BM_Make60PiecesFrom2048Picture)->Unit(benchmark::kMillisecond);

// How many picture textures a game keeps alive while pieces lie in the tray, loose on the
// board and placed: every piece draws the one decoded picture.
void BM_PictureTexturesAlive(benchmark::State& state) {
    TestGame g(hardGame());
    g.settle();
    auto all = g.PieceGroup();
    for (int k = 0; k < 20; ++k) {
        all[std::size_t(k)]->ChangeSides();
        all[std::size_t(k)]->moveToRightPosition();
    }
    scatterOnBoard(g, {all.begin() + 20, all.begin() + 40});
    g.settle(3000);
    auto* sdl = dynamic_cast<engine::SdlRenderer*>(g.runtime().renderer());
    if (!sdl) {
        state.SkipWithError("not the SDL renderer");
        return;
    }
    for (auto _ : state) g.runtime().draw();
    state.counters["pictureTextures"] = double(sdl->textureCountWith("images/puzzleImages/"));
    state.counters["texturesAlive"] = double(sdl->textureCount());
    state.counters["pixelCaches"] = double(sdl->pixelCacheCount());
}
BENCHMARK(BM_PictureTexturesAlive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
