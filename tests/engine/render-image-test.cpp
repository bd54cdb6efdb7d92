/*
 * Draws pictures through an offscreen renderer and reads the pixels back, to check which file an
 * image uses, how large it is and what shows when the file is missing. The pictures are written
 * into a temporary directory, an image is made from a path and placed, and draw has to come before
 * read. The red and green twins let one pixel's colour prove which file was drawn, apart from the
 * path the image reports. The size overload of fileShown is held to the same choices as the
 * display.
 */
#include <gtest/gtest.h>

#include "engine/render/display.hpp"
#include "engine/render/texture-cache.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// A red 1x picture of 40x20 pixels and its green twin of 80x40.
struct TwinPictures {
    TempDir dir;
    // Has to stay below dir: members are initialised in declaration order, and this one calls
    // dir.file().
    std::string path = dir.file("sky.png");
    TwinPictures() {
        writeSolid(path, 40, 20, 0xFFFF0000);
        writeSolid(dir.file("sky@2x.png"), 80, 40, 0xFF00FF00);
    }
};

}  // namespace

TEST(RenderImage, TwinChosenFromScaleTwoButNotBelow) {
    TwinPictures pics;
    struct Case {
        int pw, ph;
        // The scale is pw / 100, so the cases are 2, 1.5, 1 and 1.99; the last still takes the
        // twin, so the switch lies somewhere above 1.5 and slightly short of 2.
        bool twin;
    } cases[] = {{200, 200, true}, {150, 150, false}, {100, 100, false}, {199, 199, true}};
    for (const auto& c : cases) {
        auto r = offscreen(100, 100, c.pw, c.ph);
        Display display(*r);
        auto img = display.newImage(pics.path);
        EXPECT_TRUE(img->loaded);
        EXPECT_EQ(img->naturalWidth, 40);  // always the 1x size
        EXPECT_EQ(img->naturalHeight, 20);
        EXPECT_FLOAT_EQ(img->width, 40);
        // The path asked for is kept, while path becomes the file chosen.
        EXPECT_EQ(img->requestedPath, pics.path);
        EXPECT_EQ(img->path, c.twin ? pics.dir.file("sky@2x.png") : pics.path) << c.pw;
        img->x = 50;
        img->y = 50;
        r->draw(*img);
        const Pixels p = read(*r);
        const Rgba mid = p.at(c.pw / 2, c.ph / 2);
        EXPECT_EQ(mid.g, c.twin ? 255 : 0) << c.pw;
        EXPECT_EQ(mid.r, c.twin ? 0 : 255) << c.pw;
    }
}

TEST(RenderImage, StretchedImageTakesTheTwinOnlyWhenTheScreenShowsMorePixelsThanThe1xFile) {
    TwinPictures pics;  // 1x 40 x 20, twin 80 x 40
    auto r = offscreen(100, 100, 200, 200);  // 2 pixels a unit
    Display display(*r);
    struct Case {
        float w, h;
        // At 2 pixels a unit, 20 x 10 needs exactly the 40 x 20 of the 1x file. 20.1 needs 40.2, a
        // sliver that is tolerated. One side alone is enough for the twin: 30 x 10 needs 60
        // across, 20 x 12 needs 24 down.
        bool twin;
    } cases[] = {{20, 10, false}, {20.1f, 10, false}, {15, 5, false}, {30, 10, true}, {20, 12, true}, {40, 20, true}};
    for (const auto& c : cases) {
        auto img = display.newImageRect(pics.path, c.w, c.h);
        EXPECT_EQ(img->path, c.twin ? pics.dir.file("sky@2x.png") : pics.path) << c.w << "x" << c.h;
        // the choice made before any renderer exists (pictures decoded at start-up) is the same
        EXPECT_EQ(fileShown(pics.path, 2, c.w, c.h), img->path) << c.w << "x" << c.h;
        img->x = img->y = 50;
        r->draw(*img);
        EXPECT_EQ(read(*r).at(100, 100).g, c.twin ? 255 : 0) << c.w << "x" << c.h;
    }
    EXPECT_EQ(fileShown(pics.path, 2), pics.dir.file("sky@2x.png"));  // at its natural size
    EXPECT_EQ(fileShown(pics.path, 1.5f), pics.path);
    EXPECT_EQ(fileShown(pics.dir.file("none.png"), 2), pics.dir.file("none.png"));  // no twin, no file
    // asking the size alone chooses nothing: the 1x pixels, whatever the scale
    const ImageInfo size = display.imageSize(pics.path);
    EXPECT_TRUE(size.loaded);
    EXPECT_EQ(size.width, 40);
    EXPECT_EQ(size.height, 20);
}

