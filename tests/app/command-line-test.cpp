/*
 * Hands argument lists straight to parseCommandLine and looks at the result it returns, with no
 * game started. A good command line leaves the error empty and fills the options; a faulty one is
 * judged by its error text alone.
 */
#include <gtest/gtest.h>

#include "app/command-line.hpp"

using namespace tilsora;

TEST(CommandLine, ReadsEveryOption) {
    const auto r = parseCommandLine({"--data-dir", "/tmp/d", "--screen", "640x1136", "--device-model", "iPhone",
                                     "--environment", "simulator", "--content-server", "http://127.0.0.1:8080/",
                                     "--probe-host", "127.0.0.1:9", "--headless", "--script", "-", "--epoch", "100",
                                     "--goto", "game-initialize", "name=Animals01", "sys=resources"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.screenWidth, 640);
    EXPECT_EQ(r.options.screenHeight, 1136);
    EXPECT_EQ(r.options.deviceModel, "iPhone");
    EXPECT_EQ(r.options.environment, "simulator");
    // The slash that ends the address on the command line is dropped by the parser, so the stored
    // server address ends with the port.
    EXPECT_EQ(r.options.contentServer, "http://127.0.0.1:8080");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.script, "-");
    EXPECT_EQ(r.options.epoch.value_or(0), 100);
    EXPECT_EQ(r.options.gotoScene, "game-initialize");
    EXPECT_EQ(r.options.gotoParams.at("name"), "Animals01");
    EXPECT_EQ(r.options.gotoParams.at("sys"), "resources");
}

// 253402300799 is 9999-12-31 23:59:59 UTC and is still accepted; the table of bad values below
// holds the next second, which is refused.
TEST(CommandLine, EpochReachesTheEndOfTheYear9999) {
    const auto r = parseCommandLine({"--epoch", "253402300799"});
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.options.epoch.value_or(0), 253402300799LL);
}

TEST(CommandLine, BadValuesNameTheOption) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--screen", "wide"}, "--screen"},
        {{"--screen", "10x10"}, "--screen"},
        {{"--environment", "phone"}, "--environment"},
        {{"--probe-host", "host:99999"}, "--probe-host"},
        {{"--epoch", "-5"}, "--epoch"},
        {{"--epoch", "253402300800"}, "--epoch"},  // the first second of the year 10000
        {{"--epoch", "9223372036854775807"}, "--epoch"},
        {{"--goto", "game-initialize", "name=" + std::string(100000, '[')}, "--goto"},
        {{"--content-server", "ftp://x"}, "--content-server"},
        {{"--data-dir"}, "--data-dir"},
        {{"--goto", "game-initialize", "name"}, "--goto"},
        {{"--bogus"}, "--bogus"},
    };
    for (const auto& [args, option] : cases) {
        const auto r = parseCommandLine(args);
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // message opens with the option's name. The printed text is cut to 200 characters because
        // one case passes an argument of more than 100000.
        EXPECT_EQ(r.error.rfind(option, 0), 0u) << r.error.substr(0, 200);
        // A message has to stay on one line, even when the bad argument is huge.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}
