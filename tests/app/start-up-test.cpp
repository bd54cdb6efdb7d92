// Start-up on fresh and returning installations, and the globals per device.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/start-up.hpp"
#include "net/qel-analytics.hpp"
#include "engine/testing/harness.hpp"

using namespace tilsora;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, not as an error. Parsing that string as
// JSON throws, so a missing dates.ini still shows up in the tests that parse it.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps one run alive for the length of a test's scope. The destructor is written out because
// members are destroyed in reverse order of declaration, which would take the app away before the
// harness.
struct Started {
    std::unique_ptr<engine::Harness> harness;
    std::unique_ptr<App> app;
    ~Started() {
        harness.reset();  // scenes first: they hold the app
        app.reset();
    }
};

// Runs the real start-up over the given documents directory, while the temporary and caches
// directories belong to the new harness. Calling it again with the same documents therefore plays
// a returning installation. The model and pixel size describe the pretended device; the content
// size is derived from them.
std::unique_ptr<Started> start(const fs::path& documents, const std::string& model = "Desktop", int pw = 1280,
                               int ph = 720, const std::string& albumDir = "", bool settle = true,
                               const std::string& contentServer = "") {
    CommandLine options;
    options.contentServer = contentServer;
    // the reachability probe knocks on a closed port of this machine, never a public host
    options.probeHost = "127.0.0.1:9";
    options.albumDir = albumDir;
    options.deviceModel = model;
    options.screenWidth = pw;
    options.screenHeight = ph;
    // The options must be complete by here: the harness takes its content size and the system
    // information its pixel size from this one setup, so the two cannot disagree.
    const ScreenSetup screen = screenSetupFor(options);
    engine::HarnessOptions ho;
    ho.contentWidth = float(screen.content.width);
    ho.contentHeight = float(screen.content.height);
    ho.offscreen = false;
    auto s = std::make_unique<Started>();
    s->harness = std::make_unique<engine::Harness>(ho);
    engine::SystemConfig sc;
    sc.documentsDirectory = documents.string();
    sc.resourcesDirectory = TILSORA_RESOURCES_DIR;
    sc.temporaryDirectory = s->harness->temporaryDir().string();
    sc.cachesDirectory = s->harness->cachesDir().string();
    sc.model = model;
    sc.screenWidth = screen.pixelWidth;
    sc.screenHeight = screen.pixelHeight;
    sc.appVersion = "1.0";
    sc.language = "en";
    // System time is read from the harness's clock, not the machine's. The captured pointer stays
    // good when the Started object is handed back, because the harness lives on the heap, but only
    // for as long as the harness does.
    engine::ManualClock* clock = &s->harness->clock();
    sc.timeSource = [clock] { return std::int64_t(clock->epochSeconds()); };
    s->app = startUp(options, s->harness->runtime(), std::make_unique<engine::SystemInfo>(sc));
    // 100 ms of simulated time let the opening scene, which start-up only asks for, become the
    // current one. Tests that look at the state before that pass false.
    if (settle) s->harness->advance(100);
    return s;
}

}  // namespace

