/*
 * Finds helper programs on a search path, starts them with posix_spawn and follows them without
 * blocking. spawn() returns an owned ChildProcess; its poll() empties the output pipe and collects
 * the exit status, and wait() and terminate() build on that. Once exited_ is set the pid is no
 * longer used, as the system may give it to another process.
 */
#include "engine/native/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace engine {

namespace {
// Output beyond this is still read but thrown away, so memory stays bounded and a full pipe does
// not stall the child.
constexpr std::size_t kMaxOutput = 64 * 1024;
}

std::optional<std::string> findOnPath(const std::string& name, const std::string& searchPath) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (::access(name.c_str(), X_OK) == 0) return name;
        return std::nullopt;
    }
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        // For the last entry find gives npos, which min turns into the string's size. With
        // "/usr/bin", size 8, start goes from 0 to 9 and the loop ends.
        const std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
        const std::string dir = searchPath.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;  // an empty entry would mean the working directory: skipped
        const std::string candidate = dir + "/" + name;
        struct stat st{};
        // Directories usually carry the execute bit too, so a regular file is required.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::string defaultSearchPath() {
    const char* path = std::getenv("PATH");
    return path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
}

std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv, const std::string& searchPath,
                                                  bool captureOutput, std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<ChildProcess> {
        if (error) *error = why;
        return nullptr;
    };
    if (argv.empty()) return fail("nothing to run");
    const auto program = findOnPath(argv[0], searchPath);
    if (!program) return fail(argv[0] + " not found");

    int pipeFds[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy on descriptor 1 loses the close-on-exec flag, so it alone survives into the
    // program.
    if (captureOutput) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program->c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, read would never report end of file.
    if (captureOutput) ::close(pipeFds[1]);
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) {
        if (captureOutput) ::close(pipeFds[0]);
        return fail("cannot run " + *program + ": " + std::strerror(rc));
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->pid_ = pid;
    if (captureOutput) {
        child->outFd_ = pipeFds[0];
        ::fcntl(child->outFd_, F_SETFL, ::fcntl(child->outFd_, F_GETFL) | O_NONBLOCK);
    }
    return child;
}

ChildProcess::~ChildProcess() {
    // The poll() reaps a child that has already finished, so it does not stay a zombie.
    if (!exited_ && terminateOnDestroy) terminate();
    else poll();
    if (outFd_ >= 0) ::close(outFd_);
}

void ChildProcess::drain() {
    if (outFd_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(outFd_, buffer, sizeof buffer);
        if (got > 0) {
            const std::size_t room = kMaxOutput - std::min(kMaxOutput, output_.size());
            output_.append(buffer, std::min(room, static_cast<std::size_t>(got)));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) {  // the child closed its end
            ::close(outFd_);
            outFd_ = -1;
        }
        // An empty pipe ends up here with EAGAIN and is tried again at the next poll().
        return;
    }
}

bool ChildProcess::poll() {
    drain();
    if (exited_) return true;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    // ECHILD means the status was collected elsewhere; the child counts as exited with code -1, or
    // wait() could never succeed.
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
        drain();  // what it wrote just before leaving
        exited_ = true;
        exitCode_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return exited_;
}

bool ChildProcess::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!poll()) {
        // Tested after poll(), so a timeout of 0 still checks once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Can block for about a second: 500 ms for SIGTERM to work, then 500 ms to reap after SIGKILL,
// which cannot be caught.
void ChildProcess::terminate() {
    if (exited_) return;
    ::kill(pid_, SIGTERM);
    if (!wait(500)) {
        ::kill(pid_, SIGKILL);
        wait(500);
    }
}

} // namespace engine
