// The assembled picture, rendered offscreen: every piece snapped, the board must show the
// picture itself, with no gap and no pixel drawn twice along any shared edge.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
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
    TempDir dir;
    // the picture shrunk a little (1024 texels on 979 pixels) and a little more
    const std::pair<int, int> sizes[] = {{1280, 720}, {1000, 700}};
    for (auto [w, h] : sizes) {
        TestGameOptions o = gridOptions(10, 6);
        o.pixelWidth = w;
        o.pixelHeight = h;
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
        // The whole picture is stretched at pixel centres; a piece's triangles take whole
        // texels at their corners, so a pixel may show the texel beside the one the picture
        // shows there. Every pixel must match the picture at its place or one pixel away: a
        // missing or doubled triangle, a gap or a piece out of its place matches nothing near.
        auto differs = [&](int x, int y, int dx, int dy) {
            int m = 0;
            for (int shift : {0, 8, 16})
                m = std::max(m, std::abs(a.channel(x, y, shift) - b.channel(x + dx, y + dy, shift)));
            return m;
        };
        double sum = 0;
        long unmatched = 0, n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                for (int shift : {0, 8, 16}) sum += std::abs(a.channel(x, y, shift) - b.channel(x, y, shift));
                int best = 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) best = std::min(best, differs(x, y, dx, dy));
                if (best > 48) ++unmatched;
                ++n;
            }
        EXPECT_LT(sum / double(3 * n), 3.5) << w << "x" << h;
        // a line one texel thin may fall between the picture's samples but not the piece's
        EXPECT_LT(double(unmatched) / double(n), 0.0005) << unmatched << " of " << n << " at " << w << "x" << h;
    }
}
