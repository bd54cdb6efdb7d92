/*
 * Checks the jigsaw cut as text and as plain geometry: side values turned into codes and back, the
 * set of codes a grid can need, and the polygon pieceOutline builds for each. Values and codes run
 * in the order top, bottom, left, right, and negating a value turns a tab into the socket that
 * fits it. The helpers measure polygons by signed area and by crossing edges; profileArea isolates
 * a single tab, from which the area of a whole outline is predicted. Coordinates put a cell of 100
 * x 100 units around the origin.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/piece-shape.hpp"

using namespace tilsora;

namespace {

// Shoelace sum over the closed polygon: the modulo joins the last point to the first, so callers
// pass no repeated closing point. An empty polygon gives 0.
double signedArea(const std::vector<ShapePoint>& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const ShapePoint& p = poly[i];
        const ShapePoint& q = poly[(i + 1) % poly.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

double cross(ShapePoint o, ShapePoint a, ShapePoint b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Each segment must have its ends on strictly opposite sides of the other's line. Touching at an
// end point or lying along the same line gives a zero and counts as no crossing.
bool segmentsCross(ShapePoint a, ShapePoint b, ShapePoint c, ShapePoint d) {
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Area one profile adds outside the straight side (positive for "M").
double profileArea(int value) {
    const PieceSides flat{};
    PieceSides one{};
    one.top = value;
    return signedArea(pieceOutline(one)) - signedArea(pieceOutline(flat));
}

}  // namespace

TEST(PieceShape, CodesRoundTripAndRejectMalformedText) {
    const std::pair<int, const char*> sides[] = {{-2, "F2"}, {-1, "F1"}, {0, "B0"}, {1, "M1"}, {2, "M2"}};
    for (auto [v, code] : sides) {
        EXPECT_EQ(sideCode(v), code);
        EXPECT_EQ(parseSideCode(code), v);
    }
    EXPECT_EQ(sideCode(3), "");
    EXPECT_EQ(pieceCode({0, 1, 0, -2}), "B0-M1-B0-F2");
    EXPECT_EQ(parsePieceCode("B0-M1-B0-F2"), (PieceSides{0, 1, 0, -2}));
    for (const char* bad : {"", "B0-M1-B0", "B0-M1-B0-F3", "B0_M1_B0_F2", "b0-m1-b0-f2", "B0-M1-B0-F2-", "../M1-B0-F2"})
        EXPECT_FALSE(parsePieceCode(bad).has_value()) << bad;
}

TEST(PieceShape, AllCodesAreTheOnesAGridCanProduce) {
    const auto codes = allPieceCodes();
    // Top and bottom have 5 x 5 pairs of values, less the one where both are flat, which leaves
    // 24; left and right likewise, so 24 x 24 = 576.
    ASSERT_EQ(codes.size(), 576u);
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), 576u);
    for (const std::string& c : codes) {
        const auto s = parsePieceCode(c);
        ASSERT_TRUE(s) << c;
        EXPECT_FALSE(s->top == 0 && s->bottom == 0) << c;
        EXPECT_FALSE(s->left == 0 && s->right == 0) << c;
    }
    // Every piece of a 10 x 6 grid, whatever its random sides, has one of these codes.
    const std::set<std::string> known(codes.begin(), codes.end());
    for (int top : {0, 1}) for (int left : {0, -2}) for (int bottom : {0, 2}) for (int right : {0, -1}) {
        if ((top == 0 && bottom == 0) || (left == 0 && right == 0)) continue;
        EXPECT_TRUE(known.count(pieceCode({top, bottom, left, right})));
    }
}

TEST(PieceShape, EveryOutlineIsASimpleClockwisePolygonWithinItsSquare) {
    const double tab1 = profileArea(1), tab2 = profileArea(2);
    EXPECT_GT(tab1, 300);
    EXPECT_GT(tab2, 300);
    EXPECT_NEAR(profileArea(-1), -tab1, 1e-3);  // "F" is the exact negative of "M"
    EXPECT_NEAR(profileArea(-2), -tab2, 1e-3);
    size_t most = 0;
    for (const std::string& code : allPieceCodes()) {
        const PieceSides s = *parsePieceCode(code);
        const auto poly = pieceOutline(s);
        most = std::max(most, poly.size());
        ASSERT_GE(poly.size(), 4u);
        EXPECT_NE(poly.front(), poly.back()) << code;
        for (const ShapePoint& p : poly) {
            ASSERT_LE(std::fabs(p.x), kCellHalf + kMaxReach - 2) << code;
            ASSERT_LE(std::fabs(p.y), kCellHalf + kMaxReach - 2) << code;
        }
        // Clockwise on screen (y down) means a positive shoelace sum, and the area is the
        // cell plus every "M" tab minus every "F" socket.
        double expected = 10000;
        // For top F1, bottom M2, left flat and right M1 this gives 10000 - tab1 + tab2 + tab1 =
        // 10000 + tab2.
        for (int v : {s.top, s.bottom, s.left, s.right}) expected += v == 0 ? 0 : (v > 0 ? 1 : -1) * (std::abs(v) == 1 ? tab1 : tab2);
        EXPECT_NEAR(signedArea(poly), expected, 1e-2) << code;
        const size_t n = poly.size();
        // Starting j at i + 2 leaves out the edge itself and the next one, which shares a point
        // with it.
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
                ASSERT_FALSE(segmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n]))
                    << code << " edges " << i << " and " << j;
            }
    }
    EXPECT_LE(most, 120u);
    EXPECT_GE(most, 90u);
}

TEST(PieceShape, SharedSidesAreTheSamePolylineForBothNeighbours) {
    // The points strictly between two corners of the outline, in outline order.
    auto between = [](const std::vector<ShapePoint>& poly, ShapePoint from, ShapePoint to) {
        const auto a = std::find(poly.begin(), poly.end(), from);
        const auto b = std::find(poly.begin(), poly.end(), to);
        EXPECT_TRUE(a != poly.end() && b != poly.end());
        std::vector<ShapePoint> out;
        if (a == poly.end() || b == poly.end()) return out;
        for (auto it = a + 1; it != b; it = (it + 1 == poly.end()) ? poly.begin() : it + 1) out.push_back(*it);
        return out;
    };
    const float h = kCellHalf;
    // A piece's right side against its right neighbour's left side, and its bottom side
    // against the piece below: shifted by one cell, the points must be identical.
    for (int v : {-2, -1, 1, 2}) {
        // An outline runs down its right side but up its left one, hence the swapped corners and
        // the reversal. The other three sides differ between the two pieces, so a shared side that
        // depended on them would show up here.
        const auto right = between(pieceOutline({1, 2, -1, v}), {h, -h}, {h, h});
        auto left = between(pieceOutline({-2, 1, -v, 2}), {-h, h}, {-h, -h});
        std::reverse(left.begin(), left.end());
        ASSERT_GT(right.size(), 10u);
        ASSERT_EQ(right.size(), left.size()) << v;
        for (size_t i = 0; i < right.size(); ++i) {
            // Compared exactly, with no tolerance: a rounding difference between the two sides
            // already fails.
            EXPECT_EQ(right[i].x, left[i].x + 100.0f) << v << " point " << i;
            EXPECT_EQ(right[i].y, left[i].y) << v << " point " << i;
        }
        const auto bottom = between(pieceOutline({1, v, 2, 1}), {h, h}, {-h, h});
        auto top = between(pieceOutline({-v, -1, 1, 2}), {-h, -h}, {h, -h});
        std::reverse(top.begin(), top.end());
        ASSERT_EQ(bottom.size(), top.size()) << v;
        for (size_t i = 0; i < bottom.size(); ++i) {
            EXPECT_EQ(bottom[i].x, top[i].x) << v << " point " << i;
            EXPECT_EQ(bottom[i].y, top[i].y + 100.0f) << v << " point " << i;
        }
    }
}
