// A window resized to other proportions than the screen it was laid out for: the content
// area is fitted and centred as at the start and the screen becomes the whole window; what is
// pinned to the screen's edges follows them at once (a bar across, a button at a side, a
// shade over all of it), the rest keeps its place in the content area; frames drawn in parts
// show what frames drawn whole show, and touches reach the scene anywhere in the window.
// F11 switches a real window to full screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/render/display.hpp"
#include "engine/testing/harness.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

constexpr Color kWood{200, 120, 60, 255}, kBar{0, 200, 0, 255}, kButton{220, 0, 0, 255}, kBlue{0, 0, 220, 255};

bool near(Rgba c, Color want) { return std::abs(c.r - want.r) < 8 && std::abs(c.g - want.g) < 8 && std::abs(c.b - want.b) < 8; }

// A 200 x 100 content area drawn at 400 x 200: a background of the screen's size pinned all
// round, a bar across the screen pinned to both sides, a button 10 units from the right edge
// pinned to it, and a square in the content area that is pinned to nothing.
struct ResizeRig {
    Harness h{[] {
        HarnessOptions o;
        o.contentWidth = 200;
        o.contentHeight = 100;
        o.pixelWidth = 400;
        o.pixelHeight = 200;
        return o;
    }()};
    std::shared_ptr<Rect> wood, bar, button, square;
    int barTouches = 0;
    std::vector<Bounds> heard;
    ResizeRig() {
        Display& d = *h.runtime().display();
        wood = d.newRect(200, 100, kWood);
        wood->x = 100;
        wood->y = 50;
        wood->pins = PinAll;
        h.runtime().background().insert(wood);
        bar = d.newRect(200, 10, kBar);
        bar->x = 100;
        bar->y = 10;
        bar->pins = PinAcross;
        bar->onTouch = [this](TouchEvent& e) {
            if (e.phase == TouchPhase::Began) ++barTouches;
            return true;
        };
        button = d.newRect(10, 10, kButton);
        button->x = 185;
        button->y = 80;
        button->pins = PinRight | PinBottom;
        square = d.newRect(20, 20, kBlue);
        square->x = 100;
        square->y = 60;
        for (auto o : {std::static_pointer_cast<DisplayObject>(bar), std::static_pointer_cast<DisplayObject>(button),
                       std::static_pointer_cast<DisplayObject>(square)})
            h.runtime().scenesLayer().insert(o);
        h.runtime().listeners().addScreenListener([this](const Bounds& s) { heard.push_back(s); });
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

TEST(WindowResize, TheScreenBecomesTheWholeWindowAndPinnedObjectsFollowItsEdges) {
    struct Case {
        int w, h;
    } cases[] = {{800, 200}, {400, 400}, {300, 300}, {600, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ResizeRig rig;
        rig.resize(c.w, c.h);
        const ViewTransform& v = rig.h.runtime().renderer()->view();
        ASSERT_EQ(v.pixelWidth, c.w);
        ASSERT_EQ(v.pixelHeight, c.h);
        const float s = std::min(float(c.w) / 200, float(c.h) / 100);
        EXPECT_NEAR(v.scale, s, 1e-4);
        const Bounds screen = v.screen;
        EXPECT_NEAR(screen.xMin, -(float(c.w) / s - 200) / 2, 1e-3);
        EXPECT_NEAR(screen.xMax, 200 + (float(c.w) / s - 200) / 2, 1e-3);
        EXPECT_NEAR(screen.yMin, -(float(c.h) / s - 100) / 2, 1e-3);
        ASSERT_EQ(rig.heard.size(), 1u);
        EXPECT_EQ(rig.heard[0].xMin, screen.xMin);
        EXPECT_EQ(rig.heard[0].yMax, screen.yMax);

        // the bar spans the window edge to edge, the button keeps 10 units to the right edge,
        // the square keeps its place and its proportions in the content area
        const Bounds bar = rig.bar->contentBounds(), button = rig.button->contentBounds();
        EXPECT_NEAR(bar.xMin, screen.xMin, 1e-3);
        EXPECT_NEAR(bar.xMax, screen.xMax, 1e-3);
        EXPECT_NEAR(screen.xMax - button.xMax, 10, 1e-3);
        EXPECT_NEAR(screen.yMax - button.yMax, 15, 1e-3);
        EXPECT_FLOAT_EQ(rig.square->x, 100);
        const Pixels p = rig.whole();
        const int barY = int((10 - screen.yMin) * s);
        EXPECT_TRUE(near(p.at(1, barY), kBar));
        EXPECT_TRUE(near(p.at(c.w - 2, barY), kBar));
        int wood = 0, blue = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                wood += near(p.at(x, y), kWood) ? 1 : 0;
                blue += near(p.at(x, y), kBlue) ? 1 : 0;
            }
        EXPECT_NEAR(blue, 400 * s * s, 8 * s + 4);
        // every pixel that is not the bar, the button or the square is the background
        EXPECT_NEAR(wood, c.w * c.h - (bar.width() * 10 + 100 + 400) * s * s, 40 * s + 40);

        // a frame drawn in parts shows the same as one drawn whole
        const Pixels before = read(*rig.h.runtime().renderer());
        rig.square->y = 40;
        rig.h.runtime().markDirty();
        rig.h.step();
        const Pixels parts = read(*rig.h.runtime().renderer());
        EXPECT_GT(differing(parts, before), 0);
        EXPECT_EQ(differing(parts, rig.whole()), 0);

        // the bar takes touches out to the window's edges
        rig.h.tap(screen.xMin + 1, 10);
        rig.h.tap(screen.xMax - 1, 10);
        EXPECT_EQ(rig.barTouches, 2);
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

// A bar sliding down to the screen's top edge when the window changes shape: it ends at the
// new edge, not at the one it set out for; a move still in its delay ends there too, and
// what is not pinned keeps the course it was given.
TEST(WindowResize, APinnedObjectMovingToAnEdgeEndsAtTheEdgeOfTheResizedWindow) {
    ResizeRig rig;
    rig.bar->pins = PinAcross | PinTop;
    rig.bar->y = -20;
    rig.button->pins = PinRight | PinTop;
    TransitionParams down;
    down.y = 5;
    down.time = 300;
    rig.h.runtime().transitions().to(rig.bar, down);
    down.delay = 200;
    rig.h.runtime().transitions().to(rig.button, down);
    TransitionParams across;
    across.x = 150;
    across.time = 300;
    rig.h.runtime().transitions().to(rig.square, across);
    rig.h.advance(100);
    rig.resize(400, 400);  // the screen grows by 50 units above and below
    const float top = rig.h.runtime().renderer()->view().screen.yMin;
    ASSERT_NEAR(top, -50, 1e-3);
    rig.h.advance(400);
    EXPECT_NEAR(rig.bar->y, top + 5, 1e-3);
    EXPECT_NEAR(rig.button->y, top + 5, 1e-3);
    EXPECT_FLOAT_EQ(rig.square->x, 150);
    EXPECT_FLOAT_EQ(rig.square->y, 60);
}
