#include "engine/render/mesh-builder.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

SDL_Vertex vertex(Vec2 p, SDL_Color c, float u = 0, float v = 0) {
    SDL_Vertex out;
    out.position = {p.x, p.y};
    out.color = c;
    out.tex_coord = {u, v};
    return out;
}

// Sutherland-Hodgman against one axis-aligned edge of the rectangle.
template <class Inside, class Cut>
void clipEdge(std::vector<Vec2>& poly, Inside inside, Cut cut) {
    std::vector<Vec2> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) out.push_back(cut(a, b));
    }
    poly.swap(out);
}

std::vector<Vec2> clipToRect(std::vector<Vec2> poly, const Bounds& r) {
    auto lerpX = [](Vec2 a, Vec2 b, float x) {
        const float t = (x - a.x) / (b.x - a.x);
        return Vec2{x, a.y + t * (b.y - a.y)};
    };
    auto lerpY = [](Vec2 a, Vec2 b, float y) {
        const float t = (y - a.y) / (b.y - a.y);
        return Vec2{a.x + t * (b.x - a.x), y};
    };
    clipEdge(poly, [&](Vec2 p) { return p.x >= r.xMin; }, [&](Vec2 a, Vec2 b) { return lerpX(a, b, r.xMin); });
    if (poly.empty()) return poly;
    clipEdge(poly, [&](Vec2 p) { return p.x <= r.xMax; }, [&](Vec2 a, Vec2 b) { return lerpX(a, b, r.xMax); });
    if (poly.empty()) return poly;
    clipEdge(poly, [&](Vec2 p) { return p.y >= r.yMin; }, [&](Vec2 a, Vec2 b) { return lerpY(a, b, r.yMin); });
    if (poly.empty()) return poly;
    clipEdge(poly, [&](Vec2 p) { return p.y <= r.yMax; }, [&](Vec2 a, Vec2 b) { return lerpY(a, b, r.yMax); });
    return poly;
}

bool shareAnEdge(const int* a, const int* b) {
    int common = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) common += a[i] == b[j];
    return common == 2;
}

// The triangles from `first` on: no two in a row may share exactly two corners, or SDL's
// software renderer may fill a rectangle in their place (see spreadTriangles). Where
// reordering cannot help, a triangle gets corners of its own.
void keepTrianglesApart(Mesh& mesh, std::size_t first) {
    const std::size_t count = mesh.indices.size() - first;
    int* idx = mesh.indices.data() + first;
    if (spreadTriangles(idx, count) == 0) return;
    for (std::size_t k = 3; k + 2 < count; k += 3) {
        if (!shareAnEdge(idx + k - 3, idx + k)) continue;
        for (std::size_t j = 0; j < 3; ++j) {
            mesh.vertices.push_back(mesh.vertices[std::size_t(idx[k + j])]);
            idx[k + j] = int(mesh.vertices.size() - 1);
        }
    }
}

// SDL's software rasteriser reads a triangle's texture at whole texels and moves the corners
// on the triangle's last texel column (and row) back by one, so its interpolation never
// reaches past them; neighbouring triangles then disagree by a texel wherever one of them
// ends. Each triangle gets corners of its own, moved forward by one texel there beforehand,
// so every triangle lands on the texels it names. (`texels` as for appendMasked.)
void settleTexels(Mesh& mesh, std::size_t firstVertex, std::size_t firstIndex, TexelSize texels) {
    const std::size_t count = mesh.indices.size() - firstIndex;
    // the corners are built past the shared vertices, then moved down over them: the
    // mesh's own storage, no scratch of its own
    const std::size_t shared = mesh.vertices.size();
    mesh.vertices.reserve(shared + count);
    for (std::size_t k = 0; k + 2 < count; k += 3) {
        for (std::size_t j = 0; j < 3; ++j)
            mesh.vertices.push_back(mesh.vertices[std::size_t(mesh.indices[firstIndex + k + j])]);
        SDL_Vertex* v = &mesh.vertices[shared + k];
        for (int axis = 0; axis < 2; ++axis) {
            const int n = axis == 0 ? texels.width : texels.height;
            auto coord = [&](int j) -> float& { return axis == 0 ? v[j].tex_coord.x : v[j].tex_coord.y; };
            int cell[3];
            for (int j = 0; j < 3; ++j) cell[j] = int(coord(j) * float(n));  // as SDL cuts it
            const int lo = std::min({cell[0], cell[1], cell[2]}), hi = std::max({cell[0], cell[1], cell[2]});
            // a triangle on the texture's last texel keeps SDL's step back: nothing lies beyond
            if (lo == hi || hi >= n) continue;
            for (int j = 0; j < 3; ++j)
                if (cell[j] == hi) coord(j) = hi + 1 >= n ? 1.0f : (float(hi + 1) + 0.5f) / float(n);
        }
    }
    const std::size_t corners = mesh.vertices.size() - shared;
    std::copy(mesh.vertices.begin() + std::ptrdiff_t(shared), mesh.vertices.end(),
              mesh.vertices.begin() + std::ptrdiff_t(firstVertex));
    mesh.vertices.resize(firstVertex + corners);
    for (std::size_t k = 0; k < corners; ++k) mesh.indices[firstIndex + k] = int(firstVertex + k);
}

}  // namespace

