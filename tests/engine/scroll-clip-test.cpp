// Scrolling areas cut what they hold to their rectangle, on screen and for touches, and the
// mouse wheel reaches the topmost one under the pointer.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/input/sdl-input.hpp"
#include "engine/render/display.hpp"
#include "engine/render/sdl-renderer.hpp"
#include "engine/widget/scroll-view.hpp"
#include "runtime-rig.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// 200 x 120 units on 500 x 300 pixels: a scrolling area at (40, 20), 100 x 60 units,
// holding a stretched picture and a red bar that both reach far outside it, over a blue
// field that shows wherever the area cuts them off.
struct ClipStage {
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<ScrollView> view;
    std::shared_ptr<Rect> bar, field;
    std::shared_ptr<Image> picture;

    ClipStage() {
        writePicture(dir.file("pic.png"), 37, 23, [](int x, int y) {
            return 0xFF000000u | std::uint32_t(x * 7) << 16 | std::uint32_t(y * 11) << 8 | 0x10u;
        });
        RuntimeOptions o = testrig::manualOptions(clock, 200, 120);
        o.renderer = offscreen(200, 120, 500, 300);
        rt = std::make_unique<Runtime>(std::move(o));
        Display& d = *rt->display();
        field = d.newRect(200, 120, Color{0, 0, 255, 255});
        field->setReferencePoint(ReferencePoint::TopLeft);
        rt->scenesLayer().insert(field);
        ScrollViewOptions so;
        so.left = 40;
        so.top = 20;
        so.width = 100;
        so.height = 60;
        so.scrollHeight = 300;
        view = ScrollView::create(rt->widgets(), so);
        picture = d.newImageRect(dir.file("pic.png"), 160, 70);
        picture->setReferencePoint(ReferencePoint::TopLeft);
        picture->x = -30;
        picture->y = 30;
        view->content().insert(picture);
        bar = d.newRect(180, 12, Color{255, 0, 0, 255});
        bar->setReferencePoint(ReferencePoint::TopLeft);
        bar->x = -40;
        bar->y = -6;
        bar->isHitTestable = true;
        view->content().insert(bar);
        rt->scenesLayer().insert(view);
    }
    Renderer& renderer() { return *rt->renderer(); }
    SdlRenderer& sdl() { return static_cast<SdlRenderer&>(renderer()); }
};

bool red(Rgba c) { return c.r > 200 && c.g < 40 && c.b < 40; }
bool blue(Rgba c) { return c.r < 30 && c.g < 30 && c.b > 220; }

// Pixels of the target outside the area (2.5 pixels a unit) that are not the blue field;
// the pixel rows and columns its edges fall on are left out.
int leaksOutside(const Pixels& p, const ScrollView& view) {
    const float x0 = view.x * 2.5f, y0 = view.y * 2.5f, x1 = x0 + 250, y1 = y0 + 150;
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            const bool near = std::abs(cx - x0) < 1.5f || std::abs(cx - x1) < 1.5f || std::abs(cy - y0) < 1.5f ||
                              std::abs(cy - y1) < 1.5f;
            const bool inside = cx > x0 && cx < x1 && cy > y0 && cy < y1;
            if (!inside && !near && !blue(p.at(x, y))) ++n;
        }
    return n;
}

}  // namespace

TEST(ScrollClip, ContentIsCutToTheAreaInWholeAndPartialFrames) {
    struct Case {
        const char* what;
        std::function<void(ClipStage&)> change;
    } cases[] = {
        {"scrolled", [](ClipStage& s) { s.view->scrollTo(-17.5f); }},
        {"scrolled to the end", [](ClipStage& s) { s.view->scrollTo(-1000); }},
        {"a child moves inside", [](ClipStage& s) { s.bar->y += 9.3f; }},
        {"the area moves", [](ClipStage& s) { s.view->x += 6.2f; }},
        {"the area stops cutting", [](ClipStage& s) { s.view->clip = Bounds{}; }},
        {"something beside it changes", [](ClipStage& s) { s.field->fill = Color{0, 0, 250, 255}; }},
    };
    for (const auto& c : cases) {
        ClipStage s;
        ASSERT_TRUE(s.rt->renderer());
        s.renderer().draw(*s.rt->stage());
        const Pixels first = read(s.renderer());
        EXPECT_EQ(leaksOutside(first, *s.view), 0) << c.what;
        EXPECT_GT(first.count(red), 1000) << c.what;  // the bar shows inside
        c.change(s);
        s.renderer().drawChanges(*s.rt->stage());
        const Pixels changed = read(s.renderer());
        s.renderer().draw(*s.rt->stage());
        const Pixels whole = read(s.renderer());
        EXPECT_EQ(differing(changed, whole), 0) << c.what;
        if (s.view->clips()) EXPECT_EQ(leaksOutside(whole, *s.view), 0) << c.what;
        else EXPECT_GT(leaksOutside(whole, *s.view), 1000) << c.what;
    }
}

