/*
 * Paints the stock parts that scenes are put together from: skies, hills, plants, water,
 * creatures, vehicles and houses. Each call draws at once onto the target, so scenes must work
 * from back to front, and reflect must come after whatever it mirrors. Coordinates are logical
 * units with y growing downward, and several parts assume a canvas 1024 wide. Random detail comes
 * from the caller's generator, so adding or reordering calls changes everything drawn later from
 * it. Source colour and line settings are often left changed, so callers should set their own
 * before drawing.
 */
#include "tools/assetgen/scene-kit.hpp"

#include <algorithm>
#include <cmath>

namespace assetgen {

// y1 is the bottom edge, not a height, though the two agree when y0 is 0. Stop positions run from
// 0 at y0 to 1 at y1. A path left open on the context would be filled along with the rectangle.
void verticalGradient(cairo_t* cr, double x, double y0, double w, double y1, const Stops& stops) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    for (const auto& [t, c] : stops) cairo_pattern_add_color_stop_rgba(g, t, c.r, c.g, c.b, c.a);
    cairo_rectangle(cr, x, y0, w, y1 - y0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern while it is the source, so this only
    // gives up ours. The same create, set and destroy sequence recurs in the parts below.
    cairo_pattern_destroy(g);
}

// A light that fades to nothing at r. The middle stop makes it fall quickly near the centre: with
// alpha 0.6 it is down to 0.27 at 35% of the radius. Strength comes from alpha alone; c.a is not
// used.
void glow(cairo_t* cr, double x, double y, double r, const Color& c, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.35, c.r, c.g, c.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Starts by throwing away the current path, so a caller with unstroked lines must stroke them
// first, as spiderWeb does before each dew drop. It also replaces the source colour.
void disc(cairo_t* cr, double x, double y, double r, const Color& c) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    setColor(cr, c);
    cairo_fill(cr);
}

// Only adds the outline; the caller fills or strokes it. The unit circle is stretched by the
// matrix, and restoring before any stroke keeps the pen evenly wide. The path is not part of the
// saved state, so it survives. Neither radius may be 0, as cairo rejects a matrix that can't be
// inverted.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    // Without a new sub-path, the arc would be joined to an existing current point by a straight
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Each cloud is a heap of 5 to 9 overlapping puffs, sized by s. With s = 40 the puffs sit up to 64
// units to either side and have radii of 18 to 34. Their spread is much wider than it is high,
// which gives the flat shape. Centres may lie 60 units beyond either side, so some clouds are cut
// by the edge.
void clouds(cairo_t* cr, Rng& rng, int count, double y0, double y1, const Color& c, double sMin, double sMax) {
    for (int i = 0; i < count; ++i) {
        const double cx = rng.range(-60, 1084), cy = rng.range(y0, y1), s = rng.range(sMin, sMax);
        const int puffs = rng.irange(5, 9);
        for (int k = 0; k < puffs; ++k) {
            const double px = cx + rng.range(-1.6, 1.6) * s, py = cy + rng.range(-0.35, 0.2) * s;
            const double r = s * rng.range(0.45, 0.85);
            // shaded underside first, then the lit puff
            cairo_pattern_t* g = cairo_pattern_create_radial(px - r * 0.3, py - r * 0.4, r * 0.1, px, py, r);
            cairo_pattern_add_color_stop_rgba(g, 0, std::min(1.0, c.r + 0.1), std::min(1.0, c.g + 0.1), std::min(1.0, c.b + 0.1), c.a);
            cairo_pattern_add_color_stop_rgba(g, 0.75, c.r * 0.88, c.g * 0.88, c.b * 0.92, c.a * 0.85);
            // The rim ends fully transparent, which lets neighbouring puffs melt together instead
            // of showing circles.
            cairo_pattern_add_color_stop_rgba(g, 1, c.r * 0.8, c.g * 0.8, c.b * 0.85, 0);
            cairo_arc(cr, px, py, r, 0, 2 * M_PI);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
    }
}

// Builds a hill line by midpoint displacement, fills it down to bottom and returns its heights so
// that callers can stand things on it. Entry i belongs to x = -2 + i * 1028 / 256, so x 512 is
// entry 128. The ends overshoot the canvas by 2 units to keep the side edges out of sight.
std::vector<double> ridge(cairo_t* cr, Rng& rng, double baseY, double amp, double rough, const Color& top,
                          const Color& low, double bottom) {
    // Must be a power of two plus one: the step halves from 128 down to 1, and only then is each
    // inner point set exactly once, from two neighbours already known.
    const int n = 257;
    std::vector<double> y(n, 0.0);
    y[0] = rng.range(-1, 1);
    y[n - 1] = rng.range(-1, 1);
    for (int step = (n - 1) / 2, level = 0; step >= 1; step /= 2, ++level) {
        // rough sets how fast the bumps shrink. At 0.5 the first midpoint moves by up to 1, the
        // next two by up to 0.5, and the last pass by under 0.01; values near 1 give jagged peaks.
        const double scale = std::pow(rough, level);
        for (int i = step; i < n - 1; i += 2 * step) y[i] = (y[i - step] + y[i + step]) / 2 + rng.range(-1, 1) * scale;
    }
    std::vector<double> out(n);
    cairo_new_path(cr);
    cairo_move_to(cr, -2, bottom);
    for (int i = 0; i < n; ++i) {
        // Positive values push the line down, since y grows downward. Displacements add up, so a
        // point can lie further than amp from baseY.
        out[i] = baseY + y[i] * amp;
        cairo_line_to(cr, -2 + i * (1028.0 / (n - 1)), out[i]);
    }
    cairo_line_to(cr, 1026, bottom);
    cairo_close_path(cr);
    // Peaks above baseY - amp simply keep the top colour, because cairo extends a gradient's end
    // colours beyond its ends.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, baseY - amp, 0, bottom);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, low.r, low.g, low.b, low.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    return out;
}

// Stands on base and reaches about h upward. The trunk takes its brown from the needle colour, so
// recolouring a tree recolours both.
void pine(cairo_t* cr, double x, double base, double h, const Color& c) {
    cairo_set_source_rgba(cr, c.r * 0.5, c.g * 0.4, c.b * 0.3, c.a);
    cairo_rectangle(cr, x - h * 0.03, base - h * 0.15, h * 0.06, h * 0.15);
    cairo_fill(cr);
    for (int k = 0; k < 4; ++k) {
        // Tiers go from the bottom up, each covering the tip of the one below. Their half-widths
        // are 0.32, 0.26, 0.20 and 0.14 of h and their lower edges 0.10, 0.28, 0.46 and 0.64 of h
        // above base; the last tip ends at 0.64 + 0.38 = 1.02 h.
        const double t = k / 4.0, w = h * (0.32 - 0.06 * k), y = base - h * 0.1 - t * h * 0.72;
        cairo_move_to(cr, x - w, y);
        cairo_line_to(cr, x, y - h * 0.38);
        cairo_line_to(cr, x + w, y);
        cairo_close_path(cr);
        setColor(cr, shade(c, 0.85 + 0.1 * k));
        cairo_fill(cr);
    }
}

// The tapering trunk stops at 0.55 h, where the lowest leaf clusters are centred, so the crown
// painted afterwards hides its end. Clusters may rise to 0.88 h + 0.26 h = 1.14 h, a little above
// the nominal height.
void roundTree(cairo_t* cr, Rng& rng, double x, double base, double h, const Color& leaf, const Color& trunk) {
    setColor(cr, trunk);
    cairo_move_to(cr, x - h * 0.05, base);
    cairo_line_to(cr, x - h * 0.025, base - h * 0.55);
    cairo_line_to(cr, x + h * 0.025, base - h * 0.55);
    cairo_line_to(cr, x + h * 0.05, base);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (int k = 0; k < 9; ++k) {
        const double px = x + rng.range(-0.28, 0.28) * h, py = base - h * rng.range(0.55, 0.88), r = h * rng.range(0.17, 0.26);
        const Color c = shade(leaf, rng.range(0.8, 1.15));
        // The inner circle is shifted up and left, putting the highlight on the same side as in
        // clouds.
        cairo_pattern_t* g = cairo_pattern_create_radial(px - r * 0.4, py - r * 0.4, r * 0.1, px, py, r);
        const Color hi = shade(c, 1.2);
        cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, c.a);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r * 0.7, c.g * 0.7, c.b * 0.7, c.a);
        cairo_arc(cr, px, py, r, 0, 2 * M_PI);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

// Scatters curved blades between y0 and y1, with those lower down drawn larger to look nearer.
// They are painted in random order, so a far blade may cross a near one. The round line cap stays
// set on the context afterwards.
void grass(cairo_t* cr, Rng& rng, double y0, double y1, int count, const Color& a, const Color& b, double len) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(-10, 1034), y = rng.range(y0, y1);
        // Runs from 0 at y0 to 1 at y1. The floor of 1 avoids dividing by zero when the band has
        // no height.
        const double depth = (y - y0) / std::max(1.0, y1 - y0);
        // With len 20, a blade at y1 measures 30 times a random 0.6 to 1.3, so 18 to 39 units; at
        // y0 it is a third of that.
        const double l = len * (0.5 + depth) * rng.range(0.6, 1.3), bend = rng.range(-0.5, 0.5) * l;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x, y - l * 0.5, x + bend * 0.5, y - l * 0.8, x + bend, y - l);
        setColor(cr, mix(a, b, rng.uniform()));
        cairo_set_line_width(cr, 0.8 + 1.6 * depth);
        cairo_stroke(cr);
    }
}

