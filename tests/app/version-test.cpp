/*
 * Checks how version changes are recorded across runs that share one documents directory. Each run
 * opens a new settings store, records a version at a made-up moment and reports whether this is a
 * first install or an update. The group on disk is then read through another new store, so what
 * the tests see has been through the file. Order matters within a test, since each run builds on
 * the history left by the earlier ones.
 */
#include "app/qel-version.hpp"

#include <gtest/gtest.h>

#include "app/library-settings.hpp"
#include "tests/app/temp-dir.hpp"

namespace tilsora {
namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

// Only the day varies, within March 2024. The day of the year counts from 1: January and February
// of that leap year have 31 + 29 = 60 days, so March 1 is 61. UTC is one hour behind, 9 against
// 10, to agree with the offset +0100.
VersionMoment momentAt(int day) {
    nlohmann::json date = {{"year", 2024}, {"month", 3}, {"day", day}, {"hour", 10}, {"min", 5}, {"sec", 0},
                           {"wday", 1},    {"yday", 60 + day}, {"isdst", false}};
    nlohmann::json utc = date;
    utc["hour"] = 9;
    return {date, utc, "+0100"};
}

// Each run is a fresh store on the same documents directory, as a new process would be.
struct VersionTest : ::testing::Test {
    TempDir docs;
    VersionInfo run(const std::string& version, int day = 1) {
        Settings settings(docs.path, docs.path);
        return recordVersion(settings, version, momentAt(day));
    }
    nlohmann::json group() {
        Settings settings(docs.path, docs.path);
        return settings.get("qel-version");
    }
    bool had(const std::string& version) {
        Settings settings(docs.path, docs.path);
        return userHadVersion(settings, version);
    }
};

TEST_F(VersionTest, FirstRunRecordsOneEntryAndTheSameVersionWritesNothing) {
    const VersionInfo first = run("1.2", 4);
    EXPECT_TRUE(first.isFirstTimeRunAfterInstall);
    EXPECT_FALSE(first.isFirstTimeRunAfterUpdate);
    EXPECT_EQ(first.current, "1.2");
    EXPECT_EQ(first.previous, std::nullopt);

    const nlohmann::json g = group();
    EXPECT_EQ(g["current"], "1.2");
    EXPECT_FALSE(g.contains("previous"));
    ASSERT_EQ(g["history"].size(), 1u);
    const nlohmann::json& entry = g["history"][0];
    EXPECT_EQ(entry["version"], "1.2");
    EXPECT_EQ(entry["timezone"], "+0100");
    EXPECT_EQ(entry["date"]["day"], 4);
    EXPECT_EQ(entry["dateUTC"]["hour"], 9);

    const auto file = docs.path / "qel-version.ini";
    const auto stamp = fs::last_write_time(file);
    fs::last_write_time(file, stamp - std::chrono::hours(1));  // a write would move it forward
    // A later day with the same version: the new moment must not reach the file.
    const VersionInfo second = run("1.2", 5);
    EXPECT_FALSE(second.isFirstTimeRunAfterInstall);
    EXPECT_FALSE(second.isFirstTimeRunAfterUpdate);
    EXPECT_EQ(second.current, "1.2");
    EXPECT_EQ(fs::last_write_time(file), stamp - std::chrono::hours(1));
    EXPECT_EQ(group(), g);
}

TEST_F(VersionTest, UpgradeThenDowngradeAppendsEachChange) {
    run("A", 1);
    const VersionInfo up = run("B", 2);
    EXPECT_TRUE(up.isFirstTimeRunAfterUpdate);
    EXPECT_FALSE(up.isFirstTimeRunAfterInstall);
    EXPECT_EQ(up.current, "B");
    EXPECT_EQ(up.previous, "A");

    // Going back to an older version counts as an update too; what matters is that the version
    // differs from the last one recorded.
    const VersionInfo down = run("A", 3);
    EXPECT_TRUE(down.isFirstTimeRunAfterUpdate);
    EXPECT_EQ(down.current, "A");
    EXPECT_EQ(down.previous, "B");

    std::vector<std::string> versions;
    const nlohmann::json g = group();
    for (const auto& e : g["history"]) versions.push_back(e["version"]);
    // A version that returns gets a second entry, so the history is a log of changes and not a
    // set.
    EXPECT_EQ(versions, (std::vector<std::string>{"A", "B", "A"}));

    // The previous version stays known on later runs of the same version.
    EXPECT_EQ(run("A", 4).previous, "B");

    EXPECT_TRUE(had("A"));
    EXPECT_TRUE(had("B"));
    EXPECT_FALSE(had("C"));
    EXPECT_FALSE(had(""));
}

TEST_F(VersionTest, NoHistoryAndTheSimulatorVersion) {
    EXPECT_FALSE(had("1.0"));  // no group file at all
    // On the simulator the version passed in is ignored.
    EXPECT_EQ(runningVersion("2.3.1", "simulator"), "0.1");
    EXPECT_EQ(runningVersion("2.3.1", "device"), "2.3.1");
}

}  // namespace
}  // namespace tilsora
