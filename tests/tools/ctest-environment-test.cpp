// What ctest hands each discovered test: the dummy drivers and the sanitizer options, all
// of them (a list given the wrong way arrives cut to its first variable).
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace tilsora {
namespace {

TEST(CtestEnvironment, EveryDiscoveredTestGetsTheWholeEnvironment) {
    const std::string command = std::string("cd '") + TILSORA_BINARY_DIR + "' && '" + TILSORA_CTEST_COMMAND +
                                "' --show-only=json-v1 -R '^(CommandLine\\.|RandomPlay\\.)' 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    const auto listing = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(listing.is_object()) << out.substr(0, 400);
    ASSERT_GE(listing["tests"].size(), 2u);
    for (const auto& test : listing["tests"]) {
        std::set<std::string> environment;
        for (const auto& p : test["properties"])
            if (p["name"] == "ENVIRONMENT")
                for (const auto& v : p["value"]) environment.insert(v.get<std::string>());
        EXPECT_EQ(environment, (std::set<std::string>{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                                        "ASAN_OPTIONS=detect_leaks=0"}))
            << test["name"];
    }
}

}  // namespace
}  // namespace tilsora
