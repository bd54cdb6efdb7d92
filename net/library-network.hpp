#pragma once
// The game's only road to the network: a reachability probe, JSON requests and file
// downloads over one shared configuration, with a list of servers tried in order until
// one answers. Failures reach the caller as result codes or callbacks, and the analytics
// facade as "Network error" events; the client itself alerts the player only for a probe
// that was asked to, and for an answer that is not JSON.
//
// The blocking forms stall the calling thread, and the game does not use them; the callback
// forms hand the transfer (and the reachability probe) to the HTTP client and call back
// from its pump, on the same thread, so the event thread never waits on the network.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/library-debugger.hpp"
#include "engine/http/http-client.hpp"

namespace tilsora {

// Result codes of every operation.
inline constexpr int kNetNoInternet = 1;       // the reachability probe failed
inline constexpr int kNetAllServersFailed = 2;  // every server in the list failed
inline constexpr int kNetNotJson = 3;           // the answer was not a JSON object or array

inline constexpr const char* kNetworkErrorEvent = "Network error";
inline constexpr const char* kInternetNotAvailable = "Internet not available";
inline constexpr const char* kNotJsonMessage = "Error comunicating with server... please try again in a while";

// Request parameters, sent in this order.
using NetParams = std::vector<std::pair<std::string, std::string>>;

// name=value pairs joined by "&", nothing escaped; empty for no parameters.
std::string parameterString(const NetParams& params);
// The address of path P on server B: P itself for an empty B, else B + "/" + P.
std::string serverAddress(const std::string& base, const std::string& path);

struct NetworkHooks {
    // A native alert (title, message, buttons); the client never waits for its answer.
    std::function<void(const std::string&, const std::string&, const std::vector<std::string>&)> showAlert;
    // Analytics, by event name; may be empty.
    std::function<void(const std::string&)> logEvent;
    std::function<void(bool visible)> setActivityIndicator;
    // Runs fn after ms on the event thread (the activity indicator's late hide).
    std::function<void(double ms, std::function<void()> fn)> after;
    Print print;
};

struct NetworkConfig {
    std::vector<std::string> server{""};
    std::string appTitle = "Alert";
    std::string serverTestConnection;  // HOST or HOST:PORT (port 80 when none is given)
    double timeOut = 3;                 // seconds a reachability probe waits
    std::function<void()> onError;     // kept for callers; this game passes none
    bool disableAlertMsg = true;
    bool activityIndicator = false;
};

struct JsonAnswer {
    bool ok = false;
    nlohmann::json value;  // the decoded object or array when ok
    int code = 0;          // a result code when not ok
};

struct NetDownloadResult {
    bool isError = true;
    long status = 0;
    std::string name;       // the local path asked for, relative to the directory
    std::string directory;  // the directory it was stored in
};

struct NetOutcome {
    bool ok = false;
    int code = 0;  // a result code when not ok
};

using JsonCallback = std::function<void(bool ok, const nlohmann::json& valueOrCode)>;
using NetDownloadCallback = std::function<void(const NetDownloadResult&)>;

class Network {
public:
    // gameName becomes the alert title ("Alert" when empty); probeHost the probe's host.
    Network(engine::HttpClient& http, NetworkHooks hooks, std::string documentsDirectory, std::string gameName,
            std::string probeHost);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    void New(const std::string& title, std::vector<std::string> servers, std::function<void()> onError,
             bool noActivityIndicator);

    // Blocking: a TCP connection to the probe host within timeOut seconds.
    NetOutcome testConnection(bool showAlert);
    // Asynchronous GET of the probe host's root page: callback(true, 0) or (false, 1).
    void testConnection(bool showAlert, std::function<void(bool, int)> callback);
    // Asynchronous: whether a TCP connection to the probe host opens within timeOut seconds,
    // heard from the HTTP client's pump. Calls made while a probe is on its way share it,
    // so a batch of downloads started together probes once.
    void whenReachable(std::function<void(bool reachable)> callback);
    bool probing() const { return !probeWaiters_.empty(); }

    // Blocking: (true, value) or (false, code).
    JsonAnswer getJSON(const std::string& path, const NetParams& params = {}, const std::string& method = "GET",
                       bool skipProbe = false, std::optional<std::vector<std::string>> servers = std::nullopt);
    // With a callback: returns at once (false when the probe failed and the callback has
    // already heard (false, 1)); the callback later hears (true, value) or (false, code).
    bool getJSON(const std::string& path, const NetParams& params, JsonCallback callback,
                 const std::string& method = "GET", bool skipProbe = false,
                 std::optional<std::vector<std::string>> servers = std::nullopt);

    // Blocking: stores the file only when a whole 200 answer arrived (written beside the
    // target under a temporary name, then renamed into place). directory: empty for the
    // documents directory.
    NetOutcome Download(const std::string& remotePath, const std::string& localPath,
                        const std::string& directory = {});
    // With a callback: the callback runs exactly once, from the HTTP client's pump (after the
    // probe, or without one for skipProbe: a batch that probed already), or at once (before
    // this returns) for a local path that would leave the directory. serverNumber counts
    // from 1.
    NetOutcome Download(const std::string& remotePath, const std::string& localPath, const std::string& directory,
                        NetDownloadCallback callback, int serverNumber = 1, bool skipProbe = false);

    // kind 1: no internet, 2: server failure. Sends the two "Network error" events.
    void ShowErrorMessage(int kind, const std::string& detail);

    const NetworkConfig& config() const { return config_; }
    NetworkConfig& config() { return config_; }
    engine::HttpClient& http() { return http_; }

private:
    struct Alive {};
    bool probe(double timeoutSeconds);
    std::string probeRoot() const;
    void alertNotJson();
    std::optional<nlohmann::json> decode(const std::string& body);
    std::string directoryOr(const std::string& directory) const;
    void serverFailed(int number, const std::string& base);
    void startDownload(std::shared_ptr<const std::vector<std::string>> servers, std::string remote,
                       std::string local, std::string directory, NetDownloadCallback callback, int number,
                       bool skipProbe);
    void requestFrom(std::shared_ptr<const std::vector<std::string>> servers, std::size_t index, std::string path,
                     std::string method, std::string params, JsonCallback callback);

    engine::HttpClient& http_;
    NetworkHooks hooks_;
    std::string documents_;
    NetworkConfig config_;
    std::vector<std::function<void(bool)>> probeWaiters_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

// A local path below a directory that cannot leave it: relative, no "." or ".." piece,
// no empty piece, no control character.
bool isSafeLocalPath(const std::string& path);

}  // namespace tilsora
