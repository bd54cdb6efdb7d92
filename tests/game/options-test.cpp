// The pause screen over a running game, through real taps: the picture and the button row
// in both layouts, resuming with the game as it was, restart and leave with their
// confirmations.
#include "game-scene-rig.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>

#include "app/library-reloadScene.hpp"
#include "engine/native/indicators.hpp"
#include "game/game-options.hpp"
#include "i18n/library-translator.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

namespace {

// Takes the midpoint of the content bounds, so an object nested in a turned group, such as a
// button in the pause row, is measured where it ends up on the screen and not in its parent's
// coordinates.
engine::Vec2 centre(const engine::DisplayObject& o) {
    const engine::Bounds b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// The order of use matters: a test first opens a game through the rig and stores it in g, and only
// then calls pause(), which reads g without checking it.
struct Paused {
    GameRig rig;
    GameScene* g = nullptr;
    // The rig is always 480 x 320. The model decides how a picture turned by 90 is handled: the
    // layout test expects a vertical game on the turning model and an upright one on the desktop
    // model.
    explicit Paused(const std::string& model = engine::kDesktopModel) : rig(480, 320, 0, 0, "en", model) {}

    // The cast gives null when the scene found is of another type, so callers assert the result
    // before using it.
    OptionsScene* options() const {
        return dynamic_cast<OptionsScene*>(rig.app->runtime.scenes().find(kOptionsSceneName));
    }
    std::string current() const { return rig.app->runtime.scenes().currentName(); }
    // The pause button, as a player presses it.
    OptionsScene* pause() {
        // The tap only starts the change of scene. The 50 ms let it happen before the pause screen
        // is looked up.
        rig.tapCentre(*g->controls()->pauseButton());
        rig.harness->advance(50);
        return options();
    }
    void tap(const ButtonPtr& b) {
        rig.tapCentre(*b);
        rig.harness->advance(50);
    }
};

// RGB of a screenshot pixel.
std::array<int, 3> pixel(const std::string& png, int x, int y) {
    // No real channel can be -1, so a screenshot that fails to load or convert fails the colour
    // comparison instead of passing for a black pixel.
    std::array<int, 3> rgb{-1, -1, -1};
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return rgb;
    // After the conversion each pixel is three bytes in the order red, green, blue, whatever
    // format the image had, which is what the x * 3 below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
    // Released before the result of the conversion is checked, so the early return does not leak
    // it.
    SDL_FreeSurface(raw);
    if (!s) return rgb;
    // Rows can be padded, so the row step is the pitch and not width * 3. The caller must pass a
    // point inside the image.
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
    // The bytes are copied out before the surface that owns them is freed.
    rgb = {p[0], p[1], p[2]};
    SDL_FreeSurface(s);
    return rgb;
}

}  // namespace

TEST(Options, PauseAndResumeKeepTheGameAndTheClockGoesOnFromItsWholeSeconds) {
    // Each way of resuming gets a rig and a game of its own, so neither run starts from what the
    // other left.
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "resume button");
        Paused t;
        t.g = t.rig.open("Animals01");
        ASSERT_NE(t.g, nullptr);
        GameScene* g = t.g;
        // one piece placed by hand, one cheat used, a little time played
        const PiecePtr first = g->sideMenu()->pieces().front();
        // A piece's x and y are relative to its parent, here the tray, while the drag works in
        // content coordinates.
        const engine::Vec2 from = first->parent()->localToContent(first->x, first->y);
        t.rig.harness->drag(from.x, from.y, first->targetX(), first->targetY(), 8);
        t.rig.harness->advance(600);
        ASSERT_TRUE(first->_correctPos);
        // Leaves a cheat count above zero, so the comparison after resuming would notice counters
        // that were reset.
        g->controls()->useCheat("mirage");
        t.rig.harness->advance(2000);

