// The game as a program sending its analytics to a real collector on 127.0.0.1: what a
// scripted game hands over arrives, in order, in batches of 5, and the secret key stays
// in its file; a game killed in the middle of a send loses nothing and repeats only the
// batch that was in flight.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "tests/net/analytics-fixture.hpp"

extern char** environ;

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace testing_support;

struct GameDirs {
    TempDir data, caches, work;
    fs::path config = work.path / "analytics.ini", log = work.path / "game.log";

    void configure(const std::string& url) {
        const json keys = {{"primaryKey", kTestAppKey}, {"gameKey", kTestGameKey}, {"secretKey", kTestSecret}};
        std::ofstream(config) << json{{"primaryUrl", url}, {"secondaryUrl", url},     {"gatherMs", 0},
                                      {"retryMinMs", 20},  {"retryMaxMs", 200},       {"batchItems", 5},
                                      {"google", keys},    {"apple", json::object()}, {"amazon", json::object()}}
                                     .dump();
    }

    // Starts the game headless; with stdinFd it reads its commands from there ("--script -").
    pid_t spawn(std::vector<std::string> extra, int stdinFd = -1) const {
        std::vector<std::string> args = {std::string(TILSORA_BINARY_DIR) + "/tilsora",
                                         "--resources-dir", TILSORA_RESOURCES_DIR, "--headless", "--language", "en",
                                         "--data-dir", data.path.string(), "--caches-dir", caches.path.string(),
                                         "--analytics-config", config.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }
    int run(const std::string& script, std::vector<std::string> extra = {}) const {
        const fs::path file = work.path / "script.txt";
        std::ofstream(file) << script;
        extra.insert(extra.end(), {"--script", file.string()});
        const pid_t pid = spawn(extra);
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
};

// The start of the shipped finished-game script: a game opened and eight spot cheats, some
// twenty-five events with parameters.
std::string cheatScript() {
    std::ifstream in(std::string(TILSORA_SOURCE_DIR) + "/tests/game/scripts/finished-game.script");
    std::string out;
    int taps = 0;
    for (std::string line; std::getline(in, line) && taps < 16;) {
        if (line.rfind("# the last piece", 0) == 0) break;
        taps += line.rfind("tap ", 0) == 0;
        out += line + "\n";
    }
    return out + "wait 800\n";
}

// Requests the collector saw, headers and bodies.
struct Seen {
    std::mutex mutex;
    std::vector<CollectedRequest> requests;
    void add(const CollectedRequest& r) {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(r);
    }
};

TEST(AnalyticsGameTest, AScriptedGamesEventsArriveInOrderAndTheSecretStaysInItsFile) {
    GameDirs game;
    Seen seen;
    CollectorOptions co;
    co.file = (game.work.path / "events.jsonl").string();
    co.secrets = {{kTestGameKey, kTestSecret}};
    co.observer = [&seen](const CollectedRequest& r) { seen.add(r); };
    Collector collector(co);
    ASSERT_GT(collector.start(), 0);
    game.configure(collector.url());

    const fs::path dump = game.work.path / "dump.json";
    ASSERT_EQ(game.run(cheatScript() + "dump " + dump.string() + "\nquit\n", {"--environment", "simulator"}), 0)
        << readAll(game.log);

    // Everything the game handed to analytics, as the script dump lists it, arrived.
    const json handed = json::parse(readAll(dump))["events"];
    ASSERT_GT(handed.size(), 20u);
    const std::vector<json> events = collectedEvents(co.file, "primary");
    ASSERT_EQ(events.size(), handed.size()) << readAll(game.log);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["name"], handed[i]["name"]) << i;
        EXPECT_EQ(events[i].value("params", json::object()), handed[i]["params"]) << i;
        ids.insert(events[i]["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), events.size());
    for (const json& line : jsonLines(co.file)) EXPECT_LE(line["batch"]["events"].size(), 5u);
    // The secondary service sent the device once, from the scene on show when it started,
    // named for the simulator.
    const std::vector<json> gathered = collectedEvents(co.file, "secondary");
    ASSERT_EQ(gathered.size(), 1u);
    EXPECT_EQ(gathered[0]["category"], "system");
    EXPECT_NE(gathered[0]["scene"], "");
    EXPECT_EQ(gathered[0]["build"], "Simulator");
    EXPECT_EQ(collector.refused(), 0u);

    // The secret key is in the configuration file and nowhere else: not in the game's
    // output, in any file it wrote, or in any request (the signature is only a digest).
    EXPECT_EQ(readAll(game.log).find(kTestSecret), std::string::npos);
    for (const fs::path& root : {game.data.path, game.caches.path, fs::path(co.file).parent_path()})
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file() || e.path() == game.config) continue;
            EXPECT_EQ(readAll(e.path()).find(kTestSecret), std::string::npos) << e.path();
        }
    std::lock_guard<std::mutex> lock(seen.mutex);
    for (const CollectedRequest& r : seen.requests) {
        EXPECT_EQ(r.body.find(kTestSecret), std::string::npos);
        for (const auto& [name, value] : r.headers) EXPECT_EQ(value.find(kTestSecret), std::string::npos) << name;
    }
}

TEST(AnalyticsGameTest, AKillDuringASendRepeatsOnlyTheBatchInFlight) {
    GameDirs game;
    // The collector holds the second batch of the primary service, as a slow network would,
    // stores it once the game has been killed, and answers a game that is gone.
    std::promise<void> held, release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    int primaryBatches = 0;
    json inFlight;
    CollectorOptions co;
    co.file = (game.work.path / "events.jsonl").string();
    co.secrets = {{kTestGameKey, kTestSecret}};
    co.observer = [&](const CollectedRequest& r) {
        const json body = json::parse(r.body, nullptr, false);
        if (!body.contains("key")) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (++primaryBatches != 2) return;
            inFlight = body;
        }
        held.set_value();
        released.wait();
    };
    Collector collector(co);
    ASSERT_GT(collector.start(), 0);
    game.configure(collector.url());

