// A window resized to other proportions than the screen it was laid out for: the screen
// stays whole, at its own proportions and centred; the background covers the margins and
// nothing of the scenes shows in them, in whole frames and in frames drawn in parts; the
// margins take no touches. F11 switches a real window to full screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/render/display.hpp"
#include "engine/testing/harness.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

constexpr Color kWood{200, 120, 60, 255}, kBar{0, 200, 0, 255}, kAbove{220, 0, 0, 255};

bool near(Rgba c, Color want) { return std::abs(c.r - want.r) < 8 && std::abs(c.g - want.g) < 8 && std::abs(c.b - want.b) < 8; }

// A 200 x 100 screen drawn at 400 x 200: a background of the screen's size, a bar across the
// scenes layer reaching far past both side edges, a square, and a block above the top edge
// (as tray pieces scrolled off the screen lie).
struct ResizeRig {
    Harness h{[] {
        HarnessOptions o;
        o.contentWidth = 200;
        o.contentHeight = 100;
        o.pixelWidth = 400;
        o.pixelHeight = 200;
        return o;
    }()};
    std::shared_ptr<Rect> bar, square, above;
    int barTouches = 0;
    ResizeRig() {
        Display& d = *h.runtime().display();
        auto wood = d.newRect(200, 100, kWood);
        wood->x = 100;
        wood->y = 50;
        h.runtime().background().insert(wood);
        bar = d.newRect(600, 10, kBar);
        bar->x = 100;
        bar->y = 50;
        bar->onTouch = [this](TouchEvent& e) {
            if (e.phase == TouchPhase::Began) ++barTouches;
            return true;
        };
        square = d.newRect(20, 20, kBar);
        square->x = 100;
        square->y = 80;
        above = d.newRect(40, 30, kAbove);
        above->x = 100;
        above->y = -20;
        for (auto o : {std::static_pointer_cast<DisplayObject>(bar), std::static_pointer_cast<DisplayObject>(square),
                       std::static_pointer_cast<DisplayObject>(above)})
            h.runtime().scenesLayer().insert(o);
        h.step();
    }
    void resize(int w, int hgt) {
        h.runtime().input().push(InputEvent::windowEvent(WindowEventType::Resized, w, hgt));
        h.step();
    }
    Pixels whole() {
        h.runtime().draw();
        return read(*h.runtime().renderer());
    }
};

}  // namespace

TEST(WindowResize, ScreenStaysWholeCentredAndTheMarginsShowOnlyTheBackground) {
    struct Case {
        int w, h;
        int screenX0, screenY0, screenX1, screenY1;  // where the screen lies, in pixels
    } cases[] = {
        {800, 200, 200, 0, 600, 200},  // wider: margins left and right
        {400, 400, 0, 100, 400, 300},  // taller: margins above and below
        {300, 300, 0, 75, 300, 225},   // smaller and squarer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ResizeRig rig;
        rig.resize(c.w, c.h);
        const ViewTransform& v = rig.h.runtime().renderer()->view();
        ASSERT_EQ(v.pixelWidth, c.w);
        ASSERT_EQ(v.pixelHeight, c.h);
        const Pixels p = rig.whole();
        const float s = float(c.screenX1 - c.screenX0) / 200;
        EXPECT_NEAR(v.scale, s, 1e-4);
        // the square keeps its proportions
        const int sx = c.screenX0 + int(100 * s), sy = c.screenY0 + int(80 * s);
        int across = 0, down = 0;
        for (int x = 0; x < c.w; ++x) across += near(p.at(x, sy), kBar) ? 1 : 0;
        for (int y = c.screenY0 + int(60 * s); y < c.screenY1; ++y) down += near(p.at(sx, y), kBar) ? 1 : 0;
        EXPECT_NEAR(across, 20 * s, 2);
        EXPECT_NEAR(down, 20 * s, 2);
        // inside the screen the bar spans it; outside, every pixel is the background
        const int barY = c.screenY0 + int(50 * s);
        EXPECT_TRUE(near(p.at(c.screenX0 + 1, barY), kBar));
        EXPECT_TRUE(near(p.at(c.screenX1 - 2, barY), kBar));
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool inside = x >= c.screenX0 && x < c.screenX1 && y >= c.screenY0 && y < c.screenY1;
                if (!inside && !near(p.at(x, y), kWood)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pixels outside the screen that are not the background";

        // a frame drawn in parts shows the same as one drawn whole
        const Pixels before = read(*rig.h.runtime().renderer());
        rig.bar->y = 30;
        rig.above->y = -10;  // reaching a little into the screen now
        rig.h.runtime().markDirty();
        rig.h.step();
        const Pixels parts = read(*rig.h.runtime().renderer());
        EXPECT_GT(differing(parts, before), 0);
        EXPECT_EQ(differing(parts, rig.whole()), 0);

        // the margins hold nothing to touch: the bar is there but cut off
        if (c.screenX0 > 0) {
            rig.h.tap((float(c.screenX0) / 2 - v.offsetX) / v.scale, 30);
            EXPECT_EQ(rig.barTouches, 0);
        }
        rig.h.tap(100, 30);
        EXPECT_EQ(rig.barTouches, 1);
    }
}

TEST(WindowResize, ARealWindowRefitsWhenResizedAndF11SwitchesItToFullScreen) {
    auto renderer = Renderer::createWindow(ViewTransform::fit(200, 100, 400, 200), WindowOptions{});
    ASSERT_NE(renderer, nullptr);
    SDL_Window* window = renderer->sdlWindow();
    ASSERT_NE(window, nullptr);
    RuntimeOptions ro;
    ro.contentWidth = 200;
    ro.contentHeight = 100;
    ro.renderer = std::move(renderer);
    Runtime runtime(std::move(ro));
    int keys = 0;
    runtime.listeners().addKeyListener([&keys](const KeyEvent&) {
        ++keys;
        return true;
    });
    auto press = [](SDL_Keycode k) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = k;
            SDL_PushEvent(&e);
        }
    };
    auto runOnce = [&] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        runtime.run();
    };
    // a real window resized by the desktop: its size change refits the screen
    SDL_SetWindowSize(window, 800, 200);
    press(SDLK_F11);
    runOnce();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(keys, 0);  // the switch is the window's, not a key for the scenes
    const ViewTransform& v = runtime.renderer()->view();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(runtime.renderer()->sdlRenderer(), &w, &h);
    EXPECT_NE(w, 400);  // the window did change size
    EXPECT_EQ(v.pixelWidth, w);
    EXPECT_EQ(v.pixelHeight, h);
    EXPECT_NEAR(v.scale, std::min(float(w) / 200, float(h) / 100), 1e-4);
    EXPECT_NEAR(v.offsetX, (float(w) - 200 * v.scale) / 2, 1e-3);
}
