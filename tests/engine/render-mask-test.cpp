#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/display.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

std::shared_ptr<const Mask> squareMask(float half) {
    return Mask::fromPolygon({{-half, -half}, {half, -half}, {half, half}, {-half, half}}, 2 * half, 2 * half);
}

std::set<int> litPixels(const Pixels& p) {
    std::set<int> out;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (!p.isBlack(x, y)) out.insert(y * p.w + x);
    return out;
}

}  // namespace

TEST(RenderMask, TurnedAndStretchedImageShowsItsPictureOnlyInsideTheMask) {
    TempDir dir;
    const std::string path = dir.file("halves.png");
    // left half red, right half blue
    writePicture(path, 100, 50, [](int x, int) { return x < 50 ? 0xFFFF0000u : 0xFF0000FFu; });
    auto r = offscreen(200, 200, 200, 200);
    Display display(*r);
    auto img = display.newImage(path);
    img->x = 100;
    img->y = 100;
    img->rotation = 90;
    img->yScale = 2;
    img->mask = squareMask(20);
    img->maskX = -25;  // over the middle of the red half
    r->draw(*img);
    const Pixels p = read(*r);
    // own (lx, ly) -> content (100 - 2 ly, 100 + lx): the mask covers x 60..140, y 55..95
    EXPECT_EQ(p.at(100, 75).r, 255);
    EXPECT_EQ(p.at(61, 56).r, 255);
    EXPECT_EQ(p.at(139, 94).r, 255);
    EXPECT_TRUE(p.isBlack(100, 110));  // the blue half, outside the mask
    EXPECT_TRUE(p.isBlack(145, 75));   // inside the picture, beside the mask
    EXPECT_EQ(p.count([](Rgba c) { return c.b > 0; }), 0);
    EXPECT_EQ(p.count([](Rgba c) { return c.r == 255; }), 80 * 40);
    // bounds follow the mask, not the whole picture
    const Bounds b = img->contentBounds();
    EXPECT_NEAR(b.xMin, 60, 1e-3);
    EXPECT_NEAR(b.yMax, 95, 1e-3);
}

TEST(RenderMask, MaskReachingPastThePictureIsClippedToIt) {
    TempDir dir;
    const std::string path = dir.file("white.png");
    writeSolid(path, 8, 8, 0xFFFFFFFF);
    auto r = offscreen(100, 100, 100, 100);
    Display display(*r);
    auto img = display.newImageRect(path, 40, 40);
    img->x = img->y = 50;
    img->mask = squareMask(30);  // 60 x 60 over a 40 x 40 picture
    r->draw(*img);
    const Pixels p = read(*r);
    EXPECT_EQ(p.count([](Rgba c) { return c.r == 255; }), 40 * 40);
}

// Two pieces cut from one rectangle by a wavy line, placed as separate objects in a turned
// and scaled group: together they must cover the rectangle's pixels exactly once.
TEST(RenderMask, NeighboursSharingAWavyEdgeCoverEveryPixelOnce) {
    TempDir dir;
    const std::string path = dir.file("white.png");
    writeSolid(path, 16, 16, 0xFFFFFFFF);

    // the whole rectangle spans x -60..60, y -40..40 in the group; the cut runs top to bottom
    std::vector<Vec2> cut;
    for (int i = 0; i <= 60; ++i) {
        const float y = -40 + 80.0f * float(i) / 60;
        cut.push_back({10 + 9 * std::sin(y / 7.0f) + 4 * std::sin(y / 2.3f), y});
    }
    const float bx = 25;  // the right piece's own origin, as pieces sit at their cells
    std::vector<Vec2> left{{-60, -40}}, right;
    for (auto it = cut.begin(); it != cut.end(); ++it) left.push_back(*it);
    left.push_back({-60, 40});
    for (auto it = cut.rbegin(); it != cut.rend(); ++it) right.push_back({it->x - bx, it->y});
    right.push_back({60 - bx, -40});
    right.push_back({60 - bx, 40});
    std::reverse(right.begin(), right.end());  // the other winding, on purpose
    auto leftMask = Mask::fromPolygon(left, 120, 80);
    auto rightMask = Mask::fromPolygon(right, 120, 80);
    // the whole outline passes through the cut's ends too, as the pieces' outlines do
    auto wholeMask = Mask::fromPolygon({{-60, -40}, cut.front(), {60, -40}, {60, 40}, cut.back(), {-60, 40}}, 120, 80);

    struct Case {
        float rotation, scale, gx, gy;
    } cases[] = {{0, 1.7f, 100.3f, 80.6f}, {17, 1.3f, 101, 79.2f}, {-33, 2.05f, 99.55f, 81}, {90, 1, 100, 80}};
    for (const auto& c : cases) {
        auto r = offscreen(200, 160, 400, 320);
        Display display(*r);
        auto group = display.newGroup();
        group->x = c.gx;
        group->y = c.gy;
        group->rotation = c.rotation;
        group->xScale = group->yScale = c.scale * 0.5f;
        auto make = [&](std::shared_ptr<const Mask> m, float x) {
            auto img = display.newImageRect(path, 240, 160);  // larger than any piece
            img->x = x;
            img->mask = std::move(m);
            group->insert(img);
            return img;
        };
        auto a = make(leftMask, 0), b = make(rightMask, bx), whole = make(wholeMask, 0);
        auto only = [&](const std::shared_ptr<Image>& shown) {
            for (auto* o : {a.get(), b.get(), whole.get()}) o->isVisible = o == shown.get();
            r->draw(*group);
            return litPixels(read(*r));
        };
        const auto pa = only(a), pb = only(b), pw = only(whole);
        int twice = 0;
        for (int i : pa) twice += pb.count(i) ? 1 : 0;
        std::set<int> both = pa;
        both.insert(pb.begin(), pb.end());
        EXPECT_EQ(twice, 0) << "rotation " << c.rotation;
        EXPECT_EQ(both, pw) << "rotation " << c.rotation;
        EXPECT_GT(pa.size(), 1000u);
        EXPECT_GT(pb.size(), 1000u);
    }
}