TEST(ScrollClip, WhatTheAreaCutsOffCannotBeTouched) {
    ClipStage s;
    int barTouches = 0, fieldTouches = 0;
    s.bar->onTouch = [&](TouchEvent& e) { return barTouches += e.phase == TouchPhase::Began, true; };
    s.field->onTouch = [&](TouchEvent& e) { return fieldTouches += e.phase == TouchPhase::Began, true; };
    InputPlayer input(*s.rt, *s.clock);
    input.tap(20, 20);  // on the bar, left of the area: the field beneath hears it
    EXPECT_EQ(barTouches, 0);
    EXPECT_EQ(fieldTouches, 1);
    input.tap(60, 20);  // on the bar inside the area
    EXPECT_EQ(barTouches, 1);
    EXPECT_TRUE(s.view->insideClips({60, 20}) && !s.view->content().insideClips({20, 20}));
}

TEST(ScrollClip, TheWheelMovesTheTopmostAreaUnderThePointerThatCanScroll) {
    testrig::Rig rig;
    auto area = [&](float left, float top, float w, float h, float contentHeight) {
        ScrollViewOptions o;
        o.left = left;
        o.top = top;
        o.width = w;
        o.height = h;
        o.scrollHeight = contentHeight;
        o.wheelStep = 10;
        return ScrollView::create(rig.rt.widgets(), o);
    };
    auto outer = area(0, 0, 300, 200, 1000);
    auto inner = area(20, 20, 100, 100, 400);  // inside the outer area's content
    auto fits = area(150, 20, 100, 100, 50);   // holds less than it shows
    outer->content().insert(inner);
    outer->content().insert(fits);
    rig.rt.scenesLayer().insert(outer);

    rig.input.wheel(50, 50, -3);  // towards the user: the inner list goes down
    EXPECT_FLOAT_EQ(inner->scrollY(), -30);
    EXPECT_FLOAT_EQ(outer->scrollY(), 0);
    rig.input.wheel(50, 50, 10);  // back past the top: stops at the top
    EXPECT_FLOAT_EQ(inner->scrollY(), 0);
    rig.input.wheel(50, 50, -100);  // past the end: stops at the end
    EXPECT_FLOAT_EQ(inner->scrollY(), -300);
    rig.input.wheel(200, 50, -2);  // over an area with nothing to scroll: the outer one moves
    EXPECT_FLOAT_EQ(fits->scrollY(), 0);
    EXPECT_FLOAT_EQ(outer->scrollY(), -20);
    rig.input.wheel(250, 190, -0.5f);  // a touchpad's half step, over the outer area alone
    EXPECT_FLOAT_EQ(outer->scrollY(), -25);
    rig.input.wheel(400, 250, -5);  // outside every area
    EXPECT_FLOAT_EQ(outer->scrollY(), -25);
}

TEST(ScrollClip, SdlWheelBecomesAWheelEventAtThePointer) {
    // content 480 x 320 letterboxed into 1000 x 640 pixels: scale 2, 20 px margins
    const ViewTransform view = ViewTransform::fit(480, 320, 1000, 640);
    SdlInput in;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.preciseY = 1.5f;
    e.wheel.mouseX = 220;
    e.wheel.mouseY = 100;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    auto out = in.translate(e, view);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputType::Wheel);
    EXPECT_FLOAT_EQ(out[0].x, 100);
    EXPECT_FLOAT_EQ(out[0].y, 50);
    EXPECT_FLOAT_EQ(out[0].wheelY, 1.5f);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling: the same turn, other way
    out = in.translate(e, view);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].wheelY, -1.5f);
}
