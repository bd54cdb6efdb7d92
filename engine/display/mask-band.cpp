// Bands along a contour: the strip an outline image has its ink in, so the image can be
// drawn there alone instead of as a whole, mostly transparent square.
#include <algorithm>
#include <cmath>

#include "engine/display/display-object.hpp"

namespace engine {

namespace {

// Points the band follows: the contour thinned until no dropped point lies further than
// `tolerance` from the chord that replaces it (the band is widened by as much).
std::vector<Vec2> thinned(const std::vector<Vec2>& contour, float tolerance) {
    std::vector<Vec2> pts;
    for (Vec2 p : contour)
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-4f) pts.push_back(p);
    while (pts.size() > 1 && std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) <= 1e-4f)
        pts.pop_back();
    const std::size_t n = pts.size();
    if (n < 4 || tolerance <= 0) return pts;
    // the closed contour is cut at its first point and the point furthest from it
    std::size_t far = 0;
    float best = -1;
    for (std::size_t i = 1; i < n; ++i) {
        const float d = std::hypot(pts[i].x - pts[0].x, pts[i].y - pts[0].y);
        if (d > best) best = d, far = i;
    }
    std::vector<char> keep(n, 0);
    keep[0] = keep[far] = 1;
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, far}, {far, n}};  // n stands for 0
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        const Vec2 pa = pts[a], pb = pts[b % n];
        const float dx = pb.x - pa.x, dy = pb.y - pa.y, len = std::hypot(dx, dy);
        std::size_t worst = 0;
        float worstD = -1;
        for (std::size_t i = a + 1; i < b; ++i) {
            const float d = len > 1e-6f ? std::fabs((pts[i].x - pa.x) * dy - (pts[i].y - pa.y) * dx) / len
                                        : std::hypot(pts[i].x - pa.x, pts[i].y - pa.y);
            if (d > worstD) worstD = d, worst = i;
        }
        if (worstD > tolerance) {
            keep[worst] = 1;
            spans.push_back({a, worst});
            spans.push_back({worst, b});
        }
    }
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(pts[i]);
    return out;
}

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Where an offset side runs against the contour (a turn tighter than the offset) its
// points are pinched together until every offset edge runs the contour's way again.
void unfold(std::vector<Vec2>& side, const std::vector<Vec2>& contour) {
    const std::size_t n = side.size();
    for (int pass = 0; pass < 16; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const Vec2 e{contour[j].x - contour[i].x, contour[j].y - contour[i].y};
            const Vec2 s{side[j].x - side[i].x, side[j].y - side[i].y};
            if (dot(e, s) < 0 && (s.x != 0 || s.y != 0)) {
                const Vec2 mid{(side[i].x + side[j].x) / 2, (side[i].y + side[j].y) / 2};
                side[i] = side[j] = mid;
                changed = true;
            }
        }
        if (!changed) return;
    }
}

}  // namespace

std::shared_ptr<const Mask> Mask::bandAround(const std::vector<Vec2>& contour, float outside, float inside,
                                             float width, float height) {
    constexpr float kTolerance = 0.35f;  // units the thinned contour may stray from the true one
    const std::vector<Vec2> pts = thinned(contour, kTolerance);
    auto m = std::make_shared<Mask>();
    m->width = width;
    m->height = height;
    m->band = true;
    const std::size_t n = pts.size();
    if (n < 3) return m;
    double area2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % n];
        area2 += double(a.x) * b.y - double(b.x) * a.y;
    }
    const float turn = area2 < 0 ? -1.0f : 1.0f;
    auto outward = [&](Vec2 a, Vec2 b) {
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        return Vec2{turn * dy / len, -turn * dx / len};
    };
    const float out = outside + kTolerance, in = inside + kTolerance;
    std::vector<Vec2> outer(n), inner(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = pts[i];
        const Vec2 a = outward(pts[(i + n - 1) % n], p), b = outward(p, pts[(i + 1) % n]);
        Vec2 v{a.x + b.x, a.y + b.y};
        const float len = std::hypot(v.x, v.y);
        v = len < 1e-4f ? a : Vec2{v.x / len, v.y / len};
        const float miter = 1 / std::max(dot(v, a), 0.5f);  // at most twice the offset, at sharp corners
        outer[i] = {p.x + v.x * out * miter, p.y + v.y * out * miter};
        inner[i] = {p.x - v.x * in * miter, p.y - v.y * in * miter};
    }
    unfold(outer, pts);
    unfold(inner, pts);
    m->outline.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        m->outline.push_back(outer[i]);
        m->outline.push_back(inner[i]);
    }
    auto flat = [&](int a, int b, int c) {
        const Vec2 pa = m->outline[std::size_t(a)], pb = m->outline[std::size_t(b)], pc = m->outline[std::size_t(c)];
        return std::fabs((pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x)) < 1e-6f;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int o0 = int(2 * i), i0 = o0 + 1, o1 = int(2 * ((i + 1) % n)), i1 = o1 + 1;
        if (!flat(o0, o1, i1)) m->triangles.insert(m->triangles.end(), {o0, o1, i1});
        if (!flat(o0, i1, i0)) m->triangles.insert(m->triangles.end(), {o0, i1, i0});
    }
    spreadTriangles(m->triangles.data(), m->triangles.size());
    return m;
}

}  // namespace engine
