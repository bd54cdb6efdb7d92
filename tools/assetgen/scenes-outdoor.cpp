// Landscapes, Nature and Christmas scenes.
#include <cmath>

#include "tools/assetgen/scene-kit.hpp"
#include "tools/assetgen/scenes-parts.hpp"

namespace assetgen {

// Values 0 to 3 have their own scene and any other v gets the lighthouse. Each scene is painted
// from back to front on a 1024 by 576 picture, so moving a step changes what covers what.
void drawLandscape(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    switch (v) {
        case 0: {  // alpine sunrise over a lake
            verticalGradient(cr, 0, 0, 1024, 330, {{0, rgb(60, 80, 160)}, {0.55, rgb(240, 150, 130)}, {1, rgb(255, 210, 140)}});
            glow(cr, 640, 300, 260, rgb(255, 230, 170), 0.9);
            clouds(cr, rng, 10, 40, 180, rgb(255, 200, 190, 0.8), 18, 40);
            ridge(cr, rng, 190, 70, 0.55, rgb(150, 130, 180), rgb(200, 160, 170), 330);
            // snow caps on the far range
            ridge(cr, rng, 240, 60, 0.55, rgb(90, 90, 140), rgb(70, 90, 110), 330);
            ridge(cr, rng, 290, 25, 0.6, rgb(40, 80, 70), rgb(30, 60, 50), 330);
            // The pines stand at 332, just past the waterline at 330, so no gap shows between
            // their feet and the lake.
            for (int i = 0; i < 70; ++i) pine(cr, rng.range(0, 1024), 332, rng.range(25, 60), shade(rgb(30, 75, 55), rng.range(0.7, 1.1)));
            // Must follow the ranges and shore pines, which are to appear in the water, and
            // precede the large foreground pines, which are not.
            reflect(c, 330, rgb(40, 70, 110), 0.25, 11);
            // The first seven trees stand at x -20 to 200 and the other seven at 840 to 1060,
            // framing the lake and leaving the middle open. Their base at 586 is below the
            // picture's edge, so the feet stay hidden.
            for (int i = 0; i < 14; ++i) pine(cr, rng.range(-20, 200) + (i > 6 ? 860 : 0), 576 + 10, rng.range(140, 260), rgb(20, 50, 35));
            break;
        }
        case 1: {  // desert dunes at the golden hour
            verticalGradient(cr, 0, 0, 1024, 300, {{0, rgb(80, 140, 210)}, {0.7, rgb(250, 200, 150)}, {1, rgb(255, 180, 110)}});
            // The halo goes down before the disc so that the sun keeps a crisp rim.
            glow(cr, 250, 250, 200, rgb(255, 240, 200), 0.95);
            disc(cr, 250, 250, 30, rgb(255, 250, 230));
            clouds(cr, rng, 16, 20, 200, rgb(255, 230, 220, 0.7), 15, 34);
            for (int i = 0; i < 14; ++i) {  // birds over the dunes
                const double gx = rng.range(300, 1000), gy = rng.range(40, 220), s = rng.range(5, 10);
                cairo_move_to(cr, gx - s, gy);
                // Two mirrored curves meet at (gx, gy), with the wing tips s to either side. The
                // control points lie above that line, which arches both wings.
                cairo_curve_to(cr, gx - s / 2, gy - s / 2, gx, gy - s / 3, gx, gy);
                cairo_curve_to(cr, gx, gy - s / 3, gx + s / 2, gy - s / 2, gx + s, gy);
                cairo_set_source_rgba(cr, 0.3, 0.15, 0.1, 0.8); cairo_set_line_width(cr, 1.5); cairo_stroke(cr);
            }
            ridge(cr, rng, 260, 30, 0.5, rgb(200, 120, 80), rgb(180, 110, 80), 576);
            for (int layer = 0; layer < 5; ++layer) {
                // Each dune starts 60 lower and swings 8 more than the one behind it, and its fill
                // runs to the bottom, so it hides the foot of the previous dune. The base goes
                // from 300 to 540 and the amplitude from 30 to 62.
                const double base = 300 + layer * 60, amp = 30 + layer * 8;
                // The dark tone falls faster than the lit one, to 0.68 against 0.8 on the last
                // layer, so contrast grows towards the viewer.
                const Color lit = shade(rgb(245, 170, 90), 1.0 - layer * 0.05), dark = shade(rgb(180, 90, 50), 1.0 - layer * 0.08);
                cairo_new_path(cr);
                cairo_move_to(cr, 0, 576);
                const double ph = rng.range(0, 6), f = rng.range(0.006, 0.012);
                // The second wave is 2.3 times as frequent and 0.4 times as high, which keeps the
                // crest from looking like a plain sine. Both are subtracted because a smaller y is
                // higher up.
                for (int x = 0; x <= 1024; x += 4) cairo_line_to(cr, x, base - amp * std::sin(x * f + ph) - amp * 0.4 * std::sin(x * f * 2.3 + ph));
                cairo_line_to(cr, 1024, 576);
                cairo_close_path(cr);
                // The gradient line slants, so the light falls off both to the right and
                // downwards. Cairo extends the end colours of a gradient past its ends, so
                // everything beyond the second point stays in the dark tone.
                cairo_pattern_t* g = cairo_pattern_create_linear(0, base - amp, 200, base + 120);
                cairo_pattern_add_color_stop_rgb(g, 0, lit.r, lit.g, lit.b);
                cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                // The context holds its own reference to the source, so the one from the create
                // call is given up here; leaving this out would leak a pattern per dune.
                cairo_pattern_destroy(g);
            }
            // wind ripples on the sand
            cairo_set_line_width(cr, 1);
            for (int i = 0; i < 1600; ++i) {
                const double x = rng.range(0, 1024), y = rng.range(320, 576);
                cairo_move_to(cr, x, y);
                cairo_curve_to(cr, x + 10, y - 3, x + 20, y + 3, x + 30, y);
                cairo_set_source_rgba(cr, 0.5, 0.25, 0.1, 0.4);
                cairo_stroke(cr);
            }
            for (int i = 0; i < 420; ++i) {  // pebbles and dry scrub in the foreground
                const double x = rng.range(0, 1024), y = rng.range(400, 580), r = rng.range(1.5, 5);
                disc(cr, x, y, r, shade(rgb(150, 90, 50), rng.range(0.6, 1.1)));
                // Only every fourth pebble gets a tuft of six blades. The braceless if covers just
                // the loop, so the stroke after it runs on each pass and has no blades to draw on
                // the others.
                if (i % 4 == 0)
                    for (int k = 0; k < 6; ++k) {
                        cairo_move_to(cr, x, y);
                        // A relative line needs a current point, hence the move before each blade.
                        // The negated second value makes the blade grow upwards by 6 to 16.
                        cairo_rel_line_to(cr, rng.range(-12, 12), -rng.range(6, 16));
                    }
                cairo_set_source_rgba(cr, 0.35, 0.25, 0.1, 0.8); cairo_set_line_width(cr, 1.2); cairo_stroke(cr);
            }
            // a camel caravan on the crest
            for (int k = 0; k < 4; ++k) {
                // Each camel is 55 further right and 4 higher than the one before, so the row
                // climbs from y 330 to 318.
                const double x = 600 + k * 55, y = 330 - k * 4;
                cairo_set_source_rgb(cr, 0.25, 0.12, 0.08);
                // Unlike disc, which takes a colour and paints at once, ellipse only lays down a
                // path and needs a fill. Body, hump and head share the dark source set above.
                ellipse(cr, x, y, 16, 8); cairo_fill(cr);
                ellipse(cr, x - 3, y - 8, 7, 6); cairo_fill(cr);
                cairo_set_line_width(cr, 3);
                cairo_move_to(cr, x + 14, y - 2); cairo_line_to(cr, x + 22, y - 16); cairo_stroke(cr);
                ellipse(cr, x + 25, y - 16, 5, 3); cairo_fill(cr);
                for (double lx : {-10.0, -4.0, 6.0, 12.0}) { cairo_move_to(cr, x + lx, y + 5); cairo_line_to(cr, x + lx, y + 22); }
                // Cairo reads the line width when it strokes, not when the path is built, so
                // setting 2 here still thins all four legs, which were collected into one path.
                cairo_set_line_width(cr, 2); cairo_stroke(cr);
            }
            break;
        }
        case 2: {  // snowy peaks under a starry blue hour
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(10, 20, 60)}, {0.5, rgb(60, 90, 160)}, {1, rgb(180, 200, 230)}});
            starField(cr, rng, 500, 0, 260, 1.8);
            disc(cr, 820, 90, 36, rgb(245, 245, 235));
            glow(cr, 820, 90, 160, rgb(200, 220, 255), 0.5);
            // The crest heights are kept so that the rock streaks can start on the snow line
            // instead of guessing it.
            const auto top = ridge(cr, rng, 250, 110, 0.55, rgb(235, 240, 255), rgb(120, 140, 190), 576);
            // rock faces streak the snow
            for (int i = 0; i < 256; i += 2) {
                // Sample i is taken to lie at x = 4 i, so i = 100 belongs to x = 400. The loop
                // reads up to index 254 and depends on ridge returning at least 255 heights at
                // that spacing.
                const double x = i * 4.0, y = top[size_t(i)];
                cairo_move_to(cr, x, y + 5);
                cairo_line_to(cr, x + rng.range(-20, 20), y + rng.range(30, 120));
                cairo_set_source_rgba(cr, 0.25, 0.3, 0.45, 0.4);
                cairo_set_line_width(cr, rng.range(1, 4));
                cairo_stroke(cr);
            }
            ridge(cr, rng, 400, 50, 0.55, rgb(200, 215, 240), rgb(150, 170, 210), 576);
            for (int i = 0; i < 90; ++i) {
                const double x = rng.range(0, 1024), y = rng.range(430, 600);
                // Height follows the foot's y to suggest distance: a pine at 430 is 30 tall, one
                // at 600 is 183. Feet below 576 are out of the picture.
                pine(cr, x, y, 30 + (y - 430) * 0.9, shade(rgb(20, 50, 60), rng.range(0.7, 1.2)));
            }
            // Snow goes on last so that flakes fall in front of the trees as well as the sky.
            for (int i = 0; i < 250; ++i) disc(cr, rng.range(0, 1024), rng.range(0, 576), rng.range(0.6, 2.2), {1, 1, 1, 0.8});
            break;
        }
        case 3: {  // rolling farmland in summer
            verticalGradient(cr, 0, 0, 1024, 260, {{0, rgb(70, 140, 230)}, {1, rgb(190, 225, 250)}});
            clouds(cr, rng, 14, 30, 190, rgb(255, 255, 255, 0.95), 18, 42);
            ridge(cr, rng, 230, 20, 0.5, rgb(120, 160, 190), rgb(140, 170, 170), 576);
            const Color fields[] = {rgb(150, 200, 80), rgb(230, 200, 80), rgb(100, 170, 70), rgb(200, 170, 60), rgb(120, 190, 90), rgb(190, 120, 180)};
            // The layer number also indexes fields, so the loop must not run past its six colours.
            // Later layers sit 55 lower and cover the lower part of earlier ones.
            for (int layer = 0; layer < 6; ++layer) {
                const double base = 250 + layer * 55, amp = 22;
                cairo_new_path(cr);
                cairo_move_to(cr, 0, 576);
                const double ph = rng.range(0, 6);
                for (int x = 0; x <= 1024; x += 4) cairo_line_to(cr, x, base - amp * std::sin(x * 0.007 + ph));
                cairo_line_to(cr, 1024, 576);
                cairo_close_path(cr);
                setColor(cr, fields[layer]);
                // The hill outline is used twice: the fill keeps it, and the clip then consumes
                // it, so the crop rows begin with an empty path.
                cairo_fill_preserve(cr);
                cairo_save(cr);
                cairo_clip(cr);
                // crop rows
                cairo_set_line_width(cr, 1.5);
                for (int k = -40; k < 80; ++k) {
                    // Rows are 20 apart at the lower end but only 6 + 2 * layer apart at the upper
                    // end, so they draw together uphill. On layer 0, k = 10 runs from x 712 up to
                    // x 572. The ends overshoot the hill and rely on the clip.
                    cairo_move_to(cr, 512 + k * 20, base + 200);
                    cairo_line_to(cr, 512 + k * (6 + layer * 2), base - 40);
                }
                setColor(cr, shade(fields[layer], 0.78), 0.7);
                cairo_stroke(cr);
                // The clip has to go before the trees are planted, because their crowns rise above
                // the hill's outline.
                cairo_restore(cr);
                for (int t = 0; t < 6; ++t) {
                    const double x = rng.range(0, 1024);
                    // Repeats the crest formula used for the outline, so both must change together
                    // or the trees will float or sink. The extra 6 sets the trunks slightly into
                    // the field.
                    roundTree(cr, rng, x, base - amp * std::sin(x * 0.007 + ph) + 6, 30 + layer * 12, rgb(50, 120, 50), rgb(90, 60, 40));
                }
            }
            // farmhouse with a red barn
            const double hx = 680, hy = 330;
            cairo_set_source_rgb(cr, 0.75, 0.15, 0.12);
            cairo_rectangle(cr, hx, hy - 40, 70, 40); cairo_fill(cr);
            // The roof overhangs the 70 wide wall by 6 on each side and peaks above its middle at
            // hx + 35.
            cairo_move_to(cr, hx - 6, hy - 40); cairo_line_to(cr, hx + 35, hy - 70); cairo_line_to(cr, hx + 76, hy - 40); cairo_close_path(cr);
            cairo_set_source_rgb(cr, 0.35, 0.2, 0.15); cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, hx + 25, hy - 25, 20, 25); cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.85);
            cairo_rectangle(cr, hx + 80, hy - 60, 18, 60); cairo_fill(cr);
            grass(cr, rng, 500, 580, 1500, rgb(60, 140, 40), rgb(150, 200, 70), 26);
            for (int i = 0; i < 60; ++i) flower(cr, rng.range(0, 1024), rng.range(510, 576), rng.range(4, 8), 5, hsv(rng.range(0, 60), 0.8, 1), rgb(250, 220, 60), rng.range(0, 3));
            break;
        }
        default: {  // sea cliffs and a lighthouse at sunset
            verticalGradient(cr, 0, 0, 1024, 300, {{0, rgb(70, 40, 110)}, {0.5, rgb(230, 100, 90)}, {1, rgb(255, 190, 100)}});
            glow(cr, 420, 290, 240, rgb(255, 220, 140), 0.95);
            // The sun's centre is 8 above the horizon at 300 and its radius is 40, so the water
            // drawn next takes over its lower part and it appears to be setting.
            disc(cr, 420, 292, 40, rgb(255, 240, 180));
            clouds(cr, rng, 9, 60, 220, rgb(255, 150, 140, 0.7), 14, 36);
            reflect(c, 300, rgb(60, 40, 90), 0.3, 17);
            // waves
            cairo_set_line_width(cr, 1.3);
            for (int i = 0; i < 500; ++i) {
                // Waves lengthen towards the viewer, from 5.6 at y 305 to about 38 at the bottom
                // edge.
                const double y = rng.range(305, 576), x = rng.range(0, 1024), l = 5 + (y - 300) * 0.12;
                cairo_move_to(cr, x, y);
                cairo_curve_to(cr, x + l * 0.3, y - 2, x + l * 0.7, y - 2, x + l, y);
                cairo_set_source_rgba(cr, 1, 0.85, 0.7, 0.35);
                cairo_stroke(cr);
            }
            // the cliff on the right
            cairo_new_path(cr);
            cairo_move_to(cr, 1024, 576);
            cairo_line_to(cr, 600, 576);
            double y = 576;
            for (double x = 600; x <= 1024; x += 8) {
                // The edge climbs from the sea in random steps, 25 steeper each while x is below
                // 700, and the max stops it at 200, the height of the plateau.
                y = std::max(200.0, y - rng.range(0, 30) + (x < 700 ? -25 : 0));
                // Beyond 720 the climb is dropped and y is set afresh to within 6 of 200, so the
                // top stays level however far the slope had come.
                if (x > 720) y = 200 + rng.range(-6, 6);
                cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(600, 0, 1024, 0);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.45, 0.25, 0.25);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.1, 0.15);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            for (int i = 0; i < 500; ++i) {  // strata
                const double sx = rng.range(650, 1024), sy = rng.range(220, 576);
                cairo_move_to(cr, sx, sy); cairo_line_to(cr, sx + rng.range(20, 60), sy + rng.range(-3, 3));
                cairo_set_source_rgba(cr, 0.1, 0.05, 0.05, 0.4); cairo_set_line_width(cr, 1.5); cairo_stroke(cr);
            }
            grass(cr, rng, 195, 210, 400, rgb(70, 110, 50), rgb(130, 150, 60), 14);
            // lighthouse
            const double lx = 860, ly = 200;
            for (int s = 0; s < 5; ++s) {
                // Each section is 26 high and narrows by 3 on both sides, so its top matches the
                // bottom of the next. The half width goes from 22 at the foot to 7 at the top,
                // where y is 70.
                cairo_move_to(cr, lx - 22 + s * 3, ly - s * 26);
                cairo_line_to(cr, lx + 22 - s * 3, ly - s * 26);
                cairo_line_to(cr, lx + 19 - s * 3, ly - (s + 1) * 26);
                cairo_line_to(cr, lx - 19 + s * 3, ly - (s + 1) * 26);
                cairo_close_path(cr);
                cairo_set_source_rgb(cr, s % 2 ? 0.85 : 0.95, s % 2 ? 0.15 : 0.95, s % 2 ? 0.15 : 0.95);
                cairo_fill(cr);
            }
            // The order matters: the glow spreads behind, the dark lantern room covers its middle,
            // and the bright lamp is set on top. The room's lower edge at ly - 130 rests on the
            // tower.
            glow(cr, lx, ly - 142, 90, rgb(255, 250, 200), 0.9);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
            cairo_rectangle(cr, lx - 12, ly - 160, 24, 30); cairo_fill(cr);
            disc(cr, lx, ly - 145, 8, rgb(255, 250, 210));
            for (int i = 0; i < 12; ++i) {  // gulls
                const double gx = rng.range(100, 800), gy = rng.range(60, 220), s = rng.range(5, 11);
                cairo_move_to(cr, gx - s, gy);
                cairo_curve_to(cr, gx - s / 2, gy - s / 2, gx, gy - s / 3, gx, gy);
                cairo_curve_to(cr, gx, gy - s / 3, gx + s / 2, gy - s / 2, gx + s, gy);
                cairo_set_source_rgba(cr, 0.15, 0.1, 0.15, 0.85); cairo_set_line_width(cr, 1.6); cairo_stroke(cr);
            }
        }
    }
}

