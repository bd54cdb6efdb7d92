/*
 * Probes a host for reachability, then sends JSON requests and downloads to a list of servers in
 * turn until one gives a usable answer. The blocking forms loop over the list; the callback forms
 * walk it through requestFrom and startDownload, which call themselves with the next position when
 * a server fails. Those walks share a copy of the list taken at the start, so a later New does not
 * disturb them. The HTTP client may answer after the Network is gone, so its callbacks hold a weak
 * reference to alive_ and check it before touching the object.
 */
#include "net/library-network.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/system/json-limits.hpp"

namespace tilsora {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// HOST, HOST:PORT or [V6]:PORT; port 80 when none is given.
std::pair<std::string, int> splitProbeHost(const std::string& text) {
    // HOST alone has no colon and gives {HOST, 80}; HOST:8080 has a single colon and goes on to
    // the port parse, which gives {HOST, 8080}.
    const auto colon = text.rfind(':');
    const auto bracket = text.rfind(']');
    if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket) ||
        text.find(':') != colon)  // a bare IPv6 address has several colons and no port
        return {text, 80};
    int port = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(begin, end, port);
    // The number must use up the whole tail: 80x stops at the x, an empty tail is an error, and
    // 70000 parses but is out of range. Each gives port -1 with the text uncut, which probe takes
    // as unusable.
    if (ec != std::errc() || p != end || port <= 0 || port > 65535) return {text, -1};
    return {text.substr(0, colon), port};
}

void removeQuietly(const std::string& path) {
    // The error_code form reports a failed removal instead of throwing, so cleaning up cannot
    // replace the failure being handled.
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

std::string parameterString(const NetParams& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        // Each pair adds at least "=", so out is empty only before the first one: a=1 and b=2 give
        // a=1&b=2. A value holding & or = must be escaped by the caller.
        if (!out.empty()) out += "&";
        out += name + "=" + value;
    }
    return out;
}

// The default configuration holds one empty base, so until New sets a list the path has to be a
// full address by itself.
std::string serverAddress(const std::string& base, const std::string& path) {
    return base.empty() ? path : base + "/" + path;
}

bool isSafeLocalPath(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    // The unsigned type matters: with a signed char, the bytes of UTF-8 names from 0x80 up would
    // be negative and fail the control character test.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    std::size_t start = 0;
    // For a/b (size 3) the pieces are a (0 to 1) and b (2 to 3), then start is 4 and the loop
    // ends. The test is <= so that a trailing slash is caught: in a/ the last round starts at 2,
    // the size, and finds an empty piece.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string piece = path.substr(start, end - start);
        if (piece.empty() || piece == "." || piece == "..") return false;
        start = end + 1;
    }
    return true;
}

Network::Network(engine::HttpClient& http, NetworkHooks hooks, std::string documentsDirectory, std::string gameName,
                 std::string probeHost)
    : http_(http), hooks_(std::move(hooks)), documents_(std::move(documentsDirectory)) {
    // An empty name leaves the configuration's own default title in place.
    if (!gameName.empty()) config_.appTitle = std::move(gameName);
    config_.serverTestConnection = std::move(probeHost);
}

// alive_ holds the only strong reference, so destroying the object makes the weak copies in
// pending callbacks expire, and they return without using it.
Network::~Network() = default;

// Replaces title, server list, error callback and indicator setting together; the probe host, the
// timeout and the alert setting stay as they were. The last argument is negated: true turns the
// indicator off.
void Network::New(const std::string& title, std::vector<std::string> servers, std::function<void()> onError,
                  bool noActivityIndicator) {
    config_.appTitle = title;
    config_.server = std::move(servers);
    config_.onError = std::move(onError);
    config_.activityIndicator = !noActivityIndicator;
}

bool Network::probe(double timeoutSeconds) {
    const auto [host, port] = splitProbeHost(config_.serverTestConnection);
    // Port -1 marks a port that did not parse; the check stops it from reaching the blocking
    // connect.
    if (host.empty() || port < 0) {
        hooks_.print("network: no usable probe host", config_.serverTestConnection);
        return false;
    }
    return http_.tcpConnect(host, port, timeoutSeconds);
}

std::string Network::probeRoot() const {
    const auto [host, port] = splitProbeHost(config_.serverTestConnection);
    std::string url = "http://";
    url += host;
    // 80 is the default port of http, so it is left out of the address.
    if (port != 80) {
        url += ':';
        url += std::to_string(port);
    }
    url += '/';
    return url;
}

