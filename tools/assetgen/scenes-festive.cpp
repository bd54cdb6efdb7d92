// Hot Air Balloons and Fireworks scenes (bundles of the content server).
#include <cmath>

#include "tools/assetgen/scene-kit.hpp"
#include "tools/assetgen/scenes-parts.hpp"

namespace assetgen {

namespace {

// A striped balloon with its basket, centred at (x, y), `r` its radius.
void balloon(cairo_t* cr, Rng& rng, double x, double y, double r) {
    const int stripes = rng.irange(5, 9);
    const double hue = rng.range(0, 360);
    cairo_save(cr);
    cairo_new_path(cr);
    // Cairo's y grows downward, so these angles sweep clockwise from the lower left over the crown
    // to the lower right, leaving the bottom open for the mouth.
    cairo_arc(cr, x, y, r, M_PI * 0.85, M_PI * 2.15);
    cairo_curve_to(cr, x + r * 0.9, y + r * 0.9, x + r * 0.3, y + r * 1.25, x + r * 0.22, y + r * 1.4);
    cairo_line_to(cr, x - r * 0.22, y + r * 1.4);
    // Ends exactly on the arc's first point, so the outline closes without an extra edge.
    cairo_curve_to(cr, x - r * 0.3, y + r * 1.25, x - r * 0.9, y + r * 0.9, x + r * std::cos(M_PI * 0.85),
                   y + r * std::sin(M_PI * 0.85));
    cairo_close_path(cr);
    // Keeps the outline for the fill and also clips to it, so stripes, band and highlight may
    // overshoot the envelope.
    cairo_clip_preserve(cr);
    setColor(cr, hsv(hue, 0.8, 0.95));
    cairo_fill(cr);
    for (int i = 0; i < stripes; i += 2) {
        // Edges of one stripe at its widest. With r 50, 5 stripes and i 2 they are x - 10 and x +
        // 10; the step of two lets the base colour show between stripes.
        const double a = x - r + 2 * r * i / stripes, b = x - r + 2 * r * (i + 1) / stripes;
        cairo_move_to(cr, x, y - r);
        cairo_curve_to(cr, a - r * 0.2, y - r * 0.2, a, y + r, x - r * 0.2 + 0.4 * r * i / stripes, y + r * 1.4);
        cairo_line_to(cr, x - r * 0.2 + 0.4 * r * (i + 1) / stripes, y + r * 1.4);
        cairo_curve_to(cr, b, y + r, b + r * 0.2, y - r * 0.2, x, y - r);
        setColor(cr, hsv(std::fmod(hue + 40 + 60 * (i % 3), 360), 0.75, 1));
        cairo_fill(cr);
    }
    // a band round the middle and the light from the upper left
    cairo_rectangle(cr, x - r, y + r * 0.1, 2 * r, r * 0.12);
    setColor(cr, hsv(std::fmod(hue + 180, 360), 0.6, 1));
    cairo_fill(cr);
    glow(cr, x - r * 0.35, y - r * 0.45, r * 0.9, rgb(255, 255, 255), 0.35);
    // Lifts the clip, since ropes and basket lie below the mouth and would be cut away.
    cairo_restore(cr);
    // ropes and basket
    cairo_set_source_rgb(cr, 0.25, 0.18, 0.1);
    cairo_set_line_width(cr, std::max(1.0, r * 0.03));
    cairo_move_to(cr, x - r * 0.2, y + r * 1.4);
    cairo_line_to(cr, x - r * 0.16, y + r * 1.65);
    cairo_move_to(cr, x + r * 0.2, y + r * 1.4);
    cairo_line_to(cr, x + r * 0.16, y + r * 1.65);
    cairo_stroke(cr);
    cairo_rectangle(cr, x - r * 0.18, y + r * 1.65, r * 0.36, r * 0.25);
    cairo_set_source_rgb(cr, 0.55, 0.35, 0.15);
    cairo_fill(cr);
}

// One burst of a firework: rays of sparks with a bright core.
void burst(cairo_t* cr, Rng& rng, double x, double y, double r, const Color& c) {
    glow(cr, x, y, r * 1.3, c, 0.45);
    const int rays = rng.irange(28, 48);
    for (int i = 0; i < rays; ++i) {
        // At 48 rays the spacing is 0.13 radians, so a jitter of 0.05 either way roughens the fan
        // without swapping neighbours.
        const double a = 2 * M_PI * i / rays + rng.range(-0.05, 0.05), len = r * rng.range(0.7, 1.05);
        const double droop = r * 0.12;
        for (int k = 1; k <= 7; ++k) {
            const double t = k / 7.0;
            const double px = x + std::cos(a) * len * t, py = y + std::sin(a) * len * t + droop * t * t;
            // Sparks shrink and turn from near white to the burst's own colour on the way out; at
            // k = 7 the radius is 2 and the colour is exactly c.
            disc(cr, px, py, 2.0 + 3.0 * (1 - t), {c.r + (1 - c.r) * (1 - t), c.g + (1 - c.g) * (1 - t),
                                                   c.b + (1 - c.b) * (1 - t), 0.6 + 0.4 * t});
        }
    }
    disc(cr, x, y, r * 0.06, rgb(255, 255, 240));
}

}  // namespace

// v picks a row of skies, so it must be 0 to 4. Painting runs from back to front.
void drawBalloons(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    const Color skies[][2] = {{rgb(90, 150, 220), rgb(250, 210, 160)}, {rgb(60, 120, 200), rgb(200, 230, 250)},
                              {rgb(250, 150, 90), rgb(255, 225, 170)}, {rgb(120, 170, 230), rgb(235, 240, 250)},
                              {rgb(70, 90, 170), rgb(250, 170, 130)}};
    verticalGradient(cr, 0, 0, 1024, 576, {{0, skies[v][0]}, {1, skies[v][1]}});
    if (v == 2 || v == 4) glow(cr, 200 + v * 120, 420, 160, rgb(255, 230, 150), 0.7);
    clouds(cr, rng, 6 + v, 40, 260, {1, 1, 1, 0.8}, 0.6, 1.4);
    ridge(cr, rng, 360, 50, 0.55, hsv(110 + v * 12, 0.35, 0.55), hsv(120 + v * 10, 0.5, 0.4), 576);
    ridge(cr, rng, 430, 35, 0.5, hsv(90 + v * 8, 0.55, 0.6), hsv(100, 0.6, 0.35), 576);
    // fields in strips, with trees along their edges
    for (int i = 0; i < 7; ++i) {
        const double y = 455 + i * 18;
        cairo_rectangle(cr, 0, y, 1024, 18);
        setColor(cr, hsv(60 + (i * 37 + v * 11) % 70, 0.55, 0.65 + 0.05 * (i % 3)), 0.85);
        cairo_fill(cr);
    }
    for (int i = 0; i < 18; ++i)
        roundTree(cr, rng, rng.range(0, 1024), rng.range(455, 560), rng.range(30, 60), hsv(rng.range(90, 140), 0.6, 0.45),
                  rgb(80, 55, 35));
    // balloons, the far ones small and pale
    const int count = 6 + v;
    for (int i = 0; i < count; ++i) {
        // Sizes grow with the index, so nearer balloons cover farther ones: with 6 balloons r runs
        // from 24 to about 90.
        const double depth = double(i) / count;
        const double r = 24 + depth * depth * 95;
        // The lower limit for y shrinks as r grows, which keeps the basket, ending at y + 1.9 r,
        // above the fields at 455.
        balloon(cr, rng, rng.range(40, 984), rng.range(r + 10, std::max(r + 20, 400 - 1.6 * r)), r);
        cairo_rectangle(cr, 0, 0, 1024, 576);
        // This thin white veil covers the whole canvas after each balloon, so the earliest ones
        // collect the most haze.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.04 * (1 - depth));
        cairo_fill(cr);
    }
}

void drawFireworks(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    verticalGradient(cr, 0, 0, 1024, 576,
                     {{0, rgb(5, 5, 25)}, {0.7, hsv(240 + v * 15, 0.7, 0.25)}, {1, hsv(260 + v * 10, 0.6, 0.35)}});
    starField(cr, rng, 200, 0, 350, 1.4);
    const int bursts = 6 + v;
    // Hues step by 67 degrees so that successive bursts differ: for v = 2 they are 100, 167, 234,
    // 301 and then 8.
    for (int i = 0; i < bursts; ++i)
        burst(cr, rng, rng.range(80, 944), rng.range(60, 300), rng.range(70, 140),
              hsv(std::fmod(v * 50 + i * 67, 360), 0.75, 1));
    // rising trails
    for (int i = 0; i < 4; ++i) {
        const double x = rng.range(100, 924);
        // Alpha climbs from 0 at y 420 to 0.97 at y 246, so the trail fades out towards the
        // ground.
        for (int k = 0; k < 30; ++k) disc(cr, x + std::sin(k * 0.4) * 3, 420 - k * 6, 1.5, {1, 0.9, 0.6, k / 30.0});
    }
    // the skyline below, its windows lit, and the water that mirrors it all
    double x = -10;
    while (x < 1024) {
        const double w = rng.range(40, 90), top = rng.range(300, 400);
        building(cr, rng, x, w, top, 440, hsv(230, 0.3, 0.18), 0.35, rgb(255, 210, 120));
        x += w + rng.range(0, 8);
    }
    // Comes last because the mirror needs the finished sky and skyline; 440 is also the foot of
    // the buildings.
    reflect(c, 440, rgb(20, 30, 70), 0.35, uint32_t(v * 97 + 5));
}

}  // namespace assetgen
