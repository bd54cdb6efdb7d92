// The kept game's costs at the Hard level (60 pieces): one keeping, as after a snap, on the
// event thread (what the game would keep, made into its group's text and written with the
// store's atomic replace), and the way back: from the player's Continue on the menu's offer
// to the first frame of the kept game drawn (beside, for comparison, "New game" and the same
// picture opened as a new game).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/started-app.hpp"
#include "catalogue/game-pickPuzzle.hpp"
#include "game/class-sidemenu.hpp"
#include "game/game-controls.hpp"
#include "game/game-initialize.hpp"
#include "game/library-keptGame.hpp"

using namespace tilsora;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kHardId = 3;

// A Hard game half played: a third of the pieces placed, a few loose on the board, the
// rest in the tray; the grid shown.
struct HalfPlayed : StartedApp {
    GameScene* game = nullptr;
    HalfPlayed() {
        app->settings->set("settings", "difficulty", kHardId);
        engine::SceneOptions o;
        o.params.values = {{"name", "Animals01"}, {"sys", "resources"}};
        app->runtime.scenes().gotoScene(kGameSceneName, o);
        harness->advance(1000);
        game = dynamic_cast<GameScene*>(app->runtime.scenes().find(kGameSceneName));
        if (!game) return;
        for (int k = 0; k < 20; ++k) game->controls()->useCheat("spot");
        game->controls()->useCheat("grid");
        harness->advance(3000);
        for (int k = 0; k < 5; ++k) {
            const auto tray = game->sideMenu()->pieces();
            const engine::Bounds b = tray.back()->contentBounds();
            harness->drag((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 80.0f + 60.0f * float(k), 200, 6);
            harness->advance(300);
        }
    }
};

void BM_KeepHardGame(benchmark::State& state) {
    HalfPlayed s;
    if (!s.game || s.game->objPoints()->piecesPlaced() != 20) {
        state.SkipWithError("the game did not get half played");
        return;
    }
    for (auto _ : state) s.game->keepGame();
    state.counters["bytes"] = double(std::filesystem::file_size(s.harness->documentsDir() / "keptGame.ini"));
}
BENCHMARK(BM_KeepHardGame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// Only what the game would keep, without the write.
void BM_CaptureHardGame(benchmark::State& state) {
    HalfPlayed s;
    if (!s.game) return state.SkipWithError("no game");
    for (auto _ : state) benchmark::DoNotOptimize(captureGame(*s.game));
}
BENCHMARK(BM_CaptureHardGame)->Unit(benchmark::kMicrosecond);

void BM_ContinueToFirstFrame(benchmark::State& state) {
    HalfPlayed s;
    if (!s.game) return state.SkipWithError("no game");
    s.game->keepGame();
    auto& scenes = s.app->runtime.scenes();
    auto leave = [&] {
        scenes.gotoScene("game-opening");
        s.harness->advance(50);
        scenes.removeScene(kGameSceneName);
        scenes.removeScene("game-options");
        s.harness->advance(50);
    };
    leave();
    // Each sitting's picture is a file no texture was made of yet, as at a fresh start.
    const json kept = s.app->settings->get(kKeptGameGroup);
    const fs::path pictures = s.harness->documentsDir() / "images/puzzleImages";
    fs::create_directories(pictures);
    const fs::path resources = fs::path(TILSORA_RESOURCES_DIR) / "images/puzzleImages";
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = "Kept" + std::to_string(++n);
        for (const char* twin : {"", "@2x"})
            fs::copy_file(resources / (std::string("Animals01") + twin + ".jpg"), pictures / (name + twin + ".jpg"),
                          fs::copy_options::overwrite_existing);
        json moved = kept;
        moved["image"] = name;
        moved["sys"] = "documents";
        moved["currentGame"]["image"] = name;
        s.app->settings->setGroup(kKeptGameGroup, moved);
        if (!offerKeptGame(*s.app, {})) {
            state.SkipWithError("nothing kept");
            return;
        }
        s.harness->step();
        const long long drawn = s.app->runtime.framesDrawn();
        state.ResumeTiming();
        if (state.range(0)) {
            s.app->runtime.alerts().answer(1);  // Continue
        } else {
            // for comparison: a new game of the same picture opened straight away
            s.app->runtime.alerts().answer(2);
            engine::SceneOptions o;
            o.effect = "zoomInOut";
            o.time = 500;
            o.params.values = {{"name", name}, {"sys", "documents"}};
            scenes.gotoScene(kGameSceneName, o);
        }
        // the game scene is built from the kept game and its first frame drawn
        while (!(scenes.find(kGameSceneName) && s.app->runtime.framesDrawn() > drawn)) s.harness->step();
        state.PauseTiming();
        leave();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContinueToFirstFrame)->ArgName("continue")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