TEST(RenderMask, MaskedRectDrawsItsFillThroughTheMask) {
    auto r = offscreen(100, 100, 100, 100);
    auto flash = std::make_shared<Rect>(60, 60);
    flash->x = flash->y = 50;
    flash->fill = {200, 200, 200, 255};
    flash->mask = squareMask(10);
    flash->maskScaleX = 2;  // 40 wide, 20 high
    r->draw(*flash);
    const Pixels p = read(*r);
    EXPECT_EQ(p.count([](Rgba c) { return c.r == 200; }), 40 * 20);
    EXPECT_EQ(p.at(31, 41).r, 200);
    EXPECT_TRUE(p.isBlack(50, 35));
}

TEST(RenderMask, TrianglesThatLookLikeHalvesOfARectangleAreDrawnAsTheyAre) {
    // Two triangles in a row sharing an edge, the second the lower half of the square from
    // (50, 50) to (70, 70): the software renderer would take them for a rectangle and fill
    // the square instead, dropping the first triangle (to the left of x = 50).
    auto mask = std::make_shared<Mask>();
    mask->outline = {{0, 0}, {10, 10}, {0, 10}, {-10, 5}};
    mask->triangles = {2, 3, 0, 0, 1, 2};  // both turning the outline's way
    mask->width = mask->height = 20;
    TempDir dir;
    const std::string path = dir.file("white.png");
    writePicture(path, 40, 40, [](int, int) { return 0xFFFFFFFFu; });
    for (bool picture : {false, true}) {
        auto r = offscreen(100, 100, 100, 100);
        Display display(*r);
        std::shared_ptr<SizedObject> obj;
        if (picture) {
            auto img = display.newImage(path);
            img->width = img->height = 60;
            obj = img;
        } else {
            auto rect = std::make_shared<Rect>(60, 60);
            rect->fill = {255, 255, 255, 255};
            obj = rect;
        }
        obj->x = obj->y = 50;
        obj->mask = mask;
        obj->maskScaleX = obj->maskScaleY = 2;
        r->draw(*obj);
        const Pixels p = read(*r);
        const char* what = picture ? "picture" : "fill";
        EXPECT_FALSE(p.isBlack(40, 60)) << what << ": the first triangle";
        EXPECT_FALSE(p.isBlack(55, 66)) << what << ": the second triangle";
        EXPECT_TRUE(p.isBlack(65, 53)) << what << ": above the second triangle, outside the mask";
        EXPECT_NEAR(p.count([](Rgba c) { return c.r > 0; }), 400, 20) << what;
    }
}

TEST(RenderMask, MaskedPictureShowsTheTexelsThePlainPictureShows) {
    // every texel names itself: red twice its column, green four times its row
    TempDir dir;
    const std::string path = dir.file("grid.png");
    writePicture(path, 100, 60, [](int x, int y) { return 0xFF000000u | std::uint32_t(2 * x) << 16 | std::uint32_t(4 * y) << 8; });
    std::vector<Vec2> oval;
    for (int i = 0; i < 64; ++i) {
        const double a = 2 * M_PI * i / 64;
        oval.push_back({float(44 * std::cos(a)), float(26 * std::sin(a))});
    }
    auto r = offscreen(200, 100, 200, 100);
    Display display(*r);
    auto img = display.newImage(path);
    img->width = 93;  // shrunk, so texels are skipped here and there
    img->height = 56;
    img->x = 100.3f;
    img->y = 50.4f;
    r->draw(*img);
    const Pixels plain = read(*r);
    img->mask = Mask::fromPolygon(oval, 93, 56);
    r->draw(*img);
    const Pixels masked = read(*r);
    int inside = 0, exact = 0, worst = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            if (masked.isBlack(x, y)) continue;
            ++inside;
            const int dx = std::abs(masked.at(x, y).r - plain.at(x, y).r) / 2;
            const int dy = std::abs(masked.at(x, y).g - plain.at(x, y).g) / 4;
            worst = std::max({worst, dx, dy});
            exact += dx == 0 && dy == 0;
        }
    EXPECT_GT(inside, 3000);
    EXPECT_LE(worst, 1);  // a texel beside at most, never two
    EXPECT_GT(double(exact) / inside, 0.85);
}