// Each petal is an ellipse centred 0.55 r out with a half-length of 0.55 r, so it runs from the
// flower's middle to 1.1 r, the same radius at which the gradient ends. With petals at 0 the loop
// is skipped and only the centre is drawn.
void flower(cairo_t* cr, double x, double y, double r, int petals, const Color& petal, const Color& centre, double rot) {
    for (int k = 0; k < petals; ++k) {
        const double a = rot + k * 2 * M_PI / petals;
        cairo_save(cr);
        cairo_translate(cr, x + std::cos(a) * r * 0.55, y + std::sin(a) * r * 0.55);
        cairo_rotate(cr, a);
        ellipse(cr, 0, 0, r * 0.55, r * 0.26);
        cairo_restore(cr);
        // Created after the restore, so the shading is centred on the flower and not on the single
        // petal.
        cairo_pattern_t* g = cairo_pattern_create_radial(x, y, r * 0.1, x, y, r * 1.1);
        const Color inner = shade(petal, 0.75), outer = shade(petal, 1.15);
        cairo_pattern_add_color_stop_rgba(g, 0, inner.r, inner.g, inner.b, petal.a);
        cairo_pattern_add_color_stop_rgba(g, 1, outer.r, outer.g, outer.b, petal.a);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
        cairo_set_line_width(cr, std::max(0.4, r * 0.04));
        cairo_stroke(cr);
    }
    // Painted last to cover the point where the petals meet.
    disc(cr, x, y, r * 0.28, centre);
    disc(cr, x - r * 0.07, y - r * 0.07, r * 0.1, shade(centre, 1.35));
}

