// The game scene driven through start-up and the scene manager: the picture's fit and
// cells, the current game record, the layouts, refused pictures, the back key, suspension
// and the end of the game.
#include "game-scene-rig.hpp"

#include "app/library-settings.hpp"
#include "game/board-fit.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

TEST(GameScene, FitsAPictureToTheBoardAreaAndCutsEasyCells) {
    GameRig rig;
    writePicture(rig.harness->documentsDir(), "Wide", 1024, 768);
    GameScene* g = rig.open("Wide.jpg", "documents");
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->failed());
    EXPECT_NEAR(g->boardWidth(), 369.6, 1e-3);
    EXPECT_NEAR(g->boardHeight(), 272, 1e-3);
    EXPECT_NEAR(g->imageWidth(), 326.4, 1e-3);
    EXPECT_NEAR(g->imageHeight(), 244.8, 1e-3);
    EXPECT_NEAR(g->pieceSizeX(), 65.28, 1e-3);
    EXPECT_NEAR(g->pieceSizeY(), 61.2, 1e-3);
    EXPECT_EQ(g->sizePuzzle(), 20);
    EXPECT_EQ(g->PieceGroup().size(), 20u);
    // the frame lies 20 units from the left edge and against the bottom
    EXPECT_NEAR(g->getBoard()->getZeroX(), 20 + (369.6 - 326.4) / 2, 0.5);
    const json current = rig.app->settings->get("temp", "currentGame");
    EXPECT_EQ(current["image"], "Wide");
    EXPECT_EQ(current["typeImage"], "extra");
    EXPECT_EQ(current["diff"], kEasyId);
    const auto difficulty = rig.events("difficulty");
    ASSERT_EQ(difficulty.size(), 1u);
    EXPECT_EQ(difficulty[0]["diff"], kEasyId);
}

TEST(GameScene, TitleWithOrWithoutExtensionPlaysTheSamePicture) {
    for (const char* name : {"Animals01", "Animals01.jpg"}) {
        GameRig rig;
        GameScene* g = rig.open(name);
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->failed()) << name;
        EXPECT_EQ(g->imageCode(), "Animals01");
        const json current = rig.app->settings->get("temp", "currentGame");
        EXPECT_EQ(current["image"], "Animals01") << name;
        EXPECT_EQ(current["typeImage"], "game");
        EXPECT_EQ(current["mode"], "single");
        EXPECT_TRUE(g->objTimer()->running());
    }
}

TEST(GameScene, AQuarterTurnedCustomPictureIsLaidOutVerticallyWhereTheScreenTurns) {
    struct Case {
        int rotation;
        bool vertical;
    };
    for (const Case c : {Case{0, false}, Case{90, true}, Case{180, false}, Case{270, true}, Case{360, false}}) {
        GameRig rig(480, 320, 0, 0, "en", kTurningModel);
        writePicture(rig.harness->documentsDir(), "Mine", 640, 480);
        rig.app->settings->set("customRotation", "Mine_rotation", c.rotation);
        GameScene* g = rig.open("Mine", "documents");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->isVertical(), c.vertical) << c.rotation;
        EXPECT_FLOAT_EQ(g->groupButtoms()->rotation, c.vertical ? -90.0f : 0.0f) << c.rotation;
        EXPECT_FLOAT_EQ(g->getBoard()->border()->rotation, c.vertical ? -90.0f : 0.0f) << c.rotation;
        if (c.vertical) {
            // board area measured in the turned frame: 0.95 H wide, 0.8 W high
            EXPECT_NEAR(g->boardWidth(), 0.95 * 320, 1e-3);
            EXPECT_NEAR(g->boardHeight(), 0.8 * 480, 1e-3);
            // the cells cut the picture as it is stored
            EXPECT_NEAR(g->pieceSizeX() * 5, g->imageHeight(), 1e-3);
        }
    }
}

// Drawn offscreen: the turned frame lies inside the content area, left of the tray, with
// its rim whole on every side, and the assembled picture shows every cell as stored.
// Every piece put in its place; once the floating points have faded the end overlay is put
// aside, and the board is shot as the player sees it.
static render_test::Pixels assembledBoard(GameRig& rig, GameScene* g, const std::string& file) {
    for (const PiecePtr& p : g->PieceGroup()) {
        if (p->getActiveSide() == g->sideMenu()) p->ChangeSides();
        p->moveToRightPosition();
    }
    rig.harness->advance(3000);
    EXPECT_NE(rig.app->runtime.scenes().overlay(), nullptr);
    if (auto* overlay = rig.app->runtime.scenes().overlay()) overlay->view().isVisible = false;
    rig.harness->advance(20);
    const std::string shot = (rig.harness->temporaryDir() / file).string();
    EXPECT_TRUE(rig.harness->screenshot(shot));
    return render_test::load(shot);
}