        OptionsScene* o = t.pause();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(t.current(), kOptionsSceneName);
        EXPECT_TRUE(o->inputOn());
        EXPECT_FALSE(g->buttonsOn());
        EXPECT_FALSE(g->objTimer()->running());
        const double elapsed = g->objTimer()->getMasterTimer();
        // The clock stands at a whole second while paused, and the exact comparisons further down
        // build on that.
        EXPECT_EQ(std::fmod(elapsed, 1000.0), 0.0);
        // Taken while paused and compared after resuming. The tray is a copy of the list, so both
        // the pieces and their order are checked.
        const std::vector<PiecePtr> tray = g->sideMenu()->pieces();
        const float offset = g->sideMenu()->offset();
        const int placed = g->objPoints()->piecesPlaced(), total = g->objPoints()->total();
        const int mirage = g->controls()->numCheatsMirageUsed, cheats = g->controls()->numCheatsTotalUsed;
        // a long pause costs nothing
        t.rig.harness->advance(5000);
        EXPECT_EQ(g->objTimer()->getMasterTimer(), elapsed);

        if (byBackKey) t.rig.harness->key("back");
        else t.tap(o->resumeButton());
        t.rig.harness->advance(20);
        ASSERT_EQ(t.current(), kGameSceneName);
        ASSERT_EQ(t.rig.scene(), g);  // the same game, not a new one
        EXPECT_FALSE(t.rig.app->runtime.scenes().isLoaded(kOptionsSceneName));
        EXPECT_TRUE(g->buttonsOn());
        EXPECT_TRUE(g->objTimer()->running());
        EXPECT_EQ(g->sideMenu()->pieces(), tray);
        EXPECT_FLOAT_EQ(g->sideMenu()->offset(), offset);
        EXPECT_TRUE(first->_correctPos);
        EXPECT_EQ(g->objPoints()->piecesPlaced(), placed);
        EXPECT_EQ(g->objPoints()->total(), total);
        EXPECT_EQ(g->controls()->numCheatsMirageUsed, mirage);
        EXPECT_EQ(g->controls()->numCheatsTotalUsed, cheats);
        // the next whole second comes a full second after resuming
        t.rig.harness->advance(900);
        // No tick yet: 920 ms have passed since the back key, or 970 ms since the button, whose
        // tap already waited 50 ms. Another 200 ms make 1120 or 1170, which is past exactly one
        // second.
        EXPECT_EQ(g->objTimer()->getMasterTimer(), elapsed);
        t.rig.harness->advance(200);
        EXPECT_EQ(g->objTimer()->getMasterTimer(), elapsed + 1000);
    }
}