// The alert needs both the caller's wish and a hook; without either, the failure shows only in the
// returned code.
NetOutcome Network::testConnection(bool showAlert) {
    if (probe(config_.timeOut)) return {true, 0};
    if (showAlert && hooks_.showAlert) hooks_.showAlert(config_.appTitle, kInternetNotAvailable, {"Ok"});
    return {false, kNetNoInternet};
}

void Network::testConnection(bool showAlert, std::function<void(bool, int)> callback) {
    std::weak_ptr<Alive> alive = alive_;
    // Only r.ok is looked at, not the status: a 404 from the probe host still proves that the
    // network is reachable.
    http_.request("GET", probeRoot(), {}, {}, [this, alive, showAlert, callback](const engine::HttpResponse& r) {
        if (alive.expired()) return;
        if (!r.ok) {
            if (showAlert && hooks_.showAlert) hooks_.showAlert(config_.appTitle, kInternetNotAvailable, {"Ok"});
            if (callback) callback(false, kNetNoInternet);
            return;
        }
        if (callback) callback(true, 0);
    });
}

void Network::alertNotJson() {
    if (hooks_.showAlert) hooks_.showAlert(config_.appTitle, kNotJsonMessage, {"Ok"});
}

std::optional<json> Network::decode(const std::string& body) {
    // answers nested without end are not JSON this game can use
    if (!engine::jsonNestingWithin(body)) return std::nullopt;
    // With exceptions turned off, a parse error comes back as a discarded value. A bare scalar
    // such as 42 is valid JSON but is turned down as well, so callers can rely on an object or
    // array.
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

void Network::ShowErrorMessage(int kind, const std::string& detail) {
    (void)kind;  // the calling scene decides what the player sees; both kinds report alike
    if (!hooks_.logEvent) return;
    // The bare name goes out first, so that failures can be counted under one event; the second
    // event carries the detail.
    hooks_.logEvent(kNetworkErrorEvent);
    hooks_.logEvent(std::string(kNetworkErrorEvent) + ": " + detail);
}

// The number counts from 1, so a caller with a zero-based index must add one.
void Network::serverFailed(int number, const std::string& base) {
    if (!hooks_.logEvent) return;
    hooks_.logEvent(kNetworkErrorEvent);
    hooks_.logEvent(std::string(kNetworkErrorEvent) + ": Server #" + std::to_string(number) + " (" + base +
                    ") is not avaiable.");
}

std::string Network::directoryOr(const std::string& directory) const {
    return directory.empty() ? documents_ : directory;
}

JsonAnswer Network::getJSON(const std::string& path, const NetParams& params, const std::string& method,
                            bool skipProbe, std::optional<std::vector<std::string>> servers) {
    // disableAlertMsg is true by default, so a failed probe raises no alert here unless the
    // configuration asks for it.
    if (!skipProbe && !testConnection(!config_.disableAlertMsg).ok) return {false, nullptr, kNetNoInternet};
    // A list passed in replaces the configured one for this call only. A list that is passed but
    // empty is not a fallback: no server is tried and the result is kNetAllServersFailed.
    const std::vector<std::string> list = servers ? *servers : config_.server;
    const std::string query = parameterString(params);
    const bool post = method == "POST";
    for (const std::string& base : list) {
        std::string url = serverAddress(base, path);
        std::string body;
        engine::HttpHeaders headers;
        if (post) {
            body = query;
            headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"accept", "application/json"},
                       {"content-length", std::to_string(body.size())}};
        } else {
            url += "?" + query;  // even when empty, in this blocking form
            headers = {{"Content-Type", "application/json"}, {"accept", "application/json"}};
        }
        const engine::HttpResponse r = http_.send(method, url, headers, body);
        // This form wants exactly 200: a 404 or 500 moves on to the next server, whereas
        // requestFrom takes any status as the answer.
        if (!r.ok || r.status != 200) continue;
        // The first 200 ends the search either way; a body that does not decode is reported at
        // once, without asking the remaining servers.
        if (auto value = decode(r.body)) return {true, std::move(*value), 0};
        alertNotJson();
        return {false, nullptr, kNetNotJson};
    }
    ShowErrorMessage(2, "");
    return {false, nullptr, kNetAllServersFailed};
}

