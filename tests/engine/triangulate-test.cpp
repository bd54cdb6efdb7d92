#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/display/display-object.hpp"

using namespace engine;

namespace {

// Shoelace sum, with the last point joined back to the first by the modulo. The sign tells the
// winding: the square (0,0) (10,0) (10,10) (0,10) sums to 200 and gives 100, the same points
// reversed give -100.
double signedArea(const std::vector<Vec2>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a / 2;
}

// Checks n - 2 triangles, all turning the polygon's way, areas adding up to the polygon's.
void expectValid(const std::vector<Vec2>& poly, const char* name) {
    const std::vector<int> t = triangulate(poly);
    // A fatal assertion leaves only this helper, so the caller goes on to its next polygon. The
    // subtraction is unsigned: poly needs at least two points or the expected count wraps round.
    ASSERT_EQ(t.size(), 3 * (poly.size() - 2)) << name;
    const double total = signedArea(poly);
    double sum = 0;
    for (std::size_t k = 0; k < t.size(); k += 3) {
        // The cast turns a negative index into a huge one, so a single comparison covers both
        // ends. It has to come before the corners are looked up in poly.
        for (int j = 0; j < 3; ++j) ASSERT_LT(std::size_t(t[k + std::size_t(j)]), poly.size()) << name;
        const double a = signedArea({poly[std::size_t(t[k])], poly[std::size_t(t[k + 1])], poly[std::size_t(t[k + 2])]});
        // Multiplying by the sign of the total lets one check serve both windings: -50 in a
        // clockwise polygon becomes 50. A zero-area triangle passes here.
        EXPECT_GE(a * (total > 0 ? 1 : -1), -1e-9) << name << ": triangle " << k / 3 << " turned over";
        sum += std::fabs(a);
    }
    EXPECT_NEAR(sum, std::fabs(total), 1e-6 * std::fabs(total) + 1e-9) << name;
}

std::vector<Vec2> wavyPiece(int points, bool clockwise) {
    // a star-like outline: deep notches make many reflex corners
    std::vector<Vec2> p;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * i / points;
        // The radius stays between 26 and 74 while the angle only grows, so the outline cannot
        // cross itself.
        const double r = 50 + 18 * std::sin(5 * a) + 6 * std::sin(17 * a);
        p.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    if (clockwise) std::reverse(p.begin(), p.end());
    return p;
}

}  // namespace

TEST(Triangulate, SimplePolygonsOfEitherWinding) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<Vec2> squareCw(square.rbegin(), square.rend());
    const std::vector<Vec2> concave{{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}};  // an arrow head
    const std::vector<Vec2> comb{{0, 0}, {30, 0}, {30, 10}, {25, 10}, {25, 2}, {20, 2}, {20, 10},
                                 {15, 10}, {15, 2}, {10, 2}, {10, 10}, {0, 10}};
    // collinear points along the edges, as straight picture borders are flattened
    const std::vector<Vec2> collinear{{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {20, 5}, {20, 10},
                                      {10, 10}, {0, 10}, {0, 5}};
    // The point (1, 0) lies on the bottom edge, so the only cut without a flat triangle runs from
    // it to the apex.
    const std::vector<Vec2> triangleWithMidpoints{{0, 0}, {1, 0}, {2, 0}, {1, 1}};
    expectValid(square, "square");
    expectValid(squareCw, "clockwise square");
    expectValid(concave, "concave");
    expectValid(comb, "comb");
    expectValid(collinear, "collinear");
    expectValid(triangleWithMidpoints, "triangle with a midpoint");
    expectValid(wavyPiece(120, false), "wavy");
    expectValid(wavyPiece(120, true), "wavy clockwise");
}

TEST(Triangulate, CollinearPointsAreNeverEarTips) {
    // a cut vertex in the middle of a straight edge would leave a zero-area sliver
    const std::vector<Vec2> poly{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<int> t = triangulate(poly);
    for (std::size_t k = 0; k < t.size(); k += 3) {
        const Vec2 a = poly[std::size_t(t[k])], b = poly[std::size_t(t[k + 1])], c = poly[std::size_t(t[k + 2])];
        // Twice the triangle's area. Corners 0, 1, 2 would give exactly 0, as these small whole
        // coordinates have no rounding error.
        EXPECT_GT(std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)), 0) << "triangle " << k / 3;
    }
}

