#pragma once
// A later start on the data directory of a running game hands over to it: the running game
// listens on a local socket named after the directory, and a later start asks it to come
// to the front (with a picture file to open, when it has one) instead of starting a second
// game. Only processes of the same user are heard.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tilsora {

class RunningGameListener {
public:
    // Listens for the data directory's later starts; error() says why when it cannot. A
    // thread of its own answers them, so the event loop never waits on a later start and
    // need not wake to look for one: `arrived`, when given, is called on that thread each
    // time a request is waiting for take().
    explicit RunningGameListener(const std::filesystem::path& dataDir, std::function<void()> arrived = {});
    ~RunningGameListener();
    RunningGameListener(const RunningGameListener&) = delete;
    RunningGameListener& operator=(const RunningGameListener&) = delete;

    bool listening() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // The requests that arrived since the last call, without waiting: each is a picture
    // file to open, or empty for "come to the front" alone.
    std::vector<std::string> take();

private:
    void answerLaterStarts();

    int fd_ = -1;
    int stop_ = -1;  // an eventfd that ends the listening thread
    std::string error_;
    std::function<void()> arrived_;
    std::mutex mutex_;
    std::vector<std::string> waiting_;
    std::thread thread_;
};

// Asks the game running on dataDir to come to the front and to open `file` (absolute, or
// empty for none). True when it answered within the time given.
bool handOverToRunningGame(const std::filesystem::path& dataDir, const std::string& file, int timeoutMs = 2000);

}  // namespace tilsora
