/*
 * Both ends of a one-line exchange over a Unix stream socket. The constructor binds the name and
 * starts a thread that accepts one connection at a time, checks its user, queues the request,
 * answers "ok" and then calls the callback; take() empties that queue from another thread.
 * handOverToRunningGame() is the client end: it derives the same name, sends one line and waits
 * for the "ok". The queue is the state the two threads share, under the mutex; the descriptors are
 * set before the thread starts and closed after it has ended.
 */
#include "app/running-game.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tilsora {

namespace {

constexpr std::size_t kLongestRequest = 8192;

// A name in the abstract socket namespace: no file to leave behind or to plant, one per
// user and data directory (by its device and inode, so every spelling of its path agrees).
std::optional<sockaddr_un> addressFor(const std::filesystem::path& dataDir, socklen_t& length) {
    // The directory must exist by now: without its inode there is no name, and both ends give up.
    struct stat st {};
    if (::stat(dataDir.c_str(), &st) != 0) return std::nullopt;
    const std::string name = "tilsora/" + std::to_string(::geteuid()) + "/" + std::to_string(st.st_dev) + ":" +
                             std::to_string(st.st_ino);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    address.sun_path[0] = '\0';
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // An abstract name is counted, not ended by a zero byte, so the length must cover exactly the
    // leading zero and the text. Passing the whole structure's size would make the padding part of
    // the name.
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// Abstract names carry no file permissions, so each end asks the kernel who the other is: the
// listener before reading, the client before sending a path.
bool sameUser(int fd) {
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Reads up to a newline within the time left; false on a timeout, an error or too long a line.
bool readLine(int fd, std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[1024];
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Also keeps a negative time from poll(), which would wait without end.
        if (left.count() <= 0 || line.size() > kLongestRequest) return false;
        pollfd p {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        line.append(buffer, std::size_t(got));
    }
    // Whatever followed the newline is dropped: a connection carries one line each way.
    line.resize(line.find('\n'));
    return true;
}

bool sendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // With MSG_NOSIGNAL a peer that has hung up gives an error here instead of a SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

}  // namespace

RunningGameListener::RunningGameListener(const std::filesystem::path& dataDir, std::function<void()> arrived)
    : arrived_(std::move(arrived)) {
    socklen_t length = 0;
    const auto address = addressFor(dataDir, length);
    if (!address) {
        error_ = "cannot name " + dataDir.string() + ": " + std::strerror(errno);
        return;
    }
    // Non-blocking, because a connection can vanish between poll() and accept4(); a blocking
    // accept would then sit deaf to the stop event.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&*address), length) != 0 || ::listen(fd_, 4) != 0) {
        error_ = std::string("cannot listen for later starts: ") + std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    if (stop_ < 0) {
        error_ = std::string("cannot listen for later starts: ") + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this] { answerLaterStarts(); });
}

RunningGameListener::~RunningGameListener() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        // Joined before the descriptors are closed, since the thread still polls them.
        thread_.join();
    }
    if (stop_ >= 0) ::close(stop_);
    if (fd_ >= 0) ::close(fd_);
}

void RunningGameListener::answerLaterStarts() {
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
        const int ready = ::poll(p, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (p[1].revents & POLLIN)) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) continue;  // gone before it was taken, or a passing error
        std::string line;
        bool heard = false;
        // A request is "open" and a path, or "raise"; a later start writes it at once.
        if (sameUser(peer) && readLine(peer, line, 200)) {
            std::lock_guard<std::mutex> lock(mutex_);
            // An empty entry stands for "raise"; "open /a.png" queues "/a.png", the text from
            // index 5.
            if (line == "raise") waiting_.emplace_back(), heard = true;
            else if (line.rfind("open ", 0) == 0 && line.size() > 5 && line[5] == '/')
                waiting_.push_back(line.substr(5)), heard = true;
        }
        // Sent only after the request is queued, so "ok" means take() will return it.
        if (heard) sendAll(peer, "ok\n");
        ::close(peer);
        // Called with the mutex released, so the callback may itself call take().
        if (heard && arrived_) arrived_();
    }
}

std::vector<std::string> RunningGameListener::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(waiting_, {});
}

bool handOverToRunningGame(const std::filesystem::path& dataDir, const std::string& file, int timeoutMs) {
    // A newline would cut the request short, and the listener accepts only paths that begin with a
    // slash.
    if (file.find('\n') != std::string::npos || (!file.empty() && file.front() != '/')) return false;
    socklen_t length = 0;
    const auto address = addressFor(dataDir, length);
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), length) == 0 && sameUser(fd) &&
        sendAll(fd, file.empty() ? std::string("raise\n") : "open " + file + "\n")) {
        std::string reply;
        answered = readLine(fd, reply, timeoutMs) && reply == "ok";
    }
    ::close(fd);
    return answered;
}

}  // namespace tilsora
