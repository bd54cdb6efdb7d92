// The game as a program: headless runs on a fresh data directory, played from a script.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/temp-dir.hpp"
#include "tests/reliability/game-process.hpp"

// POSIX leaves it to the program to declare this. runGame passes it on unchanged, so the game
// starts with the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tilsora::testing_support::TempDir;

// A missing file reads as empty text, so a caller sees a failed comparison or parse and no
// exception from here.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with the arguments; its output goes to a log beside the script.
int runGame(const std::vector<std::string>& extra, const fs::path& log) {
    std::vector<std::string> args = {std::string(TILSORA_BINARY_DIR) + "/tilsora", "--resources-dir",
                                     TILSORA_RESOURCES_DIR, "--headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    // argv holds pointers into the strings of args, so args must be complete before this loop and
    // stay unchanged until the spawn. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending matters because one test may play several times into the same log. Truncating
    // would lose the output of the earlier runs.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order they were added: descriptor 1 is already the log when 2 is
    // made a copy of it, so errors land there too.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. No child exists in that case, so there is
    // nothing to wait for.
    if (spawned != 0) return -1;
    int status = 0;
    // A game ended by a signal has no exit status and gives -1, which cannot be mistaken for a
    // real status of 0 to 255.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Every file and folder under a directory: contents (empty for folders) and write time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& dir) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
    // The directory itself is not among the entries, but its subfolders are. A folder's write time
    // moves when a file in it is created or removed, so even a short-lived file there shows up in
    // a comparison.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).string()] = {e.is_regular_file() ? readText(e.path()) : "",
                                                     fs::last_write_time(e.path())};
    return out;
}

// Each test gets its own data and work directories. The three paths are built from work.path, so
// work must stay declared before them.
struct HeadlessRun : ::testing::Test {
    TempDir data, work;
    fs::path script = work.path / "script.txt", dump = work.path / "dump.json", log = work.path / "game.log";
    // The default script; a test that needs another one overwrites the file before it starts the
    // game.
    void SetUp() override { std::ofstream(script) << "wait 100\ndump " << dump.string() << "\nquit\n"; }
    // Plays the current script once and returns the dump it wrote. A bad exit status is recorded
    // but does not stop the test.
    json play(std::vector<std::string> extra = {}) {
        // Without this, a run that wrote no dump would be judged by the dump of the run before.
        fs::remove(dump);
        extra.insert(extra.end(), {"--data-dir", data.path.string(), "--script", script.string(), "--language", "en"});
        EXPECT_EQ(runGame(extra, log), 0) << readText(log);
        // Parsing without exceptions turns a missing or broken dump into a discarded value, for
        // which is_object() is false.
        return json::parse(readText(dump), nullptr, false);
    }
};

TEST_F(HeadlessRun, FirstRunFilesAreMadeOnceAndLeftAlone) {
    fs::remove_all(data.path);  // not even the directory: the game makes it
    play();
    for (const char* dir : {"images", "images/puzzleImages", "images/downloadables"})
        EXPECT_TRUE(fs::is_directory(data.path / dir)) << dir;
    const json settings = json::parse(readText(data.path / "settings.ini"));
    // All expected values differ from the fallback 0, so a key that is absent fails the check as
    // well.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, int>>{{"difficulty", 5}, {"currentDifficultyLevel", 5},
                                                  {"hasRunBefore", 1}, {"hasRunOn2014", 1},
                                                  {"hasRunBeforeNoDownloadScene", 1}})
        EXPECT_EQ(settings.value(key, 0), value) << key;
    const json install = json::parse(readText(data.path / "dates.ini"))["install"];
    // If "install" is absent, indexing the parsed object yields null; stop here before fields are
    // looked up in it.
    ASSERT_TRUE(install.is_object());
    EXPECT_EQ(install["isdst"], false);
    for (const char* field : {"year", "month", "day", "hour", "min", "sec", "wday", "yday"})
        EXPECT_TRUE(install[field].is_number()) << field;

    // The second start settles the language offer (it records the install date beside it);
    // nothing of the first run changes, and from then on a start writes nothing at all.
    const auto first = snapshot(data.path);
    play();
    const auto second = snapshot(data.path);
    // Walks the first snapshot's names, so the second start may add entries but may not lose or
    // rewrite one.
    for (const auto& [name, entry] : first) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(second.count(name));
        // This file gains the offer's date in the second start, so its text and time may change;
        // its content is compared below.
        if (name == "dates.ini") continue;
        EXPECT_EQ(second.at(name).first, entry.first);
        EXPECT_EQ(second.at(name).second, entry.second);
    }
    const json dates = json::parse(readText(data.path / "dates.ini"));
    EXPECT_EQ(dates["install"], install);
    EXPECT_EQ(dates["offerLanguageChange"], install);
    play();
    // Write times are part of the comparison, so rewriting a file with the same text would fail
    // too.
    EXPECT_EQ(snapshot(data.path), second);
}

