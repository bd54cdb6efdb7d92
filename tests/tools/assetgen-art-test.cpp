// The drawn art does its job: masks cut exactly, pieces interlock, pictures can be solved.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <random>
#include <vector>

#include "game/piece-shape.hpp"

namespace {

const std::string kRes = TILSORA_RESOURCES_DIR;

// Greyscale (mask) or luminance values of an image, 0..1, row-major.
struct Gray {
    int w = 0, h = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[size_t(y) * w + x]; }
};

// An image that cannot be loaded gives an empty Gray, so callers check w before they use at(),
// which has no bounds check.
Gray loadGray(const std::string& path) {
    Gray g;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return g;
    // One known layout whatever the file holds: four bytes a pixel, in the order R, G, B, A. Alpha
    // is not used in the sum below.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    g.w = s->w;
    g.h = s->h;
    g.v.resize(size_t(g.w) * g.h);
    for (int y = 0; y < g.h; ++y) {
        // Rows are found by pitch, not by width * 4, because a surface may pad its rows.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < g.w; ++x)
            g.v[size_t(y) * g.w + x] = (0.299f * row[x * 4] + 0.587f * row[x * 4 + 1] + 0.114f * row[x * 4 + 2]) / 255.0f;
    }
    SDL_FreeSurface(s);
    return g;
}

// The shoelace sum, with the last point joined back to the first. The sign follows the direction
// of the outline: (0,0), (1,0), (1,1), (0,1) adds up to 2 and gives +1, the reverse order -1. The
// mask test compares the signed value, so outlines must run in the positive direction.
double polygonArea(const std::vector<tilsora::ShapePoint>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& q = p[(i + 1) % p.size()];
        a += double(p[i].x) * q.y - double(q.x) * p[i].y;
    }
    return a / 2;
}

}  // namespace

TEST(AssetgenArt, EveryMaskStaysInItsSquareAndCoversItsOutline) {
    for (const std::string& code : tilsora::allPieceCodes()) {
        const Gray m = loadGray(kRes + "/images/masks/Mask - " + code + ".png");
        ASSERT_EQ(m.w, 180) << code;
        // Each pixel adds its brightness, so a half-covered pixel on the anti-aliased edge counts
        // as half and the sum can be compared with an area in pixels.
        double sum = 0, rim = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 180; ++x) {
                sum += m.at(x, y);
                if (x == 0 || y == 0 || x == 179 || y == 179) rim += m.at(x, y);
            }
        EXPECT_EQ(rim, 0) << code;  // nothing reaches the square's edge
        // The white area is the outline's area, and the cell's corners and centre are inside.
        EXPECT_NEAR(sum, polygonArea(tilsora::pieceOutline(*tilsora::parsePieceCode(code))), 20) << code;
        // The cell is the 100 pixels from 40 to 139 in the 180 pixel square, with 40 on each side
        // for tabs. The corner samples lie two pixels inside it, at 42 and 137.
        for (auto [x, y] : {std::pair{42, 42}, {137, 42}, {42, 137}, {137, 137}, {90, 90}}) EXPECT_GT(m.at(x, y), 0.99f) << code;
    }
}

// Cuts a random 10 by 6 puzzle, adds each piece's mask into one canvas at its place, and expects a
// sum of 1 inside the picture and 0 around it.
TEST(AssetgenArt, AssembledMasksCoverTheWholePictureExactlyOnce) {
    const int cols = 10, rows = 6, cell = 100, pad = 40;
    const int W = cols * cell + 2 * pad, H = rows * cell + 2 * pad;
    std::vector<float> cover(size_t(W) * H, 0.0f);
    // The raw generator output is fixed by the standard and used with % 4, so this cut is the same
    // on every platform.
    std::mt19937 rng(20240601);
    const int choices[] = {1, 2, -2, -1};
    // Each piece draws its right and bottom side, 0 at the picture's border. Both are stored
    // column by column, at i * rows + j.
    std::vector<int> right(cols * rows), bottom(cols * rows);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            right[i * rows + j] = i == cols - 1 ? 0 : choices[rng() % 4];
            bottom[i * rows + j] = j == rows - 1 ? 0 : choices[rng() % 4];
        }
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            // The other two sides come from the neighbours with the sign turned round, so the two
            // pieces at an edge fit each other. If the piece above has bottom 2, this one gets -2
            // in the first place.
            const tilsora::PieceSides s{j ? -bottom[i * rows + j - 1] : 0, bottom[i * rows + j], i ? -right[(i - 1) * rows + j] : 0,
                                        right[i * rows + j]};
            const Gray m = loadGray(kRes + "/images/masks/Mask - " + tilsora::pieceCode(s) + ".png");
            ASSERT_EQ(m.w, 180);
            // The 40 is the mask's own margin. As pad is 40 too, the first mask starts at 0 and
            // the last ends at 940 + 140 = 1080, exactly W; a smaller pad would write outside the
            // canvas.
            const int ox = pad + i * cell - 40, oy = pad + j * cell - 40;
            for (int y = 0; y < 180; ++y)
                for (int x = 0; x < 180; ++x) cover[size_t(oy + y) * W + ox + x] += m.at(x, y);
        }
    size_t off = 0, outside = 0;
    float worst = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float c = cover[size_t(y) * W + x];
            const bool in = x >= pad && x < W - pad && y >= pad && y < H - pad;
            if (!in) {
                outside += c > 0.01f;
                continue;
            }
            worst = std::max(worst, std::fabs(c - 1.0f));
            off += std::fabs(c - 1.0f) > 0.1f;
        }
    EXPECT_EQ(outside, 0u);
    // A real gap sums to 0 and a double cover to 2, both an error of 1, well over this limit.
    EXPECT_LT(worst, 0.5f);  // no gap and no double cover, only the anti-aliased rim differs
    // At most 0.2% of the 600000 picture pixels, so fewer than 1200, may be off by more than 0.1.
    EXPECT_LT(double(off) / (cols * cell * rows * cell), 0.002);
}

