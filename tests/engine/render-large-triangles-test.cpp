// Large windows: a picture drawn as triangles (turned, or through a mask) covers thousands of
// pixels and reads far into a wide texture. The software rasteriser keeps its texel
// arithmetic in 32-bit integers; such a triangle used to overflow it and read outside the
// texture (a crash after the window was resized to 2560 x 1440).
#include <gtest/gtest.h>

#include "engine/render/display.hpp"
#include "engine/render/software-triangles.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// Left half red, right half blue.
bool writeHalves(const std::string& path, int w, int h) {
    return writePicture(path, w, h, [w](int x, int) { return x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu; });
}

}  // namespace

TEST(RenderLargeTriangles, ATurnedWidePictureOnALargeTargetShowsItsOwnPixels) {
    TempDir dir;
    const std::string path = dir.file("wide.png");
    ASSERT_TRUE(writeHalves(path, 4000, 2000));
    for (const float turn : {7.0f, 90.0f, 183.0f}) {
        SCOPED_TRACE(turn);
        auto r = offscreen(2560, 1440, 2560, 1440);
        Display display(*r);
        auto img = display.newImage(path);
        ASSERT_TRUE(img->loaded);
        img->x = 1280;
        img->y = 720;
        img->rotation = turn;
        img->xScale = img->yScale = 1.2f;
        r->draw(*img);
        const Pixels p = read(*r);
        // the halves lie either side of the centre, along the picture's turned width
        const float rad = turn * 3.14159265f / 180;
        const int dx = int(300 * std::cos(rad)), dy = int(300 * std::sin(rad));
        const Rgba left = p.at(1280 - dx, 720 - dy), right = p.at(1280 + dx, 720 + dy);
        EXPECT_GT(left.r, 200);
        EXPECT_LT(left.b, 60);
        EXPECT_GT(right.b, 200);
        EXPECT_LT(right.r, 60);
    }
}

// What is cut stays the picture it was: the parts cover the triangle's area exactly, each
// part is within range, and a small triangle or an upright rectangle is left alone.
TEST(RenderLargeTriangles, OnlyTrianglesOutOfRangeAreCutAndThePartsCoverThem) {
    auto vertex = [](float x, float y, float u, float v) {
        return SDL_Vertex{{x, y}, {255, 255, 255, 255}, {u, v}};
    };
    Mesh big;
    big.vertices = {vertex(-300, -200, 0, 0), vertex(2800, 100, 1, 0), vertex(200, 1700, 0, 1)};
    big.indices = {0, 1, 2};
    Mesh out;
    const Bounds target{0, 0, 2560, 1440};
    ASSERT_FALSE(withinSoftwareRange(big.vertices[0], big.vertices[1], big.vertices[2], 4096, 2048));
    ASSERT_TRUE(cutForSoftwareRaster(big, 4096, 2048, Bounds{}, out));
    double area = 0;
    for (std::size_t k = 0; k < out.indices.size(); k += 3) {
        const SDL_Vertex &a = out.vertices[std::size_t(out.indices[k])], &b = out.vertices[std::size_t(out.indices[k + 1])],
                         &c = out.vertices[std::size_t(out.indices[k + 2])];
        EXPECT_TRUE(withinSoftwareRange(a, b, c, 4096, 2048));
        area += std::abs(double(b.position.x - a.position.x) * (c.position.y - a.position.y) -
                         double(b.position.y - a.position.y) * (c.position.x - a.position.x)) / 2;
    }
    EXPECT_NEAR(area, (3100.0 * 1900 - 300 * 500) / 2, 1.0);
    // off the target, nothing of it is kept
    Mesh far = big;
    for (SDL_Vertex& v : far.vertices) v.position.x += 10000;
    ASSERT_TRUE(cutForSoftwareRaster(far, 4096, 2048, target, out));
    EXPECT_TRUE(out.indices.empty());

    Mesh small;
    small.vertices = {vertex(10, 10, 0, 0), vertex(60, 10, 0.01f, 0), vertex(10, 60, 0, 0.01f)};
    small.indices = {0, 1, 2};
    EXPECT_FALSE(cutForSoftwareRaster(small, 4096, 2048, target, out));
    Mesh rect;  // copied by SDL as a rectangle, however large
    rect.vertices = {vertex(0, 0, 0, 0), vertex(2560, 0, 1, 0), vertex(2560, 1440, 1, 1), vertex(0, 1440, 0, 1)};
    rect.indices = {0, 1, 2, 0, 2, 3};
    EXPECT_FALSE(cutForSoftwareRaster(rect, 4096, 2048, target, out));
}
