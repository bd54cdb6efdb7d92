#pragma once
// The picture painters: one per category, each drawing five distinct scenes.
#include <string>

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

// Draws picture `variant` (0..4) of a category into a 1024 x 576 logical canvas.
// Known categories: the nine built-in ones plus the bundle themes "Christmas", "Sea Life",
// "Hot Air Balloons" and "Fireworks".
bool drawScene(const std::string& category, int variant, Canvas& c);

}  // namespace assetgen
