#pragma once
// A later start on the data directory of a running game hands over to it: the running game
// listens on a local socket named after the directory, and a later start asks it to come
// to the front (with a picture file to open, when it has one) instead of starting a second
// game. Only processes of the same user are heard.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tilsora {

class RunningGameListener {
public:
    // Listens for the data directory's later starts; error() says why when it cannot.
    explicit RunningGameListener(const std::filesystem::path& dataDir);
    ~RunningGameListener();
    RunningGameListener(const RunningGameListener&) = delete;
    RunningGameListener& operator=(const RunningGameListener&) = delete;

    bool listening() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // The requests that arrived since the last call, without waiting: each is a picture
    // file to open, or empty for "come to the front" alone.
    std::vector<std::string> take();

private:
    int fd_ = -1;
    std::string error_;
};

// Asks the game running on dataDir to come to the front and to open `file` (absolute, or
// empty for none). True when it answered within the time given.
bool handOverToRunningGame(const std::filesystem::path& dataDir, const std::string& file, int timeoutMs = 2000);

}  // namespace tilsora