TEST(GameScene, TurnedFrameAndItsPictureLieInsideTheScreen) {
    for (const int rotation : {90, 270}) {
        SCOPED_TRACE(rotation);
        GameRig rig(480, 320, 0, 0, "en", kTurningModel);
        const float W = 480, H = 320;
        writeCellPicture(rig.harness->documentsDir(), "Mine");
        rig.app->settings->set("customRotation", "Mine_rotation", rotation);
        GameScene* g = rig.open("Mine", "documents");
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->isVertical());
        Board* board = g->getBoard();
        const engine::Bounds frame = board->border()->contentBounds();
        // on screen the frame lies as the picture is stored: the turned frame's height across
        EXPECT_NEAR(frame.width(), g->imageHeight(), 0.5);
        EXPECT_NEAR(frame.height(), g->imageWidth(), 0.5);
        EXPECT_NEAR((frame.xMin + frame.xMax) / 2, 0.45f * W, 0.5);
        EXPECT_NEAR((frame.yMin + frame.yMax) / 2, 0.5f * H, 0.5);
        EXPECT_GE(frame.xMin, 0);
        EXPECT_GE(frame.yMin, 0);
        EXPECT_LE(frame.yMax, H);
        EXPECT_LT(frame.xMax, 0.8f * W + 20);  // clear of the tray
        // the cells span the frame
        EXPECT_NEAR(board->getZeroX() + 5 * g->pieceSizeX(), frame.xMax, 0.5);
        EXPECT_NEAR(board->getZeroY() + 4 * g->pieceSizeY(), frame.yMax, 0.5);

        // The rim runs along every edge, and nothing as light crosses the inside (the tray's
        // pieces, wider than the tray here, lie over the frame's right rim: they are put aside).
        const std::string empty = (rig.harness->temporaryDir() / "empty.png").string();
        g->sideMenu()->isVisible = false;
        ASSERT_TRUE(rig.harness->screenshot(empty));
        g->sideMenu()->isVisible = true;
        const render_test::Pixels e = render_test::load(empty);
        ASSERT_EQ(e.w, int(W));
        auto light = [&](float x, float y) {
            const render_test::Rgba c = e.at(int(x), int(y));
            return c.r + c.g + c.b;
        };
        // the lightest pixel within 3 of a point on the rim, towards the inside
        auto rim = [&](float x, float y, float dx, float dy) {
            int best = 0;
            for (int k = 0; k < 4; ++k) best = std::max(best, light(x + dx * float(k), y + dy * float(k)));
            return best;
        };
        for (float f = 0.1f; f < 0.75f; f += 0.05f) {
            const float x = frame.xMin + f * frame.width(), y = frame.yMin + f * frame.height();
            EXPECT_GT(rim(x, frame.yMin, 0, 1), 500) << "top at " << f;
            EXPECT_GT(rim(x, frame.yMax - 1, 0, -1), 500) << "bottom at " << f;
            EXPECT_GT(rim(frame.xMin, y, 1, 0), 500) << "left at " << f;
            EXPECT_GT(rim(frame.xMax - 1, y, -1, 0), 500) << "right at " << f;
        }
        for (float y = frame.yMin + 8; y < frame.yMax - 8; y += 2)
            for (float x = frame.xMin + 8; x < frame.xMin + 0.7f * frame.width(); x += 9)
                ASSERT_LT(light(x, y), 400) << x << "," << y;

        // Assembled: every cell shows its own colour where the picture lies as stored.
        render_test::Pixels w;
        ASSERT_NO_FATAL_FAILURE(w = assembledBoard(rig, g, "whole.png"));
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                const render_test::Rgba got = w.at(int(board->getZeroX() + (float(i) + 0.5f) * g->pieceSizeX()),
                                                   int(board->getZeroY() + (float(j) + 0.5f) * g->pieceSizeY()));
                const auto want = cellColour(i, j);
                EXPECT_NEAR(got.r, want[0], 16) << i << "," << j;
                EXPECT_NEAR(got.g, want[1], 16) << i << "," << j;
                EXPECT_NEAR(got.b, want[2], 16) << i << "," << j;
            }
    }
}