int segmentsPerQuarter(float radiusPixels) {
    if (!(radiusPixels > 0.5f)) return 1;
    const float tolerance = 0.2f;  // pixels between arc and chord
    const float step = 2 * std::acos(std::max(-1.0f, 1 - tolerance / radiusPixels));
    const int n = int(std::ceil(float(M_PI / 2) / std::max(step, 1e-3f)));
    return std::clamp(n, 2, 64);
}

float pixelsPerUnit(const Affine& t) { return std::sqrt(std::fabs(t.a * t.d - t.b * t.c)); }

std::vector<Vec2> roundedRectOutline(const Bounds& rect, float radius, int segments) {
    std::vector<Vec2> out;
    if (rect.empty()) return out;
    const float r = std::clamp(radius, 0.0f, std::min(rect.width(), rect.height()) / 2);
    const Vec2 centres[4] = {{rect.xMin + r, rect.yMin + r},
                             {rect.xMax - r, rect.yMin + r},
                             {rect.xMax - r, rect.yMax - r},
                             {rect.xMin + r, rect.yMax - r}};
    const int steps = std::max(segments, 0);
    out.reserve(std::size_t(4 * (steps + 1)));
    for (int corner = 0; corner < 4; ++corner) {
        const double start = M_PI * (1.0 + 0.5 * corner);  // left, top, right, bottom in turn
        for (int s = 0; s <= steps; ++s) {
            const double a = start + (steps ? (M_PI / 2) * s / steps : 0.0);
            out.push_back({centres[corner].x + r * float(std::cos(a)), centres[corner].y + r * float(std::sin(a))});
        }
    }
    return out;
}

void appendQuad(Mesh& mesh, const Affine& t, const Bounds& local, SDL_Color color, bool snap, const Bounds& uv) {
    const int base = int(mesh.vertices.size());
    const Vec2 corners[4] = {{local.xMin, local.yMin}, {local.xMax, local.yMin}, {local.xMax, local.yMax}, {local.xMin, local.yMax}};
    const Vec2 uvs[4] = {{uv.xMin, uv.yMin}, {uv.xMax, uv.yMin}, {uv.xMax, uv.yMax}, {uv.xMin, uv.yMax}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = t.apply(corners[i]);
        if (snap) p = {snapPixel(p.x), snapPixel(p.y)};
        mesh.vertices.push_back(vertex(p, color, uvs[i].x, uvs[i].y));
    }
    if (t.b == 0 && t.c == 0) {
        for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(base + i);
        return;
    }
    // Turned: four triangles around the centre. A quarter turn lands the corners on an
    // upright rectangle, and SDL's software renderer copies two triangles that make one
    // as an unturned rectangle, reading the texture from two corners only; triangles that
    // meet at the centre never make one.
    const Vec2 centre{(local.xMin + local.xMax) / 2, (local.yMin + local.yMax) / 2};
    mesh.vertices.push_back(vertex(t.apply(centre), color, (uv.xMin + uv.xMax) / 2, (uv.yMin + uv.yMax) / 2));
    for (int i = 0; i < 4; ++i) {
        mesh.indices.push_back(base + 4);
        mesh.indices.push_back(base + i);
        mesh.indices.push_back(base + (i + 1) % 4);
    }
}

