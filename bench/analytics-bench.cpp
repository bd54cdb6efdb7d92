// What analytics costs the game: the event thread's share of logEvent while both services
// deliver to a collector on 127.0.0.1, and the frames of a running game while a batch is
// sent. Per-call and per-frame times are kept, so the median and the worst are exact.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "bench/started-app.hpp"
#include "game/game-initialize.hpp"
#include "net/qel-analytics.hpp"
#include "tools/content-server/collector.hpp"

using namespace tilsora;

namespace {

using BenchClock = std::chrono::steady_clock;

double microseconds(BenchClock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The game started with both services posting to a local collector, batches of 5 sent at once.
struct Delivering {
    std::unique_ptr<engine::Harness> scratch = std::make_unique<engine::Harness>();
    std::string file = (scratch->temporaryDir() / "events.jsonl").string();
    std::string config = (scratch->temporaryDir() / "analytics.ini").string();
    std::unique_ptr<Collector> collector;
    std::unique_ptr<StartedApp> started;

    Delivering() {
        CollectorOptions co;
        co.file = file;
        co.secrets = {{"0123456789abcdef0123456789abcdef", "00112233445566778899aabbccddeeff0a1b2c3d"}};
        collector = std::make_unique<Collector>(co);
        collector->start();
        const std::string url = collector->url();
        const nlohmann::json keys = {{"primaryKey", "ABCDEFGHIJ0123456789"},
                                     {"gameKey", "0123456789abcdef0123456789abcdef"},
                                     {"secretKey", "00112233445566778899aabbccddeeff0a1b2c3d"}};
        std::ofstream(config) << nlohmann::json{{"primaryUrl", url}, {"secondaryUrl", url}, {"gatherMs", 0},
                                                {"batchItems", 5},    {"google", keys}}
                                     .dump();
        CommandLine options;
        options.analyticsConfig = config;
        started = std::make_unique<StartedApp>(options);
    }
    ~Delivering() {
        started.reset();  // the services finish before the collector goes
        collector.reset();
    }
    App& app() { return *started->app; }
};

nlohmann::json cheatParams(int n) { return {{"title", "spot"}, {"numThisCheatUsed", n}, {"numTotalCheatsUsed", n}}; }

// Events back to back (0), or apart (1: 2 ms between them, so that each finds the worker
// idle and has to wake it, as a player's events do).
void BM_LogEventOnTheEventThread(benchmark::State& state) {
    const bool apart = state.range(0) != 0;
    Delivering d;
    std::vector<double> us;
    us.reserve(200000);
    int n = 0;
    for (auto _ : state) {
        if (apart) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const nlohmann::json params = cheatParams(++n);
        const auto t0 = BenchClock::now();
        d.app().analytics->logEvent("Cheat used", params);
        us.push_back(microseconds(BenchClock::now() - t0));
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
    state.counters["batches"] = double(d.collector->accepted());
}
BENCHMARK(BM_LogEventOnTheEventThread)->Arg(0)->Iterations(20000);
BENCHMARK(BM_LogEventOnTheEventThread)->Arg(1)->Iterations(1000);

// Frames of a running game drawn whole, as after anything that changes the whole screen:
// from the moment five events are handed over until the collector has their batch, then as
// many frames again with nothing in flight, so the two sets compare frame for frame.
void BM_GameFramesWhileABatchIsSent(benchmark::State& state) {
    Delivering d;
    engine::SceneOptions o;
    o.params.values = {{"name", "Animals01"}, {"sys", "resources"}};
    d.app().runtime.scenes().gotoScene(kGameSceneName, o);
    d.started->harness->advance(1000);
    std::vector<double> sending, quiet;
    auto frame = [&](std::vector<double>& into) {
        d.app().runtime.renderer()->invalidate();
        d.app().runtime.markDirty();
        const auto t0 = BenchClock::now();
        d.started->harness->advance(16);
        into.push_back(microseconds(BenchClock::now() - t0) / 1000);
    };
    for (auto _ : state) {
        const std::size_t before = d.collector->accepted();
        const std::size_t from = sending.size();
        for (int i = 0; i < 5; ++i) d.app().analytics->logEvent("Cheat used", cheatParams(i));
        const auto limit = BenchClock::now() + std::chrono::seconds(5);
        while (d.collector->accepted() == before && BenchClock::now() < limit) frame(sending);
        // the batch is in; its commit follows at once
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (std::size_t i = from; i < sending.size(); ++i) frame(quiet);
    }
    auto report = [&](std::vector<double>& ms, const std::string& name) {
        std::sort(ms.begin(), ms.end());
        state.counters[name + "_worst_ms"] = ms.back();
        state.counters[name + "_p99_ms"] = ms[ms.size() * 99 / 100];
        state.counters[name + "_median_ms"] = ms[ms.size() / 2];
    };
    report(sending, "sending");
    report(quiet, "quiet");
    state.counters["frames_per_batch"] = double(sending.size()) / double(state.iterations());
}
BENCHMARK(BM_GameFramesWhileABatchIsSent)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
