/*
 * Exercises the settings store from both sides: through its own calls and through the JSON files
 * it keeps, one "<group>.ini" per group in a documents directory. Tests change or read those files
 * directly, which separates what the store remembers from what is on disk. The fixture makes
 * stores whose events, alerts and printed lines are collected in its vectors, and a second store
 * on the same directory plays the part of the next run. The last tests cover the window size and
 * full-screen state kept through the same store, and the arithmetic that fits a window on a
 * screen.
 */
#include "app/library-settings.hpp"
#include "app/window-size.hpp"

#include <gtest/gtest.h>

#include "tests/app/temp-dir.hpp"

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace tilsora {
namespace {

namespace fs = std::filesystem;

using testing_support::TempDir;

// Gives empty text for a file that does not exist, so a comparison with expected content fails
// without an exception.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The stream closes on return, so a store that reads next sees all of the
// text.
void writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Missing or invalid text yields a discarded value instead of an exception.
json readJson(const fs::path& file) { return json::parse(readText(file), nullptr, false); }

// While it lives, writes that would make a file larger than the limit fail (EFBIG)
// instead of raising a signal: a full disk that even root meets.
struct FileSizeLimit {
    rlimit before{};
    void (*handler)(int) = nullptr;
    // The limit and the signal handler belong to the whole process, so other threads and other
    // files are affected too. Keep the object's scope as short as the write under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before);
        // Must come before the limit is lowered: by default SIGXFSZ ends the process at the first
        // write that goes too far.
        handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = before;
        // Lowers the soft limit alone. A lowered hard limit could not be raised again by an
        // ordinary user when the destructor runs.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        // Undone in reverse order, so the signal stays ignored for as long as the small limit is
        // in force.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    }
};

// A store on a fresh documents directory that records what it sends upwards.
struct SettingsFixture : ::testing::Test {
    TempDir docs, res;
    std::vector<std::pair<std::string, json>> events;
    std::vector<std::vector<std::string>> alerts;  // title, message, buttons...
    std::vector<std::string> printed;

    // The callbacks write into the fixture's vectors through this, so a store made with them must
    // not be used after the fixture is gone.
    Settings::Hooks hooks() {
        Settings::Hooks h;
        h.logEvent = [this](const std::string& e, const json& p) { events.emplace_back(e, p); };
        // Title, message and buttons are flattened into one list, which lets a test compare a
        // whole alert at once.
        h.showAlert = [this](const std::string& t, const std::string& m, const std::vector<std::string>& b) {
            std::vector<std::string> a{t, m};
            a.insert(a.end(), b.begin(), b.end());
            alerts.push_back(a);
        };
        return h;
    }
    // Each call gives a new store on the same directories. Calling it again within a test
    // therefore acts as a restart, while the collected events and lines carry on.
    Settings make() {
        Settings s(docs.path, res.path, hooks());
        s.setPrintSink([this](const std::string& line) { printed.push_back(line); });
        return s;
    }
    fs::path file(const std::string& group) const { return docs.path / (group + ".ini"); }
};

using SettingsTest = SettingsFixture;

TEST_F(SettingsTest, KeysRoundTripThroughTheGroupFile) {
    Settings s = make();
    // A key that is not there reads as the number 0, not as null.
    EXPECT_EQ(s.get("settings", "sound"), json(0));
    EXPECT_FALSE(fs::exists(file("settings")));  // reading never creates a file

    const json record = {{"stars", 3}, {"maxScore", 4200}, {"minTiming", 95000}};
    s.set("stars", "Animals01_5", record);
    EXPECT_EQ(s.get("stars", "Animals01_5"), record);
    const json onDisk = readJson(file("stars"));
    ASSERT_TRUE(onDisk.is_object());
    EXPECT_EQ(onDisk["Animals01_5"], record);
    // No temporary file may be left beside the group once the write is done.
    EXPECT_FALSE(fs::exists(docs.path / "stars.ini.tmp"));

    // A second store (the next run) reads what the first wrote.
    Settings next = make();
    EXPECT_EQ(next.get("stars", "Animals01_5"), record);
    EXPECT_EQ(next.get("stars"), onDisk);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(SettingsTest, GroupTextIsTheCompactJsonOfTheGroup) {
    // Picks the places where a hand-written serializer tends to differ from dump(): empty
    // containers, the largest unsigned 64-bit number, control characters, negative zero,
    // exponents, 1.0 that must keep its fraction, and bytes that are not UTF-8.
    const std::vector<json> values = {
        json::object(),
        json::array(),
        json::parse(R"({"a":1,"b":[true,false,null],"c":{"d":-5,"e":18446744073709551615}})"),
        json{{"quote\"back\\slash", "tab\tnew\nline\u0001\u007f"}},
        json{{"Ünïcødé", "日本語"}, {"x", 0.1}, {"y", 1e300}, {"z", -0.0}, {"w", 2.5e-8}},
        json{{"bad", std::string("\xff\xfe ok")}},
        json::array({json{{"mode", "single"}, {"score", 4200}, {"timer", 60000}}, 1.0, "", json::array()}),
    };
    for (const json& v : values) {
        // The replace handler puts U+FFFD in place of invalid bytes; the default handler would
        // throw on the "\xff\xfe" value.
        const std::string expected = v.dump(-1, ' ', false, json::error_handler_t::replace);
        SCOPED_TRACE(expected);
        std::string text;
        appendJsonText(text, v);
        EXPECT_EQ(text, expected);
    }
}

TEST_F(SettingsTest, ReplacedFilesAreLetGo) {
    auto openFiles = [] {
        // The iterator's own descriptor is counted as well, but equally in each count, so the
        // differences hold.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    const auto before = openFiles();
    {
        Settings s = make();
        for (int i = 0; i < 300; ++i) s.set("stars", "Animals01_" + std::to_string(i % 7), i);
        // The last i below 300 with i % 7 == 6 is 41 * 7 + 6 = 293, so the file must already show
        // the newest write to that key.
        EXPECT_EQ(readJson(file("stars"))["Animals01_6"], 293);
        EXPECT_LE(openFiles(), before + 70);  // a bounded backlog while the worker catches up
    }
    // Checked after the store is destroyed: its destructor has to finish the backlog, or
    // descriptors would still be open here.
    EXPECT_EQ(openFiles(), before);
    EXPECT_TRUE(printed.empty());
}

TEST_F(SettingsTest, WritingWithoutAValueRemovesTheKey) {
    Settings s = make();
    s.set("temp", "currentGame", json{{"name", "Animals01"}});
    s.set("temp", "other", 1);
    // Leaving out the value means removal. The key then reads as the default 0 again, and the
    // other key stays.
    s.set("temp", "currentGame");
    EXPECT_EQ(s.get("temp", "currentGame"), json(0));
    EXPECT_EQ(readJson(file("temp")), (json{{"other", 1}}));

    s.set("temp", "other", nullptr);  // an explicit null is no value either
    // Removing the last key leaves a file with an empty object; the file itself is not deleted.
    EXPECT_EQ(readJson(file("temp")), json::object());
}

TEST_F(SettingsTest, WholeGroupReadsGoBackToTheFile) {
    Settings s = make();
    s.set("settings", "sound", true);
    // Changes the file behind the store's back, so each answer below tells whether it came from
    // the cache or from disk.
    writeText(file("settings"), R"({"sound":false,"language":"fr"})");
    EXPECT_EQ(s.get("settings", "sound"), json(true));  // answered from the cache
    EXPECT_EQ(s.get("settings")["language"], "fr");      // re-read
    // The whole-group read above also replaced the cache, so the single key now gives the file's
    // false instead of the true set earlier.
    EXPECT_EQ(s.get("settings", "sound"), json(false));

    writeText(file("settings"), R"({"sound":1})");
    // Dropping the cached group is the other way to have the file read again: sound goes from
    // false to 1.
    s.free("settings");
    EXPECT_EQ(s.get("settings", "sound"), json(1));
}

TEST_F(SettingsTest, RemoveKeyTakesTheCustomPictureFamilyOnly) {
    struct Case {
        std::vector<std::string> keys;
        std::string removed;
        std::vector<std::string> left;
    };
    // For a custom picture the name itself and the name followed by "_" go. A bare prefix match
    // would be wrong: removing "My Custom Puzzles10" must spare "My Custom Puzzles100_2". For
    // other names only the exact key goes, so "Animals01_1" survives the removal of "Animals01". A
    // name that matches nothing changes nothing.
    const std::vector<Case> cases = {
        {{"My Custom Puzzles03_1", "My Custom Puzzles03_4", "My Custom Puzzles30_1"}, "My Custom Puzzles03",
         {"My Custom Puzzles30_1"}},
        {{"My Custom Puzzles10_2", "My Custom Puzzles100_2"}, "My Custom Puzzles10", {"My Custom Puzzles100_2"}},
        {{"My Custom Puzzles10", "My Custom Puzzles10_rotation", "My Custom Puzzles101"}, "My Custom Puzzles10",
         {"My Custom Puzzles101"}},
        {{"Animals01", "Animals01_1", "Animals01_5"}, "Animals01", {"Animals01_1", "Animals01_5"}},
        {{"Animals01_1"}, "Nothing", {"Animals01_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        json group = json::object();
        for (const auto& k : c.keys) group[k] = 1;
        Settings s = make();
        // Replaces whatever the previous case left in the file.
        s.setGroup("stars", group);
        // An empty optional means success; a failed call returns its message as text.
        EXPECT_EQ(s.removeKey("stars", c.removed), std::nullopt);
        json expected = json::object();
        for (const auto& k : c.left) expected[k] = 1;
        EXPECT_EQ(readJson(file("stars")), expected);
        // The whole-group read must agree with the file, so the removal reached both.
        EXPECT_EQ(s.get("stars"), expected);
    }
}

TEST_F(SettingsTest, RemoveKeyWithoutGroupOrKeyChangesNothing) {
    Settings s = make();
    s.set("stars", "Animals01_1", 1);
    const std::string before = readText(file("stars"));
    for (auto [group, key] : std::vector<std::pair<std::string, std::string>>{
             {"", "Animals01_1"}, {"stars", ""}, {"", ""}}) {
        // An empty group or key is refused with a message, before anything is written.
        EXPECT_EQ(s.removeKey(group, key), std::optional<std::string>("error: # of params invalid"));
    }
    EXPECT_EQ(readText(file("stars")), before);
    EXPECT_EQ(s.get("stars", "Animals01_1"), json(1));
}

TEST_F(SettingsTest, CorruptedGroupIsRecreatedOnItsFirstWrite) {
    const std::string message =
        "Oops... a file in this game was corrupted. The file will be recreated but some info might be lost "
        "(eg. virtual coins). If that happens please contact us so we can make it up.";
    // Covers text that does not parse as well as valid JSON that cannot hold keys, such as a
    // number, a string or null.
    for (const std::string content : {"5", "", "{\"sound\": tr", "\"text\"", "null"}) {
        SCOPED_TRACE(content);
        // The fixture outlives the loop's passes, so old entries would spoil the counts below.
        events.clear();
        alerts.clear();
        writeText(file("settings"), content);
        Settings s = make();
        // A damaged group reads as an empty one. The report belongs to the first write, which is
        // why exactly one event is expected after set.
        EXPECT_EQ(s.get("settings"), json::object());
        EXPECT_EQ(s.get("settings", "sound"), json(0));

        s.set("settings", "sound", true);
        EXPECT_EQ(readJson(file("settings")), (json{{"sound", true}}));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, "Config File Corrupted");
        // The event carries the key and value that were being written, not the damaged text.
        EXPECT_EQ(events[0].second, (json{{"dataGroup", "settings"}, {"key", "sound"}, {"value", true}}));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], (std::vector<std::string>{"Tilsora", message, "Ok"}));

        // Recreated: the next write is an ordinary one.
        s.set("settings", "language", "de");
        EXPECT_EQ(events.size(), 1u);
        EXPECT_EQ(alerts.size(), 1u);
        EXPECT_EQ(readJson(file("settings")), (json{{"sound", true}, {"language", "de"}}));
    }
}

TEST_F(SettingsTest, CorruptionAlertCanBeSilencedAndWholeGroupWritesAreSilent) {
    writeText(file("credit"), "garbage");
    writeText(file("tutorial"), "garbage");
    Settings s = make();
    s.showAlertCorruptedFile = false;
    s.set("credit", "spot", 2);
    // The flag silences the alert alone; the event is still logged.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(alerts.empty());

    EXPECT_EQ(s.get("tutorial", "x"), json(0));
    // This write replaces the whole group, so the old content is not needed and no report is due:
    // the count stays at the one event from "credit".
    s.setGroup("tutorial", json{{"newDifficulty", 1}});
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(readJson(file("tutorial")), (json{{"newDifficulty", 1}}));
}

TEST_F(SettingsTest, ScoreListKeepsTheTenBestWithTies) {
    auto rec = [](int score, std::string image = "Animals01") {
        return json{{"mode", "single"}, {"image", image}, {"score", score}, {"timer", 60000}, {"date", 1700000000}};
    };
    std::vector<int> ten;
    for (int i = 10; i >= 1; --i) ten.push_back(i * 100);  // 1000 .. 100
    struct Case {
        std::vector<int> before;
        int entered;
        std::string result;
        std::vector<int> after;
    };
    // In a full list a score of 101 pushes out the last entry, 100, and takes its place: 1000 down
    // to 200, then 101.
    std::vector<int> tenWith101 = ten;
    tenWith101.back() = 101;
    std::vector<int> tenWith2000 = ten;
    tenWith2000.pop_back();
    tenWith2000.insert(tenWith2000.begin(), 2000);
    // "record" needs more than the current best, so 500 against a best of 500 is "top10". With
    // fewer than ten entries any score gets in, even 50 below 400. With ten, the score must beat
    // the last one: 100 against 100 is "bellow10" and leaves the list as it was, 101 enters. These
    // result words are compared literally, spelling included.
    const std::vector<Case> cases = {
        {{}, 10, "record", {10}},
        {{500, 400}, 600, "record", {600, 500, 400}},
        {{500, 400}, 450, "top10", {500, 450, 400}},
        {{500, 400}, 500, "top10", {500, 500, 400}},
        {{500, 400}, 50, "top10", {500, 400, 50}},
        {ten, 100, "bellow10", ten},
        {ten, 99, "bellow10", ten},
        {ten, 101, "top10", tenWith101},
        {ten, 2000, "record", tenWith2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        Settings s = make();
        json list = json::array();
        for (int v : c.before) list.push_back(rec(v));
        s.setGroup("scores", list);
        EXPECT_EQ(s.score(rec(c.entered, "Entered")), c.result);
        std::vector<int> after;
        // Reads the scores back from the file, so order and length are checked as saved.
        for (const json& r : readJson(file("scores"))) after.push_back(r["score"].get<int>());
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(SettingsTest, ScoreListStartsFromAnEmptyObjectOrACorruptedFile) {
    // An empty object, an empty list and unreadable text all count as no scores yet, so the first
    // entry is a record and the file becomes a list.
    for (const std::string content : {"{}", "[]", "oops"}) {
        SCOPED_TRACE(content);
        writeText(file("scores"), content);
        Settings s = make();
        EXPECT_EQ(s.score(json{{"image", "A"}, {"score", 7}}), "record");
        EXPECT_EQ(readJson(file("scores")), (json::array({json{{"image", "A"}, {"score", 7}}})));
    }
}

TEST_F(SettingsTest, RemoveScoresKeepsTheOtherRecordsInOrder) {
    Settings s = make();
    json list = json::array();
    const std::vector<std::pair<std::string, int>> entries = {
        {"Animals01", 900}, {"Beach02", 800}, {"Animals01", 700}, {"City03", 600}, {"Animals01", 500}, {"Beach02", 400}};
    for (auto& [image, score] : entries) list.push_back(json{{"image", image}, {"score", score}});
    s.setGroup("scores", list);
    // All three entries of the picture go, wherever they stand; the remaining scores keep their
    // order without a new sort.
    s.removeScores("Animals01");
    std::vector<int> left;
    for (const json& r : readJson(file("scores"))) left.push_back(r["score"].get<int>());
    EXPECT_EQ(left, (std::vector<int>{800, 600, 400}));
}

TEST_F(SettingsTest, FailedWriteKeepsThePreviousFileAndIsReported) {
    Settings s = make();
    s.set("settings", "sound", true);
    const std::string before = readText(file("settings"));

    // The new text cannot be written: files of this process may not grow past 4 bytes.
    {
        // Any group with a key needs more than 4 bytes, so the write is bound to fail. The inner
        // scope lifts the limit before the checks below.
        const FileSizeLimit limit(4);
        s.set("settings", "language", "ja");
    }
    EXPECT_EQ(readText(file("settings")), before);
    EXPECT_EQ(s.writeFailures(), 1);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("settings"), std::string::npos);
    EXPECT_EQ(printed[0].back(), '\n');
    // The change still holds for this run, also for whole-group reads.
    EXPECT_EQ(s.get("settings", "language"), "ja");
    // A whole-group read normally goes back to the file, which still lacks the language here.
    // After a failed write the store must answer from memory, or the change would be lost.
    EXPECT_EQ(s.get("settings")["language"], "ja");

    // Once writing works again the next change saves everything.
    s.set("settings", "difficulty", 5);
    EXPECT_EQ(readJson(file("settings")), (json{{"sound", true}, {"language", "ja"}, {"difficulty", 5}}));
    // A later success neither adds to the count of failures nor resets it.
    EXPECT_EQ(s.writeFailures(), 1);
}

TEST_F(SettingsTest, UnusableDocumentsDirectoryFailsQuietly) {
    // An ordinary file stands where the directory should be, so nothing can be created under it,
    // whatever rights the user has.
    writeText(docs.path / "blocked", "not a directory");
    // Made without hooks, so the store must also cope when no callbacks were given.
    Settings s(docs.path / "blocked", res.path);
    s.setPrintSink([this](const std::string& line) { printed.push_back(line); });
    s.set("settings", "sound", true);
    EXPECT_EQ(s.writeFailures(), 1);
    EXPECT_EQ(printed.size(), 1u);
    // The value is still held in memory although it could not be saved.
    EXPECT_EQ(s.get("settings", "sound"), json(true));
    EXPECT_EQ(readText(docs.path / "blocked"), "not a directory");
}

TEST_F(SettingsTest, GroupNamesNeverLeaveTheDocumentsDirectory) {
    Settings s = make();
    // Separators, a parent step and a line break make a group name unusable. Both kinds of write
    // are dropped without an exception, and reading gives the default 0.
    for (const std::string group : {"../escape", "a/b", "..", "x\ny"}) {
        SCOPED_TRACE(group);
        s.set(group, "k", 1);
        s.setGroup(group, json{{"k", 1}});
        EXPECT_EQ(s.get(group, "k"), json(0));
    }
    // This is where "../escape" would have landed had the name been joined to the directory
    // unchecked.
    EXPECT_FALSE(fs::exists(docs.path.parent_path() / "escape.ini"));
    EXPECT_TRUE(fs::is_empty(docs.path));
}

TEST_F(SettingsTest, ResourceCopyIsReadButWritesGoToDocuments) {
    writeText(res.path / "downloadables.ini", R"([{"name":"Winter"}])");
    Settings s = make();
    // With true the group comes from the resource directory, which the store reads but does not
    // write.
    EXPECT_EQ(s.load("downloadables", true), json::parse(R"([{"name":"Winter"}])"));
    EXPECT_FALSE(fs::exists(file("downloadables")));
    // Saving writes the loaded group to the documents directory and leaves the resource copy
    // untouched.
    s.save("downloadables");
    EXPECT_EQ(readJson(file("downloadables")), json::parse(R"([{"name":"Winter"}])"));
    EXPECT_EQ(readText(res.path / "downloadables.ini"), R"([{"name":"Winter"}])");

    // A key cannot go into a non-empty list group: the list survives.
    s.set("downloadables", "k", 1);
    EXPECT_EQ(s.get("downloadables").size(), 1u);
}

}  // namespace
}  // namespace tilsora

// The window's size kept between runs: read back by the next run's store, and ignored when
// what the file holds is not a usable size.
TEST(WindowSize, KeptBetweenRunsAndOnlyWhenUsable) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tilsora-window-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The seed can be the same in another run, so leftovers of an interrupted one are cleared
    // before the first store opens.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        tilsora::Settings first(dir, dir);
        // With nothing saved yet there is no size at all, and full screen counts as off.
        EXPECT_EQ(tilsora::rememberedWindowSize(first), std::nullopt);
        EXPECT_FALSE(tilsora::rememberedFullscreen(first));
        tilsora::rememberWindowSize(first, 1600, 500);
        tilsora::rememberFullscreen(first, true);
    }
    {
        tilsora::Settings next(dir, dir);
        EXPECT_EQ(tilsora::rememberedWindowSize(next), (std::pair<int, int>{1600, 500}));
        EXPECT_TRUE(tilsora::rememberedFullscreen(next));  // full screen is kept beside the size
        tilsora::rememberWindowSize(next, 10, 10);  // not a window anyone plays in: not kept
        EXPECT_EQ(tilsora::rememberedWindowSize(next), (std::pair<int, int>{1600, 500}));
    }
    using nlohmann::json;
    // A negative side, a side given as text, one too large for an int, a missing height and a
    // group that is a list. Each must give no size instead of a converted or partly filled one.
    for (const json& bad : {json{{"width", -5}, {"height", 600}}, json{{"width", "800"}, {"height", 600}},
                            json{{"width", 1e12}, {"height", 600}}, json{{"width", 800}}, json::array()}) {
        SCOPED_TRACE(bad.dump());
        tilsora::Settings s(dir, dir);
        // Replaces the good size saved above, so an empty result shows that the bad value was
        // rejected.
        s.setGroup("window", bad);
        EXPECT_EQ(tilsora::rememberedWindowSize(s), std::nullopt);
    }
    std::filesystem::remove_all(dir);
}

// The first window takes its size from the screen it opens on, and no window is larger
// than the screen's usable area.
TEST(WindowSize, TheFirstWindowFitsTheScreen) {
    // Pairs of usable area and expected window. The window is the largest 16:9 one within four
    // fifths of both sides, with fractions cut off. For 1920x1050 the height allows 840, so the
    // width is 840 * 16 / 9 = 1493; the width's own share, 1536, would need a height of 864. For
    // 1280x800 the width decides: 1024, then 1024 * 9 / 16 = 576.
    const std::pair<std::pair<int, int>, std::pair<int, int>> first[] = {
        {{1920, 1050}, {1493, 840}},   // a desktop screen below a panel
        {{3840, 2100}, {2986, 1680}},  // a large screen at scale 1
        {{1280, 800}, {1024, 576}},
        {{1000, 1600}, {800, 450}},    // a screen turned upright: the landscape window still fits
        {{1280, 600}, {853, 480}},     // a wide, low area: its height decides
        {{0, 0}, {1280, 720}},         // no screen known
    };
    for (const auto& [usable, expected] : first) {
        const auto got = tilsora::firstWindowSize(usable.first, usable.second);
        EXPECT_EQ(got, expected) << usable.first << "x" << usable.second;
        // An unknown screen is given as 0x0, and the default size cannot fit inside that.
        if (usable.first > 0) {
            EXPECT_TRUE(got.first <= usable.first && got.second <= usable.second);
        }
    }
    // The tighter side sets the scale for both: 1280 / 2560 = 0.5 is less than 1000 / 1440, so
    // 1440 becomes 720 and the shape is kept.
    EXPECT_EQ(tilsora::fitOnScreen(2560, 1440, 1280, 1000), (std::pair<int, int>{1280, 720}));
    // A window that already fits keeps its size; it is not enlarged to fill the area.
    EXPECT_EQ(tilsora::fitOnScreen(1000, 600, 1280, 1000), (std::pair<int, int>{1000, 600}));
}
