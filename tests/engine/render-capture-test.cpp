/*
 * Checks the renderer's two ways of writing a picture file: capture, which renders one object by
 * itself, and screenshot, which writes the frame drawn last. A screenshot therefore follows a
 * draw, while a capture needs none. Each test builds a small scene, saves it into a temporary
 * directory and loads the file back to compare its size and pixels. Expected pixel positions are
 * scene units times the target's scale: 2, 3 and 2 in the three tests.
 */
#include <gtest/gtest.h>

#include "engine/render/display.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

TEST(RenderCapture, GroupIsSavedAloneAtItsBoundsAndPixelScale) {
    TempDir dir;
    auto r = offscreen(200, 100, 400, 200);
    Display display(*r);
    auto stage = display.newGroup();
    auto backdrop = display.newRect(200, 100, {0, 0, 255, 255});
    backdrop->setReferencePoint(ReferencePoint::TopLeft);
    stage->insert(backdrop);
    auto picture = display.newGroup();
    picture->x = 120;
    picture->y = 40;
    stage->insert(picture);
    auto a = display.newRect(30, 20, {255, 0, 0, 255});
    auto b = display.newRect(10, 10, {0, 255, 0, 255});
    b->x = 20;  // reaches 25 right of the group's origin
    picture->insert(a);
    picture->insert(b);

    struct Case {
        const char* name;
        bool jpeg;
    } cases[] = {{"shot.png", false}, {"shot.jpg", true}, {"shot.JPEG", true}};
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(r->capture(*picture, path)) << c.name;
        const Pixels p = load(path);
        EXPECT_EQ(p.w, 2 * 40) << c.name;  // x -15..25 at scale 2
        // The taller rectangle spans y -10..10 and the other only -5..5, so the union is 20 units
        // high.
        EXPECT_EQ(p.h, 2 * 20) << c.name;
        // Pixel 5 is 2.5 units in from the left edge, x -12.5, inside the red; pixel 75 is x 22.5,
        // inside the green. JPEG is lossy, hence the tolerance.
        EXPECT_NEAR(p.at(5, 20).r, 255, c.jpeg ? 12 : 0);
        EXPECT_NEAR(p.at(75, 20).g, 255, c.jpeg ? 12 : 0);
        EXPECT_LT(p.at(5, 20).b, 20);  // the backdrop below is not part of it
        std::FILE* f = std::fopen(path.c_str(), "rb");
        unsigned char magic[2] = {0, 0};
        ASSERT_EQ(std::fread(magic, 1, 2, f), 2u);
        std::fclose(f);
        // The first byte tells JPEG from PNG, so the extension must pick the format, in either
        // case of letters.
        EXPECT_EQ(magic[0], c.jpeg ? 0xFF : 0x89) << c.name;
    }
    EXPECT_FALSE(r->capture(*display.newGroup(), dir.file("empty.png")));  // nothing to show
    // A file that can't be written must be reported by the return value.
    EXPECT_FALSE(r->capture(*picture, dir.file("no/such/dir/x.png")));
}

TEST(RenderCapture, ScreenshotIsTheLastFrameAndCaptureLeavesItAlone) {
    TempDir dir;
    auto r = offscreen(100, 50, 300, 150);
    Display display(*r);
    auto stage = display.newGroup();
    auto rect = display.newRect(20, 20, {255, 255, 0, 255});
    rect->x = 50;
    rect->y = 25;
    stage->insert(rect);
    r->draw(*stage);
    // Capturing between the draw and the screenshot would show up below as a wrong size, wrong
    // pixels or a different triangle count.
    ASSERT_TRUE(r->capture(*rect, dir.file("rect.png")));
    ASSERT_TRUE(r->screenshot(dir.file("frame.png")));
    const Pixels p = load(dir.file("frame.png"));
    ASSERT_EQ(p.w, 300);
    ASSERT_EQ(p.h, 150);
    EXPECT_EQ(p.at(150, 75).r, 255);
    EXPECT_EQ(p.at(150, 75).g, 255);
    EXPECT_TRUE(p.isBlack(10, 10));
    // One plain rectangle is two triangles; the capture must not alter the count.
    EXPECT_EQ(r->trianglesLastFrame(), 2);
    // the file holds the frame pixel for pixel, its alpha too, in every channel's place
    auto tinted = display.newRect(40, 10, {10, 120, 230, 128});
    tinted->x = 30;
    tinted->y = 10;
    stage->insert(tinted);
    r->draw(*stage);
    ASSERT_TRUE(r->screenshot(dir.file("frame2.png")));
    // Red 10 and blue 230 differ, so swapped channels can't pass.
    EXPECT_EQ(load(dir.file("frame2.png")).argb, read(*r).argb);
}

TEST(RenderCapture, WindowFramesCanBeReadBackAfterPresenting) {
    TempDir dir;
    auto r = Renderer::createWindow(ViewTransform::fit(100, 50, 200, 100), WindowOptions{});
    if (!r) GTEST_SKIP() << "no window can open here";
    ASSERT_NE(r->sdlWindow(), nullptr);
    Display display(*r);
    auto rect = display.newRect(20, 20, {0, 255, 0, 255});
    rect->x = 50;
    rect->y = 25;
    r->draw(*rect);
    ASSERT_TRUE(r->screenshot(dir.file("window.png")));
    const Pixels p = load(dir.file("window.png"));
    ASSERT_EQ(p.w, 200);
    // The centre (50, 25) lands on pixel (100, 50); the rectangle covers 80..120 by 30..70,
    // leaving (5, 5) as background.
    EXPECT_EQ(p.at(100, 50).g, 255);
    EXPECT_TRUE(p.isBlack(5, 5));
}