TEST(Triangulate, DegenerateInputGivesWhatItCan) {
    EXPECT_TRUE(triangulate({}).empty());
    EXPECT_TRUE(triangulate({{0, 0}, {1, 1}}).empty());
    EXPECT_EQ(triangulate({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).size(), 6u);  // all on one line: still n - 2
    auto m = Mask::fromPolygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 2, 2);
    EXPECT_EQ(m->triangles.size(), 6u);
}

TEST(Triangulate, NoTwoTrianglesInARowShareAnEdge) {
    // Compares indices, not positions. With three different corners in each triangle, a count of 2
    // means a common edge.
    auto sharedCorners = [](const int* a, const int* b) {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) n += a[i] == b[j];
        return n;
    };
    auto pairsSharingAnEdge = [&](const std::vector<int>& t) {
        int n = 0;
        for (std::size_t k = 3; k + 2 < t.size(); k += 3) n += sharedCorners(&t[k - 3], &t[k]) == 2;
        return n;
    };
    // ear clipping cuts neighbouring ears one after the other; the order is spread afterwards
    EXPECT_EQ(pairsSharingAnEdge(triangulate(wavyPiece(120, false))), 0);
    EXPECT_EQ(pairsSharingAnEdge(triangulate(wavyPiece(40, true))), 0);

    struct Case {
        const char* name;
        std::vector<int> triangles;
        int left;  // pairs left sharing an edge
    };
    std::vector<int> fan;  // every triangle shares an edge with the next
    for (int i = 1; i + 1 < 10; ++i) fan.insert(fan.end(), {0, i, i + 1});
    // The two halves of the square share corners 0 and 2 and have no third triangle to go between
    // them, so one pair must remain. In the strip, triangles two places apart share one corner at
    // most.
    const Case cases[] = {
        {"fan of a convex outline", fan, 0},
        {"strip of six", {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6, 5, 6, 7}, 0},
        {"two halves of a square", {0, 1, 2, 0, 2, 3}, 1},
        {"apart already", {0, 1, 2, 3, 4, 5}, 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        // spreadTriangles reorders in place, so it works on a copy and the case keeps the original
        // for the comparison below.
        std::vector<int> t = c.triangles;
        EXPECT_EQ(spreadTriangles(t.data(), t.size()), c.left) << c.name;
        EXPECT_EQ(pairsSharingAnEdge(t), c.left) << c.name;
        // the same triangles, corners in the same turn
        auto key = [](const std::vector<int>& v) {
            std::vector<std::array<int, 3>> out;
            for (std::size_t k = 0; k + 2 < v.size(); k += 3) out.push_back({v[k], v[k + 1], v[k + 2]});
            // Only the order of triangles is evened out. Corners within a triangle stay as they
            // are, so one that starts at another corner counts as changed.
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(key(t), key(c.triangles)) << c.name;
    }
}

// The renderer keeps a snapped outline's triangles by its shape, found again when the outline
// has moved by whole pixels: for whole-pixel points that holds only if the triangulation
// gives the same triangles wherever the outline lies.
TEST(Triangulate, AnOutlineOfWholePixelsGivesTheSameTrianglesWhereverItIsMoved) {
    // a piece's outline snapped to whole pixels at a few turns: collinear runs, repeated
    // corners and, turned, points that snapping folded inwards
    std::vector<std::vector<Vec2>> outlines;
    for (float turn : {0.0f, 7.0f, 33.0f, 90.0f}) {
        std::vector<Vec2> o;
        for (int k = 0; k < 48; ++k) {
            const float a = float(k) / 48 * 6.2831853f;
            const float r = 20 + 6 * std::sin(3 * a) + (k % 12 == 3 ? 9 : 0);
            const float c = std::cos(a + turn / 57.29578f), s = std::sin(a + turn / 57.29578f);
            o.push_back({std::floor(r * c + 0.5f), std::floor(r * s + 0.5f)});
        }
        outlines.push_back(o);
    }
    for (std::size_t n = 0; n < outlines.size(); ++n) {
        const std::vector<int> here = triangulate(outlines[n]);
        for (Vec2 by : {Vec2{1, 0}, Vec2{-37, 211}, Vec2{1919, 1079}, Vec2{-50000, 70000}}) {
            std::vector<Vec2> moved = outlines[n];
            for (Vec2& p : moved) p = {p.x + by.x, p.y + by.y};
            EXPECT_EQ(triangulate(moved), here) << n << " by " << by.x << "," << by.y;
        }
    }
}