bool Network::getJSON(const std::string& path, const NetParams& params, JsonCallback callback,
                      const std::string& method, bool skipProbe, std::optional<std::vector<std::string>> servers) {
    // This is the blocking probe, so the caller can wait up to timeOut seconds unless skipProbe is
    // set. On failure the callback runs before this returns.
    if (!skipProbe && !testConnection(!config_.disableAlertMsg).ok) {
        if (callback) callback(false, kNetNoInternet);
        return false;
    }
    // The list is shared and constant, so each step of the walk can hold it without copying the
    // servers.
    auto list = std::make_shared<const std::vector<std::string>>(servers ? *servers : config_.server);
    requestFrom(std::move(list), 0, path, method, parameterString(params), std::move(callback));
    return true;
}

void Network::requestFrom(std::shared_ptr<const std::vector<std::string>> servers, std::size_t index,
                          std::string path, std::string method, std::string params, JsonCallback callback) {
    // Reached when the last server had a network error, or at once for an empty list; then the
    // callback runs inside the getJSON call that started the walk.
    if (index >= servers->size()) {
        ShowErrorMessage(2, "");
        if (callback) callback(false, kNetAllServersFailed);
        return;
    }
    std::string url = serverAddress((*servers)[index], path);
    std::string body;
    engine::HttpHeaders headers;
    if (method == "POST") {
        body = params;
        headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    } else {
        if (!params.empty()) url += "?" + params;
        headers = {{"Content-Type", "application/json"}};
    }
    std::weak_ptr<Alive> alive = alive_;
    http_.request(method, url, headers, body,
                  [this, alive, servers, index, path, method, params, callback](const engine::HttpResponse& r) {
                      if (alive.expired()) return;
                      // Any status is an answer here: only a network error tries the next server.
                      if (!r.ok) {
                          requestFrom(servers, index + 1, path, method, params, callback);
                          return;
                      }
                      if (auto value = decode(r.body)) {
                          // The callback gets a reference to a local value, so it must copy
                          // whatever it wants to keep.
                          if (callback) callback(true, *value);
                          return;
                      }
                      alertNotJson();
                      if (callback) callback(false, kNetNotJson);
                  });
}

NetOutcome Network::Download(const std::string& remotePath, const std::string& localPath,
                             const std::string& directory) {
    if (!probe(config_.timeOut)) {
        ShowErrorMessage(1, kInternetNotAvailable);
        return {false, kNetNoInternet};
    }
    const std::string dir = directoryOr(directory);
    if (!isSafeLocalPath(localPath)) {
        hooks_.print("network: refused to store a download at", localPath);
        ShowErrorMessage(2, "All servers are unavailable");
        return {false, kNetAllServersFailed};
    }
    const std::string target = dir + "/" + localPath;
    if (config_.activityIndicator && hooks_.setActivityIndicator) hooks_.setActivityIndicator(true);
    bool stored = false;
    const std::vector<std::string> servers = config_.server;
    for (std::size_t n = 0; n < servers.size() && !stored; ++n) {
        // The failure of server n is logged only when the next one is tried. With two failing
        // servers the events name #1 and then say that all are unavailable.
        if (n > 0) serverFailed(int(n), servers[n - 1]);
        // A fresh, unique name beside the target; the picture appears only when whole.
        std::string temp = target + ".part-XXXXXX";
        // mkstemp fills in the X characters in place and creates the file, so temp holds the real
        // name afterwards. Without a writable directory no other server would help, hence the
        // break.
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            hooks_.print("network: cannot write beside", target);
            break;
        }
        ::fchmod(fd, 0644);
        ::close(fd);
        const engine::DownloadResult r = http_.downloadFile(serverAddress(servers[n], remotePath), temp);
        if (!r.networkError && r.status == 200) {
            std::error_code ec;
            // Both names are in the same directory, so the rename replaces an older target in one
            // step and a reader never sees half a file.
            fs::rename(temp, target, ec);
            stored = !ec;
            if (ec) hooks_.print("network: cannot store", target, ec.message());
        }
        // After a successful rename the temporary name no longer exists; in every other case it
        // has to be removed before the next round makes a new one.
        if (!stored) removeQuietly(temp);
    }
    if (config_.activityIndicator && hooks_.setActivityIndicator) {
        // The hook is captured by copy, so the late hide does not depend on this object still
        // existing 50 ms later.
        auto hide = [set = hooks_.setActivityIndicator] { set(false); };
        if (hooks_.after) hooks_.after(50, hide);
        else hide();
    }
    if (!stored) {
        ShowErrorMessage(2, "All servers are unavailable");
        return {false, kNetAllServersFailed};
    }
    return {true, 0};
}

