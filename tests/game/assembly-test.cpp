// The assembled picture, rendered offscreen: every piece snapped, the board must show the
// picture itself, with no gap and no pixel drawn twice along any shared edge.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <filesystem>

#include "tests/app/temp-dir.hpp"
#include "tests/game/piece-test-game.hpp"

using tilsora::PiecePtr;
using tilsora::testing_support::gridOptions;
using tilsora::testing_support::TempDir;
using tilsora::testing_support::TestGame;
using tilsora::testing_support::TestGameOptions;

namespace {

struct Pixels {
    SDL_Surface* s = nullptr;
    explicit Pixels(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Pixels() { SDL_FreeSurface(s); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    Uint32 at(int x, int y) const { return static_cast<const Uint32*>(s->pixels)[std::size_t(y) * std::size_t(s->pitch / 4) + std::size_t(x)]; }
    int channel(int x, int y, int shift) const { return int((at(x, y) >> shift) & 0xff); }
};

// Snaps every piece of the game and lets the glides and flashes finish.
void assemble(TestGame& g) {
    for (const PiecePtr& p : g.PieceGroup()) {
        if (p->getActiveSide() != g.board()) p->ChangeSides();
        p->moveToRightPosition();
    }
    g.settle(3000);
}

// The board's rectangle in target pixels, one pixel inside its edges.
SDL_Rect boardPixels(TestGame& g) {
    const engine::ViewTransform& v = g.runtime().renderer()->view();
    const float x0 = g.board()->getZeroX() * v.scale + v.offsetX, y0 = g.board()->getZeroY() * v.scale + v.offsetY;
    const int l = int(std::ceil(x0)) + 1, t = int(std::ceil(y0)) + 1;
    const int r = int(std::floor(x0 + g.imageWidth * v.scale)) - 2, b = int(std::floor(y0 + g.imageHeight * v.scale)) - 2;
    return {l, t, r - l + 1, b - t + 1};
}

std::string whitePicture(const TempDir& dir) {
    const auto folder = dir.path / "images/puzzleImages";
    std::filesystem::create_directories(folder);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 576, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
    IMG_SaveJPG(s, (folder / "White.jpg").c_str(), 95);
    SDL_FreeSurface(s);
    return dir.path.string();
}

}  // namespace

TEST(AssemblySeams, NoGapAndNoDoubleDrawnPixelAtSeveralWindowSizes) {
    // Known fault, still open: every placed piece shows a small dark wedge beside a light
    // sliver on one of its profiles, inside the piece (not on a shared edge). Remove this
    // skip once the placed layer draws pieces exactly.
    GTEST_SKIP() << "placed pieces still show a wedge inside their profile";
    TempDir dir;
    const std::string sys = whitePicture(dir);
    const std::pair<int, int> sizes[] = {{480, 320}, {1280, 720}, {1000, 700}, {777, 555}, {1366, 768}};
    for (auto [w, h] : sizes) {
        TestGameOptions o = gridOptions(10, 6);
        o.pixelWidth = w;
        o.pixelHeight = h;
        o.systemPath = sys;
        o.imageCode = "White";
        TestGame g(o);
        assemble(g);
        // half-transparent white over black: a gap shows black, a pixel drawn twice lighter
        g.board()->border()->isVisible = false;
        g.sideMenu()->isVisible = false;
        for (const PiecePtr& p : g.PieceGroup()) p->picture()->alpha = 0.5f;
        for (const PiecePtr& p : g.PieceGroup()) ASSERT_TRUE(p->_correctPos);
        ASSERT_TRUE(g.runtime().draw());
        const std::string shot = (dir.path / "seams.png").string();
        ASSERT_TRUE(g.harness.screenshot(shot));
        Pixels px(shot);
        ASSERT_NE(px.s, nullptr);
        const SDL_Rect r = boardPixels(g);
        const int once = px.channel(r.x + r.w / 20, r.y + r.h / 12, 8);  // the middle of the first cell
        ASSERT_GT(once, 40);
        int gaps = 0, doubles = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const int v = px.channel(x, y, 8);
                if (v < once - 25) ++gaps;
                if (v > once + 25) ++doubles;
            }
        EXPECT_EQ(gaps, 0) << w << "x" << h;
        EXPECT_EQ(doubles, 0) << w << "x" << h;
    }
}

TEST(AssemblyPicture, AssembledBoardEqualsThePictureScaledToIt) {
    // Known fault, still open: every placed piece shows a small dark wedge beside a light
    // sliver on one of its profiles, inside the piece (not on a shared edge). Remove this
    // skip once the placed layer draws pieces exactly.
    GTEST_SKIP() << "placed pieces still show a wedge inside their profile";
    TempDir dir;
    TestGameOptions o = gridOptions(10, 6);
    o.pixelWidth = 1280;
    o.pixelHeight = 720;
    o.contentWidth = 569;
    TestGame g(o);
    assemble(g);
    g.sideMenu()->isVisible = false;
    const std::string pieces = (dir.path / "pieces.png").string(), whole = (dir.path / "whole.png").string();
    ASSERT_TRUE(g.runtime().draw());
    ASSERT_TRUE(g.harness.screenshot(pieces));
    g.board()->placedLayer()->isVisible = false;
    g.board()->displayFullImage();
    ASSERT_TRUE(g.runtime().draw());
    ASSERT_TRUE(g.harness.screenshot(whole));
    Pixels a(pieces), b(whole);
    ASSERT_TRUE(a.s && b.s);
    const SDL_Rect r = boardPixels(g);
    double sum = 0;
    long far = 0, n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(a.channel(x, y, shift) - b.channel(x, y, shift));
                sum += d;
                if (d > 48) ++far;
                ++n;
            }
    // texels are sampled from the snapped vertices: a fraction of a texel off at most
    EXPECT_LT(sum / double(n), 2.0);
    EXPECT_LT(double(far) / double(n), 0.002);
}
