#pragma once
// Delivers a queue's events from a worker thread of its own, never from the event thread:
// it gathers the oldest events into a batch, has the service make the request (body and
// headers), posts it and moves the queue past the batch only once the collector answered
// 2xx. Without an answer, or with any other status, the batch stays and the worker waits,
// longer after every failure, before it tries again. The event thread only hands events
// to the queue and calls wake().
#include <atomic>
#include <chrono>
#include <optional>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/http-client.hpp"
#include "engine/system/diagnostic.hpp"
#include "net/analytics-queue.hpp"

namespace tilsora {

struct SenderOptions {
    std::string url;
    std::size_t batchItems = 50;
    std::uint64_t batchBytes = 64 << 10;
    int gatherMs = 2000;         // after the first event, wait this long for more to join it
    int retryMinMs = 1000;       // first wait after a failure, doubled up to retryMaxMs
    int retryMaxMs = 5 * 60 * 1000;
    long connectTimeoutMs = 5000;
    long requestTimeoutMs = 15000;
    int stopGraceMs = 1000;      // a send in flight when the service goes may finish this long
    engine::DiagnosticSink diagnostic;
};

struct BatchRequest {
    std::string body;
    engine::HttpHeaders headers;
    std::string error;  // set when no request can be made now (the batch waits)
};

// Makes a request from the events of a batch (JSON texts) and the count of events lost
// before them. Runs on the worker.
using BatchMaker = std::function<BatchRequest(const std::vector<std::string>& events, std::uint64_t dropped)>;

class AnalyticsSender {
public:
    AnalyticsSender(AnalyticsQueue& queue, SenderOptions options, BatchMaker maker);
    ~AnalyticsSender();  // stops the worker; a send in flight gets the grace time
    AnalyticsSender(const AnalyticsSender&) = delete;
    AnalyticsSender& operator=(const AnalyticsSender&) = delete;

    // Event thread: events were appended. Sets a flag the worker looks at on its tick (the
    // gathering time, at least 20 ms and at most a second); no system call.
    void wake();

    // What the worker did, for tests and the figures.
    std::uint64_t batchesSent() const { return sent_.load(); }
    std::uint64_t failures() const { return failures_.load(); }
    bool sending() const { return sending_.load(); }

private:
    void run();
    // Waits until the time has passed or the sender stops; events arriving meanwhile only
    // let the queue trim itself. False when stopping.
    bool pause(int ms);
    int tickMs() const;
    bool send(engine::HttpClient& client, const AnalyticsQueue::Batch& batch, std::uint64_t dropped);

    AnalyticsQueue& queue_;
    SenderOptions options_;
    BatchMaker maker_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::optional<std::chrono::steady_clock::time_point> graceEnd_;  // set once stopping
    std::atomic<bool> woken_{true};  // the queue may hold events from an earlier run
    std::atomic<std::uint64_t> sent_{0}, failures_{0};
    std::atomic<bool> sending_{false};
    std::thread worker_;
};

}  // namespace tilsora
