// The game's controls through real taps on a running game: the config list's toggles, the
// cheats with their counters, events and ledger records, and the idle wiggle.
#include "game-scene-rig.hpp"

#include "app/library-settings.hpp"
#include "ui/library-ui.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

namespace {

// Opens a fresh game scene for each test. A fatal failure in SetUp keeps the test body from
// running, so the tests can use g without checking it.
struct ControlsTest : ::testing::Test {
    GameRig rig;
    GameScene* g = nullptr;
    void SetUp() override {
        g = rig.open("Animals01");
        ASSERT_NE(g, nullptr);
        ASSERT_FALSE(g->failed());
    }
    // Opens a list with a tap on its button and lets the column slide out.
    void open(const ListButtonPtr& list) {
        rig.tapCentre(*list->mainButton);
        rig.harness->advance(400);
    }
    // Finds a button of the list by its title, passing over children that are not buttons. The
    // result is null when the list has no column or no such title, so callers must check it before
    // tapping. Toggles are cast down from the returned group by the tests that need them.
    std::shared_ptr<engine::Group> sub(const ListButtonPtr& list, const std::string& title) {
        if (!list->subGrupo) return nullptr;
        for (const auto& c : list->subGrupo->children()) {
            if (auto* b = dynamic_cast<Button*>(c.get()); b && b->theTitle == title)
                return std::static_pointer_cast<engine::Group>(c);
        }
        return nullptr;
    }
    // Goes the way a player does: opens the cheat list, taps the entry and gives it time to act.
    // The assertion leaves only this helper, so a missing button fails the test without stopping
    // it.
    void useCheat(const std::string& code) {
        open(g->controls()->cheatList());
        auto b = sub(g->controls()->cheatList(), code);
        ASSERT_NE(b, nullptr) << code;
        rig.tapCentre(*b);
        rig.harness->advance(400);
    }
};

}  // namespace

TEST_F(ControlsTest, OutlineToggleStoresFalseAndStrengthensLooseOutlines) {
    auto& config = g->controls()->configList();
    open(config);
    auto sound = std::dynamic_pointer_cast<ToggleButton>(sub(config, "sound"));
    auto border = std::dynamic_pointer_cast<ToggleButton>(sub(config, "borderLight"));
    ASSERT_TRUE(sound && border);
    // Position 1 is the face for a setting that is on; after the tap stores false, the border
    // toggle shows position 2.
    EXPECT_EQ(sound->visiblePosition(), 1);
    EXPECT_EQ(border->visiblePosition(), 1);

    rig.tapCentre(*border);
    rig.harness->advance(400);
    EXPECT_EQ(rig.app->settings->get("settings", "borderLight"), false);
    for (const PiecePtr& p : g->PieceGroup()) EXPECT_FLOAT_EQ(p->outline()->alpha, kOutlineStrong);
    // a toggle closes the cheat list, not its own
    EXPECT_TRUE(config->currentStatus);

    rig.harness->key("menu");  // closes the open list
    rig.harness->advance(400);
    EXPECT_FALSE(config->currentStatus);
    rig.harness->key("menu");
    rig.harness->advance(400);
    ASSERT_TRUE(config->currentStatus);
    // Looked up again after the list was closed and reopened, so that the face read belongs to the
    // button now in the column.
    border = std::dynamic_pointer_cast<ToggleButton>(sub(config, "borderLight"));
    EXPECT_EQ(border->visiblePosition(), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<ToggleButton>(sub(config, "sound"))->visiblePosition(), 1);
}

TEST_F(ControlsTest, OpeningOneListClosesTheOther) {
    open(g->controls()->configList());
    open(g->controls()->cheatList());
    EXPECT_FALSE(g->controls()->configList()->currentStatus);
    EXPECT_TRUE(g->controls()->cheatList()->currentStatus);
    open(g->controls()->configList());
    EXPECT_FALSE(g->controls()->cheatList()->currentStatus);
}

TEST_F(ControlsTest, GridCountsOnceMirageEveryTime) {
    useCheat("grid");
    useCheat("grid");
    // Each tap counts as a try, but the second grid is neither reported as used nor charged: one
    // use, one purchase and a credit of 1 remain.
    EXPECT_EQ(rig.events("Try cheat").size(), 2u);
    EXPECT_EQ(rig.events("Cheat used").size(), 1u);
    EXPECT_EQ(rig.events("Store Purchase Virtual").size(), 1u);
    EXPECT_EQ(rig.app->settings->get("credit", "grid"), 1);
    EXPECT_EQ(g->controls()->numCheatsGridUsed, 1);
    ASSERT_NE(g->getBoard()->grid(), nullptr);
    EXPECT_FLOAT_EQ(g->getBoard()->grid()->alpha, kGridAlpha);

    useCheat("mirage");
    // Counted once the first mirage is up, so the check below shows that the second one adds no
    // further child to the board.
    const std::size_t children = g->getBoard()->children().size();
    useCheat("mirage");
    EXPECT_EQ(g->controls()->numCheatsMirageUsed, 2);
    // One grid and two mirages: the repeated grid is left out of the total as well.
    EXPECT_EQ(g->controls()->numCheatsTotalUsed, 3);
    EXPECT_EQ(g->getBoard()->children().size(), children);
    EXPECT_FLOAT_EQ(g->getBoard()->picture()->alpha, kMirageAlpha);
    const auto used = rig.events("Cheat used");
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used.back()["title"], "mirage");
    EXPECT_EQ(used.back()["numThisCheatUsed"], 2);
    EXPECT_EQ(used.back()["numTotalCheatsUsed"], 3);
    EXPECT_EQ(rig.app->settings->get("credit", "mirage_net"), 2);
}