// A desktop monitor does not turn: a quarter-turned picture is played upright in the normal
// layout, fitted upright into the board area with the tray beside it, nothing turned; the
// assembled board shows every cell where the upright picture has it.
TEST(GameScene, OnTheDesktopAQuarterTurnedPictureIsPlayedUpright) {
    for (const int rotation : {90, 270}) {
        SCOPED_TRACE(rotation);
        GameRig rig;
        const float W = 480, H = 320;
        writeCellPicture(rig.harness->documentsDir(), "Mine");  // 1000 x 560, stored lying flat
        rig.app->settings->set("customRotation", "Mine_rotation", rotation);
        GameScene* g = rig.open("Mine", "documents");
        ASSERT_NE(g, nullptr);
        ASSERT_FALSE(g->failed());
        EXPECT_FALSE(g->isVertical());
        EXPECT_TRUE(g->isShownUpright());
        EXPECT_FLOAT_EQ(g->groupButtoms()->rotation, 0);
        EXPECT_FLOAT_EQ(g->objTimer()->rotation, 0);
        EXPECT_FLOAT_EQ(g->getBoard()->border()->rotation, 0);
        // the normal board area, the picture fitted upright: 560 x 1000 into 369.6 x 272
        EXPECT_NEAR(g->boardWidth(), 0.77 * W, 1e-3);
        EXPECT_NEAR(g->boardHeight(), 0.85 * H, 1e-3);
        const float scale = std::min(0.9f * 0.85f * H / 1000, 0.77f * W / 560);
        EXPECT_NEAR(g->imageWidth(), 560 * scale, 0.01);
        EXPECT_NEAR(g->imageHeight(), 1000 * scale, 0.01);
        // cut across the other way: 4 columns of 5 rows, cells as tall as a flat picture's are wide
        EXPECT_EQ(g->puzzleXpieces(), 4);
        EXPECT_EQ(g->puzzleYpieces(), 5);
        EXPECT_NEAR(g->pieceSizeX() * 4, g->imageWidth(), 1e-3);
        EXPECT_NEAR(g->pieceSizeY() * 5, g->imageHeight(), 1e-3);
        const engine::Bounds frame = g->getBoard()->border()->contentBounds();
        EXPECT_LT(frame.width(), frame.height());
        EXPECT_NEAR((frame.xMin + frame.xMax) / 2, g->boardWidth() / 2 + 20, 0.5);
        EXPECT_NEAR((frame.yMin + frame.yMax) / 2, H - g->boardHeight() / 2, 0.5);

        render_test::Pixels w;
        ASSERT_NO_FATAL_FAILURE(w = assembledBoard(rig, g, "upright.png"));
        // stored cell (i, j) of 5 x 4: turned a quarter clockwise (90) or anticlockwise (270)
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                const float u = (float(i) + 0.5f) / 5, v = (float(j) + 0.5f) / 4;
                const float x = rotation == 90 ? 1 - v : v, y = rotation == 90 ? u : 1 - u;
                const render_test::Rgba got = w.at(int(frame.xMin + x * frame.width()), int(frame.yMin + y * frame.height()));
                const auto want = cellColour(i, j);
                EXPECT_NEAR(got.r, want[0], 16) << i << "," << j;
                EXPECT_NEAR(got.g, want[1], 16) << i << "," << j;
                EXPECT_NEAR(got.b, want[2], 16) << i << "," << j;
            }
    }
}

const DifficultyLevels& levelTable() {
    static const DifficultyLevels levels;
    return levels;
}