// Stars are mostly tiny, with a few bright ones that also get a glow.
void starField(cairo_t* cr, Rng& rng, int count, double y0, double y1, double maxR) {
    for (int i = 0; i < count; ++i) {
        // Cubing the random value favours small radii: with maxR 2, a draw of 0.5 gives 2 * 0.125
        // + 0.35 = 0.6. The added 0.35 keeps the faintest stars visible.
        const double x = rng.range(0, 1024), y = rng.range(y0, y1), r = maxR * std::pow(rng.uniform(), 3.0) + 0.35;
        // Hues are bluish, but one star in five is shifted by 170 to between 360 and 420, so hsv
        // must accept angles past a full turn.
        const Color c = hsv(rng.range(190, 250) + (rng.chance(0.2) ? 170 : 0), rng.range(0, 0.35), 1.0);
        // The glow goes under the disc so that the star keeps a crisp core.
        if (r > maxR * 0.6) glow(cr, x, y, r * 5, c, 0.35);
        disc(cr, x, y, r, {c.r, c.g, c.b, rng.range(0.55, 1.0)});
    }
}

// Soft out-of-focus lights over the whole canvas. The colour list must not be empty, because an
// index into it is drawn for each circle. Fill strength varies, while the pale rim keeps a fixed
// 0.4 of alpha and a width in proportion to the radius.
void bokeh(cairo_t* cr, Rng& rng, int count, const std::vector<Color>& colours, double rMin, double rMax, double alpha) {
    for (int i = 0; i < count; ++i) {
        const Color& c = colours[size_t(rng.irange(0, int(colours.size()) - 1))];
        const double x = rng.range(0, 1024), y = rng.range(0, 576), r = rng.range(rMin, rMax);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha * rng.range(0.4, 1.0));
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, alpha * 0.4);
        cairo_set_line_width(cr, r * 0.08);
        cairo_stroke(cr);
    }
}

