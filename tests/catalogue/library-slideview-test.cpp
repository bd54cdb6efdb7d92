/*
 * Plays touches on a simulated screen and checks where the slides, their dots and the callbacks
 * end up. A view is built either from single slides added one by one or from a whole pile, then
 * put into the scenes layer and given half a second to settle before it is touched. Slides are
 * numbered from 1, while the children of the dots group and the vectors here count from 0. After a
 * gesture the clock is moved on, so the checks see the row at rest.
 */
#include <gtest/gtest.h>

#include "catalogue/library-slideview.hpp"
#include "engine/testing/harness.hpp"

using namespace tilsora;

namespace {

struct SlideRig {
    engine::Harness h{engine::HarnessOptions{}};  // 480 x 320
    SlideView::Screen screen() const {
        SlideView::Screen s;
        s.width = 480;
        s.height = 320;
        s.centerX = 240;
        s.centerY = 160;
        return s;
    }
    // Whole-screen slides of one rectangle each, as the menu makes them.
    SlideViewPtr menuStyle(int screens, SlideView::TapCallback onTap = {}, SlideView::ChangeCallback onChange = {}) {
        // No area is given, which makes each slide as wide as the screen; the tests of piles and
        // of removal pass an area and a spacing of 0.5 instead.
        auto v = SlideView::New(h.runtime(), screen(), nullptr, std::nullopt, 1, std::move(onTap), std::move(onChange));
        h.runtime().scenesLayer().insert(v);
        for (int k = 1; k <= screens; ++k) {
            auto r = std::make_shared<engine::Rect>(60, 40);
            r->x = 100;
            r->y = 100;
            v->addImageToGroup(r, "pile" + std::to_string(k), k);
        }
        h.advance(500);
        return v;
    }
    std::shared_ptr<engine::Rect> picture(float w = 200, float h = 100) { return std::make_shared<engine::Rect>(w, h); }
};

}  // namespace

TEST(SlideView, SwipesPastFortyUnitsMoveAndShorterOnesSpringBack) {
    struct Case {
        int from;
        float dx;
        int to;
    } cases[] = {{1, -40, 1}, {1, -41, 2}, {1, 41, 1}, {3, -60, 3}, {2, 41, 1}, {2, -41, 3}};
    // A swipe has to exceed 40 units: -40 springs back and -41 moves on. At either end of the row
    // there is nowhere to go, so 41 from the first slide and -60 from the last also spring back.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.dx));
        SlideRig rig;
        int changes = 0;
        auto v = rig.menuStyle(3, {}, [&](SlideView&) { ++changes; });
        ASSERT_TRUE(v->takesTouches());
        v->goToSlide(c.from);
        rig.h.drag(240, 160, 240 + c.dx, 160, 6);
        rig.h.advance(500);
        EXPECT_EQ(v->getImageNumber(), c.to);
        // The whole group is shifted by one screen width per slide, so slide 3 rests at -960.
        EXPECT_FLOAT_EQ(v->getImages()->x, -480.f * float(c.to - 1));
        // The jump by goToSlide is not counted: the case that starts and stays on slide 3 expects
        // no change at all.
        EXPECT_EQ(changes, c.to != c.from ? 1 : 0);
        // the dot of the current slide is the white one
        EXPECT_EQ(v->highlightedDot(), c.to);
        auto dot = std::static_pointer_cast<engine::Circle>(v->dots()->child(std::size_t(c.to - 1)));
        EXPECT_EQ(dot->fill.r, 255);
        EXPECT_EQ(dot->fill.a, 200);
    }
}

TEST(SlideView, ATouchHandedOverCountsFromWhereTheFingerWentDown) {
    SlideRig rig;
    auto v = rig.menuStyle(2);
    // a child takes the touch first and hands it on once the finger wanders
    auto child = std::static_pointer_cast<engine::Group>(v->getImage(1));
    auto pile = child->child(0);
    pile->onTouch = [&](engine::TouchEvent& e) {
        // The focus keeps the moves coming to the child until it passes the touch on.
        if (e.phase == engine::TouchPhase::Began) rig.h.runtime().touches().setFocus(e.target, e.id);
        if (e.phase == engine::TouchPhase::Moved && std::abs(e.x - e.xStart) > 5) v->takeFocus(e);
        return true;
    };
    // Measured from the hand-over alone, about 35 units would remain, too few to change slides.
    // Reaching slide 2 therefore shows that the touch's starting point is used.
    rig.h.drag(100, 100, 59, 100, 6);  // 41 units in all, 6 of them before the hand-over
    rig.h.advance(500);
    EXPECT_EQ(v->getImageNumber(), 2);
}

TEST(SlideView, TapsAreShortAndStill) {
    struct Case {
        float dx;
        double holdMs;
        bool tap;
    } cases[] = {// the touch goes down half a second into the clock
                 {0, 100, true}, {5, 1900, true}, {-5, 2400, true}, {6, 100, false}, {0, 3100, false}};
    // A finger may wander 5 units either way and still tap, but not 6. A still finger may rest for
    // 2400 ms, while 3100 ms is too long. No case moves far enough to change the slide.
    for (const Case& c : cases) {
        SlideRig rig;
        int taps = 0;
        auto v = rig.menuStyle(2, [&](SlideView&) { ++taps; });
        rig.h.press(240, 160);
        rig.h.advance(c.holdMs);
        rig.h.release(240 + c.dx, 160);
        rig.h.advance(500);
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.dx << " after " << c.holdMs;
        EXPECT_EQ(v->getImageNumber(), 1);
        EXPECT_FLOAT_EQ(v->getImages()->x, 0);
    }
}

