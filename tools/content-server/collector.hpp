#pragma once
// A local collector for the game's analytics: accepts batches POSTed on one path, checks
// the signature of signed ones when it knows the secret key of their game key, and appends
// every accepted batch to a file, one JSON text a line:
//   {"received": MS SINCE EPOCH, "service": "primary"|"secondary", "batch": {...}}
// A bad or missing signature is answered 401, a body that is not a JSON object 400.
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tilsora {

struct CollectedRequest {
    std::multimap<std::string, std::string> headers;
    std::string body;
};

struct CollectorOptions {
    std::string file;
    std::string path = "/collect";
    // Game key -> secret key. Empty: signatures are not checked.
    std::map<std::string, std::string> secrets;
    // Sees every request on the path before it is answered (tests hold a request here).
    std::function<void(const CollectedRequest&)> observer;
};

class Collector {
public:
    explicit Collector(CollectorOptions options);
    ~Collector();  // stops and joins
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // Binds (port 0 = any free port) and serves on a thread of its own; the bound port or -1.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();

    // "http://host:port/collect"
    std::string url() const;
    std::size_t accepted() const { return accepted_.load(); }
    std::size_t refused() const { return refused_.load(); }

private:
    struct Impl;
    CollectorOptions options_;
    std::string host_;
    int port_ = -1;
    std::mutex fileMutex_;
    std::atomic<std::size_t> accepted_{0}, refused_{0};
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
};

// The secret key of every game key in an analytics configuration file (the game's own
// format: {"apple": {"gameKey": ..., "secretKey": ...}, ...}). Empty, with a reason, when
// the file cannot be read.
std::map<std::string, std::string> collectorSecretsFrom(const std::string& configFile, std::string& error);

// HMAC-SHA256 of the body under the key, 64 lower-case hexadecimal digits.
std::string collectorSignature(const std::string& key, const std::string& body);

} // namespace tilsora
