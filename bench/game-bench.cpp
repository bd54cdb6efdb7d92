// The game scene's costs: building a Hard game on a 2048 x 1152 picture until its first
// frame is drawn (decoding included), one whole frame of a running Hard game at 1280 x 720,
// and a second of that game left idle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/frame-pixels.hpp"
#include "bench/started-app.hpp"
#include "game/game-initialize.hpp"

using namespace tilsora;
namespace fs = std::filesystem;

namespace {

constexpr int kHardId = 3;

struct Started : StartedApp {
    Started() {
        app->settings->set("settings", "difficulty", kHardId);
        // the 2048 x 1152 twin of a built-in picture, as a picture of its own
        const fs::path dir = harness->documentsDir() / "images/puzzleImages";
        fs::create_directories(dir);
        fs::copy_file(fs::path(TILSORA_RESOURCES_DIR) / "images/puzzleImages/Animals01@2x.jpg", dir / "Big.jpg",
                      fs::copy_options::overwrite_existing);
    }
    // A copy under a new name: the texture cache knows no such path, so it is decoded again.
    std::string copy(int n) {
        const fs::path dir = harness->documentsDir() / "images/puzzleImages";
        const std::string name = "Big" + std::to_string(n);
        fs::copy_file(dir / "Big.jpg", dir / (name + ".jpg"), fs::copy_options::overwrite_existing);
        return name;
    }
    void open(const std::string& name = "Big") {
        engine::SceneOptions o;
        o.params.values = {{"name", name}, {"sys", "documents"}};
        app->runtime.scenes().gotoScene(kGameSceneName, o);
    }
};

void BM_CreateHardGameUntilFirstFrame(benchmark::State& state) {
    Started s;
    int n = 0;
    std::string name = s.copy(n);
    for (auto _ : state) {
        s.open(name);
        s.harness->step();  // create, show and draw
        state.PauseTiming();
        s.app->runtime.scenes().gotoScene("game-opening");
        s.harness->advance(50);
        s.app->runtime.scenes().removeScene(kGameSceneName);
        s.harness->advance(50);
        name = s.copy(++n);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateHardGameUntilFirstFrame)->Unit(benchmark::kMillisecond);

void BM_RunningHardGameFrame(benchmark::State& state) {
    Started s;
    s.open();
    s.harness->advance(1000);
    for (auto _ : state) {
        // drawn whole, as after anything that changes the whole screen
        s.app->runtime.renderer()->invalidate();
        s.app->runtime.markDirty();
        s.harness->advance(16);
    }
}
BENCHMARK(BM_RunningHardGameFrame)->Unit(benchmark::kMillisecond);

// A second of a game nobody touches, in frames of 16 ms: the clock's figures change once,
// the cheat buttons wiggle every tenth second; only what changed is drawn again. The time
// per iteration over 1000 ms is the share of a core the game itself takes while idle.
void BM_IdleHardGameSecond(benchmark::State& state) {
    Started s;
    s.open();
    s.harness->advance(3000);
    const long long before = s.app->runtime.framesDrawn();
    FramePixels pixels(s.app->runtime);
    for (auto _ : state)
        for (int i = 0; i < 62; ++i) {
            s.harness->advance(1000.0 / 62);
            pixels.add();
        }
    state.counters["frames drawn/s"] = benchmark::Counter(double(s.app->runtime.framesDrawn() - before),
                                                          benchmark::Counter::kAvgIterations);
    pixels.report(state);
}
BENCHMARK(BM_IdleHardGameSecond)->Unit(benchmark::kMillisecond);

// A piece taken from the tray and dragged to and fro over the empty board, one 16 ms frame
// per step: what each frame draws again.
void BM_PieceDragFrame(benchmark::State& state) {
    Started s;
    s.open();
    s.harness->advance(3000);
    // the tray's top piece, dragged onto the board first
    s.harness->press(540, 100);
    float x = 540, dx = -6;
    for (; x > 300; x += dx) {
        s.harness->move(x, 150);
        s.harness->advance(16);
    }
    FramePixels pixels(s.app->runtime);
    for (auto _ : state) {
        x += dx;
        if (x < 60 || x > 420) dx = -dx;
        s.harness->move(x, 150);
        s.harness->advance(16);
        pixels.add();
    }
    s.harness->release(x, 150);
    pixels.report(state);
}
BENCHMARK(BM_PieceDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