void appendConvexFill(Mesh& mesh, const Affine& t, const std::vector<Vec2>& outline, SDL_Color color) {
    if (outline.size() < 3) return;
    const int base = int(mesh.vertices.size());
    for (auto p : outline) mesh.vertices.push_back(vertex(t.apply(p), color));
    for (int i = 1; i + 1 < int(outline.size()); ++i) {
        mesh.indices.push_back(base);
        mesh.indices.push_back(base + i);
        mesh.indices.push_back(base + i + 1);
    }
}

void appendRing(Mesh& mesh, const Affine& t, const std::vector<Vec2>& outer, const std::vector<Vec2>& inner,
                SDL_Color color) {
    if (outer.size() != inner.size() || outer.size() < 2) return;
    const int base = int(mesh.vertices.size());
    const std::size_t firstIndex = mesh.indices.size();
    const int n = int(outer.size());
    for (int i = 0; i < n; ++i) {
        mesh.vertices.push_back(vertex(t.apply(outer[std::size_t(i)]), color));
        mesh.vertices.push_back(vertex(t.apply(inner[std::size_t(i)]), color));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const int o0 = base + 2 * i, i0 = o0 + 1, o1 = base + 2 * j, i1 = o1 + 1;
        for (int k : {o0, o1, i1, o0, i1, i0}) mesh.indices.push_back(k);
    }
    // The straight stretches between rounded corners are upright pairs that SDL would fill as
    // rectangles, rounded its own way: a pixel's gap or step where they meet the corners.
    keepTrianglesApart(mesh, firstIndex);
}

void appendPolyline(Mesh& mesh, const Affine& t, const std::vector<Vec2>& points, float width, SDL_Color color) {
    // drop repeated points: they have no direction
    std::vector<Vec2> pts;
    pts.reserve(points.size());
    for (auto p : points)
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-6f) pts.push_back(p);
    if (pts.size() < 2) return;
    const float ppu = pixelsPerUnit(t);
    if (ppu > 0 && width * ppu < 1) width = 1 / ppu;  // thinner lines would drop out
    const float hw = width / 2;
    const std::size_t n = pts.size();
    auto normal = [&](std::size_t i) {  // of segment i -> i+1
        const float dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
        const float len = std::hypot(dx, dy);
        return Vec2{-dy / len, dx / len};
    };
    const int base = int(mesh.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 off;
        if (i == 0) {
            off = normal(0);
            off = {off.x * hw, off.y * hw};
        } else if (i == n - 1) {
            off = normal(n - 2);
            off = {off.x * hw, off.y * hw};
        } else {
            const Vec2 a = normal(i - 1), b = normal(i);
            Vec2 m{a.x + b.x, a.y + b.y};
            const float len = std::hypot(m.x, m.y);
            if (len < 1e-4f) m = a;  // turning back on itself
            else m = {m.x / len, m.y / len};
            const float cosHalf = m.x * a.x + m.y * a.y;
            const float miter = hw / std::max(cosHalf, 0.25f);  // limited at 4x the half width
            off = {m.x * miter, m.y * miter};
        }
        mesh.vertices.push_back(vertex(t.apply({pts[i].x + off.x, pts[i].y + off.y}), color));
        mesh.vertices.push_back(vertex(t.apply({pts[i].x - off.x, pts[i].y - off.y}), color));
    }
    for (int i = 0; i + 1 < int(n); ++i) {
        const int l0 = base + 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        for (int k : {l0, l1, r1, l0, r1, r0}) mesh.indices.push_back(k);
    }
}