// Values 0 to 3 select a scene and any other v falls to the tulip field. The braces around each
// case keep its locals apart, since several scenes declare their own pattern g.
void drawNature(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    switch (v) {
        case 0: {  // sunbeams in a deep forest
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(180, 220, 160)}, {0.6, rgb(60, 110, 60)}, {1, rgb(30, 60, 30)}});
            for (int layer = 0; layer < 4; ++layer)
                for (int i = 0; i < 14 - layer * 2; ++i) {
                    // From the back layer to the front the trunks get fewer, 14 down to 8, wider
                    // by 10 each time, and darker, which gives the forest its depth.
                    const double x = rng.range(-20, 1044), w = 8 + layer * 10 + rng.range(0, 8);
                    const Color col = shade(rgb(70, 60, 45), 1.5 - layer * 0.3);
                    cairo_rectangle(cr, x, 0, w, 576);
                    setColor(cr, col);
                    cairo_fill(cr);
                    for (int k = 0; k < 20; ++k) {  // bark
                        cairo_move_to(cr, x + rng.range(0, w), rng.range(0, 576));
                        cairo_rel_line_to(cr, rng.range(-1, 1), rng.range(10, 30));
                    }
                    cairo_set_source_rgba(cr, 0, 0, 0, 0.3); cairo_set_line_width(cr, 1); cairo_stroke(cr);
                    // The crowns take the trunk's own colour for their stems. They are drawn trunk
                    // by trunk, so later trunks pass in front of earlier foliage.
                    for (int k = 0; k < 8; ++k) roundTree(cr, rng, x + w / 2 + rng.range(-60, 60), rng.range(40, 160), 110, shade(rgb(60, 130, 50), 1.2 - layer * 0.15), col);
                }
            for (int i = 0; i < 7; ++i) {  // light shafts
                const double x = rng.range(100, 900);
                // A shaft widens from 40 at the top to 100 at the bottom while slanting right. Its
                // low alpha lets the trunks show through, and crossing shafts add up to brighter
                // patches.
                cairo_move_to(cr, x, 0); cairo_line_to(cr, x + 40, 0); cairo_line_to(cr, x + 240, 576); cairo_line_to(cr, x + 140, 576);
                cairo_close_path(cr);
                cairo_set_source_rgba(cr, 1, 1, 0.8, 0.12); cairo_fill(cr);
            }
            for (int i = 0; i < 40; ++i) {  // ferns
                const double x = rng.range(0, 1024), y = rng.range(470, 590), s = rng.range(30, 70);
                for (int f = -3; f <= 3; ++f) {
                    cairo_move_to(cr, x, y);
                    // Seven fronds fan out from one root, and the outer ones hang lower. With s =
                    // 50 the middle tip is 25 above the root, while the outermost are 90 to the
                    // side and only 10 above it.
                    cairo_curve_to(cr, x + f * s * 0.2, y - s * 0.6, x + f * s * 0.4, y - s * 0.8, x + f * s * 0.6, y - s * 0.5 + std::abs(f) * 5);
                }
                setColor(cr, shade(rgb(70, 150, 60), rng.range(0.7, 1.2)));
                cairo_set_line_width(cr, 3); cairo_stroke(cr);
            }
            for (int i = 0; i < 80; ++i) disc(cr, rng.range(0, 1024), rng.range(100, 500), rng.range(1, 2.5), {1, 1, 0.6, 0.7});
            break;
        }
        case 1: {  // a waterfall between mossy rocks
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(150, 200, 230)}, {1, rgb(80, 140, 120)}});
            clouds(cr, rng, 6, 20, 90, rgb(255, 255, 255, 0.85), 14, 30);
            ridge(cr, rng, 140, 40, 0.55, rgb(60, 110, 80), rgb(50, 90, 60), 576);
            for (int i = 0; i < 40; ++i) roundTree(cr, rng, rng.range(0, 1024), rng.range(150, 200), rng.range(50, 90), rgb(60, 130, 60), rgb(80, 60, 40));
            // the falls
            cairo_rectangle(cr, 410, 150, 210, 300);
            cairo_pattern_t* g = cairo_pattern_create_linear(410, 0, 620, 0);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.75, 0.88, 0.95);
            cairo_pattern_add_color_stop_rgb(g, 0.5, 0.95, 0.98, 1);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.7, 0.85, 0.92);
            cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
            for (int i = 0; i < 220; ++i) {
                const double x = rng.range(410, 620);
                cairo_move_to(cr, x, 150); cairo_line_to(cr, x + rng.range(-4, 4), 450);
                // Red and green are drawn separately, so a streak can be white, blue or one of two
                // tints in between.
                cairo_set_source_rgba(cr, rng.chance(0.5) ? 1 : 0.55, rng.chance(0.5) ? 1 : 0.7, 1, 0.35);
                cairo_set_line_width(cr, rng.range(0.5, 2.5)); cairo_stroke(cr);
            }
            // rocks on both sides
            for (int i = 0; i < 40; ++i) {
                const bool left = i % 2 == 0;
                // Rocks alternate between the banks. Both ranges reach 10 into the falls, which
                // span 410 to 620, so the boulders break up their straight edges.
                const double x = left ? rng.range(-50, 420) : rng.range(610, 1070), y = rng.range(150, 520), r = rng.range(35, 90);
                ellipse(cr, x, y, r, r * 0.7);
                cairo_pattern_t* rg = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.4, r * 0.1, x, y, r);
                cairo_pattern_add_color_stop_rgb(rg, 0, 0.55, 0.55, 0.5);
                cairo_pattern_add_color_stop_rgb(rg, 1, 0.2, 0.22, 0.2);
                cairo_set_source(cr, rg); cairo_fill(cr); cairo_pattern_destroy(rg);
                // The moss lies on the upper part of the stone: its top is 0.45 r + 0.25 r above
                // the centre, exactly the rock's own height of 0.7 r.
                ellipse(cr, x, y - r * 0.45, r * 0.8, r * 0.25);
                cairo_set_source_rgba(cr, 0.3, 0.55, 0.2, 0.85); cairo_fill(cr);
            }
            // pool with foam
            verticalGradient(cr, 0, 450, 1024, 576, {{0, rgb(70, 150, 160)}, {1, rgb(30, 80, 100)}});
            // Foam straddles the line at 450 and is a little wider than the falls, which softens
            // the seam between them and the pool.
            for (int i = 0; i < 300; ++i) disc(cr, rng.range(380, 650), rng.range(440, 500), rng.range(3, 12), {1, 1, 1, 0.25});
            for (int i = 0; i < 300; ++i) {
                const double x = rng.range(0, 1024), y = rng.range(455, 576);
                cairo_move_to(cr, x, y); cairo_rel_line_to(cr, rng.range(8, 30), 0);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.3); cairo_set_line_width(cr, 1.2); cairo_stroke(cr);
            }
            break;
        }
        case 2: {  // toadstools on a mossy forest floor
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(40, 70, 50)}, {0.5, rgb(90, 130, 70)}, {1, rgb(50, 80, 30)}});
            bokeh(cr, rng, 60, {rgb(200, 240, 150), rgb(255, 240, 180), rgb(150, 200, 120)}, 10, 40, 0.25);
            for (int i = 0; i < 600; ++i) disc(cr, rng.range(0, 1024), rng.range(330, 576), rng.range(2, 7), shade(rgb(80, 140, 40), rng.range(0.6, 1.4)));
            for (int i = 0; i < 16; ++i) {
                // One toadstool per 62 wide slot, shifted by at most 20, spreads them over the
                // picture without bunching. The cap radius scales with the height, so proportions
                // stay plausible.
                const double x = 40 + i * 62 + rng.range(-20, 20), base = rng.range(420, 560), h = rng.range(60, 160), r = h * rng.range(0.45, 0.7);
                cairo_move_to(cr, x - r * 0.18, base);
                cairo_curve_to(cr, x - r * 0.15, base - h * 0.5, x - r * 0.1, base - h * 0.8, x - r * 0.1, base - h);
                cairo_line_to(cr, x + r * 0.1, base - h);
                cairo_curve_to(cr, x + r * 0.1, base - h * 0.8, x + r * 0.15, base - h * 0.5, x + r * 0.18, base);
                cairo_close_path(cr);
                cairo_set_source_rgb(cr, 0.95, 0.92, 0.85); cairo_fill(cr);
                const bool red = rng.chance(0.6);
                // The cap's lower edge is 4 below the top of the stem, and the cap is painted
                // later, so no gap opens between them.
                cairo_move_to(cr, x - r, base - h + 4);
                // A cubic curve reaches only three quarters of the way to level control points, so
                // the cap rises about 0.675 r, not 0.9 r.
                cairo_curve_to(cr, x - r, base - h - r * 0.9, x + r, base - h - r * 0.9, x + r, base - h + 4);
                cairo_close_path(cr);
                const Color cap = red ? rgb(210, 40, 30) : rgb(190, 120, 60);
                cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, base - h - r * 0.4, r * 0.1, x, base - h, r);
                const Color hi = shade(cap, 1.3);
                cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
                cairo_pattern_add_color_stop_rgb(g, 1, cap.r * 0.6, cap.g * 0.6, cap.b * 0.6);
                cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
                if (red)
                    for (int k = 0; k < 7; ++k) disc(cr, x + rng.range(-0.7, 0.7) * r, base - h - rng.range(0.05, 0.5) * r, r * rng.range(0.06, 0.12), {1, 1, 0.95, 0.95});
            }
            grass(cr, rng, 450, 580, 900, rgb(60, 120, 30), rgb(160, 200, 80), 30);
            for (int i = 0; i < 30; ++i) {  // fallen leaves
                const double x = rng.range(0, 1024), y = rng.range(480, 576);
                // The leaf's path is built in turned coordinates and keeps that shape after the
                // restore, because Cairo transforms points as they are added. The colour is set
                // after the restore, which would otherwise bring back the old one.
                cairo_save(cr); cairo_translate(cr, x, y); cairo_rotate(cr, rng.range(0, 6));
                ellipse(cr, 0, 0, 10, 4); cairo_restore(cr);
                setColor(cr, hsv(rng.range(15, 45), 0.85, 0.85)); cairo_fill(cr);
            }
            break;
        }
        case 3: {  // autumn trees along a river
            verticalGradient(cr, 0, 0, 1024, 300, {{0, rgb(90, 150, 220)}, {1, rgb(220, 230, 240)}});
            clouds(cr, rng, 8, 30, 150, rgb(255, 255, 255, 0.9), 16, 36);
            ridge(cr, rng, 220, 30, 0.5, rgb(120, 130, 160), rgb(140, 140, 150), 330);
            for (int i = 0; i < 46; ++i) {
                const double x = rng.range(-20, 1044);
                roundTree(cr, rng, x, rng.range(300, 330), rng.range(90, 170), hsv(rng.range(5, 50), 0.85, rng.range(0.75, 1.0)), rgb(70, 45, 30));
            }
            // The trees have their feet at 300 to 330, on or above the waterline, and must be
            // complete before they are mirrored. The leaves come afterwards so that they float on
            // the surface.
            reflect(c, 330, rgb(50, 90, 110), 0.3, 23);
            for (int i = 0; i < 120; ++i) {
                const double x = rng.range(0, 1024), y = rng.range(340, 576);
                cairo_save(cr); cairo_translate(cr, x, y); cairo_rotate(cr, rng.range(0, 6));
                ellipse(cr, 0, 0, 6, 3); cairo_restore(cr);
                setColor(cr, hsv(rng.range(10, 50), 0.9, 0.95)); cairo_fill(cr);
            }
            break;
        }
        default: {  // a tulip field and a windmill
            verticalGradient(cr, 0, 0, 1024, 280, {{0, rgb(90, 160, 235)}, {1, rgb(210, 230, 250)}});
            clouds(cr, rng, 10, 30, 170, rgb(255, 255, 255, 0.95), 16, 38);
            ridge(cr, rng, 260, 12, 0.5, rgb(90, 150, 80), rgb(80, 140, 70), 576);
            const double mx = 760, my = 270;
            cairo_move_to(cr, mx - 35, my); cairo_line_to(cr, mx - 20, my - 150); cairo_line_to(cr, mx + 20, my - 150); cairo_line_to(cr, mx + 35, my);
            cairo_close_path(cr); cairo_set_source_rgb(cr, 0.55, 0.35, 0.25); cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.3, 0.2, 0.2);
            cairo_rectangle(cr, mx - 8, my - 30, 16, 30); cairo_fill(cr);
            for (int k = 0; k < 4; ++k) {
                // Moves the origin to the hub at the top of the tower, so each sail can be drawn
                // along the x axis. The sails are a quarter turn apart, and the 0.4 radians tilt
                // the whole cross.
                cairo_save(cr); cairo_translate(cr, mx, my - 150); cairo_rotate(cr, 0.4 + k * M_PI / 2);
                cairo_rectangle(cr, 0, -8, 120, 16); cairo_set_source_rgb(cr, 0.95, 0.93, 0.88); cairo_fill(cr);
                cairo_set_source_rgba(cr, 0.3, 0.2, 0.2, 0.8); cairo_set_line_width(cr, 1);
                for (int g = 1; g < 8; ++g) { cairo_move_to(cr, g * 15, -8); cairo_line_to(cr, g * 15, 8); }
                cairo_stroke(cr);
                cairo_restore(cr);
            }
            const Color rows[] = {rgb(230, 40, 50), rgb(250, 210, 40), rgb(240, 120, 180), rgb(250, 130, 40), rgb(160, 60, 200), rgb(255, 255, 255)};
            for (int r = 0; r < 14; ++r) {
                // The squared term widens the gaps between rows towards the viewer: rows 0 and 1
                // are 5.6 apart, rows 11 and 12 are 40.8 apart.
                const double y = 290 + r * r * 1.6 + r * 4;
                const Color col = rows[r % 6];
                const double s = 3 + r * 1.1;
                // Odd rows start one s further right, so blossoms do not line up in columns. The
                // spacing grows with the flower size, which keeps the rows equally dense.
                for (double x = -10 + (r % 2) * s; x < 1040; x += s * 1.6) {
                    const double yy = y + rng.range(-2, 2);
                    cairo_move_to(cr, x, yy); cairo_line_to(cr, x, yy + s * 2);
                    // The floor of 0.8 keeps the stems of the three farthest rows visible; from
                    // row 3 on, the width follows the flower size.
                    cairo_set_source_rgb(cr, 0.2, 0.5, 0.2); cairo_set_line_width(cr, std::max(0.8, s * 0.15)); cairo_stroke(cr);
                    cairo_move_to(cr, x - s * 0.5, yy - s * 0.6);
                    cairo_curve_to(cr, x - s * 0.55, yy + s * 0.2, x + s * 0.55, yy + s * 0.2, x + s * 0.5, yy - s * 0.6);
                    // The upper rim zigzags between three points, the middle one highest, which
                    // gives the blossom its tulip shape.
                    cairo_line_to(cr, x + s * 0.2, yy - s * 0.3); cairo_line_to(cr, x, yy - s * 0.7); cairo_line_to(cr, x - s * 0.2, yy - s * 0.3);
                    cairo_close_path(cr);
                    setColor(cr, shade(col, rng.range(0.8, 1.1))); cairo_fill(cr);
                }
            }
        }
    }
}

