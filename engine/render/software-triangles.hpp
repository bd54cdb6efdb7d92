#pragma once
// SDL's software rasteriser works out which texel a pixel of a textured triangle shows in
// 32-bit integers, from the triangle's doubled area and its texel coordinates: a triangle
// large on the target that reads far into a wide texture overflows them, and the pixels are
// read from outside the texture (a crash at a large window size). Such triangles are cut
// into smaller ones, each within the rasteriser's range, before they are handed to it.
#include "engine/display/geometry.hpp"
#include "engine/render/mesh-builder.hpp"

namespace engine {

// Whether a triangle with these target pixels and texels (texture coordinates times the
// texture's size) stays within the software rasteriser's integer range.
bool withinSoftwareRange(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int textureWidth,
                         int textureHeight);

// Into `out`: the mesh with every triangle out of range cut in halves along its longest
// edge until each part is within it (parts wholly off `target` are left out). Triangles
// within range, and pairs of them making an upright rectangle (which SDL copies as such),
// are kept as they are. False, with `out` untouched, when nothing needed cutting.
bool cutForSoftwareRaster(const Mesh& in, int textureWidth, int textureHeight, const Bounds& target, Mesh& out);

}  // namespace engine
