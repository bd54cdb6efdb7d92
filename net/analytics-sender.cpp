#include "net/analytics-sender.hpp"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace tilsora {

namespace {
using SenderClock = std::chrono::steady_clock;
}

AnalyticsSender::AnalyticsSender(AnalyticsQueue& queue, SenderOptions options, BatchMaker maker)
    : queue_(queue), options_(std::move(options)), maker_(std::move(maker)) {
    worker_ = std::thread([this] { run(); });
}

AnalyticsSender::~AnalyticsSender() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void AnalyticsSender::wake() {
    // Only a flag: waking the worker from here would have the event thread pay for the
    // system call, and on a busy machine for the worker's run, as it takes the core over.
    // The worker looks at the flag on its own tick.
    woken_.store(true, std::memory_order_release);
}

int AnalyticsSender::tickMs() const { return std::clamp(options_.gatherMs, 20, 1000); }

bool AnalyticsSender::pause(int ms) {
    const auto until = SenderClock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        const auto tick = std::min(until, SenderClock::now() + std::chrono::milliseconds(tickMs()));
        cv_.wait_until(lock, tick, [this] { return stop_; });
        if (stop_) break;
        if (woken_.exchange(false)) {
            // New events while waiting: a full queue drops its oldest now, not after the wait.
            lock.unlock();
            queue_.trim();
            lock.lock();
        }
        if (SenderClock::now() >= until) return true;  // the time has passed
    }
    return false;
}

void AnalyticsSender::run() {
    // Background work: where cores are short, the game's own threads go first.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
    // The client lives on this thread only; libcurl is loaded here, not on the event thread.
    engine::HttpOptions ho;
    ho.connectTimeoutMs = options_.connectTimeoutMs;
    ho.requestTimeoutMs = options_.requestTimeoutMs;
    ho.maxBodyBytes = 64 << 10;
    ho.diagnostic = options_.diagnostic;
    engine::HttpClient client(ho);
    int retryMs = options_.retryMinMs;
    bool failing = false;
    // The game is going: what waits goes within the grace time, batch after batch, unless
    // the collector was already failing.
    auto lastTries = [&] {
        while (!failing) {
            const AnalyticsQueue::Batch batch = queue_.peek(options_.batchItems, options_.batchBytes);
            const std::uint64_t dropped = queue_.dropped();
            if (batch.empty() || !send(client, batch, dropped)) return;
            queue_.commit(batch, dropped);
            ++sent_;
        }
    };
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Idle until events come: a look each tick, a flag test and nothing else.
            while (!stop_ && !woken_.load(std::memory_order_acquire))
                cv_.wait_for(lock, std::chrono::milliseconds(tickMs()), [this] { return stop_; });
            if (stop_) break;
            woken_ = false;
        }
        queue_.trim();
        AnalyticsQueue::Batch batch = queue_.peek(options_.batchItems, options_.batchBytes);
        if (batch.empty()) continue;
        // A first event is often followed by others (a scene's events come together).
        if (options_.gatherMs > 0 && batch.lines.size() < options_.batchItems) {
            if (!pause(options_.gatherMs)) break;
            queue_.trim();
            batch = queue_.peek(options_.batchItems, options_.batchBytes);
        }
        // Sends batch after batch while they are delivered; waits after a failure.
        bool stopping = false;
        while (!batch.empty()) {
            const std::uint64_t dropped = queue_.dropped();
            if (send(client, batch, dropped)) {
                queue_.commit(batch, dropped);
                retryMs = options_.retryMinMs;
                failing = false;
                ++sent_;
            } else {
                ++failures_;
                failing = true;
                if (!pause(retryMs)) break;
                retryMs = std::min(retryMs * 2, options_.retryMaxMs);
                queue_.trim();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stopping = stop_;
                woken_ = false;  // this pass reads everything that is there
            }
            if (stopping) break;
            batch = queue_.peek(options_.batchItems, options_.batchBytes);
        }
        if (stopping) break;
    }
    lastTries();
}

bool AnalyticsSender::send(engine::HttpClient& http, const AnalyticsQueue::Batch& batch, std::uint64_t dropped) {
    BatchRequest request = maker_(batch.lines, dropped + batch.skipped);
    if (!request.error.empty()) {
        engine::diagnose(options_.diagnostic, "analytics: batch not sent: " + request.error);
        return false;
    }
    engine::HttpClient* client = &http;
    sending_ = true;
    bool answered = false;
    long status = 0;
    const engine::RequestId id = client->request("POST", options_.url, request.headers, request.body,
                                                 [&](const engine::HttpResponse& r) {
                                                     answered = true;
                                                     status = r.ok ? r.status : 0;
                                                 });
    // Polled at a frame's pace; once the sender stops, sends end by the grace time.
    while (!answered) {
        client->pump();
        if (answered) break;
        std::unique_lock<std::mutex> lock(mutex_);
        if (stop_ && !graceEnd_) graceEnd_ = SenderClock::now() + std::chrono::milliseconds(options_.stopGraceMs);
        if (graceEnd_ && SenderClock::now() >= *graceEnd_) {
            lock.unlock();
            client->cancel(id);
            break;
        }
        // A batch on loopback is answered within a few ms; polling each ms keeps a send as
        // short as that (the client's own pace is a frame's, 16 ms a step).
        cv_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stop_ && !graceEnd_; });
    }
    sending_ = false;
    if (answered && status >= 200 && status < 300) return true;
    if (answered && status != 0)
        engine::diagnose(options_.diagnostic, "analytics: the collector answered " + std::to_string(status));
    return false;
}

}  // namespace tilsora