// Replaces everything below waterY with a rippled, tinted mirror image of what lies above, working
// directly on the pixels. The scene above must already be painted, and things floating on the
// water must be drawn afterwards. waterY has to lie at least one pixel below the top so there is a
// row to copy from; at or beyond the bottom, nothing changes.
void reflect(Canvas& c, double waterY, const Color& tint, double tintAmount, uint32_t seed) {
    // Pending cairo drawing must reach memory before it is read here; the mark_dirty call at the
    // end tells cairo that the pixels changed behind its back.
    cairo_surface_flush(c.surface);
    uint8_t* data = cairo_image_surface_get_data(c.surface);
    const int stride = cairo_image_surface_get_stride(c.surface);
    const int wy = int(waterY * c.scale);
    for (int y = wy; y < c.ph; ++y) {
        const double ly = y / c.scale, d = ly - waterY;
        for (int x = 0; x < c.pw; ++x) {
            const double lx = x / c.scale;
            // Noise is stretched 20 times wider than high, which gives flat streaks. Its strength
            // grows with distance from the waterline, from 2 there to 14 at d = 100.
            const double ripple = (fbm(lx / 60.0, ly / 3.0 + d * 0.02, 3, seed) * (2 + d * 0.12));
            // A point d below the line reads from d above it: with waterY 300, y 340 looks at 260,
            // shifted by the ripple.
            int sy = int((waterY - d - ripple * 0.6) * c.scale);
            int sx = std::clamp(int((lx + ripple * 1.5) * c.scale), 0, c.pw - 1);
            // Keeping the source row above the waterline means that pixels already overwritten by
            // this loop are not read back.
            sy = std::clamp(sy, 0, wy - 1);
            const uint8_t* s = data + size_t(sy) * stride + sx * 4;
            uint8_t* p = data + size_t(y) * stride + x * 4;
            // The tint deepens with distance: starting from 0.3, it is 0.6 at d = 200 and stops at
            // 0.85, so some reflection remains.
            const double k = std::min(0.85, tintAmount + d * 0.0015);
            const double sparkle = std::max(0.0, noise2(lx / 7.0, ly / 1.5, seed + 5)) * 30.0;
            // Blue comes first because cairo keeps a pixel as a native-endian 32-bit value, which
            // puts blue in the lowest byte on little-endian machines.
            const double t[3] = {tint.b, tint.g, tint.r};
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = uint8_t(std::clamp(s[ch] * (1 - k) + t[ch] * 255 * k + sparkle, 0.0, 255.0));
            // Full opacity also means the colour bytes need no premultiplying.
            p[3] = 255;
        }
    }
    cairo_surface_mark_dirty(c.surface);
}

// Draws the insect around its own origin with the head toward negative y, so at angle 0 it points
// up the canvas. Colour b lies near the body, a across the wing, and a darkened a at the rim.
void butterfly(cairo_t* cr, Rng& rng, double x, double y, double size, double angle, const Color& a, const Color& b) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // Drawn once for both sides, so the wings are narrowed equally, as if partly folded.
    const double open = rng.range(0.75, 1.0);
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        // A negative x scale mirrors the right wing into the left one, so both come from one set
        // of coordinates. Spots in this block are squeezed along with the wing.
        cairo_scale(cr, side * open, 1);
        // fore wing
        cairo_move_to(cr, 0, -size * 0.1);
        cairo_curve_to(cr, size * 0.3, -size * 0.9, size * 1.05, -size * 0.95, size * 0.95, -size * 0.35);
        cairo_curve_to(cr, size * 0.9, -size * 0.05, size * 0.4, size * 0.02, 0, 0);
        // hind wing
        cairo_move_to(cr, 0, size * 0.02);
        cairo_curve_to(cr, size * 0.5, size * 0.0, size * 0.85, size * 0.35, size * 0.6, size * 0.7);
        cairo_curve_to(cr, size * 0.4, size * 0.95, size * 0.1, size * 0.6, 0, size * 0.2);
        cairo_pattern_t* g = cairo_pattern_create_radial(size * 0.1, 0, size * 0.05, size * 0.3, 0, size * 1.0);
        cairo_pattern_add_color_stop_rgb(g, 0, b.r, b.g, b.b);
        cairo_pattern_add_color_stop_rgb(g, 0.55, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(g, 1, a.r * 0.35, a.g * 0.35, a.b * 0.35);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgba(cr, 0.08, 0.05, 0.05, 0.95);
        cairo_set_line_width(cr, size * 0.05);
        cairo_stroke(cr);
        // wing veins and spots
        cairo_set_source_rgba(cr, 0.05, 0.03, 0.03, 0.5);
        cairo_set_line_width(cr, size * 0.018);
        for (int k = 0; k < 4; ++k) {
            cairo_move_to(cr, size * 0.05, -size * 0.05);
            cairo_line_to(cr, size * (0.5 + 0.13 * k), -size * (0.75 - 0.15 * k));
        }
        // Strokes all four veins together, and has to happen before the spots because disc clears
        // the path.
        cairo_stroke(cr);
        for (int k = 0; k < 4; ++k) disc(cr, size * (0.55 + 0.1 * k), -size * (0.65 - 0.1 * k), size * 0.045, {1, 1, 1, 0.85});
        disc(cr, size * 0.45, size * 0.45, size * 0.09, shade(b, 1.3));
        cairo_restore(cr);
    }
    // body and antennae
    ellipse(cr, 0, size * 0.1, size * 0.07, size * 0.42);
    cairo_set_source_rgb(cr, 0.12, 0.08, 0.06);
    cairo_fill(cr);
    cairo_set_line_width(cr, size * 0.025);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 0, -size * 0.28);
        cairo_curve_to(cr, side * size * 0.1, -size * 0.5, side * size * 0.2, -size * 0.6, side * size * 0.28, -size * 0.68);
        // Each feeler is stroked before its tip is drawn, for disc would discard the curve.
        cairo_stroke(cr);
        disc(cr, side * size * 0.28, -size * 0.68, size * 0.035, {0.12, 0.08, 0.06, 1});
    }
    cairo_restore(cr);
}

