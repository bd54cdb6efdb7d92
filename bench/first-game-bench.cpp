// The first game of a run: a fresh release process is spawned headless and played through
// its standard input (--script -); once the splash has glided into the menu and the player
// has looked at it for a while, it is asked to open a game, as a tap on Random Puzzle does,
// and the clock runs from that line to the process's "ok", which it answers once the game's
// first frame is drawn. Everything a game
// meets for the first time in a process (libraries' first use, fresh buffers, the pieces'
// outline pictures) falls inside, as it does for a player's first tap on a picture.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/temp-dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct DataDir : tilsora::bench_support::TempDir {
    DataDir() : TempDir("first-game-bench") {}
};

class Played {
public:
    explicit Played(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe(in) != 0) return;
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toGame_ = in[1];
        fromGame_ = out[0];
        if (spawned != 0) pid_ = -1;
    }
    ~Played() {
        if (toGame_ >= 0) ::close(toGame_);
        if (fromGame_ >= 0) ::close(fromGame_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    // Sends one command and waits for its answer; false unless it is "ok".
    bool command(const std::string& line) {
        if (pid_ <= 0) return false;
        const std::string text = line + "\n";
        if (::write(toGame_, text.data(), text.size()) != ssize_t(text.size())) return false;
        char c;
        std::string answer;
        while (::read(fromGame_, &c, 1) == 1) {
            if (c == '\n') {
                // lines the game prints for itself come before the answer
                if (answer == "ok") return true;
                if (answer.rfind("error", 0) == 0) return false;
                answer.clear();
            } else {
                answer += c;
            }
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int toGame_ = -1, fromGame_ = -1;
};

// Milliseconds of real time the player looks at the screen before the tap (range(0)).
void firstGame(benchmark::State& state) {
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
    DataDir data;
    std::vector<std::string> args = {binary.string(), "--data-dir", data.dir.string(), "--headless", "--script", "-"};
#ifdef TILSORA_RESOURCES_DIR
    args.insert(args.end(), {"--resources-dir", TILSORA_RESOURCES_DIR});
#endif
    {
        // the first run sets the installation up; every measured one is a later start
        Played setUp(args);
        if (!setUp.command("wait 100") || !setUp.command("quit")) {
            state.SkipWithError("the game did not answer its script");
            return;
        }
    }
    const auto idle = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        Played game(args);
        // the splash, its glide into the menu (on the manual clock), then the player's look
        if (!game.command("wait 3000")) {
            state.SkipWithError("the game did not start");
            return;
        }
        std::this_thread::sleep_for(idle);
        const auto tapped = std::chrono::steady_clock::now();
        if (!game.command("goto game-initialize name=Animals01 sys=resources")) {
            state.SkipWithError("the game did not open");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - tapped).count());
        game.command("quit");
    }
}

// Tapped as soon as the menu is in place, and after a second on it.
BENCHMARK(firstGame)->Name("BM_FirstGameOfAFreshProcess")->Arg(0)->Arg(1000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
