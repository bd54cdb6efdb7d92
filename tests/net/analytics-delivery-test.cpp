// The analytics services on HTTP against a real collector on 127.0.0.1: the queue on disk,
// delivery in batches (of 5 here), waiting while the collector is away, signatures, the
// cap of the queue and the report of a crash.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "net/analytics-http-services.hpp"
#include "net/analytics-queue.hpp"
#include "net/crash-report.hpp"
#include "tests/net/analytics-fixture.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

std::string line(int n) { return json{{"n", n}, {"pad", std::string(40, 'x')}}.dump(); }

std::vector<int> numbers(const std::vector<std::string>& lines) {
    std::vector<int> out;
    for (const std::string& l : lines) out.push_back(json::parse(l)["n"].get<int>());
    return out;
}

TEST(AnalyticsQueueTest, DeliveredBatchesLeaveInOrderAcrossSegmentsAndRestarts) {
    TempDir dir;
    QueueOptions small;
    small.capBytes = 64 << 10;
    small.segmentBytes = 300;  // a handful of events per segment
    std::vector<int> seen;
    {
        AnalyticsQueue q;
        std::string error;
        ASSERT_TRUE(q.open(dir.path.string(), small, error)) << error;
        AnalyticsQueue other;  // a second process finds the queue in use
        EXPECT_FALSE(other.open(dir.path.string(), small, error));
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(q.append(line(i)));
        for (int b = 0; b < 2; ++b) {
            const AnalyticsQueue::Batch batch = q.peek(5, 1 << 20);
            ASSERT_EQ(batch.lines.size(), 5u);
            for (int n : numbers(batch.lines)) seen.push_back(n);
            q.commit(batch, 0);
        }
        // Peeked but never committed (the game stopped during the send): sent again.
        EXPECT_EQ(numbers(q.peek(5, 1 << 20).lines), (std::vector<int>{10, 11}));
    }
    AnalyticsQueue q;
    std::string error;
    ASSERT_TRUE(q.open(dir.path.string(), small, error)) << error;
    for (int i = 12; i < 15; ++i) q.append(line(i));
    for (AnalyticsQueue::Batch b = q.peek(5, 1 << 20); !b.empty(); b = q.peek(5, 1 << 20)) {
        for (int n : numbers(b.lines)) seen.push_back(n);
        q.commit(b, 0);
    }
    std::vector<int> all(15);
    for (int i = 0; i < 15; ++i) all[i] = i;
    EXPECT_EQ(seen, all);
    EXPECT_EQ(q.pendingBytes(), 0u);
    // Delivered segments are gone; only this run's live one is left.
    int segments = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) segments += e.path().extension() == ".log";
    EXPECT_EQ(segments, 1);
}

TEST(AnalyticsQueueTest, AtItsCapTheOldestGoAndAreCounted) {
    TempDir dir;
    QueueOptions tiny;
    tiny.capBytes = 2000;
    tiny.segmentBytes = 250;
    AnalyticsQueue q;
    std::string error;
    ASSERT_TRUE(q.open(dir.path.string(), tiny, error)) << error;
    for (int i = 0; i < 100; ++i) q.append(line(i));
    q.trim();
    EXPECT_LE(q.pendingBytes(), tiny.capBytes);
    std::vector<int> left;
    for (AnalyticsQueue::Batch b = q.peek(50, 1 << 20); !b.empty(); b = q.peek(50, 1 << 20)) {
        for (int n : numbers(b.lines)) left.push_back(n);
        q.commit(b, q.dropped());
    }
    ASSERT_FALSE(left.empty());
    // What stays is the newest, without a gap; everything before it was counted.
    EXPECT_EQ(left.back(), 99);
    for (std::size_t i = 1; i < left.size(); ++i) EXPECT_EQ(left[i], left[i - 1] + 1);
    EXPECT_EQ(q.dropped(), 0u);  // reported with the delivered batch

    // The count survives a restart until a delivered batch carries it.
    TempDir dir2;
    {
        AnalyticsQueue a;
        ASSERT_TRUE(a.open(dir2.path.string(), tiny, error));
        for (int i = 0; i < 100; ++i) a.append(line(i));
        a.trim();
        EXPECT_EQ(a.dropped(), std::uint64_t(100 - left.size()));
    }
    AnalyticsQueue b;
    ASSERT_TRUE(b.open(dir2.path.string(), tiny, error));
    EXPECT_EQ(b.dropped(), std::uint64_t(100 - left.size()));
}

