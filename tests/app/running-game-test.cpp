// A later start on the data directory of a running game hands over to it.
#include <gtest/gtest.h>

#include <thread>

#include "app/running-game.hpp"
#include "tests/app/temp-dir.hpp"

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

}  // namespace
}  // namespace tilsora