class StartUpTest : public ::testing::Test {
protected:
    fs::path docs;
    void SetUp() override {
        docs = fs::temp_directory_path() /
               ("tilsora-start-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed in the name is 0 unless the tests are shuffled, so the same path comes back on
        // the next run. Clearing it first keeps leftovers of an interrupted run from passing for
        // an existing installation.
        fs::remove_all(docs);
        fs::create_directories(docs);
    }
    void TearDown() override { fs::remove_all(docs); }
};

// Two starts share one documents directory. The inner blocks end each run before its files are
// read from disk.
TEST_F(StartUpTest, FreshInstallationWritesFirstRunValuesOnce) {
    {
        auto s = start(docs);
        Settings& st = *s->app->settings;
        EXPECT_EQ(st.get("settings", "difficulty"), 5);
        EXPECT_EQ(st.get("settings", "currentDifficultyLevel"), 5);
        EXPECT_EQ(st.get("settings", "hasRunBefore"), 1);
        EXPECT_EQ(st.get("settings", "hasRunOn2014"), 1);
        EXPECT_EQ(st.get("settings", "hasRunBeforeNoDownloadScene"), 1);
        // The install date is an object only when a first run recorded it; without a record the
        // same call gives 0, as the test for older installations below expects.
        const json install = st.get("dates", "install");
        ASSERT_TRUE(install.is_object());
        EXPECT_EQ(install["isdst"], false);
        for (const char* dir : {"images", "images/puzzleImages", "images/downloadables"})
            EXPECT_TRUE(fs::is_directory(docs / dir)) << dir;
        EXPECT_EQ(s->harness->runtime().scenes().currentName(), "game-opening");
        // Every module reaches the shared services through the store.
        EXPECT_NE(st.translator, nullptr);
        EXPECT_NE(st.stars, nullptr);
        EXPECT_NE(st.credit, nullptr);
        // The player picks another level; a later start must keep it.
        st.set("settings", "difficulty", 2);
    }
    // Taken after the first run has closed, so the snapshot already holds the player's difficulty
    // of 2. Of dates.ini only the install entry is compared, which leaves a later start free to
    // change other entries.
    const std::string settingsBefore = readFile(docs / "settings.ini");
    const json installBefore = json::parse(readFile(docs / "dates.ini"))["install"];
    const auto stamp = fs::last_write_time(docs / "settings.ini");
    {
        auto s = start(docs);
        EXPECT_EQ(s->app->settings->get("settings", "difficulty"), 2);
        EXPECT_FALSE(s->app->version.isFirstTimeRunAfterInstall);
    }
    EXPECT_EQ(readFile(docs / "settings.ini"), settingsBefore);
    EXPECT_EQ(json::parse(readFile(docs / "dates.ini"))["install"], installBefore);
    // The time stamp catches a rewrite with identical contents, which the comparison of the text
    // above would miss.
    EXPECT_EQ(fs::last_write_time(docs / "settings.ini"), stamp);
}

// Without a window (headless runs, tests) a finished picture saved to the album stays in
// the run's own data directory, or in the album directory given on the command line.
TEST_F(StartUpTest, AlbumWithoutAWindowLiesInTheDataDirectoryOrTheGivenOne) {
    const fs::path picture = docs / "finished.jpg";
    std::ofstream(picture) << "not really a picture";
    // The second pass starts over the same documents, where the first has already saved to
    // docs/album, so it also shows that the given directory wins over an existing default one.
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given);
        const fs::path album = given ? docs / "given-album" : docs / "album";
        auto s = start(docs, "Desktop", 1280, 720, given ? album.string() : "");
        ASSERT_NE(s->app->native.photos, nullptr);
        const engine::AlbumSaveResult r = s->app->native.photos->saveToAlbum(picture.string());
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(fs::path(r.path).parent_path(), album);
    }
}

// The settings hold hasRunBefore but not hasRunBeforeNoDownloadScene, and that gap marks the older
// installation. Start-up has to fill it without applying first-run values: difficulty stays 3
// instead of becoming 5.
TEST_F(StartUpTest, InstallationBeforeDownloadsGetsOnlyTheDownloadsFolder) {
    // An earlier version made the picture folders but knew nothing of downloads.
    fs::create_directories(docs / "images/puzzleImages");
    std::ofstream(docs / "settings.ini") << R"({"hasRunBefore":1,"difficulty":3})";
    // A directory's time stamp changes when an entry is added or removed, so an equal stamp later
    // shows that the folder was neither made again nor filled.
    const auto picturesStamp = fs::last_write_time(docs / "images/puzzleImages");
    auto s = start(docs);
    Settings& st = *s->app->settings;
    EXPECT_EQ(st.get("settings", "difficulty"), 3);
    EXPECT_EQ(st.get("settings", "hasRunBeforeNoDownloadScene"), 1);
    // Keys that were never written read as 0. Here that means start-up did not treat this player
    // as a new one.
    EXPECT_EQ(st.get("settings", "hasRunOn2014"), 0);
    EXPECT_TRUE(fs::is_directory(docs / "images/downloadables"));
    EXPECT_EQ(fs::last_write_time(docs / "images/puzzleImages"), picturesStamp);
    EXPECT_EQ(st.get("dates", "install"), 0);
}

// Both run flags are set, so neither the first-run steps nor the downloads upgrade is due: the
// cleaning must happen on an ordinary start.
TEST_F(StartUpTest, HalfWrittenFilesOfAKilledRunAreRemoved) {
    fs::create_directories(docs / "images/puzzleImages");
    fs::create_directories(docs / "images/downloadables");
    std::ofstream(docs / "settings.ini") << R"({"hasRunBefore":1,"hasRunBeforeNoDownloadScene":1})";
    const char* const kept[] = {"images/puzzleImages/Sea Life01.jpg", "images/puzzleImages/My Custom Puzzles02.jpg",
                                "images/downloadables/Sea Life_lock.png"};
    // The mark is ".part-" after the full file name, followed by varying endings, some with a
    // further dash. Both picture folders are covered, and finished files with similar names must
    // survive.
    const char* const half[] = {"images/puzzleImages/Sea Life02.jpg.part-a1B2c3",
                                "images/puzzleImages/My Custom Puzzles03.jpg.part-412-0",
                                "images/downloadables/Reef_lock.png.part-XyZ123"};
    for (const char* file : kept) std::ofstream(docs / file) << "keep";
    for (const char* file : half) std::ofstream(docs / file) << "half";
    auto s = start(docs);
    for (const char* file : kept) EXPECT_TRUE(fs::exists(docs / file)) << file;
    for (const char* file : half) EXPECT_FALSE(fs::exists(docs / file)) << file;
}

