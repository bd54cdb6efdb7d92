/*
 * Turns game events into lines of JSON, keeps them in a queue on disk and lets a sender post them
 * in batches. Both services follow the same path: start opens the queue and creates the sender,
 * logging appends a line and wakes the sender, and a builder function wraps a batch of lines into
 * one request. The secondary service also signs each body, reports a crash of an earlier run and
 * tags events with the current scene. Events logged before a successful start are dropped.
 */
#include "net/analytics-http-services.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "net/analytics-signature.hpp"
#include "net/crash-report.hpp"

namespace tilsora {

namespace {

std::string newSessionId() {
    std::random_device device;
    char text[17];
    // Two 32-bit values give 8 hex digits each, 16 in all, and the 17th byte holds the terminating
    // zero.
    std::snprintf(text, sizeof text, "%08x%08x", unsigned(device()), unsigned(device()));
    return text;
}

std::int64_t serviceNow(const std::function<std::int64_t()>& now) {
    if (now) return now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The events of a batch are queue lines, JSON texts already: joined, not parsed again.
std::string eventsArray(const std::vector<std::string>& events) {
    // Two bytes for the brackets and one per event for its comma. Events of 3 and 4 bytes reserve
    // 11 and use 10, so the string does not have to grow.
    std::size_t size = 2;
    for (const std::string& e : events) size += e.size() + 1;
    std::string out;
    out.reserve(size);
    out.push_back('[');
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i) out.push_back(',');
        out += events[i];
    }
    out.push_back(']');
    return out;
}

// One line of JSON; text that is not UTF-8 is mended rather than refused.
std::string jsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// An empty address or directory means that the service is switched off, so it returns false
// without a message. Only a queue that fails to open is reported.
bool openQueue(AnalyticsQueue& queue, const HttpServiceOptions& options, const char* which) {
    if (options.url.empty() || options.queueDirectory.empty()) return false;
    std::string error;
    if (!queue.open(options.queueDirectory, options.queue, error)) {
        engine::diagnose(options.diagnostic, std::string("analytics: ") + which + " service not started: " + error);
        return false;
    }
    return true;
}

SenderOptions senderOptionsFor(const HttpServiceOptions& options) {
    // The service's address replaces the one in the sender options, while a diagnostic already set
    // there is kept.
    SenderOptions s = options.sender;
    s.url = options.url;
    if (!s.diagnostic) s.diagnostic = options.diagnostic;
    return s;
}

}  // namespace

// --- primary ------------------------------------------------------------------------------

HttpPrimaryService::HttpPrimaryService(HttpServiceOptions options) : options_(std::move(options)) {}

// The sender works on queue_, so it is destroyed first, while the queue still exists.
HttpPrimaryService::~HttpPrimaryService() { sender_.reset(); }

bool HttpPrimaryService::start(const std::string& appKey) {
    // A repeated call reports success and ignores the new key. After a failed start sender_ is
    // still empty, so start can be tried again.
    if (sender_) return true;
    if (!openQueue(queue_, options_, "primary")) return false;
    appKey_ = appKey;
    session_ = newSessionId();
    // Quoted and escaped once, then copied into the builder, which therefore reads no member of
    // this object when a batch is made. The key must be valid UTF-8, because a plain dump throws
    // otherwise.
    const std::string keyText = json(appKey_).dump();
    sender_ = std::make_unique<AnalyticsSender>(
        queue_, senderOptionsFor(options_), [keyText](const std::vector<std::string>& events, std::uint64_t dropped) {
            BatchRequest r;
            r.body = "{\"key\":" + keyText + ",\"dropped\":" + std::to_string(dropped) +
                     ",\"events\":" + eventsArray(events) + "}";
            r.headers = {{"Content-Type", "application/json"}};
            return r;
        });
    return true;
}

void HttpPrimaryService::logEvent(const std::string& name, const json& params) {
    if (!sender_) return;
    // Written out directly rather than built as a record first: this runs on the event thread.
    std::string line = "{\"id\":\"" + session_ + "-" + std::to_string(next_++) +
                       "\",\"time\":" + std::to_string(serviceNow(options_.now)) + ",\"name\":" + jsonText(name);
    if (!params.is_null()) line += ",\"params\":" + jsonText(params);
    line += "}";
    // Queued before the wake, so the sender finds the line when it looks. The id joins the session
    // and a running number, which tells apart events logged within the same second.
    queue_.append(line);
    sender_->wake();
}

