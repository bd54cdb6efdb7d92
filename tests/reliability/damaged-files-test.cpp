// Every group file damaged in every way a disk or a hand can damage it: the store reads
// it as the corrupted-group rules say (or, when the file cannot be read at all, keeps the
// group in memory and never replaces the file), the readers of numbers take values out of
// their range as absent, and the game starts and plays over all of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <nlohmann/json.hpp>

#include "app/library-settings.hpp"
#include "game/data-difficultyLevels.hpp"
#include "game/library-gameRunner.hpp"
#include "game/library-stars.hpp"
#include "progress/library-money.hpp"
#include "tests/app/temp-dir.hpp"
#include "tests/reliability/game-process.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::GameProcess;
using testing_support::TempDir;

const char* const kGroups[] = {"settings",     "dates",          "scores",    "stars",          "starSum",
                               "temp",         "tutorial",       "credit",    "customRotation", "downloadables",
                               "downloads",    "downloadCredits", "qel-version"};

enum class Damage { Empty, Garbage, BareNumber, DeepArray, DeepObject, Huge, Fifo, Directory, LinkToZero, Unreadable };

struct Kind {
    Damage damage;
    const char* name;
};
const Kind kKinds[] = {
    {Damage::Empty, "empty"},           {Damage::Garbage, "garbage"},       {Damage::BareNumber, "bare number"},
    {Damage::DeepArray, "deep array"},  {Damage::DeepObject, "deep object"}, {Damage::Huge, "huge"},
    {Damage::Fifo, "FIFO"},             {Damage::Directory, "directory"},   {Damage::LinkToZero, "link to /dev/zero"},
    {Damage::Unreadable, "unreadable"},
};

std::string deep(int levels, bool object) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += object ? "{\"a\":" : "[";
    s += "1";
    for (int i = 0; i < levels; ++i) s += object ? "}" : "]";
    return s;
}

// Makes the group file damaged; for an unreadable one, returns what it holds underneath.
void damage(const fs::path& file, Damage d) {
    switch (d) {
        case Damage::Empty: std::ofstream(file, std::ios::binary); break;
        case Damage::Garbage: std::ofstream(file, std::ios::binary) << "{\"sound\":tr\x01\xff ue,,"; break;
        case Damage::BareNumber: std::ofstream(file, std::ios::binary) << "5"; break;
        case Damage::DeepArray: std::ofstream(file, std::ios::binary) << deep(100000, false); break;
        case Damage::DeepObject: std::ofstream(file, std::ios::binary) << deep(100000, true); break;
        case Damage::Huge: {
            // Past the cap, and a valid group at the start: sparse, so it costs no disk.
            std::ofstream(file, std::ios::binary) << "{\"sound\":true}";
            ASSERT_EQ(::truncate(file.c_str(), Settings::kMaxGroupFileBytes + 1), 0);
            break;
        }
        case Damage::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); break;
        case Damage::Directory: fs::create_directory(file); break;
        case Damage::LinkToZero: fs::create_symlink("/dev/zero", file); break;
        case Damage::Unreadable:
            if (::geteuid() != 0) {
                std::ofstream(file, std::ios::binary) << "{\"kept\":1}";
                fs::permissions(file, fs::perms::none);
            } else {
                fs::create_symlink(file.filename(), file);  // root reads anything: a link to itself
            }
            break;
    }
}

// What the file is now, for "was it replaced?": its kind and, for a plain file, its text.
std::string describe(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(file).string();
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISDIR(st.st_mode)) return "directory";
    return "file " + std::to_string(st.st_size) + " " + std::to_string(st.st_mode & 0777);
}

