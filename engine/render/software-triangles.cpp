#include "engine/render/software-triangles.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The rasteriser keeps one bit of sub-pixel precision, so its doubled area is four times the
// pixels' cross product; a texel coordinate times that must stay below 2^31. Half of that
// is allowed, for the rounding of the vertices to its grid.
constexpr double kProductLimit = double(1u << 30);
// Its edge functions multiply two coordinate differences of the same grid: edges this long
// keep them well inside the range.
constexpr float kLongestEdge = 4096;
// Halvings of one triangle at most: a triangle from far off the target is not cut without end.
constexpr int kMaxDepth = 28;

double crossPixels(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    return std::abs(double(b.position.x - a.position.x) * double(c.position.y - a.position.y) -
                    double(b.position.y - a.position.y) * double(c.position.x - a.position.x));
}

float lengthSquared(const SDL_Vertex& a, const SDL_Vertex& b) {
    const float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
    return dx * dx + dy * dy;
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    SDL_Vertex m;
    m.position = {(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2};
    m.tex_coord = {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2};
    m.color = {Uint8((a.color.r + b.color.r + 1) / 2), Uint8((a.color.g + b.color.g + 1) / 2),
               Uint8((a.color.b + b.color.b + 1) / 2), Uint8((a.color.a + b.color.a + 1) / 2)};
    return m;
}

bool offTarget(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const Bounds& target) {
    if (target.empty()) return false;
    const float x0 = std::min({a.position.x, b.position.x, c.position.x});
    const float x1 = std::max({a.position.x, b.position.x, c.position.x});
    const float y0 = std::min({a.position.y, b.position.y, c.position.y});
    const float y1 = std::max({a.position.y, b.position.y, c.position.y});
    return x1 < target.xMin - 1 || x0 > target.xMax + 1 || y1 < target.yMin - 1 || y0 > target.yMax + 1;
}

void push(Mesh& out, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const int base = int(out.vertices.size());
    out.vertices.push_back(a);
    out.vertices.push_back(b);
    out.vertices.push_back(c);
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
}

void cut(Mesh& out, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int w, int h, const Bounds& target,
         int depth) {
    if (offTarget(a, b, c, target)) return;
    if (withinSoftwareRange(a, b, c, w, h) || depth >= kMaxDepth) {
        push(out, a, b, c);
        return;
    }
    // halved across its longest edge, the same way round
    const float ab = lengthSquared(a, b), bc = lengthSquared(b, c), ca = lengthSquared(c, a);
    if (ab >= bc && ab >= ca) {
        const SDL_Vertex m = midpoint(a, b);
        cut(out, a, m, c, w, h, target, depth + 1);
        cut(out, m, b, c, w, h, target, depth + 1);
    } else if (bc >= ca) {
        const SDL_Vertex m = midpoint(b, c);
        cut(out, a, b, m, w, h, target, depth + 1);
        cut(out, a, m, c, w, h, target, depth + 1);
    } else {
        const SDL_Vertex m = midpoint(c, a);
        cut(out, a, b, m, w, h, target, depth + 1);
        cut(out, m, b, c, w, h, target, depth + 1);
    }
}

// Two triangles in a row over the four corners of an upright rectangle, in place and in
// the texture, in one colour and sharing two corners: SDL copies such a pair as a rectangle
// and never rasterises its triangles.
bool uprightRectangle(const Mesh& m, std::size_t first) {
    if (first + 6 > m.indices.size()) return false;
    int shared = 0;
    for (std::size_t i = first; i < first + 3; ++i)
        for (std::size_t j = first + 3; j < first + 6; ++j) shared += m.indices[i] == m.indices[j];
    if (shared != 2) return false;
    float xs[2], ys[2], us[2], vs[2];
    int nx = 0, ny = 0, nu = 0, nv = 0;
    auto note = [](float v, float* seen, int& n) {
        for (int i = 0; i < n; ++i)
            if (seen[i] == v) return true;
        if (n == 2) return false;
        seen[n++] = v;
        return true;
    };
    const SDL_Color colour = m.vertices[std::size_t(m.indices[first])].color;
    for (std::size_t k = first; k < first + 6; ++k) {
        const SDL_Vertex& v = m.vertices[std::size_t(m.indices[k])];
        if (v.color.r != colour.r || v.color.g != colour.g || v.color.b != colour.b || v.color.a != colour.a) return false;
        if (v.tex_coord.x < 0 || v.tex_coord.x > 1 || v.tex_coord.y < 0 || v.tex_coord.y > 1) return false;
        if (!note(v.position.x, xs, nx) || !note(v.position.y, ys, ny) || !note(v.tex_coord.x, us, nu) ||
            !note(v.tex_coord.y, vs, nv))
            return false;
    }
    return nx == 2 && ny == 2 && nu == 2 && nv == 2;
}

// The pair as it came, its two shared corners still shared.
void pushPair(Mesh& out, const Mesh& in, std::size_t first) {
    int from[6], to[6];
    int n = 0;
    for (std::size_t k = first; k < first + 6; ++k) {
        const int i = in.indices[k];
        int found = -1;
        for (int j = 0; j < n; ++j)
            if (from[j] == i) found = to[j];
        if (found < 0) {
            found = int(out.vertices.size());
            out.vertices.push_back(in.vertices[std::size_t(i)]);
            from[n] = i;
            to[n++] = found;
        }
        out.indices.push_back(found);
    }
}

const SDL_Vertex& corner(const Mesh& m, std::size_t k) { return m.vertices[std::size_t(m.indices[k])]; }

}  // namespace

bool withinSoftwareRange(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int w, int h) {
    const float texel = std::max({std::abs(a.tex_coord.x), std::abs(b.tex_coord.x), std::abs(c.tex_coord.x)}) * float(w);
    const float texelY = std::max({std::abs(a.tex_coord.y), std::abs(b.tex_coord.y), std::abs(c.tex_coord.y)}) * float(h);
    const double doubledArea = 4.0 * crossPixels(a, b, c);
    const float longest = std::max({lengthSquared(a, b), lengthSquared(b, c), lengthSquared(c, a)});
    return double(std::max({texel, texelY, 1.0f})) * doubledArea < kProductLimit &&
           longest < kLongestEdge * kLongestEdge;
}

bool cutForSoftwareRaster(const Mesh& in, int w, int h, const Bounds& target, Mesh& out) {
    const std::size_t n = in.indices.size() / 3 * 3;
    bool any = false;
    for (std::size_t k = 0; k < n && !any; k += 3) {
        if (uprightRectangle(in, k)) {
            k += 3;
            continue;
        }
        any = !withinSoftwareRange(corner(in, k), corner(in, k + 1), corner(in, k + 2), w, h);
    }
    if (!any) return false;
    out.clear();
    for (std::size_t k = 0; k < n; k += 3) {
        if (uprightRectangle(in, k)) {
            pushPair(out, in, k);
            k += 3;
            continue;
        }
        cut(out, corner(in, k), corner(in, k + 1), corner(in, k + 2), w, h, target, 0);
    }
    return true;
}

}  // namespace engine