// Lays out uneven spokes, then joins them with rings of sagging thread. The rings are closed loops
// at growing distances rather than one continuous spiral. Asking for dew uses up extra random
// numbers, so it also alters the ring spacing and whatever is drawn later from the same generator.
void spiderWeb(cairo_t* cr, Rng& rng, double cx, double cy, double r, int spokes, const Color& thread, bool dew) {
    std::vector<double> ang(spokes), len(spokes);
    for (int i = 0; i < spokes; ++i) {
        // Shifts of at most 0.2 of the spacing can't make spokes swap places. With 12 spokes, 30
        // degrees apart, neighbours stay at least 18 degrees from each other.
        ang[i] = (i + rng.range(-0.2, 0.2)) * 2 * M_PI / spokes;
        len[i] = r * rng.range(0.85, 1.1);
    }
    cairo_set_line_width(cr, 1.1);
    setColor(cr, thread);
    for (int i = 0; i < spokes; ++i) {
        cairo_move_to(cr, cx, cy);
        // Spokes run 15% past the web's own radius, like anchor threads beyond the outermost ring.
        cairo_line_to(cr, cx + std::cos(ang[i]) * len[i] * 1.15, cy + std::sin(ang[i]) * len[i] * 1.15);
    }
    cairo_stroke(cr);
    // the capture spiral, sagging a little between spokes
    cairo_set_line_width(cr, 0.8);
    // t is the share of each spoke's length. Steps of 0.045 to 0.055 from 0.12 up to 1 make
    // roughly 16 to 20 rings.
    for (double t = 0.12; t < 1.0; t += 0.045 + 0.01 * rng.uniform()) {
        for (int i = 0; i < spokes; ++i) {
            // The modulo ties the last spoke back to the first and closes the ring.
            const int j = (i + 1) % spokes;
            const double x0 = cx + std::cos(ang[i]) * len[i] * t, y0 = cy + std::sin(ang[i]) * len[i] * t;
            const double x1 = cx + std::cos(ang[j]) * len[j] * t, y1 = cy + std::sin(ang[j]) * len[j] * t;
            // The control point is the chord's midpoint pulled 12% of the way toward the centre;
            // that is the sag.
            const double mx = (x0 + x1) / 2 - (x0 + x1 - 2 * cx) * 0.06, my = (y0 + y1) / 2 - (y0 + y1 - 2 * cy) * 0.06;
            cairo_move_to(cr, x0, y0);
            cairo_curve_to(cr, mx, my, mx, my, x1, y1);
            if (dew && rng.chance(0.35)) {
                // The thread drawn so far must be stroked now, because disc clears the path; the
                // colour is set again after the drop for the same reason of shared state.
                cairo_stroke(cr);
                const double u = rng.uniform();
                const double dx = x0 + (x1 - x0) * u, dy = y0 + (y1 - y0) * u, dr = rng.range(0.8, 2.6);
                disc(cr, dx, dy, dr, {0.75, 0.85, 0.95, 0.75});
                disc(cr, dx - dr * 0.3, dy - dr * 0.35, dr * 0.35, {1, 1, 1, 0.95});
                setColor(cr, thread);
            }
        }
        cairo_stroke(cr);
    }
}