TEST_F(StartUpTest, GlobalsFollowTheDevice) {
    struct Row {
        std::string model;
        int pw, ph;
        // Expected content size in the game's own units, as opposed to the pixels in pw and ph.
        double width, height;
        int isApple, isIphone, isIpad, isAndroid, isKindle;
        // Compared with app->device.isApple, not with the globals' flag of that name. The two
        // differ for the iPod touch: the flag is 0 and isAndroid is 1, yet the device counts as
        // Apple.
        bool qaltApple;
    };
    // Outside the iPad the content height is 320 and the width follows the screen's shape:
    // 1136x640 gives 1136 * 320 / 640 = 568, and 1280x800 gives 512. The 1920x1080 row expects
    // 570, slightly more than the plain ratio's 568.9. The iPad has 480x360.
    const std::vector<Row> rows = {
        {"iPad", 2048, 1536, 480, 360, 1, 0, 1, 0, 0, true},
        {"iPhone", 1136, 640, 568, 320, 1, 1, 0, 0, 0, true},
        {"iPhone", 960, 640, 480, 320, 1, 1, 0, 0, 0, true},
        {"iPod touch", 1136, 640, 568, 320, 0, 0, 0, 1, 0, true},
        {"KFTT", 1280, 800, 512, 320, 0, 0, 0, 1, 1, false},
        {"Nexus", 1920, 1080, 570, 320, 0, 0, 0, 1, 0, false},
        {"Nexus", 1280, 800, 512, 320, 0, 0, 0, 1, 0, false},
    };
    for (const auto& r : rows) {
        // Each device gets an empty directory, so no row inherits settings written by the one
        // before.
        fs::remove_all(docs);
        fs::create_directories(docs);
        auto s = start(docs, r.model, r.pw, r.ph);
        const Globals& g = s->app->globals;
        SCOPED_TRACE(r.model + " " + std::to_string(r.pw));
        EXPECT_EQ(g.contentWidth, r.width);
        EXPECT_EQ(g.contentHeight, r.height);
        EXPECT_EQ(g.flags.isApple, r.isApple);
        EXPECT_EQ(g.flags.isIphone, r.isIphone);
        EXPECT_EQ(g.flags.isIpad, r.isIpad);
        EXPECT_EQ(g.flags.isAndroid, r.isAndroid);
        EXPECT_EQ(g.flags.isKindle, r.isKindle);
        EXPECT_FALSE(g.flags.storeLink.empty());
        EXPECT_EQ(s->app->device.isApple, r.qaltApple);
        // The edges and the centre must agree with the content size; for a width of 512 the centre
        // lies at 256.
        EXPECT_NEAR(g.SCREEN_WIDTH, g.RIGHT_X - g.LEFT_X, 1e-9);
        EXPECT_NEAR(g.CENTER_X, r.width / 2, 1e-9);
    }
}

TEST_F(StartUpTest, AnalyticsStartsOnceTheFirstSceneIsOpen) {
    auto s = start(docs, "Desktop", 1280, 720, "", /*settle=*/false);
    // Start-up only asked for the opening scene: nothing is on show, analytics waits.
    EXPECT_EQ(s->app->runtime.scenes().currentName(), "");
    s->app->analytics->logEvent("too early");
    s->harness->advance(50);
    EXPECT_EQ(s->app->runtime.scenes().currentName(), "game-opening");
    s->app->analytics->logEvent("Info");
    // Exactly one event: the early one was dropped, not queued for later delivery.
    ASSERT_EQ(s->app->analyticsLog->events().size(), 1u);
    EXPECT_EQ(s->app->analyticsLog->events()[0].name, "Info");
}

TEST_F(StartUpTest, TheHttpLibraryIsLoadedAheadOnlyWhenAContentServerIsKnown) {
    // Nothing has to answer at the second address, since only the request to load the library is
    // checked.
    for (const std::string server : {"", "http://127.0.0.1:9"}) {
        SCOPED_TRACE(server);
        const fs::path dir = docs / (server.empty() ? "offline" : "online");
        fs::create_directories(dir);
        auto s = start(dir, "Desktop", 1280, 720, "", true, server);
        // Further time in both passes, so that an unwanted load in the offline case would have had
        // its chance to show.
        s->harness->advance(200);
        EXPECT_EQ(s->app->http->libraryAsked(), !server.empty());
    }
}
