// A later start on the data directory of a running game hands over to it.
#include <gtest/gtest.h>

#include <thread>

#include "app/running-game.hpp"
#include "tests/app/temp-dir.hpp"
#include "tests/reliability/game-process.hpp"

namespace tilsora {
namespace {

using testing_support::TempDir;

// The running game polls once a frame; here a thread stands in for its frames.
std::vector<std::string> takeWhile(RunningGameListener& listener, bool& answered,
                                   const std::function<bool()>& ask) {
    std::vector<std::string> got;
    bool done = false;
    std::thread frames([&] {
        while (!done) {
            for (auto& r : listener.take()) got.push_back(r);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    answered = ask();
    done = true;
    frames.join();
    for (auto& r : listener.take()) got.push_back(r);
    return got;
}

TEST(RunningGame, ALaterStartIsHeardOnlyOnItsOwnDataDirectory) {
    TempDir data, other;
    // nobody listens yet: the later start learns it at once
    EXPECT_FALSE(handOverToRunningGame(data.path, "", 200));

    RunningGameListener listener(data.path);
    ASSERT_TRUE(listener.listening()) << listener.error();
    // a second listener on the same directory cannot take its place
    EXPECT_FALSE(RunningGameListener(data.path).listening());

    bool answered = false;
    auto got = takeWhile(listener, answered, [&] { return handOverToRunningGame(data.path, "/pictures/a b.jpg"); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(got, std::vector<std::string>{"/pictures/a b.jpg"});
    got = takeWhile(listener, answered, [&] { return handOverToRunningGame(data.path, ""); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(got, std::vector<std::string>{""});
    // a relative name or one with a line break is not sent; another directory is not this game's
    for (const std::string& bad : {std::string("a.jpg"), std::string("/a\nopen /b.jpg")}) {
        got = takeWhile(listener, answered, [&] { return handOverToRunningGame(data.path, bad, 300); });
        EXPECT_FALSE(answered) << bad;
        EXPECT_TRUE(got.empty()) << bad;
    }
    got = takeWhile(listener, answered, [&] { return handOverToRunningGame(other.path, "", 300); });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(got.empty());
}

// The game in a window (on the dummy video driver); a later start with a picture file hands
// it over and leaves with success, without a box to click away.
TEST(RunningGame, ASecondStartHandsItsPictureToTheRunningWindowAndSucceeds) {
    using testing_support::fileText;
    using testing_support::GameProcess;
    TempDir data, work;
    const auto firstLog = work.path / "first.log", secondLog = work.path / "second.log";
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    const std::vector<std::string> common = {"--data-dir", data.path.string(), "--caches-dir",
                                             (work.path / "caches").string(), "--album-dir",
                                             (work.path / "album").string()};
    GameProcess first(common, firstLog, false, env, false);
    ASSERT_TRUE(first.started());
    const std::string picture = (work.path / "photo.jpg").string();
    std::ofstream(picture) << "not decoded here";
    // start-up's first line comes once the game holds its lock and listens
    for (int i = 0; i < 1000 && fileText(firstLog).find("using analytics") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(fileText(firstLog).find("using analytics"), std::string::npos) << fileText(firstLog);
    std::vector<std::string> second = common;
    second.push_back(picture);
    GameProcess later(second, secondLog, false, env, false);
    const int code = later.wait();
    EXPECT_EQ(code, 0) << fileText(secondLog);
    for (int i = 0; i < 300 && fileText(firstLog).find("came to this window") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(fileText(firstLog).find("a later start came to this window with " + picture), std::string::npos)
        << fileText(firstLog);
    first.kill(SIGTERM);
    EXPECT_EQ(first.wait(), 0) << fileText(firstLog);
}

// A game in a window that was given a data directory of its own keeps its caches (the
// analytics queues) there too: the player's home is left as it was.
TEST(RunningGame, AWindowGivenADataDirectoryKeepsItsCachesThere) {
    using testing_support::fileText;
    using testing_support::GameProcess;
    TempDir data, work;
    const auto home = work.path / "home", log = work.path / "game.log";
    std::filesystem::create_directories(home);
    GameProcess game({"--data-dir", data.path.string(), "--album-dir", (work.path / "album").string()}, log, false,
                     {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + home.string(),
                      "XDG_CACHE_HOME=" + (home / ".cache").string(), "XDG_DATA_HOME=" + (home / ".local").string(),
                      "XDG_CONFIG_HOME=" + (home / ".config").string()},
                     false);
    ASSERT_TRUE(game.started());
    // the caches directory is made before start-up's first line
    for (int i = 0; i < 1000 && fileText(log).find("using analytics") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(fileText(log).find("using analytics"), std::string::npos) << fileText(log);
    game.kill(SIGTERM);
    EXPECT_EQ(game.wait(), 0) << fileText(log);
    EXPECT_TRUE(std::filesystem::is_directory(data.path / "caches"));
    EXPECT_TRUE(std::filesystem::is_empty(home)) << std::filesystem::begin(std::filesystem::recursive_directory_iterator(home))->path();
}

}  // namespace
}  // namespace tilsora
