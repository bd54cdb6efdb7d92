/*
 * Drives the widgets with simulated touches and time, then checks their callbacks and positions.
 * Touches go in through the rig's input, and advancing its clock lets spinning, coasting and
 * bouncing run before anything is read. The two scroll view tests share ScrollRig, which puts 600
 * units of content in a view 200 high. The progress bar needs no rig, as only its own values are
 * read.
 */
#include <gtest/gtest.h>

#include "engine/widget/progress-bar.hpp"
#include "engine/widget/scroll-view.hpp"
#include "engine/widget/spinner.hpp"
#include "engine/widget/text-button.hpp"
#include "runtime-rig.hpp"

using namespace engine;

TEST(WidgetTextButton, ReleasesOnlyWhenTheTouchEndsOnTheButton) {
    testrig::Rig rig;
    int pressed = 0, released = 0;
    TextButtonOptions o;
    o.label = "Play";
    o.onPress = [&](const TouchEvent&) { ++pressed; };
    o.onRelease = [&](const TouchEvent&) { ++released; };
    auto b = TextButton::create(rig.rt.widgets(), o);
    b->x = 100;
    b->y = 100;
    rig.rt.scenesLayer().insert(b);
    rig.input.tap(100, 100);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 1);
    rig.input.press(100, 100);
    EXPECT_TRUE(b->isPressed());
    rig.input.move(400, 300);  // dragged off: the button keeps the touch but will not fire
    rig.input.release(400, 300);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(b->isPressed());
    rig.input.tap(400, 300);  // nowhere near it
    // One press from the first tap and one from the press that was dragged away; the tap elsewhere
    // adds none.
    EXPECT_EQ(pressed, 2);
}

TEST(WidgetProgressBar, ClampsAndFillsFromTheLeft) {
    auto bar = ProgressBar::create({200, 10});
    bar->x = 100;
    // NAN has its own case because every ordered comparison with it is false, so clamping by
    // comparisons alone can let it through.
    const struct { float in, out; } cases[] = {{0.5f, 0.5f}, {-1, 0}, {7, 1}, {NAN, 0}};
    for (auto c : cases) {
        bar->setProgress(c.in);
        EXPECT_EQ(bar->progress(), c.out);
    }
    bar->setProgress(0.25f);
    // Child 1 is the filled part: a quarter of the 200 wide bar ends at 50.
    const Bounds fill = bar->child(1)->contentBounds();
    EXPECT_FLOAT_EQ(fill.xMin, 0);
    EXPECT_FLOAT_EQ(fill.xMax, 50);
}

TEST(WidgetSpinner, TurnsOnlyWhileStarted) {
    testrig::Rig rig;
    auto s = Spinner::create(rig.rt.widgets(), 40);
    rig.rt.top().insert(s);
    s->start();
    rig.input.advance(200);
    const float turned = s->rotation;
    EXPECT_GT(turned, 0);
    s->stop();
    rig.input.advance(200);
    EXPECT_EQ(s->rotation, turned);
    // A stopped spinner must also leave no frame callback behind, not just stand still.
    EXPECT_TRUE(rig.rt.frames().empty());
}

namespace {
// The base rig is built first, so its runtime is ready when the constructor creates the view.
// Offsets run from 0 at the top to 200 - 600 = -400 at the bottom.
struct ScrollRig : testrig::Rig {
    std::shared_ptr<ScrollView> view;
    ScrollRig() {
        ScrollViewOptions o;
        o.left = 0;
        o.top = 0;
        o.width = 200;
        o.height = 200;
        o.scrollHeight = 600;
        view = ScrollView::create(rt.widgets(), o);
        rt.scenesLayer().insert(view);
    }
};
}  // namespace

TEST(WidgetScrollView, DragsCoastsAndBouncesBackIntoRange) {
    ScrollRig r;
    r.input.drag(100, 150, 100, 50, 5);  // up 100 units
    EXPECT_LT(r.view->scrollY(), -60);   // followed the finger, maybe coasting on
    r.input.advance(3000);
    EXPECT_FALSE(r.view->isMoving());
    EXPECT_LE(r.view->scrollY(), -100);
    EXPECT_GE(r.view->scrollY(), r.view->minOffset());
    // Pulled down past the top: springs back to 0.
    r.input.drag(100, 20, 100, 190, 4);
    r.input.advance(3000);
    EXPECT_FLOAT_EQ(r.view->scrollY(), 0);
    // Flung hard upwards: stops at the bottom end (content 600 in a 200 high view).
    r.input.drag(100, 190, 100, 10, 2);
    r.input.advance(5000);
    EXPECT_FLOAT_EQ(r.view->scrollY(), -400);
    EXPECT_FLOAT_EQ(r.view->minOffset(), -400);
}

TEST(WidgetScrollView, AChildHandsOverItsTouchWhenTheDragTurnsVertical) {
    ScrollRig r;
    auto item = testrig::touchRect(100, 100, 80, 80, "item");
    std::string log;
    item->onTouch = [&](TouchEvent& e) {
        log += std::string(touchPhaseName(e.phase)) + " ";
        // With the focus set, later moves go to the item until the scroll view takes over.
        if (e.phase == TouchPhase::Began) r.rt.touches().setFocus(e.target, e.id);
        // The move to 103 is only 3 units from the start and stays with the item; the move to 80
        // is 20 away and hands the touch over. The item then gets a cancel, so neither the move to
        // 40 nor the release shows in its log.
        if (e.phase == TouchPhase::Moved && std::abs(e.y - e.yStart) > 5) r.view->takeFocus(e);
        return true;
    };
    r.view->content().insert(item);
    r.input.press(100, 100);
    r.input.move(100, 103);
    r.input.move(100, 80);  // vertical now: the scroll view takes over from here
    r.input.move(100, 40);
    r.input.release(100, 40);
    EXPECT_EQ(log, "began moved moved cancelled ");
    EXPECT_LT(r.view->scrollY(), -30);
}