TEST(SlideView, APileBecomesSlidesWithItsTopPictureFirstAndNeighboursShrunk) {
    SlideRig rig;
    auto pile = std::make_shared<engine::Group>();
    for (int i = 0; i < 3; ++i) {
        auto p = rig.picture();
        p->x = 50;
        p->y = 50;
        pile->insert(p);
    }
    // The last child inserted is drawn on top, and it has to become slide 1.
    const engine::ObjectPtr top = pile->child(2);
    SlideView::Area area{200, 150};
    auto v = SlideView::New(rig.h.runtime(), rig.screen(), pile, area, 0.5f);
    rig.h.runtime().scenesLayer().insert(v);
    rig.h.advance(500);
    EXPECT_EQ(v->getImage(1), top);
    // full scale: min(200 / 200, 150 / 100) = 1
    EXPECT_FLOAT_EQ(top->x, 240);
    EXPECT_FLOAT_EQ(top->xScale, 1);
    // Half the screen width of 480 sets the spacing, so the centres lie at 240, 480 and 720.
    // Slides other than the current one are shown at 0.6 of their full scale.
    EXPECT_FLOAT_EQ(v->getImage(2)->x, 480);
    EXPECT_FLOAT_EQ(v->getImage(2)->xScale, 0.6f);
    EXPECT_FLOAT_EQ(v->getImage(3)->x, 720);
    EXPECT_TRUE(v->takesTouches());
    // Without its listeners the view ignores a drag of 140 units that would otherwise change the
    // slide.
    v->removeListeners();
    rig.h.drag(240, 160, 100, 160, 6);
    rig.h.advance(500);
    EXPECT_EQ(v->getImageNumber(), 1);
}

TEST(SlideView, RemovingASlideClosesTheGap) {
    SlideRig rig;
    int changes = 0, done = 0;
    auto v = SlideView::New(rig.h.runtime(), rig.screen(), nullptr, SlideView::Area{200, 150}, 0.5f, {},
                            [&](SlideView&) { ++changes; });
    rig.h.runtime().scenesLayer().insert(v);
    // Keeping the pointers lets the test follow each picture after its slide number changes:
    // slides[3] is Pic4, first at number 4 and later at number 3.
    std::vector<engine::ObjectPtr> slides;
    for (int k = 1; k <= 5; ++k) {
        auto p = rig.picture();
        slides.push_back(p);
        v->addImage(p, {"images/puzzleImages/", "resources", "Pic" + std::to_string(k), std::nullopt});
    }
    rig.h.advance(500);
    v->goToSlide(3);
    EXPECT_EQ(v->getImageTitle(), "Pic3");
    v->removeImage([&] { ++done; });
    rig.h.advance(300);
    EXPECT_FLOAT_EQ(slides[3]->x, 240 + 3 * 240.f);  // the row waits 400 ms before closing up
    rig.h.advance(700);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(v->getImageTotal(), 4);
    // The view falls back to the slide before the removed one, from 3 to 2, while Pic4 and Pic5
    // each move one spacing of 240 to the left.
    EXPECT_EQ(v->getImageNumber(), 2);
    EXPECT_EQ(v->getImageTitle(), "Pic2");
    EXPECT_EQ(v->getImage(3), slides[3]);
    EXPECT_FLOAT_EQ(slides[3]->x, 240 + 2 * 240.f);
    EXPECT_FLOAT_EQ(slides[4]->x, 240 + 3 * 240.f);
    EXPECT_EQ(v->dots()->numChildren(), 4u);

    SlideRig lone;
    int loneChanges = 0, loneDone = 0;
    auto w = SlideView::New(lone.h.runtime(), lone.screen(), nullptr, SlideView::Area{200, 150}, 0.5f, {},
                            [&](SlideView&) { ++loneChanges; });
    lone.h.runtime().scenesLayer().insert(w);
    w->addImage(lone.picture(), {"", "", "Only", std::nullopt});
    lone.h.advance(500);
    // Removing the only slide leaves an empty view. The completion callback still runs once, but
    // no change is reported, as there is no slide to change to.
    w->removeImage([&] { ++loneDone; });
    lone.h.advance(500);
    EXPECT_EQ(w->getImageTotal(), 0);
    EXPECT_EQ(loneDone, 1);
    EXPECT_EQ(loneChanges, 0);
}

TEST(SlideView, OnAndroidTheCurrentDotGrows) {
    SlideRig rig;
    SlideView::Screen s = rig.screen();
    // The platform is passed in with the screen values, so the Android look can be checked without
    // a device.
    s.isAndroid = true;
    auto v = SlideView::New(rig.h.runtime(), s, nullptr, std::nullopt, 1);
    rig.h.runtime().scenesLayer().insert(v);
    for (int k = 1; k <= 2; ++k) v->addImageToGroup(rig.picture(), "p", k);
    rig.h.advance(500);
    v->goToSlide(2);
    rig.h.advance(500);
    // The current dot is marked by size here: it grows to 1.5 and its red value is 150, not the
    // 255 used elsewhere, while the first dot is at normal size.
    EXPECT_FLOAT_EQ(v->dots()->child(1)->xScale, 1.5f);
    EXPECT_FLOAT_EQ(v->dots()->child(0)->xScale, 1.f);
    EXPECT_EQ(std::static_pointer_cast<engine::Circle>(v->dots()->child(1))->fill.r, 150);
}
