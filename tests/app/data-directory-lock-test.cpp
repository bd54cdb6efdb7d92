// One game process per data directory: a second one started on the directory of a running
// game says so in the player's language and leaves without writing anything.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tilsora
