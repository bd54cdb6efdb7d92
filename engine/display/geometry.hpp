/*
 * Plain value types for 2D work: points, axis-aligned boxes, affine maps and 8-bit colours. A box
 * grows from an inverted, empty state as points are added, and a map turns a box into the box
 * around its mapped corners. Nothing here shares state, so copies are independent.
 */
#pragma once
// Small 2D math shared by the display tree, the renderer and input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
};

// Axis-aligned bounds; `empty()` until something is added.
struct Bounds {
    // Inverted infinities let the first add() set both edges: adding (3, 5) gives 3..3 by 5..5,
    // which is not empty although its width is 0.
    float xMin = std::numeric_limits<float>::infinity();
    float yMin = std::numeric_limits<float>::infinity();
    float xMax = -std::numeric_limits<float>::infinity();
    float yMax = -std::numeric_limits<float>::infinity();

    bool empty() const { return xMin > xMax || yMin > yMax; }
    float width() const { return empty() ? 0 : xMax - xMin; }
    float height() const { return empty() ? 0 : yMax - yMin; }
    void add(Vec2 p) {
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.y);
    }
    void addBounds(const Bounds& b) {
        // The infinities of an empty box, added as corners, would stretch this one without limit.
        if (b.empty()) return;
        add({b.xMin, b.yMin});
        add({b.xMax, b.yMax});
    }
    bool contains(Vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    bool intersects(const Bounds& b) const {
        return !empty() && !b.empty() && xMin <= b.xMax && b.xMin <= xMax && yMin <= b.yMax && b.yMin <= yMax;
    }
};

// Affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotateDegrees(float deg) {
        const double r = deg * M_PI / 180.0;
        const float cs = float(std::cos(r)), sn = float(std::sin(r));
        return {cs, sn, -sn, cs, 0, 0};
    }
    // (this * o)(p) = this(o(p))
    Affine operator*(const Affine& o) const {
        // The right-hand map acts first: translate(10, 0) * scale(2, 2) takes (1, 1) to (12, 2).
        return {a * o.a + c * o.b,  b * o.a + d * o.b,  a * o.c + c * o.d,
                b * o.c + d * o.d,  a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine inverse() const {
        const float det = a * d - b * c;
        // A map that flattens the plane, such as a scale by 0, has no inverse; the zero map avoids
        // the division.
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Bounds mapBounds(const Bounds& r) const {
        Bounds out;
        // Any corner may become the extreme one under rotation, so all four are mapped.
        if (r.empty()) return out;
        out.add(apply({r.xMin, r.yMin}));
        out.add(apply({r.xMax, r.yMin}));
        out.add(apply({r.xMin, r.yMax}));
        out.add(apply({r.xMax, r.yMax}));
        return out;
    }
};

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color&) const = default;
};

}  // namespace engine
