// The category menu: building it until its first frame with 30 photos of the player,
// a frame while it is dragged between screens, the opening's hand-over to it, and the
// peak memory of the program showing it in a 1920 x 1080 window.
//
//   build-rel/bench --benchmark_filter=Menu
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/frame-pixels.hpp"
#include "bench/player-photos.hpp"
#include "bench/started-app.hpp"
#include "catalogue/game-opening.hpp"
#include "catalogue/game-pickPuzzle.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tilsora;

using bench_photos::photoFixture;

void storePhotos(const fs::path& docs, int count) { bench_photos::storePlayerPhotos(docs, 2, count); }

void BM_MenuBuildUntilFirstFrame(benchmark::State& state) {
    const int photos = int(state.range(0));
    photoFixture();
    for (auto _ : state) {
        state.PauseTiming();
        {
            // a fresh program each time: no picture of the menu is decoded yet
            StartedApp s;
            storePhotos(s.harness->documentsDir(), photos);
            state.ResumeTiming();
            s.app->runtime.scenes().gotoScene(kPickPuzzleScene);
            s.harness->step();  // build, show and draw
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuBuildUntilFirstFrame)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same until the piles have faded in (400 ms of 16 ms frames): the first frame draws
// them transparent, so the pictures of the first screen are decoded in the frames after it.
void BM_MenuBuildUntilShown(benchmark::State& state) {
    const int photos = int(state.range(0));
    photoFixture();
    for (auto _ : state) {
        state.PauseTiming();
        {
            StartedApp s;
            storePhotos(s.harness->documentsDir(), photos);
            state.ResumeTiming();
            s.app->runtime.scenes().gotoScene(kPickPuzzleScene);
            s.harness->step();
            for (int i = 0; i < 26; ++i) s.harness->advance(16);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuBuildUntilShown)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(8);

// A finger dragging the row between two screens, one 16 ms frame per step; every frame
// moves the whole row.
void BM_MenuDragFrame(benchmark::State& state) {
    photoFixture();
    StartedApp s;
    storePhotos(s.harness->documentsDir(), int(state.range(0)));
    s.app->runtime.scenes().gotoScene(kPickPuzzleScene);
    s.harness->advance(1000);
    s.harness->press(500, 200);
    float x = 500, dx = -6;
    FramePixels pixels(s.app->runtime);
    for (auto _ : state) {
        x += dx;
        if (x < 80 || x > 500) dx = -dx;
        s.harness->move(x, 200);
        s.harness->advance(16);
        pixels.add();
    }
    s.harness->release(x, 200);
    pixels.report(state);
}
BENCHMARK(BM_MenuDragFrame)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

// The opening's leaving animation on a 16 ms step: every step should draw a frame, and
// none should take longer than its 16 ms, the hand-over to the prebuilt menu included.
void BM_MenuOpeningHandOver(benchmark::State& state) {
    long long steps = 0, frames = 0, late = 0;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            StartedApp s;
            auto& scenes = s.app->runtime.scenes();
            auto* opening = dynamic_cast<OpeningScene*>(scenes.find(kOpeningSceneName));
            while (opening && !opening->leaving()) s.harness->advance(16);
            state.ResumeTiming();
            while (scenes.currentName() != kPickPuzzleScene || scenes.busy()) {
                const long long before = s.app->runtime.framesDrawn();
                const auto t0 = std::chrono::steady_clock::now();
                s.harness->advance(16);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                ++steps;
                frames += s.app->runtime.framesDrawn() > before ? 1 : 0;
                late += ms > 16 ? 1 : 0;
                worst = std::max(worst, ms);
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["steps"] = double(steps) / double(state.iterations());
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["late_steps"] = double(late) / double(state.iterations());
    state.counters["worst_step_ms"] = worst;
}
BENCHMARK(BM_MenuOpeningHandOver)->Unit(benchmark::kMillisecond)->Iterations(3);

// Peak resident memory of the release program, measured by the kernel from outside: the
// splash, then the menu shown for a while in a 1920 x 1080 window, headless.
void BM_MenuPeakMemory1080p(benchmark::State& state) {
    const int photos = int(state.range(0));
    photoFixture();
    long maxKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path docs = fs::temp_directory_path() / ("menu-bench-rss-" + std::to_string(::getpid()));
        fs::remove_all(docs);
        fs::create_directories(docs);
        storePhotos(docs, photos);
        const fs::path script = docs / "show-menu.script";
        {
            std::FILE* f = std::fopen(script.string().c_str(), "w");
            // a swipe across the content area (570 x 320 units) to the second screen
            std::fputs("wait 4000\ndrag 500 160 100 160 10\nwait 1000\nquit\n", f);
            std::fclose(f);
        }
        const std::string bin = std::string(TILSORA_BINARY_DIR) + "/tilsora";
        std::vector<std::string> args = {bin, "--headless", "--screen", "1920x1080", "--data-dir", docs.string(),
                                         "--resources-dir", TILSORA_RESOURCES_DIR, "--script", script.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        state.ResumeTiming();
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("could not start the game");
            break;
        }
        // The kernel's high-water mark of the program's own memory, read while it runs (the
        // figure wait4 reports would start from this process's size at the spawn).
        int status = 0;
        long hwmKb = 0;
        for (;;) {
            std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
            if (f) {
                char line[256];
                while (std::fgets(line, sizeof line, f))
                    if (std::strncmp(line, "VmHWM:", 6) == 0) hwmKb = std::max(hwmKb, std::strtol(line + 6, nullptr, 10));
                std::fclose(f);
            }
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            ::usleep(5000);
        }
        state.PauseTiming();
        maxKb = std::max(maxKb, hwmKb);
        fs::remove_all(docs);
        state.ResumeTiming();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the game did not end cleanly");
    }
    state.counters["peak_rss_MB"] = double(maxKb) / 1024.0;
}
BENCHMARK(BM_MenuPeakMemory1080p)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
