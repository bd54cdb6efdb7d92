#pragma once
// HTTP on libcurl, loaded when first needed: blocking requests that stall the calling
// thread, and asynchronous requests and downloads that share one curl multi handle,
// advanced by pump() from the frame loop. Completions are delivered as callbacks on the
// thread that calls pump().
//
// Callbacks never run inside request() or download(): even a failure known at once (a bad
// header, a local file that cannot be opened) is queued and delivered by the next pump(),
// so a caller never sees its callback before the call that started it has returned.
// Destroying the client cancels every transfer still in flight; their callbacks never run.
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/system/diagnostic.hpp"
#include "engine/system/lifetime.hpp"

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    bool ok = false;    // an answer arrived, whatever its status
    long status = 0;    // HTTP status of the answer, 0 without one
    std::string body;
    std::string error;  // why there was no answer (empty when ok)
};

struct DownloadResult {
    bool networkError = true;  // no answer, a local write failure, or the size cap was hit
    long status = 0;
    std::string file;          // the local path that was asked for
    bool stored = false;       // the file holds the body of a 2xx answer
    std::string error;
};

struct HttpOptions {
    long connectTimeoutMs = 10000;
    long requestTimeoutMs = 30000;    // whole transfer, requests kept in memory
    long downloadTimeoutMs = 300000;  // whole transfer, downloads into files
    // A transfer that receives nothing for this long is given up, however long its whole
    // limit (curl counts it in whole seconds; 0: no such limit).
    long stallTimeoutMs = 30000;
    // ...and one that receives fewer bytes a second than this over that time is as good as
    // stalled: a server that drips a byte a second never trips a limit of 1.
    long stallBytesPerSecond = 1;
    std::uint64_t maxDownloadBytes = 64ull << 20;
    std::uint64_t maxBodyBytes = 16ull << 20;  // answers kept in memory
    std::string userAgent;                     // empty: curl sends none
    DiagnosticSink diagnostic;
};

using RequestId = std::uint64_t;
using ResponseCallback = std::function<void(const HttpResponse&)>;
using DownloadCallback = std::function<void(const DownloadResult&)>;

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Blocking. A POST sends the body as given; a caller's "Content-Type" replaces curl's
    // form default.
    HttpResponse get(const std::string& url, const HttpHeaders& headers = {});
    HttpResponse post(const std::string& url, const std::string& body, const HttpHeaders& headers = {});
    HttpResponse send(const std::string& method, const std::string& url, const HttpHeaders& headers,
                      const std::string& body);
    // Blocking GET streamed into the file, which is truncated first and keeps whatever
    // the answer carried, whatever its status. Over the size cap is a failure.
    DownloadResult downloadFile(const std::string& url, const std::string& localFile,
                                const HttpHeaders& headers = {});

    // Asynchronous. A download writes to a temporary file beside the local file and
    // renames it into place only for a complete 2xx answer; otherwise the local file is
    // left as it was and the temporary one removed. With an owner (a scene), the callback
    // is dropped unrun once the owner has gone; the transfer itself still completes.
    RequestId request(const std::string& method, const std::string& url, const HttpHeaders& headers,
                      const std::string& body, ResponseCallback callback, Owner owner = {});
    RequestId download(const std::string& url, const std::string& localFile, DownloadCallback callback,
                       const HttpHeaders& headers = {}, Owner owner = {});
    // Stops one transfer; its callback never runs. False when it was not in flight.
    bool cancel(RequestId id);

    // Advances every transfer and delivers finished ones. True when any callback ran.
    bool pump();
    // Transfers in flight or completions waiting for pump().
    bool busy() const;
    std::size_t inFlight() const;
    // How long the frame loop may sleep before the next pump() is useful (ms, >= 0),
    // or -1 when nothing is in flight.
    long nextWaitMs() const;

    // Starts loading libcurl on a worker, so that the first transfer finds it ready; without
    // this the first transfer loads it. Nothing is loaded while nothing asks for HTTP.
    void prepare();
    // Whether libcurl was asked for (by prepare() or a transfer), loaded or loading.
    bool libraryAsked() const { return curl_.valid(); }

    // Blocking reachability probe: opens and closes a TCP connection.
    bool tcpConnect(const std::string& host, int port, double timeoutSeconds);
    // The same without blocking: the callback hears from pump() whether a TCP connection
    // opened within timeoutMs (a bad address is a failure, delivered the same way).
    RequestId connect(const std::string& host, int port, long timeoutMs, std::function<void(bool)> callback);

    const HttpOptions& options() const { return options_; }
    // New limits for the transfers started from now on.
    void setOptions(HttpOptions options) { options_ = std::move(options); }

private:
    struct Curl;
    struct Transfer;
    const Curl& curl();  // waits for the library (loading it if nothing did yet)
    void* multi();       // the multi handle, made on first use
    std::unique_ptr<Transfer> makeTransfer(const std::string& method, const std::string& url,
                                           const HttpHeaders& headers, const std::string& body,
                                           bool toFile);
    void queueFailure(std::unique_ptr<Transfer> transfer);
    std::function<void()> finish(Transfer& transfer, int curlCode);

    HttpOptions options_;
    std::shared_future<std::shared_ptr<const Curl>> curl_;
    void* multi_ = nullptr;  // the curl multi handle, kept opaque to spare users curl.h
    RequestId nextId_ = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
    std::vector<std::function<void()>> pending_;  // failures known at start
    bool pumping_ = false;
};

// True for names and values that cannot break a header line.
bool isSafeHeader(const std::string& name, const std::string& value);

} // namespace engine