// Legs come first so that the abdomen and head cover the place where they meet. At angle 0 the
// head points up the canvas and the abdomen hangs below.
void spider(cairo_t* cr, double x, double y, double size, const Color& body, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, shade(body, 0.6));
    cairo_set_line_width(cr, size * 0.08);
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 4; ++k) {
            // The four legs of a side fan out at -0.9, -0.35, 0.2 and 0.75 radians. Lifting the
            // joint by 0.35 and lowering the foot by 0.25 of the size bends each leg at the knee.
            const double a = (-0.9 + k * 0.55), kx = side * size * std::cos(a) * 0.9, ky = size * std::sin(a) * 0.9;
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, kx * 0.7, ky * 0.7 - size * 0.35);
            cairo_line_to(cr, kx * 1.3, ky * 1.3 + size * 0.25);
        }
    cairo_stroke(cr);
    ellipse(cr, 0, size * 0.45, size * 0.42, size * 0.5);
    // The highlight is placed up and to the left of the abdomen's middle, which makes it look
    // round.
    cairo_pattern_t* g = cairo_pattern_create_radial(-size * 0.15, size * 0.3, size * 0.05, 0, size * 0.45, size * 0.55);
    const Color hi = shade(body, 1.5);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, body.r * 0.5, body.g * 0.5, body.b * 0.5);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // markings on the abdomen
    disc(cr, 0, size * 0.35, size * 0.1, {1, 0.9, 0.6, 0.8});
    disc(cr, -size * 0.15, size * 0.6, size * 0.06, {1, 0.9, 0.6, 0.7});
    disc(cr, size * 0.15, size * 0.6, size * 0.06, {1, 0.9, 0.6, 0.7});
    ellipse(cr, 0, -size * 0.12, size * 0.25, size * 0.22);
    setColor(cr, shade(body, 0.8));
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        disc(cr, side * size * 0.09, -size * 0.2, size * 0.06, {0.05, 0.05, 0.05, 1});
        disc(cr, side * size * 0.08, -size * 0.22, size * 0.02, {1, 1, 1, 0.9});
    }
    cairo_restore(cr);
}

