#pragma once
// Drawing kept at the target's pixel scale: outline images through their bands, large
// scaled images, and the tiles such textures are shown by.
#include <SDL2/SDL_render.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/display/display-object.hpp"
#include "engine/render/mesh-builder.hpp"

namespace engine {

// The band's triangles placed inside `rect` as a mask is placed (see appendMasked), texture
// coordinates taken from the positions. The points are not snapped to pixels: a band lies
// over other drawing and shares no edge with anything, and left where they fall its thin
// triangles never turn over. With the texture's size they move to the nearest texel
// corner instead, so the texture stays in register with the band.
void appendBand(Mesh& mesh, const Affine& toPixels, const Bounds& rect, const Mask& band, Vec2 centre, float scaleX,
                float scaleY, SDL_Color color, int texelsX = 0, int texelsY = 0);

// The parts of the renderer's current target (w x h pixels) worth drawing, as rectangles
// that never overlap: rows are read back and taken in strips, each strip cut into runs of
// columns holding ink, each run trimmed to its rows. With `separateOpaque`, runs of columns
// opaque over the whole strip come apart, so they can be copied instead of blended.
// Nothing when the target cannot be read.
struct PixelTiles {
    std::vector<SDL_Rect> opaque, blended;
};
std::optional<PixelTiles> targetTiles(SDL_Renderer* renderer, int w, int h, bool separateOpaque);
// The same tiles found in pixels already read (w x h, ARGB, rows packed).
PixelTiles pixelTiles(const std::uint32_t* pixels, int w, int h, bool separateOpaque);

// Places tiles side by side in rows no wider than `width` (at least the widest tile), the
// tallest first: where each tile's top left corner goes, and the height all of them take.
struct PackedTiles {
    std::vector<SDL_Point> at;
    int height = 0;
};
PackedTiles packTiles(const std::vector<SDL_Rect>& tiles, int width);

}  // namespace engine