// Headless, everything the run writes stays under its data directory: the caches too, with
// no --caches-dir, and the camera shot the creation scene made is gone once it is left.
TEST_F(HeadlessRun, CachesStayUnderTheDataDirectoryAndShotsGoWithTheCreationScene) {
    const fs::path home = work.path / "home";
    fs::create_directories(home);
    const std::string photo = std::string(TILSORA_RESOURCES_DIR) + "/images/puzzleImages/Animals02.jpg";
    // The dump is taken while the creation scene still holds the shot. Only then does the script
    // go to another scene, so one run shows both the shot's path and its removal.
    std::ofstream(script) << "goto game-pickPuzzle-create\nwait 800\ndrop " << photo << "\nwait 300\ndump "
                          << dump.string() << "\ngoto game-opening\nwait 800\nquit\n";
    tilsora::testing_support::GameProcess game(
        {"--data-dir", data.path.string(), "--script", script.string(), "--language", "en"}, log, false,
        {"HOME=" + home.string(), "XDG_CACHE_HOME=" + (home / ".cache").string()});
    ASSERT_EQ(game.wait(), 0) << readText(log);
    // the shot was asked into the data directory's caches
    const std::string shots = (data.path / "caches" / "camerashot").string();
    EXPECT_NE(readText(dump).find(shots), std::string::npos) << readText(dump).substr(0, 600);
    EXPECT_TRUE(fs::is_directory(data.path / "caches"));
    // rfind with position 0 tests for a prefix: "camerashot1.jpg" gives 0 and fails, while a name
    // with the word further on gives npos.
    for (const auto& e : fs::recursive_directory_iterator(data.path / "caches"))
        EXPECT_EQ(e.path().filename().string().rfind("camerashot", 0), std::string::npos) << e.path();
    // The message is evaluated only when the check fails, so the iterator is not dereferenced for
    // an empty home.
    EXPECT_TRUE(fs::is_empty(home)) << fs::begin(fs::recursive_directory_iterator(home))->path();
}

TEST_F(HeadlessRun, DumpShowsTheGlobalsAndTheDeviceForEveryContentArea) {
    struct Row {
        std::string model, screen;
        double width, height;
        int isApple, isIphone, isIpad, isAndroid, isKindle;
        bool qaltApple, qaltTall;
    };
    // The content area is landscape even where the screen is given upright: 800x1280 becomes 320
    // high and 320 * 1280 / 800 = 512 wide. The tall rows have side ratios of 1.6 and more, the
    // others 1.5 and 1.33.
    const std::vector<Row> rows = {
        {"iPad", "1024x768", 480, 360, 1, 0, 1, 0, 0, true, false},
        {"iPhone", "640x1136", 568, 320, 1, 1, 0, 0, 0, true, true},
        {"iPhone", "640x960", 480, 320, 1, 1, 0, 0, 0, true, false},
        {"Nexus 5", "1080x1920", 570, 320, 0, 0, 0, 1, 0, false, true},
        {"KFTT", "800x1280", 512, 320, 0, 0, 0, 1, 1, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.model + " " + r.screen);
        // Makes each row a first run, so nothing stored for the previous device carries over.
        fs::remove_all(data.path);
        const json d = play({"--device-model", r.model, "--screen", r.screen});
        ASSERT_TRUE(d.is_object());
        const json& g = d["globals"];
        EXPECT_EQ(g["gameName"], "Tilsora");
        EXPECT_EQ(g["contentWidth"], r.width);
        EXPECT_EQ(g["contentHeight"], r.height);
        EXPECT_EQ(g["CENTER_X"], r.width / 2);
        EXPECT_EQ(g["CENTER_Y"], r.height / 2);
        EXPECT_DOUBLE_EQ(g["SCREEN_WIDTH"].get<double>(), g["RIGHT_X"].get<double>() - g["LEFT_X"].get<double>());
        EXPECT_DOUBLE_EQ(g["SCREEN_HEIGHT"].get<double>(), g["BOTTOM_Y"].get<double>() - g["TOP_Y"].get<double>());
        // Letterboxed: the area is whole on screen, the margin lies on one axis only.
        EXPECT_LE(g["LEFT_X"].get<double>(), 0);
        EXPECT_LE(g["TOP_Y"].get<double>(), 0);
        // At least one margin must be exactly zero, otherwise the area would be smaller than the
        // screen allows.
        EXPECT_TRUE(g["LEFT_X"] == 0 || g["TOP_Y"] == 0);
        // A Kindle counts as Android as well, so the flags do not exclude each other.
        EXPECT_EQ((std::vector<int>{g["isApple"], g["isIphone"], g["isIpad"], g["isAndroid"], g["isKindle"]}),
                  (std::vector<int>{r.isApple, r.isIphone, r.isIpad, r.isAndroid, r.isKindle}));
        EXPECT_TRUE(g["storeLink"].is_string() && !g["storeLink"].get<std::string>().empty());
        const json& device = d["device"];
        // Pins the number of fields, so one added to or dropped from the device table is noticed.
        ASSERT_EQ(device.size(), 10u);
        EXPECT_EQ(device["isApple"], r.qaltApple);
        EXPECT_EQ(device["isAndroid"], !r.qaltApple);
        EXPECT_EQ(device["isTall"], r.qaltTall);
        EXPECT_EQ(device["isKindleFire"], r.model == "KFTT");
    }
}

}  // namespace