TEST(Options, PictureAndButtonRowInBothLayouts) {
    struct Case {
        int rotation;
        const char* model;
        bool vertical, upright;
    };
    for (const Case c : {Case{0, engine::kDesktopModel, false, false}, Case{90, kTurningModel, true, false},
                         Case{90, engine::kDesktopModel, false, true}}) {
        SCOPED_TRACE(std::to_string(c.rotation) + " " + c.model);
        Paused t(c.model);
        writePicture(t.rig.harness->documentsDir(), "Mine", 640, 480);
        // Stored under the picture's name plus "_rotation", and before the game is opened, so that
        // the game starts with it.
        t.rig.app->settings->set("customRotation", "Mine_rotation", c.rotation);
        t.g = t.rig.open("Mine", "documents");
        ASSERT_NE(t.g, nullptr);
        ASSERT_EQ(t.g->isVertical(), c.vertical);
        ASSERT_EQ(t.g->isShownUpright(), c.upright);
        OptionsScene* o = t.pause();
        ASSERT_NE(o, nullptr);
        const float W = 480, H = 320;

        // the picture, 0.8 of the fit to the screen: as stored, or upright as the game shows it
        const auto& pic = o->picture();
        ASSERT_NE(pic, nullptr);
        const engine::Bounds pb = pic->contentBounds();
        // Only the upright case swaps the sides. As stored, the fit is min(320/480, 480/640) =
        // 0.667, which gives about 341 x 256. Upright it is min(320/640, 480/480) = 0.5, which
        // gives 192 x 256.
        const double w = c.upright ? 480 : 640, h = c.upright ? 640 : 480;
        EXPECT_NEAR(pb.width(), w * 0.8 * std::min(320.0 / h, 480.0 / w), 1e-3);
        EXPECT_NEAR(pb.height(), h * 0.8 * std::min(320.0 / h, 480.0 / w), 1e-3);
        const engine::Vec2 pc = centre(*pic);
        EXPECT_NEAR(pc.x, 0.5 * W, 0.5);
        EXPECT_NEAR(pc.y, (c.vertical ? 0.5 : 0.45) * H, 0.5);

        const engine::Vec2 leave = centre(*o->leaveButton()), restart = centre(*o->restartButton()),
                           resume = centre(*o->resumeButton());
        // In the flat row leave, restart and resume are centred at x = 192, 240 and 288, all at y
        // = 297.6.
        if (!c.vertical) {
            EXPECT_FLOAT_EQ(o->buttonRow()->rotation, 0);
            EXPECT_NEAR(restart.x, 0.5 * W, 0.5);
            EXPECT_NEAR(leave.x, 0.4 * W, 0.5);
            EXPECT_NEAR(resume.x, 0.6 * W, 0.5);
            for (const auto& b : {leave, restart, resume}) EXPECT_NEAR(b.y, 0.93 * H, 0.5);
        } else {
            // along the right edge, resume at the top and leave at the bottom
            EXPECT_FLOAT_EQ(o->buttonRow()->rotation, -90);
            // The spacing stays 0.1 of the width, 48 units, because the whole row is turned and
            // not laid out again: resume at y = 112, restart at 160, leave at 208, all at x = 432.
            EXPECT_NEAR(restart.y, 0.5 * H, 0.5);
            EXPECT_NEAR(resume.y, 0.5 * H - 0.1 * W, 0.5);
            EXPECT_NEAR(leave.y, 0.5 * H + 0.1 * W, 0.5);
            for (const auto& b : {leave, restart, resume}) EXPECT_NEAR(b.x, 0.9 * W, 0.5);
        }

        // on screen: the picture (one flat colour) at its centre, nothing of the game
        const std::string shot = (t.rig.harness->temporaryDir() / "paused.png").string();
        ASSERT_TRUE(t.rig.harness->screenshot(shot));
        // Content coordinates serve directly as pixel coordinates, which holds only while the
        // screenshot has one pixel for each content unit.
        const auto rgb = pixel(shot, int(pc.x), int(pc.y));
        EXPECT_NEAR(rgb[0], 40, 8);
        EXPECT_NEAR(rgb[1], 120, 8);
        EXPECT_NEAR(rgb[2], 200, 8);
        EXPECT_FALSE(t.g->viewPtr()->isVisible);
    }
}

TEST(Options, RestartAsksAndOnlyYesReplaysAFreshGame) {
    Paused t;
    t.g = t.rig.open("Animals01");
    ASSERT_NE(t.g, nullptr);
    // Time on the clock and one placed piece give the old game values that a fresh one cannot
    // have, so the zeros checked at the end mean something.
    t.rig.harness->advance(3000);
    t.g->controls()->useCheat("spot");
    t.rig.until([&] { return t.g->objPoints()->piecesPlaced() == 1; }, 3000);
    OptionsScene* o = t.pause();
    ASSERT_NE(o, nullptr);

    t.tap(o->restartButton());
    auto alerts = t.rig.harness->pendingAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Tilsora");
    EXPECT_EQ(alerts[0].message, t.rig.app->translator->getString("Game_Restart"));
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{t.rig.app->translator->getString("General_Yes"),
                                                           t.rig.app->translator->getString("General_Cancel")}));
    // Cancel: the pause screen as it was
    t.rig.harness->answer(2);
    t.rig.harness->advance(100);
    EXPECT_EQ(t.current(), kOptionsSceneName);
    // The same object as before, so Cancel did not close the pause screen and open another.
    EXPECT_EQ(t.options(), o);
    EXPECT_TRUE(o->inputOn());
    EXPECT_TRUE(t.rig.events("Replay").empty());
    EXPECT_FALSE(t.g->objTimer()->running());
    EXPECT_EQ(t.g->objPoints()->piecesPlaced(), 1);

    // Yes: a new game on the same picture, clock and score from zero
    t.tap(o->restartButton());
    t.rig.harness->answer(1);
    // Read before any frame is advanced: the event is logged and the activity indicator shown
    // while the answer itself is being handled.
    const auto replay = t.rig.events("Replay");
    ASSERT_EQ(replay.size(), 1u);
    EXPECT_EQ(replay[0], (json{{"img", "Animals01"}, {"type", "midOfGame"}}));
    EXPECT_TRUE(t.rig.app->runtime.indicators().activityIndicatorVisible());
    t.rig.harness->advance(50);
    EXPECT_EQ(t.current(), kReloadSceneName);
    // The name alone could match while the change of scene is still going on, so the wait also
    // needs the scenes to be idle. It can run out, which is why the scene's name is asserted again
    // below.
    t.rig.until([&] { return t.current() == kGameSceneName && !t.rig.app->runtime.scenes().busy(); }, 3000);
    GameScene* fresh = t.rig.scene();
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(t.current(), kGameSceneName);
    EXPECT_EQ(fresh->imageCode(), "Animals01");
    EXPECT_TRUE(fresh->gameOn());
    EXPECT_EQ(fresh->objPoints()->piecesPlaced(), 0);
    EXPECT_EQ(fresh->objPoints()->total(), 0);
    // Under a second and not exactly zero, as the new game may already have been running for part
    // of the wait.
    EXPECT_LT(fresh->objTimer()->getMasterTimer(), 1000);
    EXPECT_EQ(fresh->controls()->numCheatsSpotUsed, 0);
    EXPECT_FALSE(t.rig.app->runtime.indicators().activityIndicatorVisible());
}

