#pragma once
// The two analytics services on HTTP. Each keeps its events in a queue file of its own in
// the caches directory and posts them in batches of JSON from a worker (see
// analytics-sender): the event thread only appends a line to the queue.
//
// Batches: {"key": APPLICATION KEY, "dropped": N, "events": [...]} for the primary
// service, {"gameKey": GAME KEY, "dropped": N, "events": [...]} for the secondary one,
// whose body is signed with its secret key in the "Authorization" header. "dropped" counts
// the events lost before these (a full queue, an unreadable line). Every event has an
// "id" unique to it ("session-number"), so a batch that arrives twice (sent, then the game
// was stopped before the answer came back) can be told apart.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/system/diagnostic.hpp"
#include "net/analytics-queue.hpp"
#include "net/analytics-sender.hpp"
#include "net/qel-analytics.hpp"

namespace tilsora {

class CrashReporter;

struct HttpServiceOptions {
    std::string url;             // where batches are posted
    std::string queueDirectory;  // the service's own directory in the caches directory
    QueueOptions queue;
    SenderOptions sender;        // its url is taken from url above
    std::function<std::int64_t()> now;  // epoch seconds; empty: the wall clock
    engine::DiagnosticSink diagnostic;
};

class HttpPrimaryService : public PrimaryAnalyticsService {
public:
    explicit HttpPrimaryService(HttpServiceOptions options);
    ~HttpPrimaryService() override;

    bool start(const std::string& appKey) override;
    void logEvent(const std::string& name, const json& params) override;

    AnalyticsQueue& queue() { return queue_; }
    const AnalyticsSender* sender() const { return sender_.get(); }

private:
    HttpServiceOptions options_;
    std::string appKey_;
    std::string session_;
    std::uint64_t next_ = 1;
    AnalyticsQueue queue_;
    std::unique_ptr<AnalyticsSender> sender_;
};

// What the secondary service gathers by itself needs from the game: the scene on show
// and the device's description, sent once per session.
struct SecondaryHooks {
    std::function<std::string()> currentScene;
    json systemInfo = json::object();
};

class HttpSecondaryService : public SecondaryAnalyticsService {
public:
    HttpSecondaryService(HttpServiceOptions options, SecondaryHooks hooks);
    ~HttpSecondaryService() override;

    bool start(const SecondaryKeys& keys, const SecondaryOptions& options) override;
    void logEvent(const std::string& category, const json& params) override;
    // The platform warned of low memory: one event when the service reports them.
    void lowMemory();
    // The scene on show, for the report of a crash (polled by the frame loop).
    void followScene(const std::string& scene);

    AnalyticsQueue& queue() { return queue_; }
    const AnalyticsSender* sender() const { return sender_.get(); }
    std::string crashReportPath() const { return options_.queueDirectory + "/crash-report.json"; }

private:
    void append(const std::string& category, const json& params);

    HttpServiceOptions options_;
    SecondaryHooks hooks_;
    SecondaryOptions gather_;
    std::string gameKey_, buildName_;
    std::string secretKey_;  // signs batches; never written anywhere
    std::string session_;
    std::string lastScene_;
    std::uint64_t next_ = 1;
    AnalyticsQueue queue_;
    std::unique_ptr<CrashReporter> crashes_;
    std::unique_ptr<AnalyticsSender> sender_;
};

}  // namespace tilsora