// There is one layout for all v: it picks the sky, the moon and the number of houses. It indexes
// five rows of skies, so v must be 0 to 4.
void drawChristmas(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    const Color skies[][2] = {{rgb(15, 25, 70), rgb(70, 90, 160)}, {rgb(40, 20, 70), rgb(150, 90, 150)}, {rgb(10, 40, 60), rgb(60, 140, 160)},
                              {rgb(20, 20, 50), rgb(90, 70, 120)}, {rgb(30, 50, 90), rgb(160, 170, 210)}};
    verticalGradient(cr, 0, 0, 1024, 576, {{0, skies[v][0]}, {1, skies[v][1]}});
    starField(cr, rng, 300, 0, 300, 1.8);
    // Only even values show a moon, at x 150, 450 or 750.
    if (v % 2 == 0) disc(cr, 150 + v * 150, 90, 32, rgb(250, 250, 235));
    ridge(cr, rng, 330, 40, 0.5, rgb(230, 235, 250), rgb(190, 200, 230), 576);
    // houses with glowing windows
    for (int i = 0; i < 6 + v; ++i) {
        const double x = rng.range(0, 960), w = rng.range(60, 100), base = rng.range(360, 420), h = w * 0.7;
        setColor(cr, hsv(rng.range(0, 40), 0.6, 0.6));
        cairo_rectangle(cr, x, base - h, w, h); cairo_fill(cr);
        // The roof overhangs the walls by 8 on each side, and its height follows the width, so
        // small and large houses keep similar proportions. The near white fill makes it look
        // snowed over.
        cairo_move_to(cr, x - 8, base - h); cairo_line_to(cr, x + w / 2, base - h - w * 0.45); cairo_line_to(cr, x + w + 8, base - h);
        cairo_close_path(cr); cairo_set_source_rgb(cr, 0.95, 0.97, 1); cairo_fill(cr);
        for (int k = 0; k < 2; ++k) {
            cairo_rectangle(cr, x + w * (0.18 + 0.45 * k), base - h * 0.7, w * 0.2, h * 0.3);
            cairo_set_source_rgb(cr, 1, 0.85, 0.4); cairo_fill(cr);
            // Centred on the window just filled: 0.28 is its left edge at 0.18 plus half of its
            // 0.2 width, and 0.55 h is halfway up the pane.
            glow(cr, x + w * (0.28 + 0.45 * k), base - h * 0.55, 30, rgb(255, 200, 90), 0.4);
        }
    }
    // decorated trees
    for (int i = 0; i < 5; ++i) {
        const double x = 100 + i * 200 + rng.range(-40, 40), base = rng.range(480, 560), h = rng.range(140, 230);
        pine(cr, x, base, h, rgb(30, 110, 60));
        for (int k = 0; k < 22; ++k) {
            // t is the height within the crown, and half narrows with it to follow the tree's
            // cone. With h = 200 and t = 0.5, the ornament is 105 above the base and at most 30
            // from the trunk.
            const double t = rng.uniform(), y = base - h * 0.15 - t * h * 0.75, half = h * 0.3 * (1 - t);
            const Color bc = hsv(rng.irange(0, 5) * 60, 0.8, 1);
            disc(cr, x + rng.range(-half, half), y, rng.range(3, 6), bc);
            glow(cr, x + rng.range(-half, half), y, 10, rgb(255, 240, 150), 0.6);
        }
        cairo_set_source_rgb(cr, 1, 0.85, 0.2);
        cairo_new_path(cr);
        for (int k = 0; k < 10; ++k) {
            // Ten corners, 36 degrees apart, alternate between radius 12 and 5 to form a
            // five-pointed star, starting at the upper tip. The first line_to on the empty path
            // acts as a move.
            const double a = -M_PI / 2 + k * M_PI / 5, rr = k % 2 ? 5 : 12;
            cairo_line_to(cr, x + rr * std::cos(a), base - h * 0.98 + rr * std::sin(a));
        }
        cairo_close_path(cr); cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {  // presents
            // Presents start 30 apart and are at most 28 wide, so they never overlap within a
            // group.
            const double px = x - 40 + k * 30, s = rng.range(18, 28);
            setColor(cr, hsv(rng.range(0, 360), 0.7, 0.9));
            cairo_rectangle(cr, px, base - s, s, s); cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 0.95, 0.6);
            // The ribbon is centred, with 0.42 of the box on either side of its 0.16.
            cairo_rectangle(cr, px + s * 0.42, base - s, s * 0.16, s); cairo_fill(cr);
        }
    }
    for (int i = 0; i < 600; ++i) disc(cr, rng.range(0, 1024), rng.range(0, 576), rng.range(0.8, 3), {1, 1, 1, rng.range(0.5, 0.95)});
}

}  // namespace assetgen
