// The picture picker on a category of 25 photos of 4000 x 3000: from the tap on the pile
// until the picker's first frame, and a frame while its row is dragged.
//
//   build-rel/bench --benchmark_filter=Picker
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/frame-pixels.hpp"
#include "bench/player-photos.hpp"
#include "bench/started-app.hpp"
#include "catalogue/game-pickPuzzle-slideView.hpp"
#include "catalogue/game-pickPuzzle.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tilsora;

using bench_photos::photoFixture;

void storeCategory(const fs::path& docs) { bench_photos::storePlayerPhotos(docs, 1, 25); }

// The menu on show with its piles faded in, and the centre of the player's pile.
engine::Vec2 menuShown(StartedApp& s) {
    storeCategory(s.harness->documentsDir());
    s.app->runtime.scenes().gotoScene(kPickPuzzleScene);
    s.harness->advance(1000);
    const auto pile = s.harness->find("My Custom Puzzles");
    if (!pile) return {};
    const engine::Bounds b = pile->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

void BM_PickerOpenUntilFirstFrame(benchmark::State& state) {
    photoFixture();
    double wholeDecodes = 0, pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            StartedApp s;
            const engine::Vec2 at = menuShown(s);
            auto& scenes = s.app->runtime.scenes();
            state.ResumeTiming();
            s.harness->tap(at.x, at.y);
            // the tap is taken in one frame; the picker is drawn in the frame it is shown
            for (int i = 0; i < 4 && scenes.currentName() != kPickSlideViewScene; ++i) s.harness->step();
            const long long drawn = s.app->runtime.framesDrawn();
            while (s.app->runtime.framesDrawn() == drawn) s.harness->step();
            state.PauseTiming();
            auto* picker = dynamic_cast<PickSlideViewScene*>(scenes.find(kPickSlideViewScene));
            if (!picker || !picker->slideView()) {
                state.SkipWithError("the picker did not open");
                break;
            }
            SlideView& row = *picker->slideView();
            for (int k = 1; k <= row.getImageTotal(); ++k)
                if (auto* img = dynamic_cast<engine::Image*>(row.getImage(k).get())) {
                    pictures += 1;
                    wholeDecodes += img->decodeEighths == 8 ? 1 : 0;
                }
        }
        state.ResumeTiming();
    }
    state.counters["pictures_made"] = pictures / double(state.iterations());
    state.counters["whole_decodes"] = wholeDecodes / double(state.iterations());
}
BENCHMARK(BM_PickerOpenUntilFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same on until the pictures have flown out and the ones near the screen are drawn
// from their own files (700 ms of 16 ms frames), with the slowest frame on the way.
void BM_PickerOpenUntilShown(benchmark::State& state) {
    photoFixture();
    double worst = 0, wholeDecodes = 0, pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            StartedApp s;
            const engine::Vec2 at = menuShown(s);
            state.ResumeTiming();
            s.harness->tap(at.x, at.y);
            for (int i = 0; i < 44; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                s.harness->advance(16);
                worst = std::max(worst,
                                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            state.PauseTiming();
            auto* picker = dynamic_cast<PickSlideViewScene*>(s.app->runtime.scenes().find(kPickSlideViewScene));
            if (!picker || !picker->slideView()) {
                state.SkipWithError("the picker did not open");
                break;
            }
            SlideView& row = *picker->slideView();
            for (int k = 1; k <= row.getImageTotal(); ++k)
                if (auto* img = dynamic_cast<engine::Image*>(row.getImage(k).get())) {
                    pictures += 1;
                    wholeDecodes += img->decodeEighths == 8 ? 1 : 0;
                }
        }
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["pictures_made"] = pictures / double(state.iterations());
    state.counters["whole_decodes"] = wholeDecodes / double(state.iterations());
}
BENCHMARK(BM_PickerOpenUntilShown)->Unit(benchmark::kMillisecond)->Iterations(4);

// A finger dragging the row to and fro over several pictures, one 16 ms frame per step.
void BM_PickerDragFrame(benchmark::State& state) {
    photoFixture();
    StartedApp s;
    const engine::Vec2 at = menuShown(s);
    s.harness->tap(at.x, at.y);
    s.harness->advance(1500);
    s.harness->press(450, 160);
    float x = 450, dx = -6;
    FramePixels pixels(s.app->runtime);
    for (auto _ : state) {
        x += dx;
        if (x < 60 || x > 510) dx = -dx;
        s.harness->move(x, 160);
        s.harness->advance(16);
        pixels.add();
    }
    s.harness->release(x, 160);
    pixels.report(state);
}
BENCHMARK(BM_PickerDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