TEST(RenderImage, OneTextureSharedByEveryImageOfAFile) {
    TwinPictures pics;
    auto r = offscreen(100, 100, 100, 100);
    Display display(*r);
    auto stage = display.newGroup();
    for (int i = 0; i < 5; ++i) {
        auto img = display.newImageRect(pics.path, 10, 10);
        // Centres 15 apart with images 10 wide leave gaps, so no red pixel is hidden by a
        // neighbour and the count below is exactly 5 * 100.
        img->x = 10.0f + 15 * float(i);
        img->y = 50;
        stage->insert(img);
    }
    r->draw(*stage);
    EXPECT_EQ(r->textureCount(), 1);
    const Pixels p = read(*r);
    EXPECT_EQ(p.count([](Rgba c) { return c.r == 255; }), 5 * 100);
}

TEST(RenderImage, MissingFileDrawsAPlaceholderNotNothing) {
    TempDir dir;
    auto r = offscreen(100, 100, 100, 100);
    Display display(*r);
    auto img = display.newImageRect(dir.file("nowhere.png"), 40, 40);
    EXPECT_FALSE(img->loaded);
    img->x = 50;
    img->y = 50;
    r->draw(*img);
    EXPECT_EQ(r->textureCount(), 0);
    const Pixels p = read(*r);
    const int magenta = p.count([](Rgba c) { return c.r == 255 && c.g == 0 && c.b > 100; });
    // More than half of the 1600 pixels, which leaves the placeholder room for other colours.
    EXPECT_GT(magenta, 40 * 40 / 2);
    EXPECT_TRUE(p.isBlack(5, 5));
    // a natural-size image of a missing file still takes room
    auto natural = display.newImage(dir.file("nowhere.jpg"));
    EXPECT_FALSE(natural->loaded);
    EXPECT_GT(natural->width, 0);
}

TEST(RenderImage, FileAppearingLaterIsPickedUp) {
    TempDir dir;
    auto r = offscreen(100, 100, 100, 100);
    auto img = std::make_shared<Image>();
    img->path = dir.file("late.png");
    // Set by hand, since there is no file yet to take a size from.
    img->width = img->height = 100;
    img->x = img->y = 50;
    r->draw(*img);
    EXPECT_EQ(read(*r).at(50, 50).g, 0);  // placeholder
    writeSolid(img->path, 10, 10, 0xFF00FF00);  // a download arrives
    // Same renderer and same image: the failed first attempt must not be remembered for this path.
    r->draw(*img);
    EXPECT_EQ(read(*r).at(50, 50).g, 255);
}

TEST(RenderImage, JpegPicturesAreReadAndOpaqueOnesDrawWithoutBlending) {
    TempDir dir;
    const std::string path = dir.file("field.jpg");
    ASSERT_TRUE(writeSolid(path, 64, 32, 0xFF2080C0));
    auto r = offscreen(64, 32, 64, 32);
    EXPECT_EQ(r->imageInfo(path).width, 64);
    EXPECT_EQ(r->imageInfo(path).height, 32);
    Display display(*r);
    auto img = display.newImage(path);
    img->setReferencePoint(ReferencePoint::TopLeft);
    r->draw(*img);
    const Rgba c = read(*r).at(10, 10);
    // JPEG is lossy, so the colour is compared within 6 levels.
    EXPECT_NEAR(c.r, 0x20, 6);
    EXPECT_NEAR(c.g, 0x80, 6);
    EXPECT_NEAR(c.b, 0xC0, 6);
}
