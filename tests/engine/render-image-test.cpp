#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/render/display.hpp"
#include "engine/render/texture-cache.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// A red 1x picture of 40x20 pixels and its green twin of 80x40.
struct TwinPictures {
    TempDir dir;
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
        bool twin;
    } cases[] = {{20, 10, false}, {20.1f, 10, false}, {15, 5, false}, {30, 10, true}, {20, 12, true}, {40, 20, true}};
    for (const auto& c : cases) {
        auto img = display.newImageRect(pics.path, c.w, c.h);
        EXPECT_EQ(img->path, c.twin ? pics.dir.file("sky@2x.png") : pics.path) << c.w << "x" << c.h;
        // what start-up decodes before the renderer exists is the file the renderer picks
        EXPECT_EQ(fileShown(pics.path, 2, c.w, c.h), img->path) << c.w << "x" << c.h;
        img->x = img->y = 50;
        r->draw(*img);
        EXPECT_EQ(read(*r).at(100, 100).g, c.twin ? 255 : 0) << c.w << "x" << c.h;
    }
    EXPECT_EQ(fileShown(pics.path, 2), pics.dir.file("sky@2x.png"));  // natural size
    EXPECT_EQ(fileShown(pics.path, 1.5f, 40, 20), pics.path);
    EXPECT_EQ(fileShown(pics.dir.file("none.png"), 2, 40, 20), pics.dir.file("none.png"));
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
        img->x = 10.0f + 15 * float(i);
        img->y = 50;
        stage->insert(img);
    }
    r->draw(*stage);
    EXPECT_EQ(r->textureCount(), 1);
    const Pixels p = read(*r);
    EXPECT_EQ(p.count([](Rgba c) { return c.r == 255; }), 5 * 100);
}

// A caller remembering its lookup finds its texture again without the path's hash, and
// never a texture let go in between (over the budget, here a byte).
TEST(RenderImage, RememberedLookupsFollowTexturesLetGo) {
    TwinPictures pics;
    const std::string other = pics.dir.file("sea.png");
    writeSolid(other, 30, 10, 0xFF0000FF);
    auto r = offscreen(100, 100, 100, 100);
    ASSERT_TRUE(r);
    TextureCache cache(r->sdlRenderer(), 1);
    TextureCache::Remembered sky, sea;
    const TextureCache::Entry* first = cache.get(pics.path, 1, sky);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.get(pics.path, 1, sky), first);
    EXPECT_EQ(sky.pathHash, std::hash<std::string>{}(pics.path));
    cache.trim(1);  // drawn this frame: kept
    ASSERT_TRUE(cache.get(other, 2, sea));
    cache.trim(2);  // the sky, not drawn this frame, is let go
    EXPECT_EQ(cache.count(), 1);
    const TextureCache::Entry* again = cache.get(pics.path, 3, sky);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, 40);
    int w = 0;
    EXPECT_EQ(SDL_QueryTexture(again->texture, nullptr, nullptr, &w, nullptr), 0);
    EXPECT_EQ(w, 40);
    // another path through the same memory: that file's texture
    const TextureCache::Entry* swapped = cache.get(other, 3, sky);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->width, 30);
    EXPECT_EQ(sky.pathHash, std::hash<std::string>{}(other));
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
    img->width = img->height = 100;
    img->x = img->y = 50;
    r->draw(*img);
    EXPECT_EQ(read(*r).at(50, 50).g, 0);  // placeholder
    writeSolid(img->path, 10, 10, 0xFF00FF00);  // a download arrives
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
    EXPECT_NEAR(c.r, 0x20, 6);
    EXPECT_NEAR(c.g, 0x80, 6);
    EXPECT_NEAR(c.b, 0xC0, 6);
}

namespace {

// A picture of four quadrants: red top-left, green top-right, blue bottom-right, white
// bottom-left. Where each lands shows how the picture was turned.
constexpr std::uint32_t kQuadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

bool writeQuadrants(const std::string& path, int w, int h) {
    return writePicture(path, w, h, [w, h](int x, int y) {
        const bool right = x >= w / 2, bottom = y >= h / 2;
        return kQuadrants[bottom ? (right ? 2 : 3) : (right ? 1 : 0)];
    });
}

// The quadrant colour (index into kQuadrants) a pixel shows; -1 for anything else.
int quadrantAt(const Pixels& p, int x, int y) {
    const Rgba c = p.at(x, y);
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t q = kQuadrants[i];
        if (std::abs(c.r - int((q >> 16) & 0xFF)) < 40 && std::abs(c.g - int((q >> 8) & 0xFF)) < 40 &&
            std::abs(c.b - int(q & 0xFF)) < 40)
            return i;
    }
    return -1;
}