    int commands[2];
    ASSERT_EQ(::pipe(commands), 0);
    const pid_t pid = game.spawn({"--script", "-"}, commands[0]);
    ::close(commands[0]);
    ASSERT_GT(pid, 0);
    // The kill comes once the game has handed every event over (its dump is written) and
    // while the collector holds the second batch.
    const fs::path dump = game.work.path / "dump.json";
    const std::string script = cheatScript() + "dump " + dump.string() + "\n";
    ASSERT_EQ(::write(commands[1], script.data(), script.size()), ssize_t(script.size()));
    std::future<void> heldNow = held.get_future();
    const bool caught = heldNow.wait_for(std::chrono::seconds(30)) == std::future_status::ready &&
                        eventually([&] { return json::parse(readAll(dump), nullptr, false).is_object(); }, 30000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(commands[1]);
    release.set_value();
    ASSERT_TRUE(caught) << readAll(game.log);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The next start sends what waited, the batch in flight again among it.
    ASSERT_EQ(game.run("wait 200\nquit\n"), 0) << readAll(game.log);
    std::set<std::string> repeated;
    for (const json& e : inFlight["events"])
        repeated.insert(e["id"].get<std::string>());
    ASSERT_FALSE(repeated.empty());
    const std::string session = repeated.begin()->substr(0, repeated.begin()->find('-'));
    std::map<int, int> times;  // event number of the killed run -> arrivals
    for (const json& e : collectedEvents(co.file, "primary")) {
        const std::string id = e["id"];
        if (id.rfind(session + "-", 0) == 0) ++times[std::stoi(id.substr(session.size() + 1))];
    }
    // Every event the killed run handed over arrived: numbers 1..n, none missing.
    const std::size_t handed = json::parse(readAll(dump))["events"].size();
    ASSERT_GT(handed, repeated.size() + 5);
    ASSERT_EQ(times.size(), handed);
    EXPECT_EQ(times.begin()->first, 1);
    EXPECT_EQ(times.rbegin()->first, int(handed));
    for (const auto& [n, count] : times) {
        const bool wasInFlight = repeated.count(session + "-" + std::to_string(n)) != 0;
        EXPECT_EQ(count, wasInFlight ? 2 : 1) << n;
    }
}

}  // namespace
}  // namespace tilsora