TEST_F(ControlsTest, SpotPlacesALoosePieceAndScoresIt) {
    useCheat("spot");
    // Leaves time for the piece to reach its place before placed pieces are counted.
    rig.harness->advance(1500);
    int placed = 0;
    for (const PiecePtr& p : g->PieceGroup()) placed += p->_correctPos ? 1 : 0;
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(g->objPoints()->piecesPlaced(), 1);
    EXPECT_EQ(rig.app->settings->get("credit", "spot"), 1);
    EXPECT_EQ(rig.app->settings->get("credit", "spot_net"), 1);
}

// With every piece placed the spot cheat has nothing to place: nothing is granted, counted
// or reported as used.
TEST_F(ControlsTest, SpotWithNoLoosePieceDoesNothing) {
    // Only the flag is set. The pieces do not move and nothing is scored, which is why the points
    // still show 0 placed at the end.
    for (const PiecePtr& p : g->PieceGroup()) p->_correctPos = true;  // as if all were placed
    // Read beforehand and compared afterwards, so the test does not depend on what the credit is
    // at the start.
    const json credit = rig.app->settings->get("credit", "spot");
    // Calls the controls directly instead of tapping through the list as the fixture's helper
    // does.
    g->controls()->useCheat("spot");
    rig.harness->advance(1500);
    EXPECT_EQ(rig.events("Try cheat").size(), 1u);
    EXPECT_TRUE(rig.events("Cheat used").empty());
    EXPECT_EQ(g->controls()->numCheatsSpotUsed, 0);
    EXPECT_EQ(g->controls()->numCheatsTotalUsed, 0);
    EXPECT_EQ(rig.app->settings->get("credit", "spot"), credit);
    EXPECT_EQ(g->objPoints()->piecesPlaced(), 0);
}

TEST_F(ControlsTest, CheatButtonWigglesAfterTenIdleSeconds) {
    auto& cheats = g->controls()->cheatList();
    const float rest = cheats->x;
    g->turnMenuOff();  // the countdown begins again now
    // Just short of ten seconds nothing may have moved. The next 125 ms bring the total to 10025,
    // past the limit but still within the wiggle, so the button is caught to the right of its rest
    // position.
    rig.harness->advance(9900);
    EXPECT_EQ(g->controls()->shakes(), 0);
    rig.harness->advance(125);
    EXPECT_EQ(g->controls()->shakes(), 1);
    EXPECT_GT(cheats->x, rest);
    rig.harness->advance(400);  // four moves of 50 ms, each begun at a frame
    EXPECT_FLOAT_EQ(cheats->x, rest);
    // With the 400 ms above, 10400 ms have passed since the first wiggle was seen: enough for one
    // more, too short for two.
    rig.harness->advance(10000);
    EXPECT_EQ(g->controls()->shakes(), 2);

    // an open cheat list holds the wiggle off; a touched piece starts the countdown again
    open(cheats);
    // Long enough for two countdowns. The unchanged count and the absence of a pending countdown
    // show that it is halted, not merely late.
    rig.harness->advance(25000);
    EXPECT_EQ(g->controls()->shakes(), 2);
    EXPECT_FALSE(g->controls()->shakeCountdownPending());
    const PiecePtr piece = g->sideMenu()->pieces().front();
    // A piece's position is relative to its parent, while taps are given in content coordinates.
    const engine::Vec2 at = piece->parent()->localToContent(piece->x, piece->y);
    rig.harness->tap(at.x, at.y);
    rig.harness->advance(400);
    // The one touch on a piece does both: it closes the cheat list and starts the countdown, so
    // ten seconds later the third wiggle comes.
    EXPECT_FALSE(cheats->currentStatus);
    EXPECT_TRUE(g->controls()->shakeCountdownPending());
    rig.harness->advance(10000);
    EXPECT_EQ(g->controls()->shakes(), 3);
}

TEST_F(ControlsTest, PauseButtonStopsTheClock) {
    // Lets the game run for a while first, so the pause meets a scene that is already under way.
    rig.harness->advance(2000);
    rig.tapCentre(*g->controls()->pauseButton());
    rig.harness->advance(50);
    EXPECT_FALSE(g->objTimer()->running());
    // Pausing has to switch the scene's buttons off as well as stop the timer.
    EXPECT_FALSE(g->buttonsOn());
}
