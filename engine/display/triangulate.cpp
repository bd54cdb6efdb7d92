#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/display/display-object.hpp"

namespace engine {

namespace {

double cross(Vec2 a, Vec2 b, Vec2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// True when p lies inside or on the triangle abc (abc counter-clockwise in the math sense).
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

bool samePoint(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

bool shareAnEdge(const int* a, const int* b) {
    int common = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) common += a[i] == b[j];
    return common == 2;
}

}  // namespace

int spreadTriangles(int* idx, std::size_t count) {
    const std::size_t n = count / 3;
    auto tri = [&](std::size_t k) { return idx + 3 * k; };
    auto fitsBetween = [&](const int* t, std::size_t before, std::size_t after, std::size_t end) {
        // before/after: neighbours in [0, end), n (none) when past either end
        return (before >= end || !shareAnEdge(tri(before), t)) && (after >= end || !shareAnEdge(t, tri(after)));
    };
    int left = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!shareAnEdge(tri(i - 1), tri(i))) continue;
        // a later triangle that does not touch the previous one takes this place; the one it
        // displaces is checked when the walk gets there
        std::size_t j = i + 1;
        while (j < n && shareAnEdge(tri(i - 1), tri(j))) ++j;
        if (j < n) {
            std::swap_ranges(tri(i), tri(i) + 3, tri(j));
            continue;
        }
        // every later one touches it (the last few of a strip): move this one back into a gap
        // of the part already in order, where it touches neither side
        std::size_t gap = i;
        for (std::size_t g = 0; g < i && gap == i; ++g)
            if (fitsBetween(tri(i), g == 0 ? n : g - 1, g, i)) gap = g;
        if (gap == i) {
            ++left;
            continue;
        }
        // the part up to i stays in order; the triangle now at i meets the next one below
        std::rotate(tri(gap), tri(i), tri(i) + 3);
    }
    return left;
}

// Ear clipping. Collinear vertices are never cut as ear tips while a proper ear exists, so
// they stay corners of real triangles: after vertices are snapped to pixels a zero-area
// sliver along an edge could turn inside out and overlap a neighbour.
std::vector<int> triangulate(const std::vector<Vec2>& polygon) {
    std::vector<int> out;
    const int n = int(polygon.size());
    if (n < 3) return out;

    double area2 = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 a = polygon[std::size_t(i)], b = polygon[std::size_t((i + 1) % n)];
        area2 += double(a.x) * b.y - double(b.x) * a.y;
    }
    std::vector<int> ring(static_cast<std::size_t>(n));
    std::iota(ring.begin(), ring.end(), 0);
    const bool reversed = area2 < 0;
    if (reversed) std::reverse(ring.begin(), ring.end());  // work in one winding
    // triangles come out in the caller's winding
    auto emit = [&](int a, int b, int c) {
        out.push_back(reversed ? c : a);
        out.push_back(b);
        out.push_back(reversed ? a : c);
    };
    out.reserve(std::size_t(3 * (n - 2)));

    auto pt = [&](int idx) { return polygon[std::size_t(idx)]; };
    auto isEar = [&](std::size_t i) {
        const std::size_t m = ring.size();
        const int ip = ring[(i + m - 1) % m], ic = ring[i], in = ring[(i + 1) % m];
        const Vec2 a = pt(ip), b = pt(ic), c = pt(in);
        if (cross(a, b, c) <= 0) return false;  // reflex or collinear
        for (std::size_t k = 0; k < m; ++k) {
            const int v = ring[k];
            if (v == ip || v == ic || v == in) continue;
            const Vec2 p = pt(v);
            // a duplicate of a corner (a polygon touching itself) does not block the ear
            if (samePoint(p, a) || samePoint(p, b) || samePoint(p, c)) continue;
            if (inTriangle(p, a, b, c)) return false;
        }
        return true;
    };

    // Of all ears, the one with the smallest bounding box goes first: the outline's small
    // ears are cut before the interior, so no long sliver spans the piece. The software
    // rasteriser walks every triangle's bounding box, so this keeps frames cheap.
    auto boxArea = [&](std::size_t k) {
        const std::size_t m = ring.size();
        Bounds b;
        b.add(pt(ring[(k + m - 1) % m]));
        b.add(pt(ring[k]));
        b.add(pt(ring[(k + 1) % m]));
        return double(b.width()) * double(b.height());
    };
    std::vector<char> ear(ring.size());
    auto refreshAll = [&] {
        for (std::size_t k = 0; k < ring.size(); ++k) ear[k] = isEar(k);
    };
    refreshAll();
    bool refreshed = true;
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        std::size_t best = m;
        double bestArea = INFINITY;
        for (std::size_t k = 0; k < m; ++k)
            if (ear[k]) {
                const double a = boxArea(k);
                if (a < bestArea) { bestArea = a; best = k; }
            }
        if (best == m && !refreshed) {
            // cutting a vertex can unblock ears away from it too
            refreshAll();
            refreshed = true;
            continue;
        }
        if (best == m) {
            // No proper ear: only degenerate input (all collinear, self-touching) gets here.
            // Cut the flattest convex-or-straight vertex so the count stays n - 2.
            double bestScore = -INFINITY;
            best = 0;
            for (std::size_t k = 0; k < m; ++k) {
                const double c = cross(pt(ring[(k + m - 1) % m]), pt(ring[k]), pt(ring[(k + 1) % m]));
                const double score = c >= 0 ? -c : c - 1e30;  // prefer straight, then convex
                if (score > bestScore) { bestScore = score; best = k; }
            }
        }
        emit(ring[(best + m - 1) % m], ring[best], ring[(best + 1) % m]);
        ring.erase(ring.begin() + std::ptrdiff_t(best));
        ear.erase(ear.begin() + std::ptrdiff_t(best));
        const std::size_t left = (best + m - 2) % (m - 1), right = best % (m - 1);
        ear[left] = isEar(left);
        ear[right] = isEar(right);
        refreshed = false;
    }
    emit(ring[0], ring[1], ring[2]);
    spreadTriangles(out.data(), out.size());
    return out;
}

}  // namespace engine
