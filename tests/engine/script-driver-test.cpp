/*
 * Plays scripts of one command a line through a ScriptDriver and checks exit codes, messages, the
 * clock and the JSON that dump writes. Most tests build a ScriptRig, whose driver shares the rig's
 * runtime and manual clock, so the time a script takes is exact and can be compared with sums.
 * Board gives the scripts something to tap and answer, and its state comes back through the dump,
 * where findNode looks it up. Parsing is tested alone first, then whole scripts, interactive use,
 * streaming and files. The order matters in these checks: a whole script is parsed before it
 * plays, while a streamed one plays up to its first bad line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/testing/script-driver.hpp"
#include "runtime-rig.hpp"

using namespace engine;
using nlohmann::json;

namespace {

// A scene with a tile that asks a question when tapped, and state of its own in dumps.
class Board : public Scene {
public:
    // The runtime is kept by reference and used later from the touch handler, so it must outlive
    // the scene.
    explicit Board(Runtime& rt) : rt_(rt) {}
    void create(Group& view, const SceneParams& params) override {
        picture_ = params.getString("name");
        level_ = int(params.getNumber("level"));
        auto tile = testrig::touchRect(100, 80, 60, 40, "tile");
        // Asking only on Ended makes one tap raise one alert, though the handler also hears the
        // other phases. The answer is the button's number counted from 1, so 0 in answer_ means
        // nobody has answered yet.
        tile->onTouch = [this](TouchEvent& e) {
            if (e.phase == TouchPhase::Ended)
                rt_.alerts().show("Tilsora", "Leave?", {"Ok", "Cancel"}, [this](int i) { answer_ = i; });
            return true;
        };
        // The turned group makes the label's own position differ from its place on the screen, so
        // a dump that mixed up the two would be caught.
        auto holder = std::make_shared<Group>();
        holder->x = 200;
        holder->y = 100;
        holder->rotation = 90;
        auto label = std::make_shared<Text>("Lake", TextStyle{}, rt_.textMetrics());
        label->name = "label";
        label->x = 10;
        holder->insert(label);
        view.insert(tile);
        view.insert(holder);
    }
    // What is written here turns up under "state" in the scene's node of the dumped tree.
    void describe(json& out) const override {
        out["picture"] = picture_;
        out["level"] = level_;
        out["answer"] = answer_;
    }

private:
    Runtime& rt_;
    std::string picture_;
    int level_ = 0, answer_ = 0;
};

struct ScriptRig : testrig::Rig {
    ScriptDriver driver{rt, *clock};
    // The test's name is part of the path, which keeps tests out of each other's files.
    // current_test_info() is null outside a running test, so a rig has to be built inside a test
    // body.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tilsora-script-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ScriptRig() {
        std::filesystem::create_directories(dir);
        rt.scenes().registerScene("board", [this] { return std::make_unique<Board>(rt); });
        driver.addDumpSection("globals", [](json& g) { g["gameName"] = "Tilsora"; });
        // The nested braces become a JSON object because each inner pair starts with a string; the
        // section itself becomes an array through push_back.
        driver.addDumpSection("events", [](json& e) { e.push_back({{"name", "Game started"}, {"params", {{"img", "Lake"}}}}); });
    }
    ~ScriptRig() { std::filesystem::remove_all(dir); }
    ScriptResult run(const std::string& script) {
        std::istringstream in(script);
        return driver.runScript(in);
    }
    // With exceptions off, a missing or malformed file gives a discarded value instead of a throw,
    // so callers check is_discarded() first.
    json load(const std::string& name) {
        std::ifstream f(dir / name);
        return json::parse(f, nullptr, false);
    }
};

// Searches depth first and returns the first match, a node before its children. The pointer leads
// into the given tree, which must outlive it; no match gives null.
const json* findNode(const json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (auto hit = findNode(c, name)) return hit;
    return nullptr;
}

}  // namespace

TEST(ScriptParse, BadLinesSayWhatIsWrong) {
    // These messages carry no line number: parse leaves it out, and the "line N: " in front
    // appears only when a script is run. The nesting case puts 100000 open brackets against a
    // limit of 64.
    const struct { std::string line; const char* error; } cases[] = {
        {"jump 1 2", "unknown command \"jump\""},
        {"wait", "wait takes 1 argument(s), got 0"},
        {"press 10", "press takes 2 argument(s), got 1"},
        {"tap ten 10", "tap: \"ten\" is not a number"},
        {"tap 1e999 10", "tap: \"1e999\" is not a number"},
        {"drag 1 2 3 4 5 6", "drag takes 4 to 5 argument(s), got 6"},
        {"drag 1 2 3 4 0", "drag: steps must be a whole number from 1 to 10000"},
        {"alert 0", "alert: the button number counts from 1"},
        {"wait -5", "wait: the time cannot be negative"},
        {"goto board level", "goto: parameter \"level\" is not key=value"},
        {"goto board a=1 deep=" + std::string(100000, '['), "goto: parameter deep is nested more than 64 levels deep"},
        {"quit now", "quit takes 0 argument(s), got 1"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case keeps an earlier message from passing for this one.
        std::string error;
        EXPECT_FALSE(ScriptDriver::parse(c.line, 1, error).has_value()) << c.line.substr(0, 40);
        EXPECT_EQ(error, c.error) << c.line.substr(0, 40);
    }
    std::string error;
    // Blank lines and comments give no command, just as bad lines do. Only the empty error tells
    // the two apart.
    for (const char* quiet : {"", "   ", "# a comment", "  # indented"}) {
        EXPECT_FALSE(ScriptDriver::parse(quiet, 1, error).has_value());
        EXPECT_EQ(error, "");
    }
    // The comment at the end is dropped, the fraction is kept, and the line number is simply the
    // one passed in.
    auto c = ScriptDriver::parse("drag 1 2 3.5 4 # slowly", 7, error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->line, 7);
    EXPECT_EQ(c->numbers, (std::vector<float>{1, 2, 3.5f, 4}));
}

TEST(ScriptRun, ABadLineStopsTheRunBeforeAnythingIsPlayed) {
    ScriptRig r;
    const ScriptResult bad = r.run("goto board\n\n# fine so far\ntap 10 x\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.message, "line 4: tap: \"x\" is not a number");
    EXPECT_EQ(r.rt.scenes().currentName(), "");
    // This script parses, so it plays: goto works and alert fails only when its turn comes. The
    // exit code is 2 for both kinds of failure, and line numbers start again at 1 for each run.
    const ScriptResult failed = r.run("goto board\nalert 1\n");
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(failed.message, "line 2: no alert is pending");
    EXPECT_EQ(r.run("goto nowhere\n").message, "line 1: no scene named nowhere");
}

TEST(ScriptRun, PlaysAnswersAnAlertAndDumpsTheGame) {
    ScriptRig r;
    // The first dump is taken while the question is still open, the second after it is answered.
    // The run must end with exit code 0 at quit although another line follows.
    const std::string script =
        "goto board name=Lake level=3\n"
        "tap 100 80        # the tile asks a question\n"
        "dump " + (r.dir / "asked.json").string() + "\n"
        "alert 2\n"
        "wait 100\n"
        "dump " + (r.dir / "after.json").string() + "\n"
        "quit\n"
        "tap 1 1\n";
    const ScriptResult res = r.run(script);
    ASSERT_EQ(res.exitCode, 0) << res.message;

    const json asked = r.load("asked.json");
    ASSERT_FALSE(asked.is_discarded());
    // The size is asserted first because indexing a const JSON array past its end is undefined.
    ASSERT_EQ(asked["alerts"].size(), 1u);
    EXPECT_EQ(asked["alerts"][0], (json{{"title", "Tilsora"}, {"message", "Leave?"}, {"buttons", {"Ok", "Cancel"}}}));

    const json after = r.load("after.json");
    EXPECT_EQ(after["scene"], "board");
    EXPECT_TRUE(after["previousScene"].is_null());
    EXPECT_TRUE(after["overlay"].is_null());
    EXPECT_TRUE(after["alerts"].empty());
    EXPECT_EQ(after["globals"], (json{{"gameName", "Tilsora"}}));
    EXPECT_EQ(after["device"], json::object());
    EXPECT_EQ(after["events"][0]["name"], "Game started");
    // The sum is 164, so the first dump took no time on the clock.
    EXPECT_EQ(after["time"], 16 + 2 * 16 + 16 + 100);  // a frame for goto, two for the tap, one for the answer, the wait

    const json* view = findNode(after["tree"], "board");
    ASSERT_TRUE(view);
    // The level arrives as the number 3 from the text level=3, and the answer 2 is the button
    // picked by "alert 2".
    EXPECT_EQ(view->at("state"), (json{{"picture", "Lake"}, {"level", 3}, {"answer", 2}}));
    const json* tile = findNode(after["tree"], "tile");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->at("type"), "rect");
    // The tile's position is its centre: 100 less and plus half of 60 gives 70 and 130, and 80
    // less and plus half of 40 gives 60 and 100.
    EXPECT_EQ(tile->at("bounds"), (json{{"xMin", 70}, {"yMin", 60}, {"xMax", 130}, {"yMax", 100}}));
    const json* label = findNode(after["tree"], "label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->at("text"), "Lake");
    EXPECT_EQ(label->at("x"), 10);
    // The turn takes the label's (10, 0) to (0, 10), and adding the group's (200, 100) gives (200,
    // 110). The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(label->at("contentX").get<double>(), 200, 1e-4);  // turned 90 degrees in its group
    EXPECT_NEAR(label->at("contentY").get<double>(), 110, 1e-4);
    EXPECT_EQ(label->at("visible"), true);
}

// Eight lines go in and seven replies come out: the comment is answered with ok as well, and
// nothing after quit is. The refused "alert 5" leaves the question open, so "alert 1" can still
// answer it, and the exit code stays 0 despite two errors.
TEST(ScriptRun, InteractiveAnswersEveryLineAndKeepsGoingAfterErrors) {
    ScriptRig r;
    std::istringstream in("goto board\nbogus\n# note\ntap 100 80\nalert 5\nalert 1\nquit\nwait 10\n");
    std::ostringstream out;
    EXPECT_EQ(r.driver.runInteractive(in, out).exitCode, 0);
    EXPECT_EQ(out.str(),
              "ok\n"
              "error: line 2: unknown command \"bogus\"\n"
              "ok\n"
              "ok\n"
              "error: line 5: the alert has 2 button(s), not 5\n"
              "ok\n"
              "ok\n");
}

namespace {

// Lines of "wait 10" without end, but for one bad line: how much of it was read shows
// whether a script is held whole before it runs.
class EndlessScript : public std::streambuf {
public:
    explicit EndlessScript(int badLine) : badLine_(badLine) {}
    std::size_t linesRead() const { return line_; }

protected:
    // Called when the buffer has run out, and each refill is exactly one line, so line_ counts the
    // lines fetched. The buffer points into text_, which must stay unchanged until the next
    // refill.
    int_type underflow() override {
        // A reader that tries to take in everything first still comes to an end, and then fails on
        // the count of lines.
        if (line_ > 100000000) return traits_type::eof();
        ++line_;
        text_ = int(line_) == badLine_ ? "bogus\n" : "wait 10\n";
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(text_[0]);
    }

private:
    // Counted from 1, because line_ is raised before the comparison.
    int badLine_;
    std::size_t line_ = 0;
    std::string text_;
};

}  // namespace

TEST(ScriptRun, AStreamedScriptRunsEachLineOnceCheckedAndStopsAtTheFirstBadOne) {
    ScriptRig r;
    EndlessScript endless(4);
    std::istream in(&endless);
    const double start = r.clock->now();
    const ScriptResult result = r.driver.runScriptStreaming(in);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.message, "line 4: unknown command \"bogus\"");
    EXPECT_EQ(r.clock->now() - start, 30) << "the three lines before it ran";
    // The bad line is the fourth; the bound leaves room for reading one line ahead.
    EXPECT_LE(endless.linesRead(), 5u) << "and nothing much past it was read";

    // A line without an end is refused once it passes the limit, not read whole.
    std::istringstream longLine("wait 1\n" + std::string(ScriptDriver::kMaxLineBytes + 10, 'x'));
    EXPECT_EQ(r.driver.runScriptStreaming(longLine).message, "line 2: longer than 65536 bytes");
}

TEST(ScriptRun, ScriptFilesAreCheckedWholeWhenSmallAndADirectoryIsRefused) {
    ScriptRig r;
    const auto small = r.dir / "small.script";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // driver opens the file.
    std::ofstream(small) << "wait 10\nwait 10\nbogus\n";
    const double start = r.clock->now();
    EXPECT_EQ(r.driver.runScriptFile(small.string()).message, "line 3: unknown command \"bogus\"");
    EXPECT_EQ(r.clock->now(), start) << "a file a person writes is checked before it plays";

    // Past the size a person writes, the file streams: what comes before the bad line plays.
    const auto large = r.dir / "large.script";
    {
        // The block closes the stream, and so flushes it, before the driver reads the file.
        std::ofstream out(large);
        out << "wait 10\n";
        const std::string filler = "# " + std::string(1000, '.') + "\n";
        // Each filler line is a comment of 1003 bytes that takes no time on the clock. The loop
        // stops only once the filler alone is past kWholeCheckBytes.
        for (std::size_t written = 0; written <= ScriptDriver::kWholeCheckBytes; written += filler.size()) out << filler;
        out << "bogus\n";
    }
    const ScriptResult streamed = r.driver.runScriptFile(large.string());
    EXPECT_EQ(streamed.exitCode, 2);
    // The bad line's number depends on kWholeCheckBytes, so only the text of the error is looked
    // for.
    EXPECT_NE(streamed.message.find("unknown command \"bogus\""), std::string::npos) << streamed.message;
    EXPECT_EQ(r.clock->now(), start + 10);

    for (const std::string& path : {r.dir.string(), (r.dir / "missing.script").string()}) {
        const ScriptResult refused = r.driver.runScriptFile(path);
        EXPECT_EQ(refused.exitCode, 2) << path;
        EXPECT_NE(refused.message.find(path), std::string::npos) << refused.message;
    }
}