// The tray's column keeps clear of the board's frame and of the top row (controls, score,
// clock) at every window shape and level: a piece wider than the tray is shown smaller while
// it lies there, and at its real size once it is drawn out over the board.
TEST(GameScene, TrayPiecesKeepClearOfTheBoardAndTheTopRow) {
    struct Shape {
        const char* what;
        float w, h;
        int pw, ph;
    };
    for (const Shape shape : {Shape{"16:9", 570, 320, 1280, 720}, Shape{"16:10", 512, 320, 1280, 800},
                              Shape{"4:3", 512, 320, 1024, 768}, Shape{"21:9", 570, 320, 2560, 1080}}) {
        // every level at 16:9; the other shapes (the same two content areas, other screens)
        // at the level of the largest pieces and at that of the smallest
        const bool every = shape.pw == 1280 && shape.ph == 720;
        for (int id = 1; id <= 5; ++id) {
            const int rank = levelTable().byId(id)->ascendentDifficultyOrderID;
            if (!every && rank != 1 && rank != 5) continue;
            SCOPED_TRACE(std::string(shape.what) + " level " + std::to_string(id));
            GameRig rig(shape.w, shape.h, shape.pw, shape.ph);
            rig.app->settings->set("settings", "difficulty", id);
            GameScene* g = rig.open("Animals01");
            ASSERT_NE(g, nullptr);
            ASSERT_FALSE(g->failed());
            rig.harness->advance(400);  // the pieces have glided into the column
            SideMenu* tray = g->sideMenu();
            const engine::Bounds frame = g->getBoard()->border()->contentBounds();
            float topRow = frame.xMax;
            for (const engine::DisplayObject* o : {static_cast<const engine::DisplayObject*>(g->objTimer().get()),
                                                   static_cast<const engine::DisplayObject*>(g->objPoints().get()),
                                                   static_cast<const engine::DisplayObject*>(g->groupButtoms().get())})
                topRow = std::max(topRow, o->contentBounds().xMax);
            ASSERT_EQ(tray->pieces().size(), std::size_t(g->sizePuzzle()));
            for (const PiecePtr& p : tray->pieces()) {
                const engine::Bounds b = p->contentBounds();
                ASSERT_GT(b.xMin, topRow) << "a piece reaches over the board or the top row";
                ASSERT_GE(b.xMin, tray->leftEdge());
                ASSERT_LE(b.xMax, shape.w);
            }
            if (rank != 1 || !every) continue;
            // Drawn out over the board a piece shows its real size; let go over the tray it
            // goes back to the tray's size.
            ASSERT_LT(tray->pieceScale(), 1);
            const PiecePtr last = tray->pieces().back();
            const engine::Vec2 at = last->localToContent(0, 0);
            rig.harness->press(at.x, at.y);
            for (int k = 1; k <= 10; ++k) {
                rig.harness->move(at.x - float(k) * 0.05f * shape.w, at.y - float(k) * 5);
                rig.harness->advance(16);
            }
            EXPECT_FLOAT_EQ(last->xScale, 1);
            for (int k = 9; k >= 0; --k) {
                rig.harness->move(at.x - float(k) * 0.05f * shape.w, at.y - float(k) * 5);
                rig.harness->advance(16);
            }
            rig.harness->release(at.x, at.y);
            rig.harness->advance(400);
            EXPECT_EQ(last->getActiveSide(), tray);
            EXPECT_FLOAT_EQ(last->xScale, tray->pieceScale());
            EXPECT_GT(last->contentBounds().xMin, topRow);
        }
    }
}

TEST(GameScene, RefusedOrMissingPictureAlertsAndGoesBack) {
    for (const char* name : {"../settings", "a/b", "a\\b", "bad\nname", "", "NoSuchPicture"}) {
        GameRig rig;
        GameScene* g = rig.open(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_TRUE(g->failed()) << name;
        EXPECT_FALSE(g->gameOn());
        ASSERT_EQ(rig.harness->pendingAlerts().size(), 1u) << name;
        rig.harness->answer(1);
        rig.harness->advance(100);
        EXPECT_NE(rig.app->runtime.scenes().currentName(), kGameSceneName) << name;
    }
    GameRig rig;
    GameScene* g = rig.open("Animals01", "elsewhere");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->failed());
    EXPECT_TRUE(validPictureTitle("Animals01"));
    EXPECT_FALSE(validPictureTitle(std::string(200, 'a')));
}

// A picture whose header claims more pixels than any camera stores (a few kilobytes that would
// decode to gigabytes), or whose header cannot be read, is refused before it is decoded: the
// player is told it cannot be opened instead of waiting on a huge decode or seeing blank pieces.
TEST(GameScene, HostilePictureIsRefusedByItsHeader) {
    struct Case {
        const char* title;
        int claimedW, claimedH;  // 0: the header is cut short
    };
    for (const Case& c : {Case{"Huge", 20000, 20000}, Case{"Widest", 65535, 65535}, Case{"Cut", 0, 0}}) {
        SCOPED_TRACE(c.title);
        GameRig rig;
        writePicture(rig.harness->documentsDir(), c.title, 64, 48);
        const std::string path = (rig.harness->documentsDir() / "images/puzzleImages" / (std::string(c.title) + ".jpg")).string();
        auto bytes = render_test::bytesOf(path);
        if (c.claimedW > 0) bytes = render_test::jpegClaimingSize(bytes, c.claimedW, c.claimedH);
        else bytes.resize(40);
        render_test::writeBytes(path, bytes);

        GameScene* g = rig.open(c.title, "documents");
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->failed());
        EXPECT_FALSE(g->gameOn());
        const auto alerts = rig.harness->pendingAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "This picture cannot be opened.");
        rig.harness->answer(1);
        rig.harness->advance(100);
        EXPECT_NE(rig.app->runtime.scenes().currentName(), kGameSceneName);
    }
}

