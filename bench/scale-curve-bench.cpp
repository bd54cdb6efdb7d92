// How far the engine would carry puzzles larger than the levels offer: a board and tray of
// 20, 60, 240 and 1000 pieces cut from a 4000 x 3000 photo on a 1280 x 720 screen, made by
// the board's, the pieces' and the tray's own code with the picture decoded as a game
// decodes it. Per size: the time to make them, the time from the start until the first
// frame is drawn (the picture's decode included), a frame while a piece is dragged over
// the board, and the process's peak resident memory over the run of that size (with the
// memory resident before its first run beside it: run one size per process to read it
// alone).
//
//   for s in 5/4 10/6 20/12 40/25; do build-rel/bench --benchmark_filter=ScaleCurve4000x3000/$s/; done
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/player-photos.hpp"
#include "bench/temp-dir.hpp"
#include "tests/game/piece-test-game.hpp"

namespace {

namespace fs = std::filesystem;
using tilsora::PiecePtr;
using tilsora::testing_support::TestGame;
using tilsora::testing_support::TestGameOptions;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The kernel's high-water mark of this process's resident memory, and its reset to the
// memory resident now (Linux 4.0 and later).
long peakRssKb() {
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
    }
    return kb;
}
long rssKb() {
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
    }
    return kb;
}
void resetPeakRss() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The photo as a picture of a "system path" of its own.
struct PhotoDir : tilsora::bench_support::TempDir {
    PhotoDir() : TempDir("scale-curve-bench") {
        fs::create_directories(dir / "images/puzzleImages");
        fs::copy_file(tilsora::bench_photos::photoFixture(), dir / "images/puzzleImages/Photo.jpg",
                      fs::copy_options::overwrite_existing);
    }
};

void BM_ScaleCurve4000x3000(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    static const PhotoDir photos;
    const int columns = int(state.range(0)), rows = int(state.range(1));
    double makeMs = 0, firstMs = 0;
    std::vector<double> dragMs;
    long peakKb = 0, startKb = 0;
    double framesDrawn = 0;
    for (auto _ : state) {
        TestGameOptions o;
        o.contentWidth = 569;
        o.contentHeight = 320;
        o.pixelWidth = 1280;
        o.pixelHeight = 720;
        o.columns = columns;
        o.rows = rows;
        o.systemPath = photos.dir.string();
        o.imageCode = "Photo";
        o.pictureWidth = 4000;
        o.pictureHeight = 3000;
        o.decodeAsTheGame = true;
        o.build = false;
        resetPeakRss();
        if (startKb == 0) startKb = rssKb();  // before the first run of this size
        TestGame g(o);
        const auto t0 = Clock::now();
        g.build();
        makeMs += msSince(t0);
        g.runtime().draw();  // waits for the picture's decode
        const double first = msSince(t0);
        firstMs += first;
        state.SetIterationTime(first / 1000);

        // A piece from the tray, taken over the board and moved there a little each frame.
        g.settle();
        const PiecePtr p = g.sideMenu()->pieces().back();
        const engine::Vec2 s = p->parent()->localToContent(p->x, p->y);
        g.harness.press(s.x, s.y);
        g.harness.move(s.x - 250, s.y + 40);
        if (!p->dragging()) {
            state.SkipWithError("the piece was not taken");
            break;
        }
        const long long drawn = g.runtime().framesDrawn();
        for (int k = 0; k < 30; ++k) {
            // one frame: the touch taken from the input queue, the piece moved, drawn
            const auto f0 = Clock::now();
            g.harness.move(s.x - 250 + float(k % 2 ? 3 : -3), s.y + 40 + float(k));
            dragMs.push_back(msSince(f0));
        }
        framesDrawn += double(g.runtime().framesDrawn() - drawn);
        g.harness.release(s.x - 250, s.y + 70);
        peakKb = std::max(peakKb, peakRssKb());
    }
    std::sort(dragMs.begin(), dragMs.end());
    const double n = double(state.iterations());
    state.counters["pieces"] = double(columns * rows);
    state.counters["make_ms"] = makeMs / n;
    state.counters["first_frame_ms"] = firstMs / n;
    state.counters["drag_frames_drawn"] = framesDrawn / n;
    state.counters["drag_frame_ms"] = dragMs.empty() ? 0 : dragMs[dragMs.size() / 2];
    state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
    state.counters["rss_before_MB"] = double(startKb) / 1024.0;
}
// columns x rows of the 4 : 3 photo
BENCHMARK(BM_ScaleCurve4000x3000)
    ->Args({5, 4})
    ->Args({10, 6})
    ->Args({20, 12})
    ->Args({40, 25})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