const std::vector<int>& SnappedTriangulations::get(const Mask* mask, const std::vector<Vec2>& points,
                                                   long long frame) {
    // An outline moved by whole pixels has the same triangles: its points are whole pixels,
    // and every test the triangulation makes (differences of points, their products, box
    // sizes) gives exactly the same for them. So outlines are kept and found relative to
    // their first point, and a piece dragged across the screen is triangulated once.
    Vec2 origin{0, 0};
    bool whole = !points.empty();
    for (std::size_t i = 0; whole && i < points.size(); ++i) {
        const Vec2 p = points[i];
        whole = p.x == std::floor(p.x) && p.y == std::floor(p.y) && std::fabs(p.x) < 4e6f && std::fabs(p.y) < 4e6f;
    }
    if (whole) origin = points[0];
    relative_.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) relative_[i] = {points[i].x - origin.x, points[i].y - origin.y};
    std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(mask)) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(whole);
    for (auto p : relative_) {
        h = (h ^ std::uint64_t(std::int64_t(p.x) & 0xFFFFFFFF)) * 0x100000001B3ull;
        h = (h ^ std::uint64_t(std::int64_t(p.y) & 0xFFFFFFFF)) * 0x100000001B3ull;
    }
    auto range = entries_.equal_range(h);
    for (auto it = range.first; it != range.second; ++it) {
        Entry& e = it->second;
        if (e.mask != mask || e.relative != whole || e.points.size() != relative_.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < relative_.size(); ++i)
            same = e.points[i].x == relative_[i].x && e.points[i].y == relative_[i].y;
        if (same) {
            e.lastUsed = frame;
            return e.triangles;
        }
    }
    Entry e;
    e.mask = mask;
    e.relative = whole;
    e.points = relative_;
    e.triangles = triangulate(whole ? relative_ : points);
    e.lastUsed = frame;
    return entries_.emplace(h, std::move(e))->second.triangles;
}

void SnappedTriangulations::trim(long long frame) {
    // outlines of pieces that moved on are not wanted again
    for (auto it = entries_.begin(); it != entries_.end();)
        it = frame - it->second.lastUsed > 2 ? entries_.erase(it) : std::next(it);
}