TEST(Options, LeaveAsksThroughTheGameAndOkLosesIt) {
    Paused t;
    t.g = t.rig.open("Animals01");
    ASSERT_NE(t.g, nullptr);
    OptionsScene* o = t.pause();
    ASSERT_NE(o, nullptr);

    t.tap(o->leaveButton());
    ASSERT_EQ(t.rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(t.rig.harness->pendingAlerts()[0].message, t.rig.app->translator->getString("Game_Leave"));
    // the back key does not resume from under the question
    t.rig.harness->key("back");
    t.rig.harness->advance(50);
    EXPECT_EQ(t.current(), kOptionsSceneName);
    t.rig.harness->answer(2);
    t.rig.harness->advance(100);
    EXPECT_EQ(t.current(), kOptionsSceneName);
    EXPECT_TRUE(o->inputOn());
    // Cancelling must not log the event, or the single entry expected after the second try would
    // be two.
    EXPECT_TRUE(t.rig.events("Left game").empty());

    t.tap(o->leaveButton());
    t.rig.harness->answer(1);
    t.rig.harness->advance(100);
    const auto left = t.rig.events("Left game");
    ASSERT_EQ(left.size(), 1u);
    // The type tells that the game was left from the pause screen.
    EXPECT_EQ(left[0], (json{{"img", "Animals01"}, {"type", "pause"}}));
    EXPECT_EQ(t.current(), "game-pickPuzzle");
    // The game scene may or may not still be loaded at this point. If it is, its clock must have
    // stopped.
    if (GameScene* lost = t.rig.scene()) {
        EXPECT_FALSE(lost->objTimer()->running());
    }
}

TEST(Options, APhotoLargerThanTheScreenIsDecodedOnceAtAFractionForTheGameAndThePause) {
    Paused t;
    writePicture(t.rig.harness->documentsDir(), "Big", 2000, 1500);
    t.g = t.rig.open("Big", "documents");
    ASSERT_NE(t.g, nullptr);
    // 480 x 320 pixels: the pause screen's picture, the largest the game shows, is 341 x 256
    // pixels, which a quarter of 2000 x 1500 still covers
    const auto& board = t.g->getImage();
    ASSERT_NE(board, nullptr);
    // Two eighths of 2000 x 1500 are 500 x 375, enough for 341 x 256. One eighth would be 250 x
    // 187, too small, so 2 is the least that covers it.
    EXPECT_EQ(board->decodeEighths, 2);
    for (const PiecePtr& p : t.g->PieceGroup()) {
        // Path and fraction must both agree for the board, the pieces and the pause screen, since
        // a different fraction would call for decoding the photo again.
        EXPECT_EQ(p->picture()->path, board->path);
        EXPECT_EQ(p->picture()->decodeEighths, board->decodeEighths);
    }
    OptionsScene* o = t.pause();
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->picture(), nullptr);
    EXPECT_EQ(o->picture()->path, board->path);
    EXPECT_EQ(o->picture()->decodeEighths, board->decodeEighths);
}