TEST(DamagedFiles, EveryGroupTimesEveryDamageReadsByTheStoreRules) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        TempDir docs, res;
        for (const char* g : kGroups) damage(docs.path / (std::string(g) + ".ini"), kind.damage);
        std::vector<std::string> alerts, printed;
        Settings::Hooks hooks;
        hooks.showAlert = [&](const std::string&, const std::string& m, const std::vector<std::string>&) {
            alerts.push_back(m);
        };
        Settings s(docs.path, res.path, hooks);
        s.setPrintSink([&](const std::string& line) { printed.push_back(line); });
        const bool unreadable = kind.damage == Damage::Unreadable;
        for (const char* g : kGroups) {
            SCOPED_TRACE(g);
            const fs::path file = docs.path / (std::string(g) + ".ini");
            const std::string before = describe(file);
            const json whole = s.get(g);
            EXPECT_TRUE(whole.empty()) << whole.dump().substr(0, 80);
            EXPECT_EQ(s.get(g, "sound"), json(0));
            s.set(g, "probe", 7);
            EXPECT_EQ(s.get(g, "probe"), 7);
            EXPECT_EQ(s.get(g)["probe"], 7) << "a whole-group read agrees with the key";
            if (unreadable) {
                EXPECT_EQ(describe(file), before) << "a file that could not be read is never replaced";
            } else {
                EXPECT_EQ(fileText(file), "{\"probe\":7}") << "recreated with the key alone";
            }
        }
        if (unreadable) {
            EXPECT_EQ(s.unreadableGroups().size(), std::size(kGroups));
            ASSERT_EQ(alerts.size(), 1u) << "the player is told once";
            EXPECT_NE(alerts[0].find("could not be read"), std::string::npos);
            EXPECT_GE(printed.size(), std::size(kGroups)) << "and the print says why, per file";
        } else {
            EXPECT_EQ(alerts.size(), std::size(kGroups)) << "one corrupted-file alert per recreated group";
            EXPECT_TRUE(fs::is_character_file("/dev/zero"));
        }
    }
}

TEST(DamagedFiles, AGroupSetWholeNeverReplacesAFileThatCannotBeRead) {
    TempDir docs, res;
    damage(docs.path / "scores.ini", Damage::Unreadable);
    const std::string before = describe(docs.path / "scores.ini");
    Settings s(docs.path, res.path);
    s.setPrintSink([](const std::string&) {});
    s.setGroup("scores", json::array({json{{"score", 5}}}));  // never read first
    EXPECT_EQ(describe(docs.path / "scores.ini"), before);
    EXPECT_EQ(s.get("scores").size(), 1u);
}

TEST(DamagedFiles, APlantedLinkAtATemporaryNameIsNeverWrittenThrough) {
    TempDir docs, res, outside;
    const fs::path target = outside.path / "victim";
    std::ofstream(target) << "untouched";
    // Every name a temporary file of "settings" has had, or might be guessed to have.
    for (const char* name : {"settings.ini.tmp", "settings.ini.tmp-AAAAAA", "settings.ini~", ".settings.ini"})
        fs::create_symlink(target, docs.path / name);
    Settings s(docs.path, res.path);
    for (int i = 0; i < 20; ++i) s.set("settings", "count", i);
    EXPECT_EQ(fileText(target), "untouched");
    EXPECT_EQ(fileText(docs.path / "settings.ini"), "{\"count\":19}");
    EXPECT_TRUE(fs::is_symlink(docs.path / "settings.ini.tmp")) << "nor replaced";
    // Temporary files of a killed run are cleared; links and other files stay.
    std::ofstream(docs.path / "stars.ini.tmp-Q1w2E3") << "{}";
    EXPECT_EQ(s.removeStaleTemporaries(), 1);
    EXPECT_TRUE(fs::is_symlink(docs.path / "settings.ini.tmp-AAAAAA"));
    EXPECT_EQ(fileText(target), "untouched");
}