void appendMasked(Mesh& mesh, const Affine& t, const Bounds& rect, const Mask& mask, Vec2 centre, float scaleX,
                  float scaleY, SDL_Color color, SnappedTriangulations* retriangulate, long long frame,
                  TexelSize texels) {
    if (rect.empty() || mask.outline.size() < 3 || mask.triangles.size() < 3) return;
    for (int idx : mask.triangles)
        if (idx < 0 || std::size_t(idx) >= mask.outline.size()) return;  // not a mask made by fromPolygon
    const std::size_t firstIndex = mesh.indices.size(), firstVertex = mesh.vertices.size();
    auto finish = [&] {
        if (texels.width > 0 && texels.height > 0) settleTexels(mesh, firstVertex, firstIndex, texels);
        else keepTrianglesApart(mesh, firstIndex);  // triangles with corners of their own need not
    };
    const Affine back = t.inverse();
    const float invW = 1 / rect.width(), invH = 1 / rect.height();
    // Upright, the picture spans the whole pixels its snapped corners name, as a plain draw
    // of the picture would cover them; texture coordinates are read off that rectangle so a
    // masked piece samples the texels the whole picture shows there.
    const bool upright = t.b == 0 && t.c == 0;
    const Vec2 c0 = t.apply({rect.xMin, rect.yMin}), c1 = t.apply({rect.xMax, rect.yMax});
    const Vec2 s0{snapPixel(c0.x), snapPixel(c0.y)}, s1{snapPixel(c1.x), snapPixel(c1.y)};
    const bool spans = upright && s1.x != s0.x && s1.y != s0.y;
    const float spanX = spans ? 1 / (s1.x - s0.x) : 0, spanY = spans ? 1 / (s1.y - s0.y) : 0;
    // The software rasteriser takes a whole texel per vertex, cutting off the fraction: the
    // nearest texel is handed over instead (its centre, so the cut keeps it).
    auto texel = [](float u, int n) {
        if (n <= 0) return u;
        const float k = std::floor(u * float(n) + 0.5f);
        return k >= float(n) ? 1.0f : (k + 0.5f) / float(n);
    };
    auto emit = [&](Vec2 local) {
        const Vec2 p = t.apply(local);
        const Vec2 s{snapPixel(p.x), snapPixel(p.y)};
        Vec2 uv;
        if (spans) {
            uv = {(s.x - s0.x) * spanX, (s.y - s0.y) * spanY};
        } else {
            const Vec2 l = back.apply(s);  // texture follows the snapped position
            uv = {(l.x - rect.xMin) * invW, (l.y - rect.yMin) * invH};
        }
        // a vertex snapped just past the image's edge must not leave 0..1: SDL refuses the
        // whole draw call when any texture coordinate lies outside
        uv = {std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)};
        mesh.vertices.push_back(vertex(s, color, texel(uv.x, texels.width), texel(uv.y, texels.height)));
    };

    Bounds placed;
    std::vector<Vec2> local;
    local.reserve(mask.outline.size());
    for (auto p : mask.outline) {
        local.push_back({centre.x + p.x * scaleX, centre.y + p.y * scaleY});
        placed.add(local.back());
    }
    const float eps = 1e-3f * std::max(rect.width(), rect.height());
    const bool inside = placed.xMin >= rect.xMin - eps && placed.xMax <= rect.xMax + eps &&
                        placed.yMin >= rect.yMin - eps && placed.yMax <= rect.yMax + eps;
    const int base = int(mesh.vertices.size());
    if (inside) {
        // the usual case: shared vertices, one per outline point
        for (auto p : local) emit(p);
        if (retriangulate) {
            // the snapped outline's winding; any triangle against it has turned over
            double area = 0;
            const std::size_t n = local.size();
            for (std::size_t i = 0; i < n; ++i) {
                const SDL_FPoint a = mesh.vertices[std::size_t(base) + i].position;
                const SDL_FPoint b = mesh.vertices[std::size_t(base) + (i + 1) % n].position;
                area += double(a.x) * b.y - double(b.x) * a.y;
            }
            bool turned = false;
            for (std::size_t k = 0; !turned && k + 2 < mask.triangles.size(); k += 3) {
                const SDL_FPoint a = mesh.vertices[std::size_t(base + mask.triangles[k])].position;
                const SDL_FPoint b = mesh.vertices[std::size_t(base + mask.triangles[k + 1])].position;
                const SDL_FPoint c = mesh.vertices[std::size_t(base + mask.triangles[k + 2])].position;
                const double cr = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
                turned = (cr > 0 && area < 0) || (cr < 0 && area > 0);
            }
            if (turned) {
                // the outline in whole pixels, repeated points dropped
                std::vector<Vec2> pts;
                std::vector<int> index;
                pts.reserve(n);
                index.reserve(n);
                for (std::size_t i = 0; i < n; ++i) {
                    const SDL_FPoint p = mesh.vertices[std::size_t(base) + i].position;
                    if (!pts.empty() && pts.back().x == p.x && pts.back().y == p.y) continue;
                    pts.push_back({p.x, p.y});
                    index.push_back(base + int(i));
                }
                while (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) {
                    pts.pop_back();
                    index.pop_back();
                }
                for (int idx : retriangulate->get(&mask, pts, frame)) mesh.indices.push_back(index[std::size_t(idx)]);
                finish();
                return;
            }
        }
        for (int idx : mask.triangles) mesh.indices.push_back(base + idx);
        finish();
        return;
    }
    for (std::size_t k = 0; k + 2 < mask.triangles.size(); k += 3) {
        std::vector<Vec2> tri{local[std::size_t(mask.triangles[k])], local[std::size_t(mask.triangles[k + 1])],
                              local[std::size_t(mask.triangles[k + 2])]};
        const std::vector<Vec2> poly = clipToRect(std::move(tri), rect);
        if (poly.size() < 3) continue;
        const int first = int(mesh.vertices.size());
        for (auto p : poly) emit(p);
        for (int i = 1; i + 1 < int(poly.size()); ++i) {
            mesh.indices.push_back(first);
            mesh.indices.push_back(first + i);
            mesh.indices.push_back(first + i + 1);
        }
    }
    finish();
}

}  // namespace engine
