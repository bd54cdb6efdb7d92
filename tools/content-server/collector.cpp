/*
 * Runs a small HTTP server that stores analytics batches: its POST handler parses the body, checks
 * the signature where one is required, appends a line to the output file and then counts the
 * batch. start registers the handler before it binds, then hands the accept loop to thread_; stop
 * ends that loop and destroys the server. A non-null impl_ marks the collector as started.
 * Handlers run on the server's own threads, hence the atomic counters and the mutex around the
 * file.
 */
#include "tools/content-server/collector.hpp"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tilsora {

using nlohmann::json;

struct Collector::Impl {
    httplib::Server server;
};

std::string collectorSignature(const std::string& key, const std::string& body) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Returns an empty string if OpenSSL fails; otherwise length is 32 for SHA-256, which gives 64
    // digits.
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(body.data()),
              body.size(), digest, &length))
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first, so the byte 0xA7 becomes "a7".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::map<std::string, std::string> collectorSecretsFrom(const std::string& configFile, std::string& error) {
    std::map<std::string, std::string> secrets;
    std::ifstream in(configFile, std::ios::binary);
    if (!in) {
        error = "cannot read " + configFile;
        return secrets;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, malformed text yields a discarded value, which the is_object
    // test below also catches.
    const json config = json::parse(text.str(), nullptr, false);
    if (!config.is_object()) {
        error = configFile + " does not hold a JSON object";  // its contents are never shown
        return secrets;
    }
    for (const auto& [store, keys] : config.items()) {
        // Entries without a usable key pair are skipped silently, so an empty map can come back
        // with error untouched.
        if (!keys.is_object()) continue;
        const auto game = keys.find("gameKey"), secret = keys.find("secretKey");
        if (game != keys.end() && secret != keys.end() && game->is_string() && secret->is_string() &&
            !game->get<std::string>().empty())
            secrets[game->get<std::string>()] = secret->get<std::string>();
    }
    return secrets;
}

Collector::Collector(CollectorOptions options) : options_(std::move(options)) {}

Collector::~Collector() { stop(); }

std::string Collector::url() const { return "http://" + host_ + ":" + std::to_string(port_) + options_.path; }

int Collector::start(const std::string& host, int port) {
    // A second start on a running collector fails and leaves the running server as it is.
    if (impl_) return -1;
    impl_ = std::make_unique<Impl>();
    httplib::Server& server = impl_->server;
    // Each batch on a connection of its own: a stop never waits for an idle one to time out.
    server.set_keep_alive_max_count(1);
    server.Post(options_.path, [this](const httplib::Request& req, httplib::Response& res) {
        // Runs on the request's own thread before any check, so refused requests are seen too and
        // a blocking observer delays the answer.
        if (options_.observer) {
            CollectedRequest seen;
            for (const auto& [name, value] : req.headers) seen.headers.emplace(name, value);
            seen.body = req.body;
            options_.observer(seen);
        }
        auto refuse = [&](int status, const char* why) {
            ++refused_;
            res.status = status;
            res.set_content(std::string(why) + "\n", "text/plain");
        };
        const json batch = json::parse(req.body, nullptr, false);
        if (!batch.is_object()) return refuse(400, "not a JSON object");
        const auto gameKey = batch.find("gameKey");
        const bool secondary = gameKey != batch.end();
        if (secondary && !options_.secrets.empty()) {
            // A gameKey that is not a string maps to end() and gets the same 401 as an unknown
            // one.
            const auto secret = gameKey->is_string() ? options_.secrets.find(gameKey->get<std::string>())
                                                     : options_.secrets.end();
            if (secret == options_.secrets.end()) return refuse(401, "unknown game key");
            // Signs the raw body rather than batch.dump(), since writing the JSON out again could
            // change spacing or key order and so the digest.
            const std::string expected = "HMAC-SHA256 " + collectorSignature(secret->second, req.body);
            const std::string given = req.get_header_value("Authorization");
            if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
                return refuse(401, "bad signature");
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        const json line = {{"received", ms}, {"service", secondary ? "secondary" : "primary"}, {"batch", batch}};
        {
            // The lock spans open, write and flush, so lines from parallel requests cannot
            // interleave.
            std::lock_guard<std::mutex> lock(fileMutex_);
            std::ofstream out(options_.file, std::ios::binary | std::ios::app);
            out << line.dump() << "\n";
            if (!out.flush()) return refuse(500, "cannot store the batch");
        }
        ++accepted_;
        res.status = 200;
        res.set_content("{}\n", "application/json");
    });

    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        impl_.reset();
        return -1;
    }
    // Set before the thread starts, so url() is correct once start returns.
    host_ = host;
    port_ = bound;
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void Collector::stop() {
    if (!impl_) return;
    // The order matters: stop makes listen_after_bind return, join waits for that, and only then
    // may the server the thread refers to be destroyed.
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
    impl_.reset();
}

} // namespace tilsora
