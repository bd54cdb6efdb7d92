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

#include "bench/started-app.hpp"
#include "catalogue/game-pickPuzzle-slideView.hpp"
#include "catalogue/game-pickPuzzle.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tilsora;

// One photo with detail in every block, written once and copied under 25 names.
const fs::path& pickerPhoto() {
    static const fs::path path = [] {
        fs::path dir = fs::temp_directory_path() / ("picker-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4000, 3000, 24, SDL_PIXELFORMAT_RGB24);
        auto* px = static_cast<unsigned char*>(s->pixels);
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x) {
                unsigned char* p = px + y * s->pitch + x * 3;
                p[0] = static_cast<unsigned char>((x * 5 + y * 7) ^ (y >> 3));
                p[1] = static_cast<unsigned char>((x * 3) ^ (x * y >> 10));
                p[2] = static_cast<unsigned char>(y + (x >> 2));
            }
        const fs::path file = dir / "photo.jpg";
        IMG_SaveJPG(s, file.string().c_str(), 85);
        SDL_FreeSurface(s);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("picker-bench-" + std::to_string(::getpid())), ec);
        });
        return file;
    }();
    return path;
}

void storeCategory(const fs::path& docs) {
    const fs::path dir = docs / "images/puzzleImages";
    fs::create_directories(dir);
    for (int n = 1; n <= 25; ++n)
        fs::copy_file(pickerPhoto(), dir / ("My Custom Puzzles" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".jpg"),
                      fs::copy_options::overwrite_existing);
}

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
    pickerPhoto();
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
    pickerPhoto();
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
    pickerPhoto();
    StartedApp s;
    const engine::Vec2 at = menuShown(s);
    s.harness->tap(at.x, at.y);
    s.harness->advance(1500);
    s.harness->press(450, 160);
    float x = 450, dx = -6;
    for (auto _ : state) {
        x += dx;
        if (x < 60 || x > 510) dx = -dx;
        s.harness->move(x, 160);
        s.harness->advance(16);
    }
    s.harness->release(x, 160);
}
BENCHMARK(BM_PickerDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
