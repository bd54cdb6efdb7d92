// The end screen's costs on the event thread, at 1280 x 720 over a finished Easy game:
// building the overlay until its first frame, and writing the finished board as
// "savedPuzzle.jpg" (the step that stalls a frame when the player saves).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/started-app.hpp"
#include "game/class-board.hpp"
#include "game/class-piece.hpp"
#include "game/class-sidemenu.hpp"
#include "game/game-endscore.hpp"
#include "game/game-initialize.hpp"

using namespace tilsora;

namespace {

// Plays a game to its end by putting every piece in place, then keeps the result the end screen
// was given, so a benchmark can open that screen again with the same values.
struct Finished : StartedApp {
    GameScene* game = nullptr;
    nlohmann::json result;

    Finished() {
        app->settings->set("settings", "difficulty", 1);
        engine::SceneOptions o;
        o.params.values = {{"name", "Animals01"}, {"sys", "resources"}};
        app->runtime.scenes().gotoScene(kGameSceneName, o);
        harness->advance(100);
        game = dynamic_cast<GameScene*>(app->runtime.scenes().find(kGameSceneName));
        for (const PiecePtr& p : game->PieceGroup()) {
            // A piece still on the side menu has to change sides before it is moved to its place.
            if (p->getActiveSide() == game->sideMenu()) p->ChangeSides();
            p->moveToRightPosition();
        }
        // Waits at most 400 x 10 ms = 4 s of game time for the end screen; if none comes, result
        // stays an empty object.
        for (int i = 0; i < 400 && !app->runtime.scenes().overlay(); ++i) harness->advance(10);
        result = nlohmann::json::object();
        if (auto* end = app->runtime.scenes().overlay()) end->describe(result);
        result = result.value("result", nlohmann::json::object());
        harness->advance(4000);
    }
    ~Finished() {
        harness.reset();
        app.reset();
    }
};

void BM_EndScreenUntilFirstFrame(benchmark::State& state) {
    Finished f;
    auto& scenes = f.app->runtime.scenes();
    for (auto _ : state) {
        state.PauseTiming();
        // The overlay is still open from the constructor or the last round, so it is hidden and
        // given 20 ms untimed.
        scenes.hideOverlay();
        f.harness->advance(20);
        engine::SceneOptions o;
        o.params.values = f.result;
        state.ResumeTiming();
        scenes.showOverlay(kEndScoreSceneName, o);
        f.harness->step();  // create, show and draw
    }
}
BENCHMARK(BM_EndScreenUntilFirstFrame)->Unit(benchmark::kMillisecond);

void BM_WriteSavedPicture(benchmark::State& state) {
    Finished f;
    Board* board = f.game->getBoard();
    const std::string path = (f.harness->temporaryDir() / kSavedPuzzleFile).string();
    std::filesystem::create_directories(f.harness->temporaryDir());
    bool ok = true;
    // The same file is written each round, cut to the border's bounds; &= still calls capture
    // after a failure and remembers it, so one failed write marks the run.
    for (auto _ : state) ok &= f.app->runtime.renderer()->capture(*board, path, board->border()->contentBounds());
    if (!ok) state.SkipWithError("the picture could not be written");
}
BENCHMARK(BM_WriteSavedPicture)->Unit(benchmark::kMillisecond);

}  // namespace
