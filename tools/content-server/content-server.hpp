#pragma once
// A small static file server for picture bundles: GET of regular files below one root
// directory, nothing else. Used by the content-server tool for local play and, in-process,
// by tests.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tilsora {

class ContentServer {
public:
    explicit ContentServer(std::string root);
    ~ContentServer();  // stops and joins
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds (port 0 = any free port) and serves on a thread of its own. Returns the bound
    // port, or -1 when the address cannot be bound or the server already runs.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();

    int port() const { return port_; }
    // "http://host:port", without a trailing slash.
    std::string baseUrl() const;
    std::size_t requestCount() const { return requests_.load(); }

private:
    struct Impl;
    std::string root_;
    std::string host_;
    int port_ = -1;
    std::atomic<std::size_t> requests_{0};
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
};

// The file a request path names below root, or nothing when the path tries to leave the
// root (".." segments, empty segments, backslashes, control characters, a link that leads
// out) or names no regular file.
std::optional<std::string> resolveContentPath(const std::string& root, const std::string& requestPath);
// True when the path is well formed (says nothing about whether the file exists).
bool isSafeContentPath(const std::string& requestPath);
std::string contentTypeFor(const std::string& path);

} // namespace tilsora