NetOutcome Network::Download(const std::string& remotePath, const std::string& localPath,
                             const std::string& directory, NetDownloadCallback callback, int serverNumber,
                             bool skipProbe) {
    auto servers = std::make_shared<const std::vector<std::string>>(config_.server);
    // Numbers below 1 count as the first server. One beyond the end is not corrected:
    // startDownload reports failure for it.
    const int first = serverNumber < 1 ? 1 : serverNumber;
    if (!isSafeLocalPath(localPath)) {
        hooks_.print("network: refused to store a download at", localPath);
        ShowErrorMessage(2, "All servers are unavailable");
        if (callback) callback(NetDownloadResult{true, 0, localPath, directoryOr(directory)});
        return {false, kNetAllServersFailed};
    }
    startDownload(std::move(servers), remotePath, localPath, directoryOr(directory), std::move(callback), first,
                  skipProbe);
    return {true, 0};
}

void Network::whenReachable(std::function<void(bool)> callback) {
    // The waiter is queued before the size check, so exactly one waiter, the first, starts the
    // connection and the later ones only join the queue.
    probeWaiters_.push_back(std::move(callback));
    if (probeWaiters_.size() > 1) return;  // one is on its way
    const auto [host, port] = splitProbeHost(config_.serverTestConnection);
    if (host.empty()) hooks_.print("network: no usable probe host", config_.serverTestConnection);
    std::weak_ptr<Alive> alive = alive_;
    // Seconds become milliseconds, rounded to the nearest by adding a half before the cut: 0.0018
    // s is 1.8, then 2.3, then 2.
    http_.connect(host, port, long(config_.timeOut * 1000 + 0.5), [this, alive](bool reached) {
        if (alive.expired()) return;
        std::vector<std::function<void(bool)>> waiting;
        // The queue is emptied before the waiters run, so one that asks again, as a download
        // moving to its next server does, starts a new probe instead of joining a finished one.
        waiting.swap(probeWaiters_);
        for (auto& fn : waiting)
            if (fn) fn(reached);
    });
}

void Network::startDownload(std::shared_ptr<const std::vector<std::string>> servers, std::string remote,
                            std::string local, std::string directory, NetDownloadCallback callback, int number,
                            bool skipProbe) {
    if (!skipProbe) {
        // The transfer starts once the probe host answered; the probe never waits on this thread.
        std::weak_ptr<Alive> alive = alive_;
        whenReachable([this, alive, servers, remote, local, directory, callback, number](bool reached) {
            if (alive.expired()) return;
            if (!reached) {
                ShowErrorMessage(1, kInternetNotAvailable);
                if (callback) callback(NetDownloadResult{true, 0, local, directory});
                return;
            }
            // Passing true for skipProbe takes the second entry past this branch and on to the
            // transfer.
            startDownload(servers, remote, local, directory, callback, number, true);
        });
        return;
    }
    NetDownloadResult failed{true, 0, local, directory};
    // number counts from 1, so this holds for an empty list or a start beyond its end. No request
    // was sent, and the status stays 0.
    if (number > int(servers->size())) {
        ShowErrorMessage(2, "All servers are unavailable");
        if (callback) callback(failed);
        return;
    }
    const std::string base = (*servers)[std::size_t(number - 1)];
    std::weak_ptr<Alive> alive = alive_;
    http_.download(serverAddress(base, remote), directory + "/" + local,
                   [this, alive, servers, remote, local, directory, callback, number,
                    base](const engine::DownloadResult& r) {
                       if (alive.expired()) return;
                       if (!r.networkError && r.status == 200) {
                           if (callback) callback(NetDownloadResult{false, r.status, local, directory});
                           return;
                       }
                       serverFailed(number, base);
                       // With three servers and number 1, failures lead to 2 and 3, and the third
                       // failure falls through to the final report with that server's status. A
                       // failed probe in between ends the walk early with status 0.
                       if (number < int(servers->size())) {
                           // The next server, from the probe on.
                           startDownload(servers, remote, local, directory, callback, number + 1, false);
                           return;
                       }
                       ShowErrorMessage(2, "All servers are unavailable");
                       if (callback) callback(NetDownloadResult{true, r.status, local, directory});
                   });
}

}  // namespace tilsora
