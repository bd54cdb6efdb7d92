// One game process per data directory: a second one started on the directory of a running
// game says so in the player's language and leaves without writing anything.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "app/data-directory-lock.hpp"
#include "tests/app/temp-dir.hpp"
#include "tests/reliability/game-process.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::GameProcess;
using testing_support::TempDir;

std::map<std::string, std::pair<std::string, fs::file_time_type>> contents(const fs::path& dir) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).string()] = {e.is_regular_file() ? fileText(e.path()) : "",
                                                     fs::last_write_time(e.path())};
    return out;
}

TEST(DataDirectoryLock, TheSecondProcessTellsThePlayerAndWritesNothing) {
    TempDir data, work;
    const fs::path firstLog = work.path / "first.log", secondLog = work.path / "second.log";
    // The first game, chosen German on its first run, waits for commands on its input.
    GameProcess first({"--data-dir", data.path.string(), "--script", "-", "--language", "de"}, firstLog, true);
    ASSERT_TRUE(first.started());
    first.send("wait 10\n");
    for (int i = 0; i < 6000 && fileText(firstLog).find("ok\n") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(fileText(firstLog).find("ok\n"), std::string::npos) << fileText(firstLog);

    const auto before = contents(data.path);
    const fs::path script = work.path / "play.script";
    std::ofstream(script) << "goto game-initialize name=Animals01 sys=resources\nwait 500\nquit\n";
    GameProcess second({"--data-dir", data.path.string(), "--script", script.string(), "--language", "en"}, secondLog);
    EXPECT_EQ(second.wait(), 3) << fileText(secondLog);
    // In the language the player chose (stored by the first game), not the device's.
    EXPECT_NE(fileText(secondLog).find("Tilsora läuft bereits"), std::string::npos) << fileText(secondLog);
    EXPECT_EQ(contents(data.path), before);

    first.send("quit\n");
    EXPECT_EQ(first.wait(), 0) << fileText(firstLog);
    // The lock goes with its process: the next game starts.
    GameProcess third({"--data-dir", data.path.string(), "--script", script.string()}, secondLog);
    EXPECT_EQ(third.wait(), 0) << fileText(secondLog);
}

TEST(DataDirectoryLock, OneHolderAtATimeInOneProcessToo) {
    TempDir data;
    {
        DataDirectoryLock a(data.path);
        EXPECT_TRUE(a.taken());
        EXPECT_FALSE(a.heldElsewhere());
        EXPECT_TRUE(a.error().empty()) << a.error();
        DataDirectoryLock b(data.path);
        EXPECT_TRUE(b.heldElsewhere());
    }
    DataDirectoryLock c(data.path);
    EXPECT_FALSE(c.heldElsewhere());
    // Without a stored language the device's is used; an unknown one falls back to English.
    EXPECT_NE(alreadyRunningMessage(data.path, "FR").find("déjà"), std::string::npos);
    EXPECT_NE(alreadyRunningMessage(data.path, "xx").find("already running"), std::string::npos);
}

// Something planted where the lock belongs cannot stand in for it: the game says why and
// stops as when another game holds the directory, before it writes anything.
TEST(DataDirectoryLock, SomethingElseInItsPlaceStopsTheGame) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path& lock, const fs::path& aside)>>> planted = {
        {"directory", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
        {"link to a file", [](const fs::path& lock, const fs::path& aside) {
             std::ofstream(aside / "elsewhere");
             fs::create_symlink(aside / "elsewhere", lock);
         }},
        {"link to nothing", [](const fs::path& lock, const fs::path& aside) { fs::create_symlink(aside / "none", lock); }},
        {"fifo", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
        {"unreadable file", [](const fs::path& lock, const fs::path&) {
             std::ofstream(lock).put('x');
             fs::permissions(lock, fs::perms::none);
         }},
    };
    for (const auto& [what, plant] : planted) {
        SCOPED_TRACE(what);
        if (std::string(what) == "unreadable file" && ::geteuid() == 0) continue;  // root opens it all the same
        TempDir data, aside;
        plant(data.path / kDataLockFile, aside.path);
        DataDirectoryLock lock(data.path);
        EXPECT_FALSE(lock.taken());
        EXPECT_FALSE(lock.heldElsewhere());
        EXPECT_NE(lock.error().find(kDataLockFile), std::string::npos) << lock.error();
    }

    TempDir data, work;
    fs::create_directory(data.path / kDataLockFile);
    const auto before = contents(data.path);
    const fs::path script = work.path / "play.script", log = work.path / "game.log";
    std::ofstream(script) << "goto game-initialize name=Animals01 sys=resources\nwait 500\nquit\n";
    GameProcess game({"--data-dir", data.path.string(), "--caches-dir", (work.path / "caches").string(), "--script",
                      script.string()},
                     log);
    EXPECT_EQ(game.wait(), 3) << fileText(log);
    EXPECT_NE(fileText(log).find("cannot be locked"), std::string::npos) << fileText(log);
    EXPECT_EQ(contents(data.path), before);
}

}  // namespace
}  // namespace tilsora