TEST(AnalyticsQueueTest, ATornOrForeignLineIsSkippedAndCounted) {
    TempDir dir;
    std::string error;
    {
        AnalyticsQueue q;
        ASSERT_TRUE(q.open(dir.path.string(), {}, error));
        q.append(line(1));
    }
    // A crash in the middle of a write, then garbage: the first run's segment ends badly.
    { std::ofstream(dir.path / "q-0000000001.log", std::ios::app) << "not json\n{\"n\":2,\"pa"; }
    AnalyticsQueue q;
    ASSERT_TRUE(q.open(dir.path.string(), {}, error));
    q.append(line(3));
    const AnalyticsQueue::Batch b = q.peek(10, 1 << 20);
    EXPECT_EQ(numbers(b.lines), (std::vector<int>{1, 3}));
    EXPECT_EQ(b.skipped, 2u);
    EXPECT_FALSE(q.append("two\nlines"));
    EXPECT_EQ(q.dropped(), 1u);
}

// What is planted in the queue's place is passed over at once: a FIFO would block the
// start, a link to a device would be read without end. The queue starts afresh and works.
TEST(AnalyticsQueueTest, PlantedSpecialFilesAreNotReadAndTheQueueWorks) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> plants = {
        {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"directory", [](const fs::path& f) { fs::create_directory(f); }},
    };
    for (const auto& [what, plant] : plants)
        for (const char* file : {"position", "q-0000000000.log"}) {
            SCOPED_TRACE(std::string(what) + " at " + file);
            TempDir dir;
            plant(dir.path / file);
            AnalyticsQueue q;
            std::string error;
            ASSERT_TRUE(q.open(dir.path.string(), {}, error)) << error;
            EXPECT_TRUE(q.append(line(1)));
            EXPECT_EQ(numbers(q.peek(10, 1 << 20).lines), (std::vector<int>{1}));
        }
}

// A service over a fresh caches directory posting to the collector in batches of 5.
HttpServiceOptions serviceOptions(const fs::path& caches, const std::string& url, const char* name) {
    HttpServiceOptions o;
    o.url = url;
    o.queueDirectory = (caches / name).string();
    o.sender.batchItems = 5;
    o.sender.gatherMs = 0;
    o.sender.retryMinMs = 20;
    o.sender.retryMaxMs = 100;
    o.now = [] { return std::int64_t(1700000000); };
    return o;
}

// A port that nothing listens on until the test starts a collector there.
int freePort() {
    Collector probe({});
    const int port = probe.start();
    probe.stop();
    return port;
}

TEST(AnalyticsDeliveryTest, EventsWaitForTheCollectorAcrossARestartAndArriveInOrder) {
    TempDir work;
    const fs::path file = work.path / "events.jsonl";
    const int port = freePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/collect";
    {
        HttpPrimaryService first(serviceOptions(work.path, url, "primary"));
        ASSERT_TRUE(first.start(kTestAppKey));
        for (int i = 0; i < 7; ++i) first.logEvent("Category select", {{"cat", "Animals"}, {"i", i}});
        ASSERT_TRUE(eventually([&] { return first.sender()->failures() >= 2; }));  // it retried
    }
    // The game started again, still without a collector; then the collector comes.
    HttpPrimaryService second(serviceOptions(work.path, url, "primary"));
    ASSERT_TRUE(second.start(kTestAppKey));
    for (int i = 7; i < 12; ++i) second.logEvent("Category select", {{"cat", "Animals"}, {"i", i}});
    second.logEvent("Random Puzzle", nullptr);
    CollectorOptions co;
    co.file = file.string();
    Collector collector(co);
    ASSERT_EQ(collector.start("127.0.0.1", port), port);
    ASSERT_TRUE(eventually([&] { return collectedEvents(file, "primary").size() >= 13; }));

    const std::vector<json> events = collectedEvents(file, "primary");
    ASSERT_EQ(events.size(), 13u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(events[i]["name"], "Category select");
        EXPECT_EQ(events[i]["params"], (json{{"cat", "Animals"}, {"i", i}}));
    }
    EXPECT_EQ(events[12]["name"], "Random Puzzle");
    EXPECT_FALSE(events[12].contains("params"));
    for (const json& batch : jsonLines(file)) {
        EXPECT_EQ(batch["batch"]["key"], kTestAppKey);
        EXPECT_EQ(batch["batch"]["dropped"], 0);
        EXPECT_LE(batch["batch"]["events"].size(), 5u);
    }
    // The queue moves past a batch once the answer is in, just after the collector stored it.
    EXPECT_TRUE(eventually([&] { return second.queue().pendingBytes() == 0; }));
}

