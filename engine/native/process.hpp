#pragma once
// Child processes for the desktop's helper tools (mail, file chooser, address opener).
// Arguments travel as an argv vector straight to exec: no shell ever sees them, so no
// text from the game or the player can turn into a command.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The first executable file called name in a colon-separated search path.
std::optional<std::string> findOnPath(const std::string& name, const std::string& searchPath);
// The process's PATH, or a usual default when unset.
std::string defaultSearchPath();

class ChildProcess {
public:
    // argv[0] is looked up in searchPath. With captureOutput, the child's stdout is kept
    // (up to 64 KiB); otherwise it goes to /dev/null. stdin is always /dev/null.
    static std::unique_ptr<ChildProcess> spawn(const std::vector<std::string>& argv, const std::string& searchPath,
                                               bool captureOutput, std::string* error = nullptr);
    // A child still running is left to finish on its own (a mail composer outlives the
    // request) unless terminateOnDestroy was set.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Never blocks: collects output and reaps the child. True once it has exited.
    bool poll();
    // Blocks until the child exits or timeoutMs passes; true when it exited.
    bool wait(int timeoutMs);
    bool exited() const { return exited_; }
    // Exit status, or -1 when the child was ended by a signal.
    int exitCode() const { return exitCode_; }
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    void terminate();
    bool terminateOnDestroy = false;

private:
    ChildProcess() = default;
    void drain();

    pid_t pid_ = -1;
    int outFd_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    std::string output_;
};

} // namespace engine
