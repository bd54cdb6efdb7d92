// The shipped settings-and-credits script on the script driver, from the menu into the
// settings and the credits and back, with taps, the wheel and the back key; its dumps are
// read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/testing/script-driver.hpp"
#include "scene-app-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

namespace {

json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// The state a scene's view adds to the dump, found by the view's name.
json sceneState(const json& node, const std::string& name) {
    if (node.value("name", "") == name && node.contains("state")) return node["state"];
    if (node.contains("children"))
        for (const json& c : node["children"]) {
            json s = sceneState(c, name);
            if (!s.is_null()) return s;
        }
    return nullptr;
}

}  // namespace

TEST(SettingsScript, FromTheMenuThroughTheSettingsAndTheCreditsAndBack) {
    SceneAppRig r;
    const std::filesystem::path out = r.harness->root() / "out";
    std::filesystem::create_directories(out);
    std::ifstream file(std::string(TILSORA_SOURCE_DIR) + "/tests/progress/scripts/settings-and-credits.script");
    ASSERT_TRUE(file.good());
    std::stringstream script;
    for (std::string line; std::getline(file, line);) {
        for (const char* verb : {"shot ", "dump "})
            if (line.rfind(verb, 0) == 0) line = verb + (out / line.substr(5)).string();
        script << line << "\n";
    }
    engine::ScriptDriver driver(r.app->runtime, r.harness->clock());
    const engine::ScriptResult result = driver.runScript(script);
    ASSERT_EQ(result.exitCode, 0) << result.message;

    // German came back at the place in the list where it was chosen
    const json english = readJson(out / "english.json"), german = readJson(out / "german.json");
    EXPECT_EQ(german["scene"], "game-config");
    const json before = sceneState(english["tree"], "game-config"), after = sceneState(german["tree"], "game-config");
    ASSERT_TRUE(before.is_object() && after.is_object());
    EXPECT_LT(before["yScroll"].get<double>(), -300);
    EXPECT_EQ(after["yScroll"], before["yScroll"]);

    EXPECT_EQ(r.app->settings->get("settings", "sound"), false);
    EXPECT_EQ(r.app->settings->get("settings", "difficulty"), 1);
    EXPECT_EQ(r.app->settings->get("settings", "language"), 6);
    EXPECT_EQ(r.app->settings->get("settings", "isRandomPickPuzzle"), 1);
    EXPECT_EQ(r.events("change language"), (std::vector<json>{{{"lang", "Deutsch"}}}));
    EXPECT_EQ(r.events("thumnails"), (std::vector<json>{{{"mode", "alternating"}}}));

    const json credits = readJson(out / "credits.json");
    EXPECT_EQ(credits["scene"], "game-about");
    EXPECT_LT(sceneState(credits["tree"], "game-about")["yScroll"].get<double>(), -100);
    EXPECT_EQ(readJson(out / "menu.json")["scene"], "game-pickPuzzle");
    for (const char* shot : {"settings.png", "credits.png"}) EXPECT_TRUE(std::filesystem::exists(out / shot)) << shot;
}
