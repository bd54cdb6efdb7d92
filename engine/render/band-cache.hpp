#pragma once
// Images drawn through a band mask (outline images, whose ink lies along a contour).
#include <SDL2/SDL_render.h>

#include "engine/display/display-object.hpp"
#include "engine/render/mesh-builder.hpp"

namespace engine {

// The band's triangles placed inside `rect` as a mask is placed (see appendMasked), texture
// coordinates taken from the positions. The points are not snapped: a band lies over other
// drawing and shares no edge with anything, and left where they fall its thin triangles
// never turn over.
void appendBand(Mesh& mesh, const Affine& toPixels, const Bounds& rect, const Mask& band, Vec2 centre, float scaleX,
                float scaleY, SDL_Color color);

}  // namespace engine