// Numbers at the edges of the integer range, and past them, where each reader reads them:
// damaged values read as absent, sums and counters stop at their top instead of wrapping.
TEST(DamagedFiles, ExtremeStoredNumbersAreRangeCheckedAndSumsSaturate) {
    const json kExtremes[] = {json(INT_MAX), json(LLONG_MAX), json(LLONG_MIN), json(ULLONG_MAX), json(1e300),
                              json(-1e300), json(-1), json(2.5e9)};
    for (const json& extreme : kExtremes) {
        SCOPED_TRACE(extreme.dump());
        TempDir docs, res;
        Settings settings(docs.path, res.path);
        Stars stars(settings);
        DifficultyLevels levels;

        settings.set("settings", "difficulty", extreme);
        settings.set(kStarsGroup, "Animals01_0", json{{"stars", extreme}});
        EXPECT_EQ(stars.getStars("Animals01"), 0);

        settings.set("settings", "difficulty", 1);
        settings.set("settings", "currentDifficultyLevel", extreme);
        settings.set("starSum", "diff1", extreme);
        settings.set(kStarsGroup, "Animals01_1",
                     json{{"stars", extreme}, {"maxScore", {{"score", extreme}}}, {"minTiming", {{"timer", extreme}}}});
        settings.set("temp", "currentGame", json{{"image", "Animals01"}, {"diff", 1}});
        const json outcome = saveGameOutcome(settings, stars, levels, 3000, 90000, 0);
        EXPECT_TRUE(outcome.is_object());
        const json sum = settings.get("starSum", "diff1");
        ASSERT_TRUE(sum.is_number_integer()) << sum;
        EXPECT_GE(sum.get<long long>(), 0);
        EXPECT_LE(sum.get<long long>(), 1000000000LL);
        const int earned = stars.getStars("Animals01");
        EXPECT_GE(earned, 1);
        EXPECT_LE(earned, 3);

        Credit credit(settings, nullptr, Credit::Hooks{});
        settings.set(kCreditGroup, "spot", extreme);
        settings.set(kCreditGroup, "spot_net", extreme);
        credit.storeTransaction("spot");
        for (const char* key : {"spot", "spot_net"}) {
            const json n = settings.get(kCreditGroup, key);
            ASSERT_TRUE(n.is_number_integer()) << key << " " << n;
            EXPECT_GE(n.get<long long>(), 1) << key;
        }
    }
    // A counter at its top stays there.
    TempDir docs, res;
    Settings settings(docs.path, res.path);
    Credit credit(settings, nullptr, Credit::Hooks{});
    settings.set(kCreditGroup, "spot", 1000000000000000LL);
    credit.storeTransaction("spot");
    EXPECT_EQ(settings.get(kCreditGroup, "spot"), 1000000000000000LL);
}

// The game itself over every group damaged at once, one damage at a time: it starts
// (a FIFO used to block start-up for good), plays, quits, and leaves unreadable files be.
TEST(DamagedFiles, TheGameStartsAndPlaysOverEveryDamage) {
    TempDir work;
    const fs::path script = work.path / "play.script", dump = work.path / "dump.json";
    std::ofstream(script) << "wait 200\ndump " << dump.string()
                          << "\ngoto game-initialize name=Animals01 sys=resources\nwait 800\ntap 300 200\n"
                             "drag 500 100 250 160 5\nwait 500\nkey back\nwait 300\nquit\n";
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        TempDir data;
        std::map<std::string, std::string> before;
        for (const char* g : kGroups) {
            const fs::path file = data.path / (std::string(g) + ".ini");
            damage(file, kind.damage);
            before[g] = describe(file);
        }
        const fs::path log = work.path / "game.log";
        fs::remove(log);
        GameProcess game({"--data-dir", data.path.string(), "--script", script.string(), "--language", "en",
                          "--screen", "285x160"},
                         log);
        ASSERT_TRUE(game.endsWithin(std::chrono::seconds(120))) << "start-up hangs";
        EXPECT_EQ(game.wait(), 0) << fileText(log);
        const json d = json::parse(fileText(dump), nullptr, false);
        if (kind.damage == Damage::Unreadable) {
            for (const char* g : kGroups) EXPECT_EQ(describe(data.path / (std::string(g) + ".ini")), before[g]) << g;
            ASSERT_TRUE(d.contains("alerts"));
            ASSERT_EQ(d["alerts"].size(), 1u) << d["alerts"];
            EXPECT_NE(d["alerts"][0]["message"].get<std::string>().find("could not be read"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tilsora
