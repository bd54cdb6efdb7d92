// A whole game played headless by script commands, as a program playing through
// `--script -` would: it reads the dump, drags the lowest piece in view in the tray to its
// place, taps turned pieces upright, and the end-of-game overlay comes with the score.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <sstream>

#include "engine/testing/script-driver.hpp"
#include "tests/engine/render-fixture.hpp"
#include "tests/game/game-scene-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;
using nlohmann::json;
using render_test::pixelAt;

namespace {

// Walks the tree depth first and copies out the nodes whose name starts with "piece-"; a node
// without a name counts as "" and is passed over. The copies stay usable after the tree they came
// from is gone.
void collectPieces(const json& node, std::vector<json>& out) {
    if (node.value("name", "").rfind("piece-", 0) == 0) out.push_back(node);
    if (node.contains("children"))
        for (const auto& c : node["children"]) collectPieces(c, out);
}

// Returns the first match, a parent before its children, as a pointer into the tree passed in. It
// holds only while that tree lives, so the caller must keep the dump in a variable.
const json* findNamed(const json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (const json* hit = findNamed(c, name)) return hit;
    return nullptr;
}

// Turns the result into a string so that a test can compare it with "" and see the driver's
// message when a command fails.
std::string run(engine::ScriptDriver& driver, const std::string& script) {
    std::istringstream in(script);
    const engine::ScriptResult r = driver.runScript(in);
    return r.exitCode == 0 ? "" : r.message;
}

}  // namespace

TEST(HeadlessGame, AScriptPlaysAWholeGameFromTheTrayToTheScore) {
    constexpr int kImpossibleId = 4;
    struct Case {
        int level;
        const char* picture;
        int pieces;
    } cases[] = {{kEasyId, "Animals01", 20}};
    for (const Case& c : cases) {
        GameRig rig;
        rig.app->settings->set("settings", "difficulty", c.level);
        engine::ScriptDriver driver(rig.harness->runtime(), rig.harness->clock());
        ASSERT_EQ(run(driver, std::string("goto game-initialize name=") + c.picture + " sys=resources\nwait 1000\n"), "");
        const float H = rig.harness->runtime().contentHeight();

        int moves = 0, taps = 0;
        // The bound stops a game in which a piece keeps missing its place: 20 pieces allow 80
        // moves, and the checks after the loop then report what is left.
        for (; moves < 4 * c.pieces; ++moves) {
            std::vector<json> pieces;
            collectPieces(driver.dump()["tree"], pieces);
            // Placed pieces stay in the tree, so the count must not change from move to move.
            ASSERT_EQ(int(pieces.size()), c.pieces);
            const json* pick = nullptr;
            for (const json& p : pieces) {
                if (p["_correctPos"]) continue;
                if (p["side"] == "board") {  // dropped turned: tap it upright where it lies
                    pick = &p;
                    break;
                }
                const float y = p["contentY"];
                // Content y grows downwards, so the largest y is the lowest piece. With pieces at
                // 40, 150 and 350 on a height of 320, the one at 150 is taken, as 350 is out of
                // reach.
                if (y >= 0 && y <= H && (!pick || y > float((*pick)["contentY"]))) pick = &p;
            }
            // Nothing to pick means that all pieces are placed or that the rest lie out of view;
            // the count of placed pieces below tells the two apart.
            if (!pick) break;
            const json& p = *pick;
            char line[160];
            if (p["side"] == "board") {
                std::snprintf(line, sizeof line, "tap %.2f %.2f\nwait 200\n", float(p["contentX"]), float(p["contentY"]));
                ++taps;
            } else {
                // The correct position is the cell's top-left corner, so half the cell size is
                // added to drop the piece by its centre.
                const float tx = float(p["_xCorrect"]) + float(p["pieceRightSizeX"]) / 2;
                const float ty = float(p["_yCorrect"]) + float(p["pieceRightSizeY"]) / 2;
                std::snprintf(line, sizeof line, "drag %.2f %.2f %.2f %.2f 8\nwait 400\n", float(p["contentX"]),
                              float(p["contentY"]), tx, ty);
            }
            ASSERT_EQ(run(driver, line), "") << line;
        }
        SCOPED_TRACE(c.picture);
        GameScene* g = rig.scene();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->objPoints()->piecesPlaced(), c.pieces) << "pieces left in the tray out of reach";
        EXPECT_FALSE(g->gameOn());
        // Taps are needed only where pieces come turned, which is level 4.
        EXPECT_EQ(taps > 0, c.level == kImpossibleId);

        const std::string shot = (rig.harness->root() / "end.png").string();
        // The overlay comes about a second after the last piece, so the wait must be longer than
        // that.
        ASSERT_EQ(run(driver, "wait 1500\nshot " + shot + "\n"), "");
        const json end = driver.dump();
        EXPECT_EQ(end["overlay"], kEndScoreSceneName);
        const json* scene = findNamed(end["tree"], kGameSceneName);
        ASSERT_NE(scene, nullptr);
        const json& state = (*scene)["state"];
        // every piece came within a lap of the one before: 50 + 50 each, and the time left
        const std::string clock = state["clock"];
        // Reads minutes and seconds around the colon: "02:05" gives 2 * 60 + 5 = 125.
        const int seconds = std::stoi(clock.substr(0, clock.find(':'))) * 60 + std::stoi(clock.substr(clock.find(':') + 1));
        const int levelSeconds = rig.app->levels.byId(c.level)->gameTimerLength / 1000;
        EXPECT_GT(seconds, 0);
        // For example, 20 pieces with 125 seconds on the clock of a 300 second level would give
        // 2000 + 10 * 175 = 3750.
        EXPECT_EQ(state["score"], c.pieces * 100 + 10 * (levelSeconds - seconds)) << clock;
        // the finished picture lies on the board, as the picture file shows it
        const engine::Bounds board = g->board()->border()->contentBounds();
        // Bounds are in content units and the screenshot is in pixels, so positions are multiplied
        // by the view's scale.
        const float scale = rig.harness->runtime().renderer()->view().scale;
        const float fx = 0.1f, fy = 0.6f;  // left of where the end panel dims the board
        const SDL_Color shown = pixelAt(shot, int((board.xMin + fx * board.width()) * scale),
                                        int((board.yMin + fy * board.height()) * scale));
        const std::string file = std::string(TILSORA_RESOURCES_DIR) + "/images/puzzleImages/" + c.picture + ".jpg";
        // The same relative point in the file, taken as 1024 by 576: pixel 102, 345.
        const SDL_Color picture = pixelAt(file, int(fx * 1024), int(fy * 576));
        EXPECT_NEAR(shown.r, picture.r, 40);
        EXPECT_NEAR(shown.g, picture.g, 40);
        EXPECT_NEAR(shown.b, picture.b, 40);
    }
}