TEST(AssetgenArt, EveryCellOfTheHardestCutShowsItsOwnDetail) {
    const char* cats[] = {"Animals", "Butterflies", "Cars", "Landscapes", "Music", "Nature", "Spiders", "Universe", "Urban"};
    const int cols = 10, rows = 6, grid = 8;
    // Thresholds on the 0..1 luminance scale: a visible texture, and a visible change of
    // layout from one cell to the next.
    const double minDetail = 0.02, minDifference = 0.01;
    // Start values above what a normal cell gives: the spread of values in 0..1 cannot exceed 0.5.
    double leastDetail = 1, leastDifference = 1;
    std::string flattest, mostAlike, flat, alike;
    for (const char* cat : cats)
        for (int n = 1; n <= 5; ++n) {
            const std::string title = std::string(cat) + "0" + std::to_string(n);
            const Gray g = loadGray(kRes + "/images/puzzleImages/" + title + ".jpg");
            ASSERT_EQ(g.w, 1024) << title;
            // Per cell: the spread of luminance, and an 8 x 8 thumbnail to compare neighbours.
            std::vector<std::vector<double>> thumbs(cols * rows);
            for (int i = 0; i < cols; ++i)
                for (int j = 0; j < rows; ++j) {
                    // Each end is computed like the next cell's start, so no pixel is skipped or
                    // counted twice though 1024 does not divide by 10: column 1 is 102..203,
                    // column 2 is 204..306.
                    const int x0 = i * g.w / cols, x1 = (i + 1) * g.w / cols, y0 = j * g.h / rows, y1 = (j + 1) * g.h / rows;
                    double s = 0, s2 = 0;
                    std::vector<double> t(grid * grid, 0.0);
                    std::vector<int> count(grid * grid, 0);
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x) {
                            const double v = g.at(x, y);
                            s += v;
                            s2 += v * v;
                            // Scales the offset in the cell to 0..7 on each axis. In a cell 102
                            // wide the last offset gives 101 * 8 / 102 = 7, so the index stays
                            // within the thumbnail.
                            const int k = ((y - y0) * grid / (y1 - y0)) * grid + (x - x0) * grid / (x1 - x0);
                            t[size_t(k)] += v;
                            ++count[size_t(k)];
                        }
                    // Rounding can push the variance of a flat cell just below zero. Without the
                    // max the root would be NaN, which fails both comparisons below, and the flat
                    // cell would go unreported.
                    const double px = double(x1 - x0) * (y1 - y0), sd = std::sqrt(std::max(0.0, s2 / px - (s / px) * (s / px)));
                    const std::string where = title + " cell " + std::to_string(i) + "," + std::to_string(j);
                    if (sd < leastDetail) { leastDetail = sd; flattest = where; }
                    if (sd <= minDetail) flat += where + "; ";
                    for (size_t k = 0; k < t.size(); ++k) t[k] /= std::max(1, count[k]);
                    thumbs[size_t(i * rows + j)] = t;
                }
            auto diff = [&](int a, int b) {
                double d = 0;
                for (int k = 0; k < grid * grid; ++k) d += std::fabs(thumbs[size_t(a)][size_t(k)] - thumbs[size_t(b)][size_t(k)]);
                return d / (grid * grid);
            };
            for (int i = 0; i < cols; ++i)
                for (int j = 0; j < rows; ++j) {
                    const int me = i * rows + j;
                    // Right and lower neighbour only, -1 where there is none; the left and upper
                    // pairs were compared from the other cell. That makes 54 + 50 = 104 pairs a
                    // picture.
                    for (int other : {i + 1 < cols ? me + rows : -1, j + 1 < rows ? me + 1 : -1}) {
                        if (other < 0) continue;
                        const double d = diff(me, other);
                        const std::string where = title + " cell " + std::to_string(i) + "," + std::to_string(j);
                        if (d < leastDifference) { leastDifference = d; mostAlike = where; }
                        if (d <= minDifference) alike += where + "; ";
                    }
                }
        }
    EXPECT_GT(leastDetail, minDetail) << "flat cells: " << flat;
    EXPECT_GT(leastDifference, minDifference) << "cells like their neighbour: " << alike;
    // Printed on success too, to show how near the pictures are to the thresholds.
    std::printf("least detail %.4f (%s), least neighbour difference %.4f (%s)\n", leastDetail, flattest.c_str(), leastDifference,
                mostAlike.c_str());
}