// A stored picture so thin that the pieces of the level with the fewest would be slivers
// is not played: the player is told it cannot be opened. A thin one with pieces to hold is.
TEST(GameScene, APictureTooThinForItsPiecesIsRefused) {
    struct Case {
        const char* title;
        int w, h;
        bool plays;
    };
    for (const Case& c : {Case{"Row", 1152, 1, false}, Case{"Column", 1, 1152, false},
                          Case{"Sliver", 1200, 40, false}, Case{"Thin", 1200, 140, true}}) {
        SCOPED_TRACE(c.title);
        GameRig rig;
        writePicture(rig.harness->documentsDir(), c.title, c.w, c.h);
        GameScene* g = rig.open(c.title, "documents");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->failed(), !c.plays);
        const auto alerts = rig.harness->pendingAlerts();
        if (c.plays) {
            EXPECT_TRUE(alerts.empty());
            EXPECT_GE(std::min(g->pieceSizeX(), g->pieceSizeY()), kMinPieceSide);
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "This picture cannot be opened.");
    }
}

TEST(GameScene, BackKeyAsksAndOnlyOkLeaves) {
    GameRig rig;
    GameScene* g = rig.open("Animals01");
    ASSERT_NE(g, nullptr);
    rig.harness->key("back");
    ASSERT_EQ(rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(rig.harness->pendingAlerts()[0].buttons, (std::vector<std::string>{"Ok", "Cancel"}));
    rig.harness->answer(2);
    const double before = g->objTimer()->getMasterTimer();
    rig.harness->advance(3000);
    EXPECT_GE(g->objTimer()->getMasterTimer(), before + 3000);
    EXPECT_TRUE(rig.events("Left game").empty());

    rig.harness->key("back");
    rig.harness->answer(1);
    rig.harness->advance(100);
    const auto left = rig.events("Left game");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["type"], "backButton");
    EXPECT_EQ(left[0]["img"], "Animals01");
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), "game-pickPuzzle");
}

// While an alert is open the device keys stay with it: the back key closes the leave
// question as its Cancel would, and does nothing to an alert without one; neither key
// reaches the game below (no second question, no config list under the alert).
TEST(GameScene, DeviceKeysWaitWhileAnAlertIsOpen) {
    GameRig rig;
    GameScene* g = rig.open("Animals01");
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 3; ++i) rig.harness->key("back");  // asks, cancels, asks again
    ASSERT_EQ(rig.harness->pendingAlerts().size(), 1u);
    rig.harness->key("menu");
    EXPECT_FALSE(g->controls()->configList()->currentStatus);
    rig.harness->key("back");
    EXPECT_TRUE(rig.harness->pendingAlerts().empty());
    EXPECT_TRUE(rig.events("Left game").empty());
    EXPECT_TRUE(g->gameOn());
    EXPECT_TRUE(g->objTimer()->running());

    rig.app->runtime.alerts().show("Tilsora", "A notice", {"Ok"}, nullptr);
    for (const char* k : {"back", "menu", "back"}) rig.harness->key(k);
    ASSERT_EQ(rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(rig.harness->pendingAlerts()[0].message, "A notice");
    EXPECT_FALSE(g->controls()->configList()->currentStatus);
    rig.harness->answer(1);
    rig.harness->key("menu");  // with the alert gone the key reaches the game again
    EXPECT_TRUE(g->controls()->configList()->currentStatus);
}

