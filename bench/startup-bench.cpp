// From process start to the first frame start-up draws (the opening scene's splash over
// the wood background): the release game is spawned with --exit-after-first-frame and the
// clock stops when it says "first frame" on its standard output. Library loading, font and
// audio set-up, the settings and the first decoding all fall inside.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/temp-dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Documents : tilsora::bench_support::TempDir {
    Documents() : TempDir("startup-bench") {}
};

// Seconds from spawn to the "first frame" line; negative when the game failed.
double oneStart(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1;
    }
    std::string said;
    char buf[256];
    double seconds = -1;
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        said.append(buf, std::size_t(n));
        if (said.find("first frame\n") != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return seconds;
}

void startUntilFirstFrame(benchmark::State& state, bool headless) {
#ifdef TILSORA_BINARY_DIR
    const fs::path binary = fs::path(TILSORA_BINARY_DIR) / "tilsora";
#else
    const fs::path binary = "tilsora";
#endif
    std::error_code ec;
    if (!fs::exists(binary, ec)) {
        state.SkipWithError("build the tilsora target first");
        return;
    }
    if (!headless && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -s \"-screen 0 1280x720x24\"");
        return;
    }
    Documents docs;
    std::vector<std::string> args = {binary.string(), "--data-dir", docs.dir.string(), "--exit-after-first-frame"};
#ifdef TILSORA_RESOURCES_DIR
    args.insert(args.end(), {"--resources-dir", TILSORA_RESOURCES_DIR});
#endif
    if (headless) args.push_back("--headless");
    // The first run sets the installation up; every measured one is a later start.
    if (oneStart(args) < 0) {
        state.SkipWithError("the game did not draw a first frame");
        return;
    }
    for (auto _ : state) {
        const double s = oneStart(args);
        if (s < 0) {
            state.SkipWithError("the game did not draw a first frame");
            return;
        }
        state.SetIterationTime(s);
    }
}

// Offscreen, software drawing, no display and no sound.
void BM_StartUntilFirstFrame_Headless(benchmark::State& state) { startUntilFirstFrame(state, true); }
// A real window on the display in $DISPLAY, with the renderer the game picks there. A
// virtual display whose only client is the game resets when each run ends (it compiles its
// keymap again), and the next run's connection waits for that reset: started with
// -noreset (xvfb-run -s "-screen 0 1280x720x24 -noreset") it keeps that out of the figure.
void BM_StartUntilFirstFrame_Window(benchmark::State& state) { startUntilFirstFrame(state, false); }

BENCHMARK(BM_StartUntilFirstFrame_Headless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartUntilFirstFrame_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
