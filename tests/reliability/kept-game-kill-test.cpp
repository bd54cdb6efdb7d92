// An unfinished game through a real process killed with SIGKILL, over and over: pieces are
// placed by the spot cheat, dropped loose on the board and turned there, and the kill falls
// at a random moment, while the clock runs (and the game is written every second) or while
// the game waits for its next command. Each restart offers the game on the menu; Continue
// gives the same board, the clock within a second, the same score and cheat counters. The
// game played to its end in its last sitting enters one game's total and records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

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

// The game on standard input: each command is answered with a line of the log.
class Session {
public:
    Session(const fs::path& data, const fs::path& log, int run)
        : log_(log),
          game_({"--data-dir", data.string(), "--script", "-", "--language", "en", "--screen", "570x320", "--epoch",
                 std::to_string(1700000000 + 1000 * run)},
                log, true) {
        answered_ = answers();
    }
    bool started() const { return game_.started(); }
    // Sends the commands and waits (real time, bounded) for all their answers.
    bool run(const std::vector<std::string>& commands) {
        send(commands);
        const int want = answered_ + int(commands.size());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (answers() < want && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        answered_ = answers();
        return answered_ >= want;
    }
    void send(const std::vector<std::string>& commands) {
        std::string text;
        for (const auto& c : commands) text += c + "\n";
        game_.send(text);
    }
    void kill() {
        game_.kill();
        game_.wait();
    }
    void quit() {
        run({"quit"});
        game_.closeInput();
        game_.wait();
    }

private:
    int answers() const {
        const std::string text = fileText(log_);
        int n = 0;
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) {
            const std::size_t start = text.rfind('\n', at - 1);
            const std::string line = text.substr(start == std::string::npos ? 0 : start + 1, at - (start == std::string::npos ? 0 : start + 1));
            n += line == "ok" || line.rfind("error:", 0) == 0;
        }
        return n;
    }
    fs::path log_;
    GameProcess game_;
    int answered_ = 0;
};

const json* findNode(const json& n, const std::string& name) {
    if (n.value("name", "") == name) return &n;
    if (auto it = n.find("children"); it != n.end())
        for (const auto& c : *it)
            if (const json* f = findNode(c, name)) return f;
    return nullptr;
}

void collectPieces(const json& n, std::map<std::string, json>& out) {
    if (n.value("name", "").rfind("piece-", 0) == 0) out[n["name"]] = n;
    if (auto it = n.find("children"); it != n.end())
        for (const auto& c : *it) collectPieces(c, out);
}

// What the player sees of the game in a dump.
struct Seen {
    json state;                          // the game scene's own record
    std::map<std::string, json> pieces;  // by name
    std::vector<std::string> tray;       // the tray's column, top first
};

Seen seen(const fs::path& dump) {
    Seen s;
    const json d = json::parse(fileText(dump), nullptr, false);
    if (!d.is_object()) return s;
    if (const json* scene = findNode(d["tree"], "game-initialize")) {
        s.state = (*scene)["state"];
        collectPieces(*scene, s.pieces);
    }
    if (const json* column = findNode(d["tree"], "column"))
        for (const auto& c : (*column)["children"]) s.tray.push_back(c.value("name", ""));
    return s;
}

void expectSameBoard(const Seen& was, const Seen& now, const std::string& where) {
    ASSERT_EQ(now.pieces.size(), was.pieces.size()) << where;
    for (const auto& [name, p] : was.pieces) {
        const json& q = now.pieces.at(name);
        EXPECT_EQ(p["side"], q["side"]) << where << " " << name;
        EXPECT_EQ(p["_correctPos"], q["_correctPos"]) << where << " " << name;
        EXPECT_EQ(p["fastRotation"], q["fastRotation"]) << where << " " << name;
        if (p["side"] == "board") {
            EXPECT_NEAR(p["x"].get<double>(), q["x"].get<double>(), 0.05) << where << " " << name;
            EXPECT_NEAR(p["y"].get<double>(), q["y"].get<double>(), 0.05) << where << " " << name;
        }
    }
    EXPECT_EQ(was.tray, now.tray) << where;
    for (const char* key : {"placed", "score", "fastBonus", "difficulty", "imageCode"})
        EXPECT_EQ(was.state[key], now.state[key]) << where << " " << key;
    EXPECT_EQ(was.state["controls"]["numCheatsSpotUsed"], now.state["controls"]["numCheatsSpotUsed"]) << where;
    EXPECT_EQ(was.state["controls"]["numCheatsTotalUsed"], now.state["controls"]["numCheatsTotalUsed"]) << where;
}

int envNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// A spot cheat through the cheat list's buttons (570 x 320 content, interface scale 0.64).
const std::vector<std::string> kSpot = {"tap 121 25", "wait 300", "tap 121 59", "wait 300"};
// ... and waited for: a piece from high up the tray glides a second or so into its place
const std::vector<std::string> kSpotPlaced = {"tap 121 25", "wait 300", "tap 121 59", "wait 1500"};