TEST(AnalyticsDeliveryTest, SignedBatchesCarryTheSceneAndABadSecretIsRefused) {
    TempDir work;
    const fs::path file = work.path / "events.jsonl";
    std::vector<CollectedRequest> requests;
    std::mutex requestsMutex;
    CollectorOptions co;
    co.file = file.string();
    co.secrets = {{kTestGameKey, "ffffffffffffffffffffffffffffffffffffffff"}};  // not the game's
    co.observer = [&](const CollectedRequest& r) {
        std::lock_guard<std::mutex> lock(requestsMutex);
        requests.push_back(r);
    };
    auto collector = std::make_unique<Collector>(co);
    const int port = collector->start();
    ASSERT_GT(port, 0);

    std::string scene = "game-pickPuzzle";
    SecondaryHooks hooks;
    hooks.currentScene = [&scene] { return scene; };
    hooks.systemInfo = {{"model", "KFTT"}};
    HttpSecondaryService service(serviceOptions(work.path, collector->url(), "secondary"), hooks);
    SecondaryOptions gather;
    gather.reportErrors = false;  // the crash handler has a test of its own
    ASSERT_TRUE(service.start({kTestGameKey, kTestSecret, "2.5"}, gather));
    service.logEvent("design", {{"area", "menu"}});
    scene = "game-initialize";
    service.lowMemory();
    ASSERT_TRUE(eventually([&] { return collector->refused() >= 2; }));
    EXPECT_EQ(collector->accepted(), 0u);
    EXPECT_GT(service.queue().pendingBytes(), 0u);  // refused events wait

    // With the right secret the same events arrive, in order.
    collector.reset();
    co.secrets = {{kTestGameKey, kTestSecret}};
    collector = std::make_unique<Collector>(co);
    ASSERT_EQ(collector->start("127.0.0.1", port), port);
    ASSERT_TRUE(eventually([&] { return collectedEvents(file, "secondary").size() >= 3; }));
    const std::vector<json> events = collectedEvents(file, "secondary");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["category"], "system");
    EXPECT_EQ(events[0]["params"], (json{{"model", "KFTT"}}));
    EXPECT_EQ(events[1]["category"], "design");
    EXPECT_EQ(events[1]["params"], (json{{"area", "menu"}}));
    EXPECT_EQ(events[1]["scene"], "game-pickPuzzle");
    EXPECT_EQ(events[2]["category"], "lowMemory");
    EXPECT_EQ(events[2]["scene"], "game-initialize");
    for (const json& e : events) EXPECT_EQ(e["build"], "2.5");

    // The secret itself went nowhere: not in a body, not in a header but the signature's,
    // which holds only a digest of it, nor in any file.
    std::lock_guard<std::mutex> lock(requestsMutex);
    ASSERT_GE(requests.size(), 3u);
    for (const CollectedRequest& r : requests) {
        EXPECT_EQ(r.body.find(kTestSecret), std::string::npos);
        for (const auto& [name, value] : r.headers) EXPECT_EQ(value.find(kTestSecret), std::string::npos) << name;
    }
    for (const auto& e : fs::recursive_directory_iterator(work.path)) {
        if (e.is_regular_file()) {
            EXPECT_EQ(readAll(e.path()).find(kTestSecret), std::string::npos) << e.path();
        }
    }
}

TEST(AnalyticsDeliveryTest, ACrashLeavesAReportTheNextStartSends) {
    TempDir work;
    const HttpServiceOptions options = serviceOptions(work.path, "http://127.0.0.1:1/collect", "secondary");
    const std::string report = options.queueDirectory + "/crash-report.json";
    fs::create_directories(options.queueDirectory);
    // Forked as it is, so the child writes into this test's directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            CrashReporter crashes;
            crashes.install(report, "2.5");
            crashes.noteScene("game-initialize");
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    ASSERT_TRUE(fs::exists(report));

    CollectorOptions co;
    co.file = (work.path / "events.jsonl").string();
    co.secrets = {{kTestGameKey, kTestSecret}};
    Collector collector(co);
    ASSERT_GT(collector.start(), 0);
    HttpServiceOptions live = options;
    live.url = collector.url();
    HttpSecondaryService service(live, {});
    ASSERT_TRUE(service.start({kTestGameKey, kTestSecret, "2.6"}, SecondaryOptions{}));
    EXPECT_FALSE(fs::exists(report));  // queued, so it is sent once
    ASSERT_TRUE(eventually([&] { return collectedEvents(co.file, "secondary").size() >= 2; }));
    const json error = collectedEvents(co.file, "secondary")[0];
    EXPECT_EQ(error["category"], "error");
    EXPECT_EQ(error["params"],
              (json{{"kind", "signal"}, {"detail", "SIGABRT"}, {"scene", "game-initialize"}, {"build", "2.5"}}));
}

}  // namespace
}  // namespace tilsora
