// The hub's whole round, headless: the splash glides into the menu, the player swipes to
// the second screen, taps Random Puzzle, plays the game to its end, goes back to the menu
// with the end screen's forward button, and the due congratulation opens the next level.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine/testing/script-driver.hpp"
#include "game/game-endscore.hpp"
#include "progress/library-tutorial.hpp"
#include "tests/catalogue/menu-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;
using nlohmann::json;

namespace {
// Walks the dumped display tree depth first and collects nodes whose name begins with "piece-",
// since rfind with position 0 can match only at the start. A node without a name counts as "" and
// is passed over, but its children are still visited. The matches are copied, so the list does not
// depend on the dump it came from.
void collectPieces(const json& node, std::vector<json>& out) {
    if (node.value("name", "").rfind("piece-", 0) == 0) out.push_back(node);
    if (node.contains("children"))
        for (const auto& c : node["children"]) collectPieces(c, out);
}
}  // namespace

TEST(HubPath, SplashMenuSwipeRandomPuzzleFinishedGameBackToTheMenuAndTheNextLevel) {
    GameRig rig(570, 320);
    Settings& store = *rig.app->settings;
    // one star short of opening Medium
    store.set("settings", "difficulty", kEasyId);
    store.set("settings", "currentDifficultyLevel", kEasyId);
    store.set("starSum", "diff1", 9);
    auto& scenes = rig.app->runtime.scenes();
    ASSERT_LT(rig.until([&] { return scenes.currentName() == kPickPuzzleScene && !scenes.busy(); }, 4000), 4000);
    auto* menu = dynamic_cast<PickPuzzleScene*>(scenes.find(kPickPuzzleScene));
    ASSERT_NE(menu, nullptr);
    rig.harness->advance(500);

    // The finger travels 200 units to the left, well past the forty that a slide change needs.
    rig.harness->drag(450, 160, 250, 160, 8);
    rig.harness->advance(500);
    ASSERT_EQ(menu->slideView()->getImageNumber(), 2);
    auto random = rig.app->runtime.stage()->findByName("Random Puzzle");
    ASSERT_NE(random, nullptr);
    rig.tapCentre(*random);
    ASSERT_LT(rig.until([&] { return rig.scene() && !scenes.busy(); }, 3000), 3000);
    rig.harness->advance(1000);

    engine::ScriptDriver driver(rig.harness->runtime(), rig.harness->clock());
    const float H = rig.harness->runtime().contentHeight();
    // The cap of 80 moves ends the loop if pieces fail to settle; the gameOn check after it then
    // fails the test.
    for (int moves = 0; moves < 80 && rig.scene()->gameOn(); ++moves) {
        std::vector<json> pieces;
        collectPieces(driver.dump()["tree"], pieces);
        // The pointer refers into pieces, which is filled before the search and does not grow
        // afterwards, so it stays valid for the whole move.
        const json* pick = nullptr;
        for (const json& p : pieces) {
            if (p["_correctPos"] || p["side"] == "board") continue;
            const float y = p["contentY"];
            // Of the loose pieces within the content height the lowest one is taken: with H at 320
            // and pieces at 40, 300 and 350, the one at 300 is picked.
            if (y >= 0 && y <= H && (!pick || y > float((*pick)["contentY"]))) pick = &p;
        }
        ASSERT_NE(pick, nullptr);
        const json& p = *pick;
        char line[160];
        // Half the piece's size is added to the correct position to get the drop point, so a
        // correct x of 100 and a width of 60 give 130. The wait lets the drop play out before the
        // next dump is read.
        std::snprintf(line, sizeof line, "drag %.2f %.2f %.2f %.2f 8\nwait 400\n", float(p["contentX"]),
                      float(p["contentY"]), float(p["_xCorrect"]) + float(p["pieceRightSizeX"]) / 2,
                      float(p["_yCorrect"]) + float(p["pieceRightSizeY"]) / 2);
        std::istringstream in(line);
        ASSERT_EQ(driver.runScript(in).exitCode, 0) << line;
    }
    ASSERT_FALSE(rig.scene()->gameOn());
    // The new level is already recorded when the game ends; the window announcing it is looked for
    // only after the return to the menu.
    EXPECT_EQ(store.get("tutorial", "newDifficulty"), 1);
    ASSERT_LT(rig.until([&] { return scenes.overlayName() == kEndScoreSceneName; }, 3000), 3000);
    auto* end = dynamic_cast<EndScoreScene*>(scenes.overlay());
    ASSERT_NE(end, nullptr);
    rig.harness->advance(4000);  // the lines and stars have come
    while (!rig.harness->pendingAlerts().empty()) rig.harness->answer(2);
    rig.tapCentre(*end->forwardButton());
    ASSERT_LT(rig.until([&] { return scenes.currentName() == kPickPuzzleScene && !scenes.busy(); }, 3000), 3000);
    rig.harness->advance(100);
    EXPECT_EQ(store.get("settings", "currentDifficultyLevel"), 2);
    EXPECT_EQ(store.get("settings", "difficulty"), 2);
    ASSERT_NE(rig.app->tutorial->window(), nullptr);
    // The cast gives null both when the name is not found and when the object is not a Text, so
    // the next assertion covers both.
    auto level = std::dynamic_pointer_cast<engine::Text>(rig.app->tutorial->window()->findByName("tutorialLevel"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text(), "Level Medium");
}