// The quadrants found near the four corners of the rectangle (top-left, top-right,
// bottom-right, bottom-left), sampled a quarter of the way in.
std::array<int, 4> cornersOf(const Pixels& p, int x0, int y0, int x1, int y1) {
    const int qx = (x1 - x0) / 4, qy = (y1 - y0) / 4;
    return {quadrantAt(p, x0 + qx, y0 + qy), quadrantAt(p, x1 - qx, y0 + qy), quadrantAt(p, x1 - qx, y1 - qy),
            quadrantAt(p, x0 + qx, y1 - qy)};
}

}  // namespace

// Drawn turned, and written turned into a file: every quadrant goes where the turn takes
// it, over the whole turned rectangle. The picture is stretched as the board frame is, on
// the game's own window (570 x 320 content units on 1280 x 720 pixels), where the corners
// of a quarter-turned rectangle fall on an upright one.
TEST(RenderImage, QuarterTurnsTakeEveryQuadrantWhereTheTurnSends) {
    TempDir dir;
    const std::string path = dir.file("quadrants.png");
    ASSERT_TRUE(writeQuadrants(path, 1024, 576));
    struct Case {
        int turns;                   // quarter turns clockwise
        std::array<int, 4> corners;  // quadrant at top-left, top-right, bottom-right, bottom-left
    } cases[] = {{0, {0, 1, 2, 3}}, {1, {3, 0, 1, 2}}, {2, {2, 3, 0, 1}}, {3, {1, 2, 3, 0}}, {-1, {1, 2, 3, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turns);
        auto r = offscreen(570, 320, 1280, 720);
        Display display(*r);
        // on screen always 405.3 x 304, as the turned frame of a game
        const bool across = c.turns % 2 != 0;
        auto img = display.newImageRect(path, across ? 304 : 405.3f, across ? 405.3f : 304);
        img->x = 256.5f;
        img->y = 160;
        img->rotation = 90.0f * float(c.turns);
        r->draw(*img);
        const Pixels p = read(*r);
        const ViewTransform& v = r->view();
        const Bounds b = img->contentBounds();
        const int x0 = int(std::ceil(b.xMin * v.scale + v.offsetX)), x1 = int(std::floor(b.xMax * v.scale + v.offsetX)) - 1;
        const int y0 = int(std::ceil(b.yMin * v.scale + v.offsetY)), y1 = int(std::floor(b.yMax * v.scale + v.offsetY)) - 1;
        EXPECT_EQ(cornersOf(p, x0, y0, x1, y1), c.corners);
        // the picture covers its turned rectangle and nothing beside it, and inside it
        // shows only its own four colours
        const int area = (x1 - x0 + 1) * (y1 - y0 + 1), edge = 2 * (x1 - x0 + y1 - y0 + 4);
        EXPECT_NEAR(p.count([](Rgba k) { return k.r > 40 || k.g > 40 || k.b > 40; }), area, edge);
        const int midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
        for (int y = y0 + 2; y < y1 - 2; y += 7)
            for (int x = x0 + 2; x < x1 - 2; x += 7)
                if (std::abs(x - midX) > 4 && std::abs(y - midY) > 4) {  // the quadrants blend along their seams
                    ASSERT_NE(quadrantAt(p, x, y), -1) << x << "," << y;
                }

        // the unturned picture captured with the turn: the same quadrants, the image turned
        img->rotation = 0;
        const std::string shot = dir.file("turned.png");
        ASSERT_TRUE(r->capture(*img, shot, img->contentBounds(), c.turns));
        const Pixels saved = load(shot);
        EXPECT_NEAR(saved.w, 405.3f * v.scale, 1);
        EXPECT_NEAR(saved.h, 304 * v.scale, 1);
        EXPECT_EQ(cornersOf(saved, 0, 0, saved.w - 1, saved.h - 1), c.corners);
    }
}