// --- secondary ----------------------------------------------------------------------------

HttpSecondaryService::HttpSecondaryService(HttpServiceOptions options, SecondaryHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {}

HttpSecondaryService::~HttpSecondaryService() {
    sender_.reset();
    crashes_.reset();
}

bool HttpSecondaryService::start(const SecondaryKeys& keys, const SecondaryOptions& options) {
    if (sender_) return true;
    if (!openQueue(queue_, options_, "secondary")) return false;
    // These fields are set before the first append below, which writes the session and build name
    // into its line and consults gather_.
    gather_ = options;
    gameKey_ = keys.gameKey;
    buildName_ = keys.buildName;
    secretKey_ = keys.secretKey;
    session_ = newSessionId();

    if (gather_.reportErrors) {
        // A crash of an earlier run is sent first; its file goes once it is queued.
        const std::string path = crashReportPath();
        // The old report has to be read and removed before install, because the new handler is
        // given the same path. append works here although sender_ is still empty: the line waits
        // in the queue.
        if (auto report = CrashReporter::readReport(path)) append("error", *report);
        std::error_code ec;
        // The error code form does not throw, and a missing file, the normal case after a clean
        // run, is no error.
        std::filesystem::remove(path, ec);
        crashes_ = std::make_unique<CrashReporter>();
        if (!crashes_->install(path, buildName_)) {
            engine::diagnose(options_.diagnostic, "analytics: another crash handler is installed");
            crashes_.reset();
        }
    }
    if (gather_.sendDeviceInfo) append("system", hooks_.systemInfo);

    const std::string gameKeyText = json(gameKey_).dump();
    // std::function needs a target that can be copied; through the shared pointer all copies use
    // one signer.
    auto signer = std::make_shared<BatchSigner>();  // used on the worker only
    const std::string secret = secretKey_;
    sender_ = std::make_unique<AnalyticsSender>(
        queue_, senderOptionsFor(options_),
        [gameKeyText, signer, secret](const std::vector<std::string>& events, std::uint64_t dropped) {
            BatchRequest r;
            r.body = "{\"gameKey\":" + gameKeyText + ",\"dropped\":" + std::to_string(dropped) +
                     ",\"events\":" + eventsArray(events) + "}";
            // Signs the finished body, so nothing may alter r.body after this line or the header
            // would no longer match it. On failure the request carries an error text and no
            // headers.
            const auto digest = signer->sign(secret, r.body);
            if (!digest) {
                r.error = "cannot sign: " + signer->error();
                return r;
            }
            r.headers = {{"Content-Type", "application/json"}, {kSignatureHeader, signatureHeaderValue(*digest)}};
            return r;
        });
    return true;
}

void HttpSecondaryService::append(const std::string& category, const json& params) {
    std::string scene;
    if (gather_.followCurrentScene && hooks_.currentScene) scene = hooks_.currentScene();
    std::string line = "{\"id\":\"" + session_ + "-" + std::to_string(next_++) +
                       "\",\"time\":" + std::to_string(serviceNow(options_.now)) + ",\"build\":" +
                       jsonText(buildName_) + ",\"category\":" + jsonText(category) +
                       ",\"params\":" + (params.is_null() ? std::string("{}") : jsonText(params));
    // With scene following on, the field is written even when no scene is known, as an empty
    // string. Null params become {}, whereas the primary service leaves the field out.
    if (gather_.followCurrentScene) line += ",\"scene\":" + jsonText(scene);
    line += "}";
    queue_.append(line);
    if (sender_) sender_->wake();
    if (!scene.empty()) followScene(scene);
}

void HttpSecondaryService::logEvent(const std::string& category, const json& params) {
    // The check stands here and not in append, because start calls append before the sender
    // exists.
    if (!sender_) return;
    append(category, params);
}

void HttpSecondaryService::lowMemory() {
    if (sender_ && gather_.reportLowMemory) append("lowMemory", json::object());
}

void HttpSecondaryService::followScene(const std::string& scene) {
    // Returns before lastScene_ is set when there is no crash reporter, so events queued during
    // start do not mark a scene as noted. The comparison passes a scene on once per change and not
    // once per event.
    if (!crashes_ || scene == lastScene_) return;
    lastScene_ = scene;
    crashes_->noteScene(scene);
}

}  // namespace tilsora
