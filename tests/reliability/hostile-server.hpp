#pragma once
// The hostile content server (hostile-content-server.py beside this file) as a child
// process on 127.0.0.1, for the tests that attack the game with it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/game-process.hpp"

namespace tilsora::testing_support {

// The Python server, its standard input a pipe: it stops when the pipe closes, or after
// its lifetime.
class HostileServer {
public:
    HostileServer(const std::filesystem::path& root, const std::string& mode, const std::filesystem::path& log,
                  const std::string& spoilOnly = "", int lifetimeSeconds = 90)
        : log_(log) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> args = {"python3", std::string(TILSORA_SOURCE_DIR) + "/tests/reliability/hostile-content-server.py",
                                         "--root", root.string(), "--mode", mode, "--lifetime", std::to_string(lifetimeSeconds), "--spoil-only", spoilOnly};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        // "port P silent S", or nothing when it could not start
        std::string line;
        char c = 0;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        std::sscanf(line.c_str(), "port %d silent %d", &port_, &silent_);
    }
    ~HostileServer() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    int port() const { return port_; }
    int silent() const { return silent_; }
    // Whether a request for the path has come in (the server logs one line a request).
    bool asked(const std::string& path) const { return fileText(log_).find("request " + path) != std::string::npos; }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0, silent_ = 0;
};

}  // namespace tilsora::testing_support
