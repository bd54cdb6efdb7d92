/*
 * Checks dates, random numbers, per-user directories and basic file operations against real
 * directories and fixed moments. TempDir gives a test its own root, and fakeEnvironment and the
 * time source in SystemConfig replace the process environment and the clock, so results do not
 * depend on the machine. Time zones are the exception: they are set for the whole process and put
 * back by ScopedTimeZone. Several SystemInfo tests depend on object lifetime, as building one
 * creates directories and destroying it may remove its temporary one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/system/date-record.hpp"
#include "engine/system/directories.hpp"
#include "engine/system/random.hpp"
#include "engine/system/system-info.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A scratch directory removed with the test.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a string
        // that can be changed.
        std::string pattern = (fs::temp_directory_path() / "system-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code form keeps a failed cleanup from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // The sub path must be relative, since joining an absolute one would replace the root.
    std::string str(const std::string& sub = "") const { return sub.empty() ? path.string() : (path / sub).string(); }
};

// Sets TZ for the test's lifetime and puts the old value back.
struct ScopedTimeZone {
    // Without a value, TZ was not set at all, and the destructor must unset it again instead of
    // giving it some text.
    std::optional<std::string> old;
    explicit ScopedTimeZone(const char* zone) {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* v = std::getenv("TZ")) old = v;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old) ::setenv("TZ", old->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
};

// The map is captured by value, so the lookup can outlive the argument. Names not in the map count
// as unset and never fall through to the real environment.
EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        const auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

} // namespace

TEST(SystemDate, UtcFieldsOfKnownMoments) {
    struct Case { std::int64_t epoch; DateRecord expected; };
    // After the time come the weekday, counted from 1 for Sunday, the day of the year, also from
    // 1, and the daylight saving flag. So 29 February is day 31 + 29 = 60. The year 2000 is a leap
    // year because it divides by 400.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 5, 1, false}},
        {1709210096, {2024, 2, 29, 12, 34, 56, 5, 60, false}},   // leap day, a Thursday
        {1735689599, {2024, 12, 31, 23, 59, 59, 3, 366, false}}, // last second of a leap year
        {951782400, {2000, 2, 29, 0, 0, 0, 3, 60, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.epoch);
        EXPECT_EQ(utcDate(c.epoch), c.expected);
        EXPECT_EQ(epochFromUtc(c.expected), c.epoch);
    }
}

TEST(SystemDate, LocalDatesAndOffsetTextFollowTheTimeZone) {
    const std::int64_t winter = 1709210096;  // 29 Feb 2024 12:34:56 UTC
    const std::int64_t summer = 1720000000;  // 3 Jul 2024 09:46:40 UTC
    struct Case { const char* zone; std::int64_t epoch; const char* text; int hour; bool dst; };
    // The winter moment is 12:34 UTC: three hours back gives 9, and five and a half hours on gives
    // 18:04, which also tests an offset that is not whole hours. Berlin appears twice because its
    // offset depends on the date, not just on the zone.
    const Case cases[] = {
        {"UTC", winter, "+0000", 12, false},
        {"America/Sao_Paulo", winter, "-0300", 9, false},
        {"Asia/Kolkata", winter, "+0530", 18, false},
        {"Europe/Berlin", winter, "+0100", 13, false},
        {"Europe/Berlin", summer, "+0200", 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Must stay alive until the last check of the round, since the conversion back to an epoch
        // uses the same zone.
        ScopedTimeZone tz(c.zone);
        EXPECT_EQ(timeZoneOffsetText(c.epoch), c.text);
        const DateRecord local = localDate(c.epoch);
        EXPECT_EQ(local.hour, c.hour);
        EXPECT_EQ(local.isdst, c.dst);
        EXPECT_EQ(epochFromLocal(local), c.epoch);
    }
}

TEST(SystemDate, JsonRoundTripAndRejectsMalformedRecords) {
    const DateRecord d = utcDate(1709210096);
    const nlohmann::json j = toJson(d);
    EXPECT_TRUE(j["isdst"].is_boolean());
    EXPECT_TRUE(j["wday"].is_number_integer());
    EXPECT_EQ(dateFromJson(j), d);
    // Going through text as well shows that the types survive being saved and loaded.
    EXPECT_EQ(dateFromJson(nlohmann::json::parse(j.dump())), d);

    nlohmann::json missing = j;
    missing.erase("yday");
    nlohmann::json textual = j;
    textual["year"] = "2024";
    // A missing field, a field of the wrong type and values that are not objects are all refused,
    // with no defaults filled in.
    for (const nlohmann::json& bad : {missing, textual, nlohmann::json(0), nlohmann::json::array()})
        EXPECT_FALSE(dateFromJson(bad).has_value()) << bad.dump();
}

TEST(SystemRandom, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(7);
    // Reseeding must wipe out the state left by seed 7, or the two sequences would differ.
    b.seed(42);
    for (int i = 0; i < 100; ++i) {
        // Whole and fractional draws take turns, so both kinds must use up the generator equally
        // in a and b.
        ASSERT_EQ(a.random(1, 1000), b.random(1, 1000));
        ASSERT_EQ(a.random(), b.random());
    }

    // The full 32-bit range is the raw generator word: pins the mapping to mt19937's own
    // sequence, whatever standard library is used.
    Random raw;
    // 3499211612 is the first word of mt19937 under its default seed, so a Random built without a
    // seed starts there.
    EXPECT_EQ(raw.random(0, 4294967295LL), 3499211612LL);

    Random r(1);
    std::set<std::int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto v = r.random(6, 1);  // ends in either order
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
        const double f = r.random();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        const auto w = r.random(-3, 3);
        ASSERT_GE(w, -3);
        ASSERT_LE(w, 3);
    }
    // All six values must turn up, both ends included. The fixed seed makes the outcome the same
    // on each run.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(r.random(5, 5), 5);
    EXPECT_EQ(r.random(1), 1);
    // This range holds 2^64 values, one more than 64 bits can count, so a plain "high - low + 1"
    // would wrap to 0.
    const auto wide = r.random(INT64_MIN, INT64_MAX);  // must not hang or overflow
    (void)wide;
}

TEST(SystemInfo, DesktopDefaultsComeFromTheEnvironment) {
    TempDir home;
    SystemConfig config;
    config.appName = "tilsora";
    // With no XDG variables, the directories fall back to places under HOME. The language is the
    // part of LANG before the underscore.
    config.environmentLookup = fakeEnvironment({{"HOME", home.str()}, {"LANG", "ru_RU.UTF-8"}});
    {
        SystemInfo info(config);
        EXPECT_TRUE(info.ok()) << info.error();
        EXPECT_EQ(info.documentsDirectory(), home.str(".local/share/tilsora"));
        EXPECT_EQ(info.cachesDirectory(), home.str(".cache/tilsora"));
        // The home was empty, so building SystemInfo must have created these directories, parents
        // included.
        EXPECT_TRUE(fs::is_directory(info.documentsDirectory()));
        EXPECT_TRUE(fs::is_directory(info.cachesDirectory()));
        EXPECT_EQ(info.language(), "ru");
        EXPECT_EQ(info.localeLanguage(), "ru");
        EXPECT_EQ(fs::path(info.resourcesDirectory()).filename(), "resources");
    }

    // The XDG directories take the place of the HOME defaults, and LC_ALL wins over LANG.
    config.environmentLookup = fakeEnvironment({{"HOME", home.str()},
                                                {"XDG_DATA_HOME", home.str("data")},
                                                {"XDG_CACHE_HOME", home.str("cache")},
                                                {"LC_ALL", "pt_BR.UTF-8"},
                                                {"LANG", "de_DE.UTF-8"}});
    SystemInfo xdg(config);
    EXPECT_EQ(xdg.documentsDirectory(), home.str("data/tilsora"));
    EXPECT_EQ(xdg.cachesDirectory(), home.str("cache/tilsora"));
    EXPECT_EQ(xdg.language(), "pt");
    EXPECT_EQ(xdg.localeLanguage(), "pt");

    config.environmentLookup = fakeEnvironment({{"HOME", home.str()}, {"LANG", "C"}});
    config.language = "ja";
    SystemInfo plain(config);
    EXPECT_EQ(plain.language(), "ja");        // configured wins
    EXPECT_EQ(plain.localeLanguage(), "en");  // "C" names no language
}

TEST(SystemInfo, TemporaryDirectoryIsPrivateAndGoesAway) {
    TempDir root;
    SystemConfig config;
    config.documentsDirectory = root.str("docs");
    config.cachesDirectory = root.str("caches");
    std::string firstTemp;
    {
        SystemInfo a(config), b(config);
        firstTemp = a.temporaryDirectory();
        // Both objects have the same settings and live in the same process, so the names must
        // differ by more than the process id.
        EXPECT_NE(a.temporaryDirectory(), b.temporaryDirectory());
        EXPECT_TRUE(fs::is_directory(firstTemp));
        // With a file inside, the directory goes away only if it is removed with its contents.
        std::ofstream(firstTemp + "/savedPuzzle.jpg") << "x";
    }
    EXPECT_FALSE(fs::exists(firstTemp));

    // A temporary directory the caller chose is the caller's: it stays.
    config.temporaryDirectory = root.str("tmp");
    { SystemInfo c(config); }
    // The test never made this directory, so SystemInfo created it and still left it in place.
    EXPECT_TRUE(fs::is_directory(root.str("tmp")));
}

TEST(SystemInfo, TemporaryDirectoriesOfKilledRunsAreClearedAtTheNextStart) {
    TempDir root;
    const std::string tmp = root.str("tmp");
    fs::create_directories(tmp);
    // 4194304 is past the largest process id Linux hands out: that run is surely gone.
    const std::string dead = tmp + "/tilsora-4194399-aB3dE9", mine = tmp + "/tilsora-" + std::to_string(::getppid()) + "-zzzzzz";
    // One has seven characters at the end where the others have six, and one begins with another
    // application's name. Both carry a dead process id, so only the form of the name protects
    // them.
    const std::string other = tmp + "/tilsora-4194399-sevenXX", app = tmp + "/otherapp-4194399-aB3dE9";
    for (const std::string& d : {dead, mine, other, app}) fs::create_directories(d);
    std::ofstream(dead + "/savedPuzzle.jpg") << "x";
    // The name ends in a dead process id and six characters like a real leftover, but it is a
    // link, and cleaning must not remove it.
    fs::create_directory_symlink(root.str("docs"), tmp + "/tilsora-4194398-linked");
    SystemConfig config;
    config.appName = "tilsora";
    config.documentsDirectory = root.str("docs");
    config.cachesDirectory = root.str("caches");
    config.environmentLookup = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "TMPDIR") return tmp;
        return std::nullopt;
    };
    {
        SystemInfo info(config);
        // rfind with position 0 matches only at the start, so this checks the prefix.
        EXPECT_EQ(info.temporaryDirectory().rfind(tmp + "/tilsora-", 0), 0u) << info.temporaryDirectory();
        EXPECT_FALSE(fs::exists(dead));
        // symlink_status looks at the link itself, so the check does not depend on whether its
        // target exists.
        for (const std::string& kept : {mine, other, app, tmp + "/tilsora-4194398-linked"})
            EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;  // a live run's, or not one of ours
    }
    // Five entries were made and the dead run's was cleared, which leaves four. The count is taken
    // after info is gone, so it also shows that its own directory was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 4);
}

TEST(SystemInfo, ManualClockDrivesDatesAndUnwritableDirectoryIsReported) {
    TempDir root;
    std::int64_t now = 1709210096;
    SystemConfig config;
    config.documentsDirectory = root.str("docs");
    config.cachesDirectory = root.str("caches");
    // Captured by reference, so moving now forward is seen by the info already built.
    config.timeSource = [&now] { return now; };
    config.randomSeed = 3;
    SystemInfo info(config);
    EXPECT_EQ(info.utcDate().yday, 60);
    // One day after 29 February is 1 March, which changes the month.
    now += 86400;
    EXPECT_EQ(info.utcDate().month, 3);
    EXPECT_EQ(info.epochSeconds(), 1709296496);

    std::ofstream(root.str("file")) << "x";
    config.documentsDirectory = root.str("file/docs");  // a file is in the way
    std::vector<std::string> lines;
    config.diagnostic = [&lines](const std::string& line) { lines.push_back(line); };
    SystemInfo blocked(config);
    EXPECT_FALSE(blocked.ok());
    // One blocked directory is reported once, and the constructor returns normally, so callers
    // have to ask ok().
    EXPECT_EQ(lines.size(), 1u);
}

TEST(SystemDirectories, CreateListRemoveReportFailures) {
    TempDir root;
    // The parent images does not exist yet, so missing parents must be created too.
    EXPECT_TRUE(createDirectory(root.str("images/puzzleImages")).ok);
    EXPECT_TRUE(createDirectory(root.str("images")).ok);  // existing is fine
    // Written in reverse order, so the listing below can match only if names are sorted. It also
    // shows that directories are listed beside files.
    std::ofstream(root.str("images/b.jpg")) << "b";
    std::ofstream(root.str("images/a.jpg")) << "a";

    const DirectoryListing listing = listDirectory(root.str("images"));
    ASSERT_TRUE(listing.ok);
    EXPECT_EQ(listing.names, (std::vector<std::string>{"a.jpg", "b.jpg", "puzzleImages"}));
    EXPECT_TRUE(isDirectory(root.str("images/puzzleImages")));
    EXPECT_TRUE(isRegularFile(root.str("images/a.jpg")));
    EXPECT_FALSE(isRegularFile(root.str("images")));

    EXPECT_FALSE(listDirectory(root.str("nothing")).ok);
    // A regular file stands where a parent directory would have to be.
    EXPECT_FALSE(createDirectory(root.str("images/a.jpg/sub")).ok);
    EXPECT_FALSE(createDirectory("").ok);

    // Without the second argument a directory that still holds something is refused and its
    // contents are left alone.
    const FsResult notEmpty = removePath(root.str("images"));
    EXPECT_FALSE(notEmpty.ok);
    EXPECT_FALSE(notEmpty.error.empty());
    EXPECT_TRUE(pathExists(root.str("images/a.jpg")));
    EXPECT_TRUE(removePath(root.str("images/a.jpg")).ok);
    // b.jpg and puzzleImages are still inside, so this works only because true asks for removal
    // with contents.
    EXPECT_TRUE(removePath(root.str("images"), true).ok);
    EXPECT_FALSE(pathExists(root.str("images")));
    // Removing something that is already gone counts as a failure, so callers cannot treat a
    // repeated removal as success.
    EXPECT_FALSE(removePath(root.str("images")).ok);
}