TEST(GameScene, SuspendPausesTheClockUnlessTheGameIsOver) {
    GameRig rig;
    GameScene* g = rig.open("Animals01");
    ASSERT_NE(g, nullptr);
    rig.harness->advance(2000);
    rig.harness->suspend();
    rig.harness->advance(50);
    EXPECT_FALSE(g->objTimer()->running());
    const double stopped = g->objTimer()->getMasterTimer();
    rig.harness->resume();
    rig.harness->advance(3000);
    EXPECT_EQ(g->objTimer()->getMasterTimer(), stopped);
    // the pause screen waits for the player; the back key there goes on with the game
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), "game-options");
    rig.harness->key("back");
    rig.harness->advance(2000);
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), kGameSceneName);
    EXPECT_TRUE(g->objTimer()->running());

    for (int n = 0; n < 40 && g->gameOn(); ++n) {
        const int before = g->objPoints()->piecesPlaced();
        g->controls()->useCheat("spot");
        rig.until([&] { return g->objPoints()->piecesPlaced() > before; }, 5000);
    }
    rig.harness->advance(1500);
    ASSERT_FALSE(g->gameOn());
    const std::size_t alerts = rig.harness->pendingAlerts().size();
    rig.harness->suspend();
    rig.harness->advance(50);
    EXPECT_EQ(rig.harness->pendingAlerts().size(), alerts);
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), kGameSceneName);
}

// Past 99 minutes the clock's text grows to the left: its top-right corner stays on the
// frame's right edge.
TEST(GameScene, ClockStaysPinnedToTheFramesRightEdgePastHundredMinutes) {
    GameRig rig;
    GameScene* g = rig.open("Animals01");
    ASSERT_NE(g, nullptr);
    const engine::Bounds start = g->objTimer()->contentBounds();
    EXPECT_NEAR(start.xMax, g->getBoard()->rightEdge(), 0.01);
    g->view().isVisible = false;  // nothing to draw: the ticks alone
    for (int s = 0; s < 100 * 60; ++s) rig.harness->input().frame(1000);
    ASSERT_EQ(g->objTimer()->text(), "100:00");
    const engine::Bounds now = g->objTimer()->contentBounds();
    EXPECT_GT(now.width(), start.width());
    EXPECT_NEAR(now.xMax, start.xMax, 0.01);
    EXPECT_NEAR(now.yMin, start.yMin, 0.01);
}

TEST(GameScene, LastPieceHidesControlsAndShowsTheOverlayASecondLater) {
    GameRig rig;
    GameScene* g = rig.open("Animals01");
    ASSERT_NE(g, nullptr);
    // a real drag of the first piece in the tray onto its place
    const PiecePtr first = g->sideMenu()->pieces().front();
    const engine::Vec2 from = first->parent()->localToContent(first->x, first->y);
    rig.harness->drag(from.x, from.y, first->targetX(), first->targetY(), 20);
    rig.harness->advance(1000);
    EXPECT_TRUE(first->_correctPos);
    EXPECT_EQ(g->objPoints()->piecesPlaced(), 1);

    // the rest by the spot cheat, the last one wherever it lies
    const int pieces = g->sizePuzzle();
    for (int n = 0; n < 40 && g->objPoints()->piecesPlaced() < pieces - 1; ++n) {
        const int before = g->objPoints()->piecesPlaced();
        g->controls()->useCheat("spot");
        rig.until([&] { return g->objPoints()->piecesPlaced() > before; }, 5000);
    }
    rig.harness->advance(1000);
    EXPECT_TRUE(g->gameOn());
    EXPECT_TRUE(g->groupButtoms()->isVisible);
    g->controls()->useCheat("spot");
    rig.until([&] { return !g->gameOn(); });
    ASSERT_FALSE(g->gameOn());
    EXPECT_FALSE(g->groupButtoms()->isVisible);
    EXPECT_FALSE(g->objTimer()->running());
    rig.harness->advance(950);
    EXPECT_EQ(rig.app->runtime.scenes().overlayName(), "");
    rig.harness->advance(100);
    EXPECT_EQ(rig.app->runtime.scenes().overlayName(), kEndScoreSceneName);
    const engine::Scene* overlay = rig.app->runtime.scenes().overlay();
    ASSERT_NE(overlay, nullptr);
    json shown;
    overlay->describe(shown);
    EXPECT_EQ(shown["total"], g->objPoints()->total());
    EXPECT_GT(g->objPoints()->total(), 20 * 50);
    EXPECT_EQ(shown["result"]["image"], "Animals01");
    EXPECT_EQ(shown["result"]["sysPath"], "resources");
    EXPECT_EQ(shown["result"]["difficulty"], kEasyId);
    EXPECT_EQ(shown["result"]["isVertical"], false);
    EXPECT_TRUE(shown["result"].contains("p_savedParameters"));
}
