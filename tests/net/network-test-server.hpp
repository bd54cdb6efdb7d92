#pragma once
// A real HTTP server on 127.0.0.1 for the network tests, run on a thread of its own, and
// a port on which nothing listens.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tilsora::testing_support {

class TestHttpServer {
public:
    struct Seen {
        std::string method, target, contentType, accept, contentLength, body;
    };

    // Requests are noted before they are answered, so a client that has its answer finds
    // its request noted (a body is noted by the handler that reads it, noteBody).
    TestHttpServer() {
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back({req.method, req.target, req.get_header_value("Content-Type"),
                             req.get_header_value("accept"), req.get_header_value("content-length"), ""});
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    void noteBody(const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
            if (it->target == req.target) {
                it->body = req.body;
                break;
            }
    }
    ~TestHttpServer() { stop(); }

    httplib::Server& routes() { return server_; }

    // Serves text at a path with a status and a content type.
    void text(const std::string& path, std::string body, int status = 200, std::string type = "application/json") {
        server_.Get(path, [body, status, type](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, type);
        });
    }

    int start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<Seen> seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

// A loopback port that refuses connections: bound once to find it free, then closed.
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace tilsora::testing_support
