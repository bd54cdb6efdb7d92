#pragma once
// Turns display shapes into SDL vertex arrays in target pixels. Kept apart from the SDL
// renderer so the engine-side cost can be measured without rasterising.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL_render.h>

#include "engine/display/display-object.hpp"

namespace engine {

struct Mesh {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
    long long triangles() const { return (long long)(indices.size() / 3); }
};

// Target pixels are whole numbers after snapping; shared edges then rasterise once.
inline float snapPixel(float v) { return std::floor(v + 0.5f); }

// Segments per quarter circle so the chord error stays under a fraction of a pixel.
int segmentsPerQuarter(float radiusPixels);
// Uniform measure of how many pixels one local unit spans under the transform.
float pixelsPerUnit(const Affine& toPixels);

// A closed outline of the rectangle with rounded corners (radius 0: four corners).
// `segments` per corner; the count of points depends only on `segments`, so an inset and an
// outset outline pair up point by point.
std::vector<Vec2> roundedRectOutline(const Bounds& rect, float radius, int segments);

// Rectangle with texture coordinates `uv` (normalised) spread over it.
void appendQuad(Mesh& mesh, const Affine& toPixels, const Bounds& local, SDL_Color color, bool snap,
                const Bounds& uv);
// Fan from the first point: for convex outlines.
void appendConvexFill(Mesh& mesh, const Affine& toPixels, const std::vector<Vec2>& outline, SDL_Color color);
// Band between two closed outlines of equal point count (a stroke).
void appendRing(Mesh& mesh, const Affine& toPixels, const std::vector<Vec2>& outer,
                const std::vector<Vec2>& inner, SDL_Color color);
// Open polyline of the given width (local units, at least one pixel), mitred joins.
void appendPolyline(Mesh& mesh, const Affine& toPixels, const std::vector<Vec2>& points, float width,
                    SDL_Color color);

// Triangulations of masks whose snapped outline no longer fits the mask's own triangles.
// Snapping moves each vertex by up to half a pixel; a thin triangle along a dense outline can
// turn over, and its pixels would then be drawn by the neighbouring piece as well. Such an
// outline is triangulated again in whole pixels; placed pieces hit the cache every frame.
class SnappedTriangulations {
public:
    // Triangles (indices into `points`) of the snapped outline; computed once per shape:
    // the outline moved by whole pixels finds the same triangles.
    const std::vector<int>& get(const Mask* mask, const std::vector<Vec2>& points, long long frame);
    void trim(long long frame);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        const Mask* mask = nullptr;
        bool relative = false;       // points taken from the first one (whole pixels)
        std::vector<Vec2> points;
        std::vector<int> triangles;
        long long lastUsed = 0;
    };
    std::unordered_multimap<std::uint64_t, Entry> entries_;
    std::vector<Vec2> relative_;  // the outline looked up, from its first point
};

// A texture's size in texels; zero when texture coordinates need no rounding (no texture).
struct TexelSize {
    int width = 0, height = 0;
};

// The mask's triangles placed inside `rect` (the object's own rectangle): the mask's centre
// at `centre`, scaled by (scaleX, scaleY). Vertices are snapped to whole target pixels and
// texture coordinates are taken back from the snapped positions, so neighbouring pieces
// drawn through one picture meet exactly. Parts of the mask outside `rect` are clipped off.
// Without `retriangulate`, turned-over triangles are drawn as they are. With `texels`, the
// texture coordinates name whole texels (the software renderer's own rounding is a cut).
void appendMasked(Mesh& mesh, const Affine& toPixels, const Bounds& rect, const Mask& mask, Vec2 centre,
                  float scaleX, float scaleY, SDL_Color color, SnappedTriangulations* retriangulate = nullptr,
                  long long frame = 0, TexelSize texels = {});

}  // namespace engine