TEST(KeptGameKills, ContinueAfterEveryKillGivesTheSameGameAndItsEndOneGamesTotal) {
    TempDir work, data;
    std::ofstream(data.path / "settings.ini")
        << R"({"hasRunBefore":1,"hasRunBeforeNoDownloadScene":1,"hasRunOn2014":1,"difficulty":4,"currentDifficultyLevel":5,"language":1})";
    const fs::path log = work.path / "game.log", dump = work.path / "dump.json";
    std::mt19937 rng(20270102);
    const int kills = envNumber("TILSORA_KILLS", 4);

    Seen last;
    for (int run = 0; run <= kills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Session game(data.path, log, run);
        ASSERT_TRUE(game.started());
        if (run == 0) {
            ASSERT_TRUE(game.run({"goto game-initialize name=Animals01 sys=resources", "wait 1500"}));
        } else {
            // the menu offers the game; Continue shows it paused, as it was
            ASSERT_TRUE(game.run({"wait 4000", "dump " + dump.string()}));
            const json menu = json::parse(fileText(dump), nullptr, false);
            ASSERT_EQ(menu["alerts"].size(), 1u) << menu["alerts"].dump();
            EXPECT_NE(menu["alerts"][0].dump().find("Animals 1"), std::string::npos);
            ASSERT_TRUE(game.run({"alert 1", "wait 1500", "dump " + dump.string()}));
            const json paused = json::parse(fileText(dump), nullptr, false);
            EXPECT_EQ(paused["scene"], "game-options");
            const Seen now = seen(dump);
            EXPECT_TRUE(now.state["continuedKeptGame"].get<bool>());
            expectSameBoard(last, now, "after kill " + std::to_string(run));
            const double was = last.state["elapsed"].get<double>(), is = now.state["elapsed"].get<double>();
            if (last.state.value("idleKill", false)) EXPECT_NEAR(is, was, 1000);
            else EXPECT_GE(is, was);  // the clock ran on to the kill, written every second
            ASSERT_TRUE(game.run({"key back", "wait 600"}));  // the pause screen's back key resumes
        }
        if (run == kills) {
            // the last sitting plays the game to its end
            for (int k = 0; k < 70; ++k) ASSERT_TRUE(game.run(kSpot));
            ASSERT_TRUE(game.run({"wait 3000", "dump " + dump.string()}));
            const Seen end = seen(dump);
            ASSERT_FALSE(end.state["gameOn"].get<bool>()) << end.state.dump();
            const double elapsed = end.state["elapsed"].get<double>();
            EXPECT_GE(elapsed, last.state["elapsed"].get<double>());
            const int fast = end.state["fastBonus"].get<int>();
            const int total = 60 * 50 + fast + int(std::max(0.0, 900000 - elapsed) / 100);
            EXPECT_EQ(end.state["score"], total);
            game.quit();
            const json scores = json::parse(fileText(data.path / "scores.ini"), nullptr, false);
            ASSERT_TRUE(scores.is_array() && scores.size() == 1) << scores.dump();
            EXPECT_EQ(scores[0]["score"], total);
            EXPECT_EQ(scores[0]["timer"], elapsed);
            const json stars = json::parse(fileText(data.path / "stars.ini"), nullptr, false);
            EXPECT_EQ(stars["Animals01_4"]["maxScore"]["score"], total);
            EXPECT_EQ(json::parse(fileText(data.path / "keptGame.ini"), nullptr, false), json::object());
            break;
        }
        // a few moves: a spot, a piece from the tray dropped loose, a tap turning it
        std::uniform_real_distribution<float> bx(60, 400), by(90, 290);
        const int x = int(bx(rng)), y = int(by(rng));
        std::vector<std::string> moves = kSpotPlaced;
        for (const char* c : {"drag 523 279 X Y 12", "wait 400", "tap X Y", "wait 600"}) {
            std::string m = c;
            if (m.find('X') != std::string::npos) m.replace(m.find('X'), 1, std::to_string(x));
            if (m.find('Y') != std::string::npos) m.replace(m.find('Y'), 1, std::to_string(y));
            moves.push_back(m);
        }
        moves.push_back("dump " + dump.string());
        ASSERT_TRUE(game.run(moves));
        last = seen(dump);
        ASSERT_EQ(last.state["gameOn"], true);
        // the kill: while the clock runs, or while the game waits with nothing to do
        const bool idle = run % 2 == 1;
        last.state["idleKill"] = idle;
        if (!idle) {
            game.send({"wait 5000"});
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 600)(rng)));
        }
        game.kill();
        const json kept = json::parse(fileText(data.path / "keptGame.ini"), nullptr, false);
        ASSERT_TRUE(kept.is_object() && kept.contains("pieces")) << "run " << run;
    }
}

}  // namespace
}  // namespace tilsora
