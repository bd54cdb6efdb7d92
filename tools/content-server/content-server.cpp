/*
 * Serves the files below one root directory over HTTP, read-only. A GET passes a purely textual
 * path check, then resolution on disk, then a range check, and the file is finally streamed in
 * pieces; each stage answers with its own error status. Writing methods get 405. start registers
 * the routes, binds and runs the accept loop on thread_, while stop reverses that and can be
 * called repeatedly. A non-null impl_ means started.
 */
#include "tools/content-server/content-server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tilsora {

struct ContentServer::Impl {
    httplib::Server server;
};

// Looks only at the text and never touches the disk. The root "/" alone is refused because it
// names no file.
bool isSafeContentPath(const std::string& requestPath) {
    if (requestPath.size() < 2 || requestPath.front() != '/' || requestPath.size() > 1024) return false;
    for (unsigned char c : requestPath)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    // Every segment must be a plain name: no "", ".", ".." (so no "//abs" either).
    std::size_t start = 1;
    // The <= lets a trailing slash be seen: for "/a/" start reaches 3, the string's size, and the
    // empty last segment is refused. For "/a" start also becomes 3, past size 2, and the loop
    // ends.
    while (start <= requestPath.size()) {
        const std::size_t end = std::min(requestPath.find('/', start), requestPath.size());
        const std::string segment = requestPath.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// canonical follows symbolic links and fails on a missing path, so an absent root or file ends as
// nullopt.
std::optional<std::string> resolveContentPath(const std::string& root, const std::string& requestPath) {
    if (!isSafeContentPath(requestPath)) return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    // The leading slash is dropped because joining an absolute path would replace base altogether.
    const fs::path file = fs::canonical(base / requestPath.substr(1), ec);
    if (ec) return std::nullopt;
    // A link inside the root must not lead out of it.
    const auto [rootEnd, fileIt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    // Compared component by component: with root /srv/www, the file /srv/www2/a differs at the
    // second name, though a plain string prefix test would let it through.
    if (rootEnd != base.end()) return std::nullopt;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file.string();
}

namespace {

// One usable range among several is enough. For 100 bytes, "150-" and "-0" do not count, while
// "90-200" does, as it starts inside the file.
bool anyRangeSatisfiable(const httplib::Ranges& ranges, std::uintmax_t size) {
    for (const auto& [first, last] : ranges) {
        if (first < 0) {
            if (last > 0 && size > 0) return true;  // "-N": the last N bytes
        } else if (std::uintmax_t(first) < size && (last < 0 || last >= first)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The extension is lowered first, so "A.JPG" is served as image/jpeg; an unknown or absent one
// falls back to plain bytes.
std::string contentTypeFor(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".json") return "application/json";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".png") return "image/png";
    return "application/octet-stream";
}

ContentServer::ContentServer(std::string root) : root_(std::move(root)) {}

ContentServer::~ContentServer() { stop(); }

std::string ContentServer::baseUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }

int ContentServer::start(const std::string& host, int port) {
    if (impl_) return -1;
    impl_ = std::make_unique<Impl>();
    httplib::Server& server = impl_->server;
    // Enough workers for a burst of picture downloads and for clients that connect and
    // send half a request; idle keep-alive connections and requests whose headers stop
    // coming are let go soon, so they do not hold workers.
    server.new_task_queue = [] { return new httplib::ThreadPool(128); };
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(2, 0);

    const std::string root = root_;
    server.Get(R"(/.*)", [this, root](const httplib::Request& req, httplib::Response& res) {
        ++requests_;
        // resolveContentPath repeats this check, but its nullopt could not tell a forbidden path
        // (403) from a missing file (404).
        if (!isSafeContentPath(req.path)) {
            res.status = 403;
            res.set_content("forbidden\n", "text/plain");
            return;
        }
        const auto file = resolveContentPath(root, req.path);
        if (!file) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        std::error_code ec;
        const auto size = fs::file_size(*file, ec);
        // Held by shared_ptr because the content provider below runs after this handler has
        // returned and must keep the stream open.
        auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
        // The file may vanish or be unreadable after it was resolved, so both the size and the
        // open are checked.
        if (ec || !*in) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        if (!req.ranges.empty() && !anyRangeSatisfiable(req.ranges, size)) {
            // No byte of the file is asked for: 416 with the size, never 206 with no body.
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        // Streamed in pieces, so a large picture is never held whole in memory.
        res.set_content_provider(static_cast<size_t>(size), contentTypeFor(*file),
                                 [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Sends at most 64 KiB a call and is called again for the
                                     // rest: a 100000-byte file goes out as 65536 and then 34464
                                     // bytes.
                                     char buffer[65536];
                                     // Seeks every time, since a range request can begin at any
                                     // offset.
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     in->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
                                     const std::streamsize got = in->gcount();
                                     // Returning false aborts the transfer, for instance when the
                                     // file has shrunk since its size was read.
                                     if (got <= 0) return false;
                                     return sink.write(buffer, static_cast<size_t>(got));
                                 });
    });
    auto refuse = [this](const httplib::Request&, httplib::Response& res) {
        ++requests_;
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content("method not allowed\n", "text/plain");
    };
    server.Post(R"(/.*)", refuse);
    server.Put(R"(/.*)", refuse);
    server.Delete(R"(/.*)", refuse);
    server.Patch(R"(/.*)", refuse);

    // Both branches end in one number: the port in use, or a value of zero or less on failure.
    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        impl_.reset();
        return -1;
    }
    host_ = host;
    port_ = bound;
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    // A stop() that came before the accept loop ran would be lost.
    for (int i = 0; i < 5000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void ContentServer::stop() {
    if (!impl_) return;
    // The accept loop must end and its thread be joined before impl_ is reset, as that thread uses
    // the server by reference.
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
    impl_.reset();
    port_ = -1;
}

} // namespace tilsora
