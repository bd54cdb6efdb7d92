// The about scene through the started game: the credit lines built from the shipped
// credits and from every downloaded bundle, in key order, and the list scrolling under a
// back button that stays put.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "progress/game-about.hpp"
#include "scene-app-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

namespace {

std::vector<std::string> textsOf(const std::vector<std::shared_ptr<engine::Text>>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l->text());
    return out;
}

// The shipped credits as "key: title by author" lines, in the file's order.
std::vector<std::string> shippedLines() {
    std::ifstream in(std::string(TILSORA_RESOURCES_DIR) + "/credits.json");
    const json credits = json::parse(in, nullptr, false);
    std::vector<std::string> out;
    if (!credits.is_array()) return out;
    for (const auto& c : credits)
        out.push_back(c.value("key", "") + ": " + c.value("title", "") + " by " + c.value("author", ""));
    return out;
}

json picture(const std::string& title, const std::string& description) {
    return {{"title", title}, {"description", description}};
}

}  // namespace

TEST(AboutScene, WithNoBundleItListsExactlyTheBuiltInPicturesInKeyOrder) {
    SceneAppRig r;
    r.open(kAboutSceneName);
    auto* about = r.scene<AboutScene>(kAboutSceneName);
    ASSERT_NE(about, nullptr);
    std::vector<std::string> expected = shippedLines();
    ASSERT_EQ(expected.size(), 46u);
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> shown = textsOf(about->creditLines());
    EXPECT_EQ(shown, expected);
    // byte order: the icon's photograph falls between the cars and the landscapes
    const auto icon = std::find_if(shown.begin(), shown.end(), [](const std::string& s) { return s.starts_with("Icon Photo: "); });
    ASSERT_NE(icon, shown.end());
    EXPECT_TRUE((icon - 1)->starts_with("Cars05: ") && (icon + 1)->starts_with("Landscapes01: "));
    EXPECT_EQ(textsOf(about->infoLines()),
              (std::vector<std::string>{"Name: Tilsora", "Game site: https://tilsora.example",
                                        "Game contact e-mail: hello@tilsora.example"}));
}

TEST(AboutScene, EveryDownloadAddsItsBundlesFirstFivePictures) {
    SceneAppRig r;
    const json sea = {picture("Sea Life01", "Coral Garden by Ann Reef"), picture("Sea Life02", "Turtle Bay by Ann Reef"),
                      picture("Sea Life03", "Jelly Drift by Ann Reef"), picture("Sea Life04", "Deep Blue by Ann Reef"),
                      picture("Sea Life05", "Reef Parade by Ann Reef"), picture("Sea Life06", "One too many by Ann Reef")};
    const json odd = {picture("Zoo01", "Just a title"), picture("Zoo02", "Two by two by Noah"),
                      picture("Zoo03", ""), json{{"description", "no key"}}, json("not a record")};
    r.app->settings->setGroup("downloadCredits", json::array({sea, odd, sea}));
    r.open(kAboutSceneName);
    auto* about = r.scene<AboutScene>(kAboutSceneName);
    ASSERT_NE(about, nullptr);
    const std::vector<std::string> shown = textsOf(about->creditLines());
    EXPECT_EQ(shown.size(), 46u + 5 + 3 + 5);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const std::string& a, const std::string& b) {
        return a.substr(0, a.find(':')) < b.substr(0, b.find(':'));
    }));
    auto count = [&](const std::string& line) { return std::count(shown.begin(), shown.end(), line); };
    EXPECT_EQ(count("Sea Life01: Coral Garden by Ann Reef"), 2);  // downloaded twice, listed twice
    EXPECT_EQ(count("Sea Life05: Reef Parade by Ann Reef"), 2);
    EXPECT_EQ(count("Sea Life06: One too many by Ann Reef"), 0);  // a bundle holds five
    EXPECT_EQ(count("Zoo01: Just a title"), 1);                   // no " by ": the whole text
    EXPECT_EQ(count("Zoo02: Two by two by Noah"), 1);             // cut at the first " by "
    EXPECT_EQ(count("Zoo03: "), 1);
}

TEST(AboutScene, TheListScrollsUnderABackButtonThatStaysAndLeadsToTheMenu) {
    SceneAppRig r;
    r.open(kAboutSceneName);
    auto* about = r.scene<AboutScene>(kAboutSceneName);
    ASSERT_NE(about, nullptr);
    const engine::Bounds button = about->backButton()->contentBounds();
    const float firstCredit = SceneAppRig::centre(*about->creditLines().front()).y;
    r.harness->wheel(300, 160, -4);
    r.harness->drag(300, 250, 300, 100, 6);
    r.harness->advance(3000);
    EXPECT_LT(SceneAppRig::centre(*about->creditLines().front()).y, firstCredit - 200);
    const engine::Bounds after = about->backButton()->contentBounds();
    EXPECT_FLOAT_EQ(after.xMin, button.xMin);
    EXPECT_FLOAT_EQ(after.yMin, button.yMin);
    // the keyboard scrolls it too: its end comes into view, then the top, then a screenful
    r.harness->key("End");
    EXPECT_FLOAT_EQ(about->list()->scrollY(), about->list()->minOffset());
    EXPECT_LT(SceneAppRig::centre(*about->creditLines().back()).y, 320);
    r.harness->key("Home");
    EXPECT_FLOAT_EQ(about->list()->scrollY(), 0);
    r.harness->key("PageDown");
    r.harness->key("Down");
    r.harness->key("Up");
    EXPECT_NEAR(about->list()->scrollY(), -0.9 * r.app->globals.SCREEN_HEIGHT, 0.01);  // the area is the screen

    r.tap(*about->backButton());
    r.harness->input().settleScenes();
    EXPECT_EQ(r.scenes().currentName(), "game-pickPuzzle");
}
