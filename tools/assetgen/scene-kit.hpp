#pragma once
// Building blocks of the pictures: skies, ridges, trees, grass, flowers, water, stars.
// All work in the picture's logical units (1024 x 576).
#include <utility>
#include <vector>

#include "tools/assetgen/canvas.hpp"

namespace assetgen {

using Stops = std::vector<std::pair<double, Color>>;

void verticalGradient(cairo_t* cr, double x, double y0, double w, double y1, const Stops& stops);
void glow(cairo_t* cr, double x, double y, double r, const Color& c, double alpha);
void disc(cairo_t* cr, double x, double y, double r, const Color& c);
void ellipse(cairo_t* cr, double x, double y, double rx, double ry);  // path only
void clouds(cairo_t* cr, Rng& rng, int count, double y0, double y1, const Color& c, double sMin, double sMax);
// A fractal ridge line across the picture, filled down to `bottom` with a gradient.
std::vector<double> ridge(cairo_t* cr, Rng& rng, double baseY, double amp, double rough, const Color& top,
                          const Color& low, double bottom);
void pine(cairo_t* cr, double x, double base, double h, const Color& c);
void roundTree(cairo_t* cr, Rng& rng, double x, double base, double h, const Color& leaf, const Color& trunk);
void grass(cairo_t* cr, Rng& rng, double y0, double y1, int count, const Color& a, const Color& b, double len);
void flower(cairo_t* cr, double x, double y, double r, int petals, const Color& petal, const Color& centre, double rot);
void starField(cairo_t* cr, Rng& rng, int count, double y0, double y1, double maxR);
void bokeh(cairo_t* cr, Rng& rng, int count, const std::vector<Color>& colours, double rMin, double rMax, double alpha);
// Mirrors everything above `waterY` into the water below, with ripples and a tint.
void reflect(Canvas& c, double waterY, const Color& tint, double tintAmount, uint32_t seed);
void butterfly(cairo_t* cr, Rng& rng, double x, double y, double size, double angle, const Color& a, const Color& b);
void spiderWeb(cairo_t* cr, Rng& rng, double cx, double cy, double r, int spokes, const Color& thread, bool dew);
void spider(cairo_t* cr, double x, double y, double size, const Color& body, double angle);
void musicNote(cairo_t* cr, double x, double y, double size, int kind, const Color& c, double angle);
void car(cairo_t* cr, Rng& rng, double x, double ground, double length, const Color& body, int style, bool lights);
void building(cairo_t* cr, Rng& rng, double x, double w, double top, double ground, const Color& wall, double litChance,
              const Color& lit);

}  // namespace assetgen
