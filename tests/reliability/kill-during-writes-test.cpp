// The game killed at random moments of scripted games, over and over on one data
// directory: every group file still decodes, no record written before a kill is lost,
// and what a killed run leaves behind (temporary files beside the groups, its temporary
// folder) is cleared by the next run. TILSORA_KILLS sets the kills per shard
// (tools/reliability-long.sh runs hundreds).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/app/temp-dir.hpp"
#include "tests/reliability/game-process.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::fileText;
using testing_support::GameProcess;
using testing_support::TempDir;

// A game that ends (twenty spot cheats finish an Easy game), written to the folder.
fs::path writeScript(const fs::path& dir) {
    const fs::path path = dir / "kill.script";
    std::ofstream out(path);
    out << "goto game-initialize name=Animals01 sys=resources\nwait 1500\n";
    for (int i = 0; i < 20; ++i) out << "tap 121 25\nwait 400\ntap 121 59\nwait 800\n";
    out << "wait 3000\nquit\n";
    return path;
}

struct Snapshot {
    std::map<std::string, json> groups;  // file name -> decoded group
    std::vector<std::string> undecodable;
};

Snapshot snapshot(const fs::path& data) {
    Snapshot s;
    for (const auto& e : fs::directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.size() < 5 || name.substr(name.size() - 4) != ".ini") continue;
        json value = json::parse(fileText(e.path()), nullptr, false);
        if (!value.is_object() && !value.is_array()) s.undecodable.push_back(name);
        else s.groups[name] = std::move(value);
    }
    return s;
}

// What `before` held is still in `after`: every group, every key, every list entry (the
// score list keeps its ten best, so it only grows until full).
void expectNothingLost(const Snapshot& before, const Snapshot& after, int run) {
    for (const auto& [name, value] : before.groups) {
        if (name == "keptGame.ini") continue;  // the unfinished game: emptied when a game ends
        auto it = after.groups.find(name);
        ASSERT_NE(it, after.groups.end()) << "run " << run << " lost " << name;
        if (value.is_object()) {
            for (const auto& kv : value.items())
                EXPECT_TRUE(it->second.contains(kv.key())) << "run " << run << " lost " << name << " / " << kv.key();
        } else {
            EXPECT_GE(it->second.size(), std::min<std::size_t>(value.size(), 10)) << "run " << run << " " << name;
        }
    }
}

int envNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class KillDuringWrites : public ::testing::TestWithParam<int> {};

TEST_P(KillDuringWrites, EveryGroupDecodesAndNothingWrittenIsLost) {
    TempDir work, data, tmp;
    const fs::path script = writeScript(work.path);
    // An Easy game from the first run on, so games end and write their records.
    std::ofstream(data.path / "settings.ini")
        << R"({"hasRunBefore":1,"hasRunBeforeNoDownloadScene":1,"hasRunOn2014":1,"difficulty":1,"currentDifficultyLevel":5,"language":1})";
    const std::vector<std::string> env = {"TMPDIR=" + tmp.path.string()};
    auto play = [&](int run) {
        return std::make_unique<GameProcess>(
            std::vector<std::string>{"--data-dir", data.path.string(), "--script", script.string(), "--language", "en",
                                     "--screen", "285x160", "--epoch", std::to_string(1700000000 + 1000 * run)},
            work.path / "game.log", false, env);
    };

    std::mt19937 rng(std::uint32_t(1000 + GetParam()));
    // A whole game takes a few seconds under the sanitizers; kills fall anywhere in it,
    // start-up and the end of the game (where most is written) included.
    std::uniform_int_distribution<int> delayMs(20, 4500);
    const int kills = envNumber("TILSORA_KILLS", 10);
    Snapshot last = snapshot(data.path);
    int killed = 0, finished = 0;
    for (int run = 0; run < kills; ++run) {
        auto game = play(run);
        ASSERT_TRUE(game->started());
        if (game->endsWithin(std::chrono::milliseconds(delayMs(rng)))) {
            EXPECT_EQ(game->wait(), 0) << fileText(work.path / "game.log");
            ++finished;
        } else {
            game->kill();
            game->wait();
            ++killed;
        }
        const Snapshot now = snapshot(data.path);
        EXPECT_TRUE(now.undecodable.empty()) << "run " << run << ": " << now.undecodable.front();
        expectNothingLost(last, now, run);
        last = now;
    }
    EXPECT_GT(killed, 0);

    // A run to its end after all that: it clears what the killed runs left behind.
    auto game = play(kills);
    EXPECT_EQ(game->wait(), 0) << fileText(work.path / "game.log");
    const Snapshot end = snapshot(data.path);
    expectNothingLost(last, end, kills);
    EXPECT_TRUE(end.groups.count("scores.ini")) << "no game reached its end in " << finished + 1 << " runs";
    for (const auto& e : fs::directory_iterator(data.path))
        EXPECT_EQ(e.path().filename().string().find(".ini.tmp"), std::string::npos) << e.path();
    for (const auto& e : fs::directory_iterator(tmp.path))
        EXPECT_NE(e.path().filename().string().rfind("tilsora-", 0), 0u) << "left behind: " << e.path();
}

// Shards on data directories of their own, so CI runs them side by side.
INSTANTIATE_TEST_SUITE_P(Shards, KillDuringWrites, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace tilsora
