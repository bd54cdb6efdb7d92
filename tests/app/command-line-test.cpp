/*
 * Feeds argument lists to parseCommandLine and checks either the options it returns or the error
 * text, then holds usageText against the language table, the exit codes and the manual page. The
 * tests share no state, and each parse starts from its own list. The manual page is read from the
 * source tree through TILSORA_SOURCE_DIR, so that test needs the sources present when it runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/command-line.hpp"
#include "i18n/data-translations.hpp"

using namespace tilsora;

TEST(CommandLine, ReadsEveryOption) {
    const auto r = parseCommandLine({"--data-dir", "/tmp/d", "--screen", "640x1136", "--device-model", "iPhone",
                                     "--environment", "simulator", "--content-server", "http://127.0.0.1:8080/",
                                     "--probe-host", "127.0.0.1:9", "--headless", "--script", "-", "--epoch", "100",
                                     "--goto", "game-initialize", "name=Animals01", "sys=resources"});
    // An error ends the test here, since the options of a refused command line mean nothing.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.screenWidth, 640);
    EXPECT_EQ(r.options.screenHeight, 1136);
    EXPECT_EQ(r.options.deviceModel, "iPhone");
    EXPECT_EQ(r.options.environment, "simulator");
    // The slash that ended the address on the command line is gone.
    EXPECT_EQ(r.options.contentServer, "http://127.0.0.1:8080");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.script, "-");
    // The epoch is optional; value_or turns a missing one into 0, which fails the comparison
    // instead of reading an empty value.
    EXPECT_EQ(r.options.epoch.value_or(0), 100);
    EXPECT_EQ(r.options.gotoScene, "game-initialize");
    EXPECT_EQ(r.options.gotoParams.at("name"), "Animals01");
    EXPECT_EQ(r.options.gotoParams.at("sys"), "resources");
}

TEST(CommandLine, EpochReachesTheEndOfTheYear9999) {
    const auto r = parseCommandLine({"--epoch", "253402300799"});
    EXPECT_TRUE(r.error.empty()) << r.error;
    // The last accepted second; the next test has 253402300800 refused, so the limit is pinned
    // from both sides.
    EXPECT_EQ(r.options.epoch.value_or(0), 253402300799LL);
}

TEST(CommandLine, BadValuesNameTheOption) {
    // Each case pairs the arguments with the text its error must start with. That is the option's
    // name, except in the last case, where a second picture file is named itself.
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
        {{"--bogus=1"}, "--bogus"},
        {{"--language", "it"}, "--language"},
        {{"--language=EN"}, "--language"},
        {{"--headless=yes"}, "--headless"},
        {{"--screen="}, "--screen"},
        {{"a.jpg", "b.jpg"}, "b.jpg"},
    };
    for (const auto& [args, option] : cases) {
        const auto r = parseCommandLine(args);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The printed error is cut to 200 characters because one case passes a value
        // of 100000 brackets.
        EXPECT_EQ(r.error.rfind(option, 0), 0u) << r.error.substr(0, 200);
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(CommandLine, ValuesAfterAnEqualsSignAndAPictureFile) {
    // The picture file stands between options, so a plain word must not end option parsing.
    const auto joined = parseCommandLine({"--data-dir=/tmp/d", "--screen=800x600", "photo.jpg", "--language=ja",
                                          "--goto=game-options"});
    ASSERT_EQ(joined.error, "");
    EXPECT_EQ(joined.options.dataDir, "/tmp/d");
    EXPECT_EQ(joined.options.screenWidth, 800);
    EXPECT_EQ(joined.options.language, "ja");
    EXPECT_EQ(joined.options.gotoScene, "game-options");
    EXPECT_EQ(joined.options.openFile, "photo.jpg");
    // a value may hold an equals sign; after "--" a name that starts with a dash is a file
    const auto r = parseCommandLine({"--content-server=http://h/x?a=b", "--version", "--", "--odd.png"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.contentServer, "http://h/x?a=b");
    EXPECT_TRUE(r.options.version);
    EXPECT_EQ(r.options.openFile, "--odd.png");
    EXPECT_EQ(versionText("1.0"), "tilsora 1.0\n");
}

TEST(CommandLine, HelpNamesTheSevenLanguagesTheGameHasAndTheExitCodes) {
    std::vector<int> numbers;
    for (const char* code : kLanguageCodes) {
        numbers.push_back(languageNumberForDevice(code));
        EXPECT_NE(usageText().find(std::string(" ") + code), std::string::npos) << code;
        EXPECT_TRUE(parseCommandLine({"--language", code}).error.empty()) << code;
    }
    // Sorting makes the order of the code table irrelevant; a duplicate or missing number still
    // breaks the match with 1 to languageCount.
    std::sort(numbers.begin(), numbers.end());
    std::vector<int> all(languageCount);
    for (int i = 0; i < languageCount; ++i) all[i] = i + 1;
    EXPECT_EQ(numbers, all);  // each of the game's languages once
    // The line break and the spaces on both sides tie the number to its own row of the help, so a
    // digit elsewhere in the text does not count.
    for (int code : {kExitOk, kExitFailure, kExitUsage, kExitDataInUse})
        EXPECT_NE(usageText().find("\n  " + std::to_string(code) + "  "), std::string::npos) << code;
}

TEST(CommandLine, TheManualPageHasEveryOptionOfTheHelp) {
    std::ifstream in(std::string(TILSORA_SOURCE_DIR) + "/tools/package/tilsora.6");
    std::stringstream page;
    page << in.rdbuf();
    // A page that could not be opened also reads as empty and stops the test here.
    ASSERT_FALSE(page.str().empty());
    const std::string help = usageText();
    int options = 0;
    // Two spaces before the dashes mark an option in the help. For "  --data-dir DIR" the name
    // runs from the first dash to the next space, giving "--data-dir".
    for (std::size_t at = help.find("  --"); at != std::string::npos; at = help.find("  --", at + 1)) {
        const std::size_t end = help.find_first_of(" =\n", at + 2);
        std::string name = help.substr(at + 2, end - at - 2), escaped;
        // The page writes each dash as a backslash and a dash, so "--data-dir" is looked for as
        // "\-\-data\-dir".
        for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        // the option itself, not the start of a longer one (--headless in --headless-x)
        bool found = false;
        for (std::size_t p = page.str().find(escaped); p != std::string::npos && !found; p = page.str().find(escaped, p + 1)) {
            const char next = page.str()[p + escaped.size()];
            // A lowercase letter or a backslash next means the name goes on, so the search moves
            // to the next occurrence.
            found = !(next >= 'a' && next <= 'z') && next != '\\';
        }
        EXPECT_TRUE(found) << name;
        ++options;
    }
    // Without a minimum, a help layout the loop cannot match would pass with nothing compared.
    EXPECT_GT(options, 20);
    for (const char* section : {".SH EXIT STATUS", ".SH FILES", ".SH ENVIRONMENT"})
        EXPECT_NE(page.str().find(section), std::string::npos) << section;
}