// (x, y) is the middle of the first note head, not of the whole sign, which extends up and to the
// right from there. Kind 1 is the beamed form; any other value gives a single note with a flag.
void musicNote(cairo_t* cr, double x, double y, double size, int kind, const Color& c, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    setColor(cr, c);
    // The tilt is undone before the fill, so it affects only the oval and not what follows.
    auto head = [&](double hx, double hy) {
        cairo_save(cr);
        cairo_translate(cr, hx, hy);
        cairo_rotate(cr, -0.35);
        ellipse(cr, 0, 0, size * 0.3, size * 0.21);
        cairo_restore(cr);
        cairo_fill(cr);
    };
    cairo_set_line_width(cr, size * 0.08);
    head(0, 0);
    cairo_move_to(cr, size * 0.26, -size * 0.05);
    cairo_line_to(cr, size * 0.26, -size * 1.1);
    if (kind == 1) {  // a pair of eighths with a beam
        head(size * 0.8, -size * 0.2);
        cairo_move_to(cr, size * 1.06, -size * 0.25);
        cairo_line_to(cr, size * 1.06, -size * 1.3);
        cairo_stroke(cr);
        // The beam climbs by 0.2 of the size from left to right, matching the second head, which
        // sits 0.2 higher.
        cairo_move_to(cr, size * 0.22, -size * 1.1);
        cairo_line_to(cr, size * 1.1, -size * 1.3);
        cairo_line_to(cr, size * 1.1, -size * 1.12);
        cairo_line_to(cr, size * 0.22, -size * 0.92);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        cairo_stroke(cr);
        cairo_move_to(cr, size * 0.26, -size * 1.1);
        cairo_curve_to(cr, size * 0.4, -size * 0.8, size * 0.75, -size * 0.75, size * 0.6, -size * 0.35);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// x is the rear end and ground the level the tyres stand on; the car faces right. Style 1 is the
// van, 2 a lower car with a number, and other values the ordinary shape. Layers depend on order:
// shadow, body, glass, trim, lights, and finally the wheels over the lower edge of the body.
void car(cairo_t* cr, Rng& rng, double x, double ground, double L, const Color& body, int style, bool lights) {
    // For L = 200 the height is 68, or 52 for style 2, and a wheel has radius 22. The van's roof
    // rises a further fifth of H above roofY.
    const double H = L * (style == 2 ? 0.26 : 0.34), wheelR = L * 0.11;
    // shadow
    ellipse(cr, x + L / 2, ground + 2, L * 0.55, L * 0.04);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    const double bodyTop = ground - H * 0.62, roofY = ground - H;
    // body
    cairo_new_path(cr);
    cairo_move_to(cr, x + L * 0.03, ground - wheelR * 0.6);
    cairo_curve_to(cr, x, ground - H * 0.4, x + L * 0.02, bodyTop, x + L * 0.12, bodyTop);
    if (style == 1) {  // boxy van: tall cabin all the way
        cairo_line_to(cr, x + L * 0.2, roofY - H * 0.2);
        cairo_line_to(cr, x + L * 0.92, roofY - H * 0.2);
        cairo_line_to(cr, x + L * 0.97, bodyTop);
    } else {
        // Where the rear slope of the cabin begins. The window outline below repeats this choice,
        // and the two must stay equal or the glass would no longer fit the roof.
        const double rise = style == 2 ? 0.3 : 0.22;
        cairo_line_to(cr, x + L * rise, bodyTop);
        cairo_curve_to(cr, x + L * (rise + 0.08), roofY, x + L * 0.4, roofY, x + L * 0.45, roofY);
        cairo_line_to(cr, x + L * 0.66, roofY);
        cairo_curve_to(cr, x + L * 0.74, roofY, x + L * 0.78, bodyTop, x + L * 0.84, bodyTop);
        cairo_curve_to(cr, x + L * 0.95, bodyTop + H * 0.02, x + L * 0.99, bodyTop + H * 0.1, x + L, ground - H * 0.3);
    }
    cairo_line_to(cr, x + L * 0.98, ground - wheelR * 0.6);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, roofY, 0, ground);
    const Color hi = shade(body, 1.35), lo = shade(body, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 0.5, body.r, body.g, body.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    // Keeps the outline for the dark edge stroked after it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // windows
    cairo_new_path(cr);
    if (style == 1) {
        // The panes start at 0.25, 0.47 and 0.69 of the length and are 0.18 wide, so the last ends
        // at 0.87, inside the roof's end at 0.92.
        for (int k = 0; k < 3; ++k) roundedRect(cr, x + L * (0.25 + 0.22 * k), roofY - H * 0.1, L * 0.18, H * 0.42, 4);
    } else {
        const double rise = style == 2 ? 0.3 : 0.22;
        cairo_move_to(cr, x + L * (rise + 0.05), bodyTop - 1);
        cairo_curve_to(cr, x + L * (rise + 0.1), roofY + 4, x + L * 0.42, roofY + 4, x + L * 0.46, roofY + 4);
        cairo_line_to(cr, x + L * 0.65, roofY + 4);
        cairo_curve_to(cr, x + L * 0.71, roofY + 4, x + L * 0.74, bodyTop - 6, x + L * 0.77, bodyTop - 1);
        cairo_close_path(cr);
    }
    // Slanted across the car and dark in the middle, to suggest light sliding over the glass.
    cairo_pattern_t* wg = cairo_pattern_create_linear(x, roofY, x + L, ground);
    cairo_pattern_add_color_stop_rgb(wg, 0, 0.75, 0.88, 0.98);
    cairo_pattern_add_color_stop_rgb(wg, 0.5, 0.3, 0.45, 0.6);
    cairo_pattern_add_color_stop_rgb(wg, 1, 0.55, 0.7, 0.85);
    cairo_set_source(cr, wg);
    cairo_fill(cr);
    cairo_pattern_destroy(wg);
    if (style != 1) {  // pillar between the doors
        cairo_set_source_rgba(cr, body.r * 0.6, body.g * 0.6, body.b * 0.6, 1);
        cairo_rectangle(cr, x + L * 0.55, roofY + 2, L * 0.02, bodyTop - roofY);
        cairo_fill(cr);
    }
    // door lines, handle and a racing stripe or number
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x + L * 0.56, bodyTop + 1); cairo_line_to(cr, x + L * 0.56, ground - wheelR * 0.7);
    cairo_move_to(cr, x + L * 0.36, bodyTop + 1); cairo_line_to(cr, x + L * 0.36, ground - wheelR * 0.7);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_rectangle(cr, x + L * 0.05, bodyTop + H * 0.12, L * 0.9, H * 0.04);
    cairo_fill(cr);
    // Only this style draws a random number here, so changing the style shifts the generator for
    // the wheels and for later parts.
    if (style == 2) {
        disc(cr, x + L * 0.46, ground - H * 0.4, H * 0.22, {1, 1, 1, 0.95});
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        textPath(cr, std::to_string(rng.irange(2, 99)), x + L * 0.46, ground - H * 0.4 + H * 0.1, H * 0.28, true);
        cairo_fill(cr);
    }
    // lights
    disc(cr, x + L * 0.975, ground - H * 0.38, L * 0.022, {1, 0.95, 0.7, 1});
    disc(cr, x + L * 0.025, ground - H * 0.4, L * 0.02, {0.9, 0.1, 0.1, 1});
    // The beam widens from the front lamp to 0.9 L ahead of the car and fades to nothing there, so
    // it has no visible end. The tail lamp gets a red glow.
    if (lights) {
        cairo_move_to(cr, x + L * 0.98, ground - H * 0.38);
        cairo_line_to(cr, x + L * 1.9, ground - H * 0.7);
        cairo_line_to(cr, x + L * 1.9, ground + H * 0.2);
        cairo_close_path(cr);
        cairo_pattern_t* beam = cairo_pattern_create_linear(x + L, 0, x + L * 1.9, 0);
        cairo_pattern_add_color_stop_rgba(beam, 0, 1, 0.95, 0.7, 0.45);
        cairo_pattern_add_color_stop_rgba(beam, 1, 1, 0.95, 0.7, 0);
        cairo_set_source(cr, beam);
        cairo_fill(cr);
        cairo_pattern_destroy(beam);
        glow(cr, x + L * 0.02, ground - H * 0.4, L * 0.1, {1, 0.1, 0.1, 1}, 0.6);
    }
    // wheels
    for (double wx : {x + L * 0.2, x + L * 0.8}) {
        disc(cr, wx, ground - wheelR, wheelR, {0.08, 0.08, 0.09, 1});
        disc(cr, wx, ground - wheelR, wheelR * 0.6, {0.72, 0.74, 0.78, 1});
        cairo_set_source_rgba(cr, 0.3, 0.3, 0.35, 1);
        cairo_set_line_width(cr, wheelR * 0.12);
        for (int k = 0; k < 5; ++k) {
            // The random turn is below 1 radian while spokes are 2π / 5, about 1.26, apart, so
            // they look uneven without changing order.
            const double a = k * 2 * M_PI / 5 + rng.range(0, 1);
            cairo_move_to(cr, wx, ground - wheelR);
            cairo_line_to(cr, wx + std::cos(a) * wheelR * 0.55, ground - wheelR + std::sin(a) * wheelR * 0.55);
        }
        cairo_stroke(cr);
        disc(cr, wx, ground - wheelR, wheelR * 0.15, {0.9, 0.9, 0.92, 1});
    }
}

// Draws a front from top down to ground, lighter on its left side, with an optional roof box and a
// regular grid of windows. litChance is the share of lit windows, from 0 for a dark house to 1 for
// all lit.
void building(cairo_t* cr, Rng& rng, double x, double w, double top, double ground, const Color& wall, double litChance,
              const Color& lit) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
    const Color a = shade(wall, 1.15), b = shade(wall, 0.75);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_rectangle(cr, x, top, w, ground - top);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // roof details
    if (rng.chance(0.4)) {
        setColor(cr, shade(wall, 0.8));
        cairo_rectangle(cr, x + w * 0.3, top - 14, w * 0.4, 14);
        cairo_fill(cr);
        // A mast with a red lamp appears only on top of a roof box, so about 0.4 * 0.5 = one
        // building in five has one. It reaches 40 units above top, which callers need to leave
        // room for.
        if (rng.chance(0.5)) {
            cairo_set_line_width(cr, 1.5);
            cairo_move_to(cr, x + w * 0.5, top - 14);
            cairo_line_to(cr, x + w * 0.5, top - 40);
            cairo_stroke(cr);
            disc(cr, x + w * 0.5, top - 40, 2, {1, 0.2, 0.2, 1});
        }
    }
    // Chosen once per building, so its windows match while neighbouring houses differ.
    const double ww = rng.range(5, 8), wh = rng.range(7, 11), gx = ww * rng.range(0.6, 1.0), gy = wh * 0.6;
    // The limits keep whole windows inside the wall. With w 60, ww 6 and gx 4.8, columns start at
    // 5, 15.8, 26.6, 37.4 and 48.2, and the last ends at 54.2. A wall too small for one window
    // stays blank.
    for (double yy = top + 8; yy < ground - wh - 4; yy += wh + gy)
        for (double xx = x + 5; xx < x + w - ww - 3; xx += ww + gx) {
            // A lit window draws a second random number for its brightness, so changing litChance
            // also changes what is drawn later from this generator.
            const bool on = rng.chance(litChance);
            const Color c = on ? shade(lit, rng.range(0.8, 1.2)) : shade(wall, 0.55);
            cairo_rectangle(cr, xx, yy, ww, wh);
            setColor(cr, c);
            cairo_fill(cr);
        }
}

}  // namespace assetgen
