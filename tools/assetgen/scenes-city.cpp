// Cars, Urban, Universe and Music scenes.
#include <cmath>

#include "tools/assetgen/scene-kit.hpp"
#include "tools/assetgen/scenes-parts.hpp"

namespace assetgen {
namespace {

// Walks from just left of the picture to past its right edge, placing one building per step, so
// the row covers the full width without a fixed count. Widths run from wMin to 2.2 times wMin, so
// the default 40 gives 40 to 88. wMin must stay well above 4, because the step below can take up
// to 4 off the width and x has to keep growing.
void skyline(cairo_t* cr, Rng& rng, double ground, double minH, double maxH, const Color& wall, double lit, const Color& litC, double wMin = 40) {
    double x = -10;
    while (x < 1034) {
        const double w = rng.range(wMin, wMin * 2.2), h = rng.range(minH, maxH);
        building(cr, rng, x, w, ground - h, ground, shade(wall, rng.range(0.8, 1.2)), lit, litC);
        // The added -4 to 6 makes neighbours overlap by up to 4 units or leaves a gap of up to 6
        // through which the layer behind shows.
        x += w + rng.range(-4, 6);
    }
}

// Fills a strip from y0 to y1 across the whole picture and covers whatever was painted there, so
// scenes call it after the background and before the cars.
void road(cairo_t* cr, Rng& rng, double y0, double y1, const Color& asphalt, bool dashed) {
    verticalGradient(cr, 0, y0, 1024, y1, {{0, shade(asphalt, 1.1)}, {1, shade(asphalt, 0.8)}});
    // The speck count is fixed, so a shallower road looks grainier than a deep one. Shade factors
    // on both sides of 1 give darker and lighter grit.
    for (int i = 0; i < 1500; ++i) disc(cr, rng.range(0, 1024), rng.range(y0, y1), rng.range(0.4, 1.2), shade(asphalt, rng.range(0.6, 1.5)));
    if (dashed)
        for (double x = 0; x < 1024; x += 70) {
            // Dashes are 40 long on a pitch of 70, leaving gaps of 30. Taking 2 off the middle
            // centres the 4-unit height: a road from 410 to 576 has its middle at 493 and its
            // dashes from 491 to 495.
            cairo_rectangle(cr, x, (y0 + y1) / 2 - 2, 40, 4);
            cairo_set_source_rgba(cr, 1, 0.95, 0.7, 0.9); cairo_fill(cr);
        }
}

// Takes one draw from rng per call, so each car in a row gets its own colour and neighbours can
// repeat.
Color carColour(Rng& rng) {
    const Color c[] = {rgb(220, 30, 40), rgb(30, 90, 200), rgb(250, 200, 30), rgb(40, 170, 90), rgb(240, 240, 240), rgb(250, 120, 30), rgb(150, 60, 190), rgb(40, 40, 50)};
    // The bounds are the first and last index of the list above and must change with its length.
    return c[rng.irange(0, 7)];
}

}  // namespace

// Paints one of five scenes back to front: sky, distance, ground, then a far row of cars and a
// nearer, larger one that may cover it. There is no depth other than this order. Values of v
// outside 0 to 3 take the last scene. All random placement comes from the shared rng, so adding or
// removing a draw changes everything painted after it.
void drawCars(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    switch (v) {
        case 0: {  // coast road at sunset
            verticalGradient(cr, 0, 0, 1024, 280, {{0, rgb(90, 60, 150)}, {0.6, rgb(250, 130, 90)}, {1, rgb(255, 210, 130)}});
            // The halo goes down before the disc so that the sun keeps a hard edge on top of it.
            glow(cr, 780, 270, 220, rgb(255, 230, 160), 0.9);
            disc(cr, 780, 272, 40, rgb(255, 240, 190));
            clouds(cr, rng, 8, 40, 180, rgb(255, 170, 150, 0.7), 14, 32);
            // Mirrors only what is already on the canvas, so sky, sun and clouds must come first,
            // and the palms, road and cars must come later to stay out of the water.
            reflect(c, 280, rgb(70, 50, 110), 0.3, 31);
            for (int i = 0; i < 12; ++i) {  // palms
                const double x = 30 + i * 90 + rng.range(-20, 20), h = rng.range(150, 230);
                // The trunk starts at 420, where the road begins, and leans right as it rises, so
                // its top is 25 to the right of its foot. The fronds below start from that same
                // point.
                cairo_move_to(cr, x, 420); cairo_curve_to(cr, x + 10, 420 - h * 0.5, x + 20, 420 - h * 0.8, x + 25, 420 - h);
                cairo_set_source_rgb(cr, 0.25, 0.15, 0.12); cairo_set_line_width(cr, 7); cairo_stroke(cr);
                for (int k = 0; k < 7; ++k) {
                    // Seven angles from -pi to 0 in steps of pi/6. Only the cosine is used, so it
                    // sets how far each frond reaches sideways: k = 0 goes 70 to the left, k = 3
                    // hangs straight down and k = 6 goes 70 to the right, all with tips 40 below
                    // the crown.
                    const double a = -M_PI + k * M_PI / 6;
                    cairo_move_to(cr, x + 25, 420 - h);
                    cairo_curve_to(cr, x + 25 + std::cos(a) * 30, 420 - h - 20, x + 25 + std::cos(a) * 60, 420 - h + 10, x + 25 + std::cos(a) * 70, 420 - h + 40);
                }
                // Each move_to began a new subpath, so this one stroke draws all seven fronds.
                cairo_set_source_rgb(cr, 0.12, 0.2, 0.12); cairo_set_line_width(cr, 4); cairo_stroke(cr);
            }
            road(cr, rng, 420, 576, rgb(60, 55, 65), true);
            // The far row stands at 490 with length 210 and is painted before the near row at 570
            // with length 240, so near cars cover far ones.
            for (int i = 0; i < 3; ++i) car(cr, rng, 40 + i * 340 + rng.range(-20, 20), 490, 210, carColour(rng), i == 1 ? 2 : 0, false);
            for (int i = 0; i < 3; ++i) car(cr, rng, 200 + i * 320, 570, 240, carColour(rng), i == 2 ? 1 : 0, false);
            break;
        }
        case 1: {  // a downtown street by day
            verticalGradient(cr, 0, 0, 1024, 300, {{0, rgb(80, 150, 230)}, {1, rgb(200, 225, 245)}});
            clouds(cr, rng, 8, 20, 150, rgb(255, 255, 255, 0.95), 16, 34);
            // The buildings stand on 380, where the pavement strip begins. That strip ends at 410,
            // where the road takes over, so the three bands meet without a hole.
            skyline(cr, rng, 380, 120, 300, rgb(170, 160, 150), 0.15, rgb(255, 240, 180), 50);
            verticalGradient(cr, 0, 380, 1024, 410, {{0, rgb(190, 185, 180)}, {1, rgb(160, 155, 150)}});
            road(cr, rng, 410, 576, rgb(70, 70, 75), true);
            // A negative height makes the rectangle grow upwards, here from 395 to 305. The tree
            // is painted second, over the post.
            for (int i = 0; i < 8; ++i) { cairo_rectangle(cr, 60 + i * 130, 395, 3, -90); cairo_set_source_rgb(cr, 0.2, 0.25, 0.2); cairo_fill(cr); roundTree(cr, rng, 60 + i * 130, 400, 90, rgb(60, 140, 60), rgb(90, 60, 40)); }
            for (int i = 0; i < 4; ++i) car(cr, rng, -20 + i * 270 + rng.range(-20, 20), 480, 200, carColour(rng), rng.irange(0, 1), false);
            for (int i = 0; i < 3; ++i) car(cr, rng, 100 + i * 330, 568, 250, carColour(rng), rng.irange(0, 1), false);
            break;
        }
        case 2: {  // a night highway with light trails
            // The gradient spans the full height although the road later hides all below 340. The
            // middle stop lies at 0.6 * 576 = 345.6, so the visible sky runs from the first colour
            // to almost exactly the second.
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(8, 10, 30)}, {0.6, rgb(40, 30, 80)}, {1, rgb(20, 15, 30)}});
            starField(cr, rng, 150, 0, 200, 1.4);
            skyline(cr, rng, 330, 60, 230, rgb(40, 40, 70), 0.45, rgb(255, 220, 120), 36);
            road(cr, rng, 340, 576, rgb(35, 35, 45), true);
            for (int k = 0; k < 30; ++k) {
                // Keeps the trails inside the road, which runs from 340 to 576. The later points
                // stray by at most 10, so the lines stay nearly level.
                const double y = rng.range(350, 560);
                cairo_move_to(cr, 0, y); cairo_curve_to(cr, 300, y + rng.range(-10, 10), 700, y + rng.range(-10, 10), 1024, y + rng.range(-10, 10));
                const bool red = rng.chance(0.5);
                // Each trail is stroked on its own at 0.35 opacity, so crossings grow brighter.
                // One stroke for all of them would lose that and would also force a single colour
                // and width.
                cairo_set_source_rgba(cr, 1, red ? 0.2 : 0.9, red ? 0.15 : 0.6, 0.35); cairo_set_line_width(cr, rng.range(1, 3)); cairo_stroke(cr);
            }
            for (int i = 0; i < 10; ++i) {  // street lamps
                const double x = 40 + i * 105;
                // The post rises 110 from the road's edge at 340, which puts its top at 230, the
                // height used for the glow and the bulb. Moving the post means moving those as
                // well.
                cairo_rectangle(cr, x, 340, 3, -110); cairo_set_source_rgb(cr, 0.3, 0.3, 0.35); cairo_fill(cr);
                glow(cr, x + 1, 230, 60, rgb(255, 200, 120), 0.6);
                disc(cr, x + 1, 230, 5, rgb(255, 240, 200));
            }
            // Cars come after the light trails, so the trails pass behind them. The last argument
            // turns the lights on for this night scene.
            for (int i = 0; i < 3; ++i) car(cr, rng, 30 + i * 350, 450, 210, carColour(rng), rng.irange(0, 2), true);
            for (int i = 0; i < 3; ++i) car(cr, rng, 150 + i * 320, 560, 230, carColour(rng), rng.irange(0, 2), true);
            break;
        }
        case 3: {  // a desert highway with mesas
            verticalGradient(cr, 0, 0, 1024, 330, {{0, rgb(50, 120, 210)}, {1, rgb(240, 210, 170)}});
            clouds(cr, rng, 6, 30, 150, rgb(255, 255, 255, 0.9), 14, 30);
            for (int i = 0; i < 4; ++i) {
                // A width of at least 120 leaves a flat top of at least 70 once the two slopes of
                // 25 are taken off.
                const double x = rng.range(0, 900), w = rng.range(120, 260), h = rng.range(80, 150);
                cairo_move_to(cr, x, 340); cairo_line_to(cr, x + 25, 340 - h); cairo_line_to(cr, x + w - 25, 340 - h); cairo_line_to(cr, x + w, 340);
                cairo_close_path(cr);
                // The gradient runs sideways from light to dark, so each mesa looks lit from the
                // left. It is built from this mesa's x and w and so has to be made anew in each
                // pass.
                cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
                cairo_pattern_add_color_stop_rgb(g, 0, 0.85, 0.45, 0.25); cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.25, 0.15);
                cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
                // Four rock layers at fifths of the height: for h = 100 they lie at 260, 280, 300
                // and 320. The slope is 20 in from the base corner at the first line (25 * 4/5)
                // and less further down, so an inset of 20 keeps all of them within the outline.
                for (int k = 1; k < 5; ++k) { cairo_move_to(cr, x + 20, 340 - h + k * h / 5); cairo_line_to(cr, x + w - 20, 340 - h + k * h / 5); }
                cairo_set_source_rgba(cr, 0.4, 0.15, 0.1, 0.4); cairo_set_line_width(cr, 2); cairo_stroke(cr);
            }
            // Starts at 330, above the mesas' base line of 340, so the sand covers their feet and
            // no straight lower edge shows.
            verticalGradient(cr, 0, 330, 1024, 576, {{0, rgb(220, 170, 110)}, {1, rgb(190, 130, 80)}});
            for (int i = 0; i < 14; ++i) {  // cacti
                const double x = rng.range(0, 1024), y = rng.range(350, 420), h = rng.range(30, 70);
                // Rounds the ends of trunk and arms. The setting stays on the context after the
                // loop and applies to later strokes until something changes it.
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_move_to(cr, x, y); cairo_line_to(cr, x, y - h);
                // The left arm leaves the trunk at half height, runs out by a quarter of h and
                // turns up to 0.8 h. The right one starts higher and ends higher, so the plant is
                // not symmetrical.
                cairo_move_to(cr, x, y - h * 0.5); cairo_line_to(cr, x - h * 0.25, y - h * 0.5); cairo_line_to(cr, x - h * 0.25, y - h * 0.8);
                cairo_move_to(cr, x, y - h * 0.6); cairo_line_to(cr, x + h * 0.22, y - h * 0.6); cairo_line_to(cr, x + h * 0.22, y - h * 0.85);
                // Line width grows with h, so small cacti stay slender. At most it is 10.5, so the
                // rounded foot of one at y = 420 reaches about 425 and stays clear of the road at
                // 430.
                cairo_set_source_rgb(cr, 0.25, 0.5, 0.25); cairo_set_line_width(cr, h * 0.15); cairo_stroke(cr);
            }
            road(cr, rng, 430, 576, rgb(80, 75, 75), true);
            for (int i = 0; i < 3; ++i) car(cr, rng, 60 + i * 330, 495, 220, carColour(rng), i % 2, false);
            for (int i = 0; i < 2; ++i) car(cr, rng, 250 + i * 420, 572, 260, carColour(rng), 0, false);
            break;
        }
        default: {  // race day: stands, flags and race cars
            verticalGradient(cr, 0, 0, 1024, 200, {{0, rgb(70, 150, 230)}, {1, rgb(190, 220, 250)}});
            clouds(cr, rng, 6, 20, 120, rgb(255, 255, 255, 0.95), 14, 28);
            // grandstand full of spectators
            verticalGradient(cr, 0, 150, 1024, 330, {{0, rgb(110, 110, 120)}, {1, rgb(70, 70, 80)}});
            // The centres keep 10 units from the stand's upper and lower edges, more than the
            // largest radius of 3.5, so no spectator spills over the top or onto the barrier.
            for (int i = 0; i < 2200; ++i) disc(cr, rng.range(0, 1024), rng.range(160, 320), rng.range(2, 3.5), hsv(rng.range(0, 360), 0.6, rng.range(0.6, 1.0)));
            for (int i = 0; i < 16; ++i) {
                // Sixteen blocks of 66 make 1056, enough to pass the right edge at 1024. Being 18
                // high, they fill the space between the stand at 330 and the road at 348.
                const double x = i * 66;
                cairo_rectangle(cr, x, 330, 66, 18);
                cairo_set_source_rgb(cr, i % 2 ? 0.9 : 0.85, i % 2 ? 0.1 : 0.85, i % 2 ? 0.1 : 0.85); cairo_fill(cr);
            }
            road(cr, rng, 348, 576, rgb(60, 60, 65), false);
            for (int i = 0; i < 24; ++i)
                for (int j = 0; j < 2; ++j) {
                    cairo_rectangle(cr, 470 + (i % 2) * 0 + j * 0, 348 + i * 9.5, 0, 0);
                }
            for (int i = 0; i < 25; ++i)
                for (int j = 0; j < 3; ++j) {
                    // The finish line has three columns of squares from x = 480 to 510. Its 25
                    // rows of 9.1 come to 227.5 of the road's 228 units. Dark squares are those
                    // where row plus column is odd, and the cars painted next drive over it.
                    cairo_rectangle(cr, 480 + j * 10, 348 + i * 9.1, 10, 9.1);
                    const bool dark = (i + j) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.05 : 0.95, dark ? 0.05 : 0.95, dark ? 0.05 : 0.95); cairo_fill(cr);
                }
            for (int i = 0; i < 3; ++i) car(cr, rng, 20 + i * 360, 450, 230, carColour(rng), 2, false);
            for (int i = 0; i < 3; ++i) car(cr, rng, 180 + i * 320, 560, 250, carColour(rng), 2, false);
            for (int i = 0; i < 8; ++i) {
                const double x = 40 + i * 130;
                cairo_move_to(cr, x, 150); cairo_line_to(cr, x, 90);
                cairo_set_source_rgb(cr, 0.3, 0.3, 0.3); cairo_set_line_width(cr, 2); cairo_stroke(cr);
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 3; ++b) {
                        // The sine moves a whole column of cells up or down, which makes the flag
                        // wave while the cells in a column still touch. For a = 0 to 3 the shifts
                        // are about 0, 1.7, 1.8 and 0.3.
                        cairo_rectangle(cr, x + a * 8, 90 + b * 7 + std::sin(a) * 2, 8, 7);
                        cairo_set_source_rgb(cr, (a + b) % 2 ? 0 : 1, (a + b) % 2 ? 0 : 1, (a + b) % 2 ? 0 : 1); cairo_fill(cr);
                    }
            }
        }
    }
}

// Paints one of five city scenes in back-to-front order, with any v outside 0 to 3 giving the
// last. Where a scene has water or a wet street, the place of the reflect call in the sequence
// decides what is mirrored: things painted before it are, things painted after it are not.
void drawUrban(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    switch (v) {
        case 0: {  // skyline at night over the river
            verticalGradient(cr, 0, 0, 1024, 360, {{0, rgb(10, 10, 40)}, {0.7, rgb(60, 40, 100)}, {1, rgb(200, 100, 120)}});
            starField(cr, rng, 250, 0, 220, 1.5);
            disc(cr, 160, 90, 28, rgb(250, 245, 220));
            // Two rows share the same ground line. This darker, lower one comes first, and since
            // it reaches 180 while the front row can be as low as 120, parts of it show above and
            // between the front buildings.
            skyline(cr, rng, 360, 80, 180, rgb(30, 30, 60), 0.3, rgb(255, 220, 130), 30);
            skyline(cr, rng, 360, 120, 300, rgb(45, 45, 80), 0.5, rgb(255, 230, 150), 45);
            // Comes last so that moon, stars and both rows of buildings all appear in the river.
            reflect(c, 360, rgb(20, 20, 60), 0.25, 41);
            break;
        }
        case 1: {  // downtown by day
            verticalGradient(cr, 0, 0, 1024, 450, {{0, rgb(60, 140, 230)}, {1, rgb(200, 230, 250)}});
            clouds(cr, rng, 22, 10, 220, rgb(255, 255, 255, 0.95), 18, 40);
            skyline(cr, rng, 450, 150, 260, rgb(150, 170, 190), 0.3, rgb(200, 230, 255), 40);
            // The nearer row stands 20 units lower than the far one, exactly on the road's upper
            // edge, and its wider and taller buildings add to the sense of depth.
            skyline(cr, rng, 470, 180, 400, rgb(110, 130, 160), 0.5, rgb(180, 220, 255), 60);
            road(cr, rng, 470, 576, rgb(80, 80, 85), true);
            for (int i = 0; i < 4; ++i) car(cr, rng, i * 270 + rng.range(0, 40), 560, 170, carColour(rng), rng.irange(0, 1), false);
            break;
        }
        case 2: {  // sunset skyline and a suspension bridge
            verticalGradient(cr, 0, 0, 1024, 340, {{0, rgb(60, 50, 120)}, {0.5, rgb(240, 120, 90)}, {1, rgb(255, 200, 120)}});
            glow(cr, 512, 330, 250, rgb(255, 220, 150), 0.9);
            clouds(cr, rng, 8, 40, 200, rgb(255, 160, 140, 0.7), 14, 34);
            skyline(cr, rng, 340, 60, 220, rgb(70, 50, 80), 0.25, rgb(255, 210, 140), 34);
            // Has to precede the bridge: the towers reach down to 420, past the waterline at 340,
            // and would otherwise be overwritten there.
            reflect(c, 340, rgb(60, 40, 80), 0.3, 43);
            // bridge towers and cables
            for (double tx : {250.0, 770.0}) {
                cairo_rectangle(cr, tx - 12, 160, 24, 260); cairo_set_source_rgb(cr, 0.7, 0.2, 0.15); cairo_fill(cr);
                // The two cross-beams reuse the tower's red, which is still the current source
                // after the fill above.
                cairo_rectangle(cr, tx - 16, 200, 32, 8); cairo_rectangle(cr, tx - 16, 280, 32, 8); cairo_fill(cr);
            }
            // One continuous path for the main cable: it rises from the left edge to the first
            // tower at (250, 165), sags to the second at (770, 165) and falls away to the right
            // edge. The hangers below repeat these end points in their formulas.
            cairo_move_to(cr, -20, 330); cairo_curve_to(cr, 100, 300, 200, 170, 250, 165);
            cairo_curve_to(cr, 450, 320, 570, 320, 770, 165); cairo_curve_to(cr, 820, 170, 920, 300, 1044, 330);
            cairo_set_source_rgb(cr, 0.7, 0.2, 0.15); cairo_set_line_width(cr, 4); cairo_stroke(cr);
            for (double x = 0; x < 1024; x += 16) {
                const double t = (x - 250) / 520.0;
                // Between the towers the hanger tops follow a parabola. At either tower t is 0 or
                // 1 and the height is 165; halfway, at x = 510, t is 0.5 and it is 165 + 127.5 =
                // 292.5. The 200 is only a placeholder, because the next two lines replace it for
                // all x outside the main span.
                double cy = (x > 250 && x < 770) ? 165 + (1 - std::pow(2 * t - 1, 2)) * 150 * 0.85 : 200;
                // The side spans use straight lines: 330 at x = -20 rising to 165 at the left
                // tower, and the reverse from 770 to 1044.
                if (x <= 250) cy = 330 - (x + 20) / 270 * 165;
                if (x >= 770) cy = 165 + (x - 770) / 274 * 165;
                cairo_move_to(cr, x, cy); cairo_line_to(cr, x, 330);
            }
            cairo_set_source_rgba(cr, 0.6, 0.2, 0.15, 0.8); cairo_set_line_width(cr, 1); cairo_stroke(cr);
            // The deck is painted after the hangers and begins at 328, so it hides their lower
            // ends at 330.
            cairo_rectangle(cr, 0, 328, 1024, 10); cairo_set_source_rgb(cr, 0.35, 0.12, 0.1); cairo_fill(cr);
            // A Color written with braces takes parts from 0 to 1, as cairo does, whereas rgb() is
            // given 0 to 255. The lamps sit at 333, the middle of the deck.
            for (int i = 0; i < 40; ++i) disc(cr, rng.range(0, 1024), 333, 1.5, {1, 0.9, 0.5, 1});
            break;
        }
        case 3: {  // a snowy street of old houses
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(40, 50, 90)}, {1, rgb(120, 130, 170)}});
            double x = -20;
            // Lays houses left to right with a gap of 4. The roof overhangs by 6 on each side, so
            // eaves bridge the gap and the next house is painted over the tip of the previous one.
            while (x < 1034) {
                const double w = rng.range(90, 150), h = rng.range(160, 260), base = 440;
                const Color wall = hsv(rng.range(0, 60), 0.45, rng.range(0.6, 0.85));
                cairo_rectangle(cr, x, base - h, w, h); setColor(cr, wall); cairo_fill(cr);
                cairo_move_to(cr, x - 6, base - h); cairo_line_to(cr, x + w / 2, base - h - 60); cairo_line_to(cr, x + w + 6, base - h); cairo_close_path(cr);
                cairo_set_source_rgb(cr, 0.95, 0.96, 1); cairo_fill(cr);
                // The number of windows follows from the size of the house. A height of 160 gives
                // rows at 300 and 350, and 260 gives four rows; a width of 90 gives two columns
                // and 150 gives four. The limit of 25 before the right wall leaves more than 5
                // units beside a window 20 wide.
                for (double wy = base - h + 20; wy < base - 50; wy += 50)
                    for (double wx = x + 15; wx < x + w - 25; wx += 35) {
                        const bool lit = rng.chance(0.7);
                        cairo_rectangle(cr, wx, wy, 20, 28);
                        // The window is filled before the glow is laid over it, so the light also
                        // spills onto the wall around it.
                        if (lit) { cairo_set_source_rgb(cr, 1, 0.85, 0.45); cairo_fill(cr); glow(cr, wx + 10, wy + 14, 26, rgb(255, 200, 100), 0.35); }
                        else { cairo_set_source_rgb(cr, 0.2, 0.2, 0.3); cairo_fill(cr); }
                    }
                // Painted after the windows, because the lowest row can reach below the door's top
                // at 400 and the door has to cover it.
                cairo_rectangle(cr, x + w / 2 - 12, base - 40, 24, 40); setColor(cr, shade(wall, 0.5)); cairo_fill(cr);
                x += w + 4;
            }
            verticalGradient(cr, 0, 440, 1024, 576, {{0, rgb(220, 225, 240)}, {1, rgb(180, 190, 215)}});
            for (int i = 0; i < 6; ++i) {
                const double lx = 80 + i * 180;
                cairo_rectangle(cr, lx, 470, 4, -120); cairo_set_source_rgb(cr, 0.15, 0.15, 0.2); cairo_fill(cr);
                glow(cr, lx + 2, 345, 70, rgb(255, 210, 130), 0.6); disc(cr, lx + 2, 345, 6, rgb(255, 240, 200));
            }
            // The flakes come last and cover the whole height, so snow falls in front of houses
            // and lamps alike.
            for (int i = 0; i < 700; ++i) disc(cr, rng.range(0, 1024), rng.range(0, 576), rng.range(0.8, 3), {1, 1, 1, rng.range(0.5, 0.95)});
            break;
        }
        default: {  // neon street in the rain
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(20, 10, 40)}, {1, rgb(40, 20, 60)}});
            skyline(cr, rng, 420, 200, 420, rgb(35, 30, 55), 0.35, rgb(255, 150, 220), 60);
            const Color neon[] = {rgb(255, 60, 180), rgb(60, 220, 255), rgb(255, 220, 60), rgb(120, 255, 120)};
            for (int i = 0; i < 14; ++i) {
                // The lowest sign starts at 380 and is at most 40 high, so it ends no lower than
                // 420. That keeps each sign above the street's edge, where the mirror below picks
                // it up.
                const double sx = rng.range(0, 980), sy = rng.range(120, 380), sw = rng.range(40, 110), sh = rng.range(18, 40);
                const Color nc = neon[rng.irange(0, 3)];
                glow(cr, sx + sw / 2, sy + sh / 2, sw, nc, 0.45);
                roundedRect(cr, sx, sy, sw, sh, 6); setColor(cr, nc); cairo_set_line_width(cr, 3); cairo_stroke(cr);
                // Four bars stand in for lettering, inside a margin of 8. For sw = 100 the inner
                // width is 84, so bars of 14 start every 21 units and the last ends at 85. They
                // gather in one path that the next line fills.
                for (int k = 0; k < 4; ++k) { cairo_rectangle(cr, sx + 8 + k * (sw - 16) / 4, sy + sh * 0.3, (sw - 16) / 6, sh * 0.4); }
                setColor(cr, shade(nc, 1.3)); cairo_fill(cr);
            }
            verticalGradient(cr, 0, 420, 1024, 576, {{0, rgb(30, 20, 45)}, {1, rgb(15, 10, 25)}});
            // Turns the street wet by mirroring skyline and signs. Rain and car follow, so neither
            // shows up in the reflection.
            reflect(c, 420, rgb(30, 15, 50), 0.35, 47);
            cairo_set_line_width(cr, 1);
            for (int i = 0; i < 900; ++i) {
                const double rx = rng.range(0, 1024), ry = rng.range(0, 576);
                // All 900 streaks go into one path and are stroked once below, so crossing drops
                // do not add up to brighter spots.
                cairo_move_to(cr, rx, ry); cairo_rel_line_to(cr, -3, 14);
            }
            cairo_set_source_rgba(cr, 0.8, 0.85, 1, 0.35); cairo_stroke(cr);
            car(cr, rng, 380, 520, 260, rgb(220, 30, 60), 0, true);
        }
    }
}

// Builds space in layers: a flat base colour, a noise nebula added to the pixels, stars, then the
// planets and details of the chosen scene. v indexes the colour tables directly, so it must be 0
// to 4; unlike in drawCars, a larger value does not simply reach the default scene.
void drawUniverse(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    const Color bases[] = {rgb(10, 5, 30), rgb(5, 5, 20), rgb(15, 5, 25), rgb(0, 0, 10), rgb(5, 15, 35)};
    cairo_set_source_rgb(cr, bases[v].r, bases[v].g, bases[v].b);
    cairo_paint(cr);
    // nebula: noise-shaped colour clouds
    const Color neb[][2] = {{rgb(200, 50, 150), rgb(60, 100, 255)}, {rgb(90, 60, 200), rgb(250, 180, 120)}, {rgb(255, 120, 60), rgb(120, 40, 160)},
                            {rgb(40, 80, 160), rgb(100, 40, 120)}, {rgb(40, 200, 190), rgb(200, 60, 200)}};
    // Ties the nebula's shape to the scene number and not to rng, so random draws made elsewhere
    // do not alter it. The offsets 7 and 3 below give the three noise fields different seeds.
    const uint32_t seed = 900 + uint32_t(v);
    c.eachPixel([&](double x, double y, uint8_t* px) {
        const double n1 = fbm(x / 260.0, y / 260.0, 5, seed), n2 = fbm(x / 180.0 + 5, y / 180.0, 5, seed + 7);
        // Turns noise into the strength of each colour. Values of n1 at or below -0.1 give none
        // and those from 0.525 up give full strength, which leaves dark gaps between the clouds.
        const double a = std::clamp((n1 + 0.1) * 1.6, 0.0, 1.0), b = std::clamp((n2 + 0.05) * 1.6, 0.0, 1.0);
        // Noise on a much finer scale of 40 units varies the brightness inside the broad clouds,
        // around 0.6.
        const double f = std::clamp(fbm(x / 40.0, y / 40.0, 3, seed + 3) * 0.5 + 0.6, 0.0, 1.0);
        const Color& ca = neb[v][0];
        const Color& cb = neb[v][1];
        // Listed blue, green, red to match the byte order of px. With a = 1, b = 0 and f = 1, a
        // red part of 200 out of 255 adds about 133 to the pixel.
        const double add[3] = {(ca.b * a + cb.b * b) * f * 170, (ca.g * a + cb.g * b) * f * 170, (ca.r * a + cb.r * b) * f * 170};
        // The cap at 255 keeps a bright sum from wrapping round to a dark byte. Only three bytes
        // are touched, and the fourth stays as it was.
        for (int k = 0; k < 3; ++k) px[k] = uint8_t(std::min(255.0, px[k] + add[k]));
    });
    starField(cr, rng, 1600, 0, 576, 2.2);
    // Draws a planet in three layers: the far half of its rings, the body, then the near half of
    // the rings. This order makes the rings pass behind and in front of the ball. The context's
    // transform and clip are put back before it returns.
    auto planet = [&](double x, double y, double r, Color a, Color b, bool rings) {
        if (rings) {
            cairo_save(cr); cairo_translate(cr, x, y); cairo_rotate(cr, -0.35); cairo_scale(cr, 1, 0.28);
            for (int k = 0; k < 10; ++k) {
                // Angles from pi to 2 pi are the upper half, since y grows downwards, and that
                // half is the one behind the planet. Radii run from 1.35 r to 1.98 r.
                cairo_arc(cr, 0, 0, r * (1.35 + k * 0.07), M_PI, 2 * M_PI);
                // The restore comes between building the path and stroking it. The path keeps its
                // tilted, flattened shape, but the pen is no longer squashed, so the line has the
                // same thickness all round.
                cairo_restore(cr);
                cairo_set_source_rgba(cr, 0.9, 0.8, 0.6, 0.35 + 0.05 * (k % 3)); cairo_set_line_width(cr, r * 0.05); cairo_stroke(cr);
                // Sets the tilted space up again for the next ring. After the last pass it is the
                // state that the restore behind the loop takes off, which keeps saves and restores
                // in balance.
                cairo_save(cr); cairo_translate(cr, x, y); cairo_rotate(cr, -0.35); cairo_scale(cr, 1, 0.28);
            }
            cairo_restore(cr);
        }
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        // Saves first so that the clip can be undone later. The circle built just above survives
        // the save, because cairo does not keep the path in the saved state.
        cairo_save(cr);
        cairo_clip(cr);
        for (int k = -8; k <= 8; ++k) {  // cloud bands
            // The extra unit of height makes neighbouring bands overlap, so no seam shows between
            // them. The last band starts at the lower edge of the ball and is cut off by the clip.
            cairo_rectangle(cr, x - r, y + k * r / 8, 2 * r, r / 8 + 1);
            // The planet's x is part of the phase, so planets at different places get different
            // stripes.
            setColor(cr, mix(a, b, 0.5 + 0.5 * std::sin(k * 1.7 + x)));
            cairo_fill(cr);
        }
        for (int k = 0; k < 30; ++k) {
            // The centres are spread over the square around the planet, so some spots lie partly
            // or wholly outside the ball, where the clip removes them.
            ellipse(cr, x + rng.range(-r, r), y + rng.range(-r, r), r * rng.range(0.05, 0.2), r * 0.04);
            setColor(cr, shade(a, rng.range(0.7, 1.3)), 0.6); cairo_fill(cr);
        }
        // The inner circle lies up and to the left, so the shading starts there with a faint shine
        // and darkens outwards, most of all at the lower right. It is painted inside the clip and
        // leaves the sky unchanged.
        cairo_pattern_t* sh = cairo_pattern_create_radial(x - r * 0.4, y - r * 0.4, r * 0.2, x, y, r * 1.1);
        cairo_pattern_add_color_stop_rgba(sh, 0, 1, 1, 1, 0.15);
        cairo_pattern_add_color_stop_rgba(sh, 0.6, 0, 0, 0, 0.1);
        cairo_pattern_add_color_stop_rgba(sh, 1, 0, 0, 0, 0.85);
        cairo_set_source(cr, sh); cairo_paint(cr); cairo_pattern_destroy(sh);
        cairo_restore(cr);
        if (rings) {
            cairo_save(cr); cairo_translate(cr, x, y); cairo_rotate(cr, -0.35); cairo_scale(cr, 1, 0.28);
            for (int k = 0; k < 10; ++k) {
                // Angles from 0 to pi give the lower half, which crosses in front of the body. It
                // is a little brighter and more opaque than the far half.
                cairo_arc(cr, 0, 0, r * (1.35 + k * 0.07), 0, M_PI);
                cairo_restore(cr);
                cairo_set_source_rgba(cr, 0.95, 0.85, 0.65, 0.45 + 0.05 * (k % 3)); cairo_set_line_width(cr, r * 0.05); cairo_stroke(cr);
                cairo_save(cr); cairo_translate(cr, x, y); cairo_rotate(cr, -0.35); cairo_scale(cr, 1, 0.28);
            }
            cairo_restore(cr);
        }
    };
    switch (v) {
        case 0:
            planet(760, 360, 150, rgb(90, 140, 230), rgb(40, 70, 160), false);
            planet(220, 150, 45, rgb(230, 150, 90), rgb(180, 90, 60), false);
            planet(480, 470, 22, rgb(200, 200, 210), rgb(150, 150, 160), false);
            break;
        case 1: {  // a spiral galaxy
            for (int arm = 0; arm < 2; ++arm)
                for (int i = 0; i < 2600; ++i) {
                    // The position along the arm, t, drives both angle and distance, which winds
                    // the stars into a spiral. The second arm is turned by pi, so it lies opposite
                    // the first.
                    const double t = rng.uniform() * 3.2, a = t * 2.2 + arm * M_PI + rng.range(-0.25, 0.25);
                    const double r = 20 + t * 120 + rng.range(-15, 15);
                    // Stretching x and flattening y shows the disc at a slant. Without the random
                    // shifts, t = 1 in the first arm gives a = 2.2 and r = 140, so the star lands
                    // near (397, 350).
                    const double x = 512 + std::cos(a) * r * 1.4, y = 288 + std::sin(a) * r * 0.55;
                    disc(cr, x, y, rng.range(0.5, 2.2), rng.chance(0.2) ? hsv(rng.range(190, 230), 0.5, 1, 0.8) : hsv(rng.range(20, 50), 0.3, 1, 0.7));
                }
            glow(cr, 512, 288, 120, rgb(255, 230, 190), 0.9);
            planet(130, 470, 60, rgb(160, 90, 200), rgb(90, 50, 140), false);
            break;
        }
        case 2:
            planet(540, 300, 130, rgb(230, 190, 130), rgb(190, 130, 80), true);
            planet(170, 140, 30, rgb(210, 210, 220), rgb(160, 160, 180), false);
            planet(880, 480, 40, rgb(120, 200, 210), rgb(60, 140, 160), false);
            break;
        case 3: {  // earthrise over a cratered moon
            planet(700, 170, 90, rgb(60, 120, 220), rgb(80, 170, 90), false);
            // Drops any leftover path so that the moon's outline starts clean and the fill below
            // covers only the ground.
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 576);
            // A slow sine wave with up to 3 units of jitter forms the horizon, which stays between
            // about 327 and 393. The polygon then closes along the bottom edge.
            for (int x = 0; x <= 1024; x += 8) cairo_line_to(cr, x, 360 + 30 * std::sin(x * 0.005) + rng.range(-3, 3));
            cairo_line_to(cr, 1024, 576); cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 330, 0, 576);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.75, 0.74, 0.72); cairo_pattern_add_color_stop_rgb(g, 1, 0.35, 0.34, 0.33);
            cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
            for (int i = 0; i < 90; ++i) {
                // The size shrinks towards the horizon for perspective. The factor is 60 / 246,
                // about 0.24, at y = 390 and reaches 1 at the bottom, so the largest crater goes
                // from roughly 10 to 40.
                const double x = rng.range(0, 1024), y = rng.range(390, 576), r = rng.range(4, 40) * (y - 330) / 246;
                ellipse(cr, x, y, r, r * 0.35); cairo_set_source_rgba(cr, 0.2, 0.2, 0.2, 0.5); cairo_fill(cr);
                // A lighter, smaller ellipse set slightly lower leaves the dark one visible mainly
                // along the upper rim, which makes the crater look hollow.
                ellipse(cr, x, y + r * 0.08, r * 0.85, r * 0.28); cairo_set_source_rgba(cr, 0.85, 0.85, 0.82, 0.4); cairo_fill(cr);
            }
            // a little lander
            cairo_rectangle(cr, 240, 400, 50, 30); cairo_set_source_rgb(cr, 0.85, 0.7, 0.2); cairo_fill(cr);
            cairo_set_line_width(cr, 3); cairo_set_source_rgb(cr, 0.7, 0.7, 0.75);
            cairo_move_to(cr, 240, 430); cairo_line_to(cr, 225, 455); cairo_move_to(cr, 290, 430); cairo_line_to(cr, 305, 455); cairo_stroke(cr);
            cairo_move_to(cr, 265, 400); cairo_line_to(cr, 265, 370); cairo_stroke(cr);
            cairo_rectangle(cr, 265, 370, 24, 14); cairo_set_source_rgb(cr, 0.9, 0.2, 0.2); cairo_fill(cr);
            break;
        }
        default: {  // a comet across a bright nebula
            for (int i = 0; i < 400; ++i) {
                const double t = rng.uniform();
                // The tail runs from the head at t = 0 to (160, 400) at t = 1, growing wider,
                // finer and fainter. At t = 0.5 it is centred on (460, 270), strays by up to 24
                // each way and has an opacity of 0.125.
                disc(cr, 760 - t * 600 + rng.range(-6, 6) * (1 + t * 6), 140 + t * 260 + rng.range(-6, 6) * (1 + t * 6), rng.range(1, 5) * (1 - t * 0.6),
                     {0.8, 0.95, 1, 0.25 * (1 - t)});
            }
            // The head is painted over the start of the tail, so its bright core stays sharp.
            glow(cr, 760, 140, 60, rgb(220, 250, 255), 1.0);
            disc(cr, 760, 140, 8, rgb(255, 255, 255));
            planet(170, 460, 80, rgb(200, 80, 70), rgb(140, 50, 40), false);
            planet(900, 430, 35, rgb(230, 230, 180), rgb(180, 170, 120), true);
        }
    }
}

// Lays down a gradient and blurred lights shared by the scenes, then the instruments of the chosen
// one. v picks the gradient directly from the table, so it must lie in 0 to 4. Instruments drawn
// in moved or turned coordinates sit between a save and a restore, and loose notes are placed
// after that in picture units.
void drawMusic(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    const Stops backs[] = {{{0, rgb(40, 10, 60)}, {1, rgb(150, 30, 80)}}, {{0, rgb(20, 40, 90)}, {1, rgb(240, 130, 90)}}, {{0, rgb(10, 10, 20)}, {1, rgb(50, 30, 70)}},
                           {{0, rgb(250, 235, 200)}, {1, rgb(200, 160, 110)}}, {{0, rgb(30, 160, 200)}, {1, rgb(250, 90, 160)}}};
    verticalGradient(cr, 0, 0, 1024, 576, backs[v]);
    // The lights are much fainter in scene 3, whose background is pale paper.
    bokeh(cr, rng, 170, {rgb(255, 200, 100), rgb(255, 120, 200), rgb(120, 200, 255)}, 8, 40, v == 3 ? 0.1 : 0.3);
    auto staff = [&](double y0, double amp, const Color& col) {
        for (int l = 0; l < 5; ++l) {
            cairo_move_to(cr, 0, y0 + l * 10);
            for (int x = 0; x <= 1024; x += 8) cairo_line_to(cr, x, y0 + l * 10 + amp * std::sin(x * 0.008 + y0));
        }
        setColor(cr, col); cairo_set_line_width(cr, 1.3); cairo_stroke(cr);
        for (double x = 30; x < 1000; x += rng.range(40, 80)) {
            // Follows the same wave as the lines, then adds one of nine steps of 5. These run from
            // 0 to 40, from the top line to the bottom one, so a note lands on a line or midway
            // between two.
            const double y = y0 + amp * std::sin(x * 0.008 + y0) + rng.irange(0, 8) * 5;
            musicNote(cr, x, y, 18, rng.irange(0, 1), col, 0);
        }
    };
    switch (v) {
        case 0: {  // an electric guitar under the spotlights
            for (int i = 0; i < 5; ++i) {
                const double x = 100 + i * 200;
                // Each beam widens from 40 at the top to 320 at the bottom, while the beams stand
                // only 200 apart. They therefore overlap lower down, and their thin colours mix
                // there.
                cairo_move_to(cr, x - 20, 0); cairo_line_to(cr, x + 20, 0); cairo_line_to(cr, x + 160, 576); cairo_line_to(cr, x - 160, 576); cairo_close_path(cr);
                setColor(cr, hsv(i * 70, 0.5, 1), 0.12); cairo_fill(cr);
            }
            // From here to the restore, coordinates are relative to the guitar: the neck runs
            // along positive x and the strings lie around y = 0. The negative angle tips the neck
            // up to the right.
            cairo_save(cr); cairo_translate(cr, 520, 330); cairo_rotate(cr, -0.6);
            cairo_rectangle(cr, 60, -14, 330, 28); cairo_set_source_rgb(cr, 0.35, 0.2, 0.1); cairo_fill(cr);
            for (int f = 0; f < 14; ++f) { cairo_rectangle(cr, 80 + f * 22, -14, 2, 28); }
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.8); cairo_fill(cr);
            roundedRect(cr, 385, -24, 70, 48, 10); cairo_set_source_rgb(cr, 0.15, 0.1, 0.1); cairo_fill(cr);
            for (int k = 0; k < 3; ++k) { disc(cr, 400 + k * 20, -30, 6, rgb(220, 220, 220)); disc(cr, 400 + k * 20, 30, 6, rgb(220, 220, 220)); }
            // The body comes after the neck and covers its lower end, which starts at x = 60. The
            // last two curves repeat the first two with y negated, so the outline is symmetrical
            // about the strings.
            cairo_move_to(cr, 70, 0);
            cairo_curve_to(cr, 60, -90, -60, -60, -90, -110);
            cairo_curve_to(cr, -150, -140, -250, -100, -220, 0);
            cairo_curve_to(cr, -250, 100, -150, 140, -90, 110);
            cairo_curve_to(cr, -60, 60, 60, 90, 70, 0);
            cairo_pattern_t* g = cairo_pattern_create_radial(-100, -30, 10, -100, 0, 170);
            cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.55, 0.2); cairo_pattern_add_color_stop_rgb(g, 1, 0.6, 0.05, 0.05);
            // Keeps the outline after filling so that the white edge on the next line can use it.
            cairo_set_source(cr, g); cairo_fill_preserve(cr); cairo_pattern_destroy(g);
            cairo_set_source_rgb(cr, 1, 1, 1); cairo_set_line_width(cr, 4); cairo_stroke(cr);
            for (int k = 0; k < 2; ++k) { roundedRect(cr, -60 - k * 50, -35, 22, 70, 4); cairo_set_source_rgb(cr, 0.1, 0.1, 0.1); cairo_fill(cr); }
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
            // Six strings from y = -12 to 13 fit within the neck's 14 on either side. They come
            // after body, pickups and frets because they have to lie on top of all three.
            for (int s = 0; s < 6; ++s) { cairo_move_to(cr, -170, -12 + s * 5); cairo_line_to(cr, 440, -12 + s * 5); }
            cairo_set_line_width(cr, 0.8); cairo_stroke(cr);
            for (int k = 0; k < 4; ++k) disc(cr, -190 + k * 16, 60, 7, rgb(230, 230, 230));
            cairo_restore(cr);
            for (int i = 0; i < 20; ++i) musicNote(cr, rng.range(20, 1000), rng.range(60, 540), rng.range(16, 34), rng.irange(0, 1), hsv(rng.range(0, 360), 0.5, 1), rng.range(-0.3, 0.3));
            break;
        }
        case 1: {  // a piano keyboard at sunset
            staff(60, 20, rgb(255, 255, 255, 0.8));
            staff(170, 25, rgb(255, 240, 200, 0.7));
            const double top = 330;
            for (int k = 0; k < 30; ++k) {
                // Thirty keys at a pitch of 34.2 make 1026, just over the picture's width. Each is
                // 33 wide, and the remaining 1.2 shows the background as a dark seam.
                roundedRect(cr, k * 34.2, top, 33, 246, 4);
                cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, 576);
                cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1); cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.85, 0.82);
                cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
            }
            // A second loop is needed because each black key lies across two white ones. In a
            // single loop the next white key would cover its right half.
            for (int k = 0; k < 30; ++k) {
                const int m = k % 7;
                // Within each group of seven, no black key follows the third and the seventh white
                // key. This gives the usual groups of two and three.
                if (m == 2 || m == 6) continue;
                roundedRect(cr, k * 34.2 + 22, top, 22, 150, 3);
                cairo_set_source_rgb(cr, 0.05, 0.05, 0.08); cairo_fill(cr);
                cairo_rectangle(cr, k * 34.2 + 25, top + 5, 5, 135); cairo_set_source_rgba(cr, 1, 1, 1, 0.15); cairo_fill(cr);
            }
            cairo_rectangle(cr, 0, top - 16, 1024, 16); cairo_set_source_rgb(cr, 0.5, 0.05, 0.08); cairo_fill(cr);
            break;
        }
        case 2: {  // a drum kit on stage
            // The beams start anywhere along the top and narrow to a point at the bottom, within
            // 100 of the centre, so they all lead to the drum kit.
            for (int i = 0; i < 6; ++i) {
                const double x = rng.range(0, 1024);
                cairo_move_to(cr, x, 0); cairo_line_to(cr, x + 30, 0); cairo_line_to(cr, 512 + rng.range(-100, 100), 576); cairo_close_path(cr);
                setColor(cr, hsv(rng.range(0, 360), 0.6, 1), 0.2); cairo_fill(cr);
            }
            verticalGradient(cr, 0, 470, 1024, 576, {{0, rgb(60, 40, 30)}, {1, rgb(30, 20, 15)}});
            // Builds a cylinder from y down to y + h: a flat rectangle, then a dark ellipse that
            // rounds its foot, then the pale head over its upper edge. The order matters, as each
            // ellipse hides a straight edge of the rectangle.
            auto drum = [&](double x, double y, double rx, double h, const Color& shell) {
                cairo_rectangle(cr, x - rx, y, 2 * rx, h);
                cairo_pattern_t* g = cairo_pattern_create_linear(x - rx, 0, x + rx, 0);
                const Color hi = shade(shell, 1.4);
                cairo_pattern_add_color_stop_rgb(g, 0, shell.r * 0.5, shell.g * 0.5, shell.b * 0.5);
                // The highlight sits left of the middle, with darker colour at both sides, and
                // this makes the flat rectangle look round.
                cairo_pattern_add_color_stop_rgb(g, 0.35, hi.r, hi.g, hi.b);
                cairo_pattern_add_color_stop_rgb(g, 1, shell.r * 0.4, shell.g * 0.4, shell.b * 0.4);
                cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
                ellipse(cr, x, y + h, rx, rx * 0.25); setColor(cr, shade(shell, 0.4)); cairo_fill(cr);
                ellipse(cr, x, y, rx, rx * 0.25); cairo_set_source_rgb(cr, 0.95, 0.93, 0.88); cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0.75, 0.75, 0.78); cairo_set_line_width(cr, 3); cairo_stroke(cr);
                // Eight rods, evenly spaced between margins. For rx = 60 the step is 112 / 7 = 16,
                // so they start at x - 56 and end at x + 56.
                for (int k = 0; k < 8; ++k) { cairo_rectangle(cr, x - rx + 4 + k * (2 * rx - 8) / 7, y + 4, 3, h - 8); }
                cairo_set_source_rgb(cr, 0.8, 0.8, 0.82); cairo_fill(cr);
            };
            const Color shell = rgb(30, 110, 210);
            cairo_save(cr); cairo_translate(cr, 512, 400);
            ellipse(cr, 0, 0, 120, 120); setColor(cr, shell); cairo_fill(cr);
            // A radius of 105 on top of 120 leaves a rim of 15 in the shell's colour.
            disc(cr, 0, 0, 105, rgb(240, 235, 225));
            cairo_set_source_rgb(cr, 0.1, 0.2, 0.5); textPath(cr, "ROCK", 0, 14, 40, true); cairo_fill(cr);
            cairo_restore(cr);
            drum(360, 280, 60, 70, shell);
            drum(660, 280, 65, 75, shell);
            drum(250, 400, 70, 110, shell);
            drum(790, 400, 72, 110, shell);
            for (double cx : {200.0, 840.0}) {
                cairo_move_to(cr, cx, 220); cairo_line_to(cr, cx, 520); cairo_set_source_rgb(cr, 0.7, 0.7, 0.7); cairo_set_line_width(cr, 3); cairo_stroke(cr);
                // The cymbal is painted after its stand and hides the top of the pole.
                ellipse(cr, cx, 220, 90, 14);
                cairo_pattern_t* g = cairo_pattern_create_linear(cx - 90, 0, cx + 90, 0);
                cairo_pattern_add_color_stop_rgb(g, 0, 0.7, 0.5, 0.15); cairo_pattern_add_color_stop_rgb(g, 0.5, 1, 0.85, 0.4); cairo_pattern_add_color_stop_rgb(g, 1, 0.6, 0.4, 0.1);
                cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
            }
            for (int i = 0; i < 14; ++i) musicNote(cr, rng.range(20, 1000), rng.range(40, 200), rng.range(16, 30), rng.irange(0, 1), hsv(rng.range(0, 360), 0.4, 1), rng.range(-0.3, 0.3));
            break;
        }
        case 3: {  // a violin on sheet music
            // Nine straight staves, each 40 high at a spacing of 62. The last begins at 526 and
            // ends at 566, just inside the page.
            for (int s = 0; s < 9; ++s) staff(30 + s * 62, 0, rgb(60, 40, 30, 0.75));
            cairo_save(cr); cairo_translate(cr, 512, 300); cairo_rotate(cr, 0.9);
            // Traces one side of the violin from the top to the bottom of its centre line. side is
            // 1 or -1 and flips x, so both halves match.
            auto half = [&](int side) {
                cairo_move_to(cr, 0, -170);
                cairo_curve_to(cr, side * 90, -175, side * 110, -100, side * 75, -50);
                cairo_curve_to(cr, side * 55, -25, side * 55, 15, side * 80, 40);
                cairo_curve_to(cr, side * 125, 100, side * 100, 185, 0, 185);
            };
            // Both halves go into one path and are filled together. Filling closes each along the
            // centre line, where they meet.
            half(1); half(-1);
            cairo_pattern_t* g = cairo_pattern_create_radial(-20, -20, 10, 0, 0, 210);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.55, 0.2); cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.18, 0.05);
            cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, side * 30, -30); cairo_curve_to(cr, side * 45, 0, side * 20, 20, side * 35, 50);
                cairo_set_source_rgb(cr, 0.15, 0.05, 0.02); cairo_set_line_width(cr, 4); cairo_stroke(cr);
            }
            // The neck reaches down to y = -100, well over the body's top at -170, so it is
            // painted after the body.
            cairo_rectangle(cr, -12, -330, 24, 230); cairo_set_source_rgb(cr, 0.1, 0.06, 0.05); cairo_fill(cr);
            disc(cr, 0, -345, 20, rgb(80, 40, 20));
            cairo_rectangle(cr, -30, 60, 60, 10); cairo_set_source_rgb(cr, 0.85, 0.7, 0.5); cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.95, 0.95, 0.9);
            // Strings come after the bridge at y = 60 and run over it to 150.
            for (int s = 0; s < 4; ++s) { cairo_move_to(cr, -6 + s * 4, -330); cairo_line_to(cr, -6 + s * 4, 150); }
            cairo_set_line_width(cr, 0.8); cairo_stroke(cr);
            cairo_restore(cr);
            // Back in picture coordinates, so the bow keeps its own slant, independent of the
            // violin's turn. The thin pale hair runs beside the stick, slightly below it.
            cairo_move_to(cr, 120, 520); cairo_line_to(cr, 900, 80); cairo_set_source_rgb(cr, 0.3, 0.15, 0.05); cairo_set_line_width(cr, 6); cairo_stroke(cr);
            cairo_move_to(cr, 128, 524); cairo_line_to(cr, 904, 90); cairo_set_source_rgb(cr, 0.95, 0.92, 0.85); cairo_set_line_width(cr, 2); cairo_stroke(cr);
            break;
        }
        default: {  // records, headphones and an equaliser
            for (int k = 0; k < 40; ++k) {
                // The heights come from fixed waves and use no random draws, so the bars have the
                // same shape in each picture. The result lies between 40 and 200.
                const double h = 40 + 160 * std::fabs(std::sin(k * 0.7 + 1.3) * std::cos(k * 0.23));
                // Stacks blocks of 8 with gaps of 4 from the bottom up. A height of 40 gives three
                // blocks, at 566, 554 and 542, and 200 gives sixteen.
                for (double y = 576 - 10; y > 576 - h; y -= 12) {
                    cairo_rectangle(cr, k * 26 + 2, y - 8, 22, 8);
                    setColor(cr, hsv(k * 9, 0.8, 1), 0.7); cairo_fill(cr);
                }
            }
            for (int r = 0; r < 2; ++r) {
                const double cx = r ? 720 : 330, cy = r ? 250 : 300, R = r ? 170 : 200;
                disc(cr, cx + 8, cy + 10, R, {0, 0, 0, 0.35});
                disc(cr, cx, cy, R, rgb(15, 15, 18));
                // Grooves begin at 0.38 R, outside the label's 0.33 R, and stop short of the rim.
                // For R = 200 that makes 37 circles from 76 to about 191.
                for (double g = R * 0.38; g < R * 0.97; g += 3.2) {
                    cairo_arc(cr, cx, cy, g, 0, 2 * M_PI);
                    cairo_set_source_rgba(cr, 0.3, 0.3, 0.35, 0.5); cairo_set_line_width(cr, 0.8); cairo_stroke(cr);
                }
                // Starting at the centre turns the arc into a wedge at the upper right, a faint
                // streak of light across the grooves. The label is painted afterwards and covers
                // its tip.
                cairo_move_to(cr, cx, cy); cairo_arc(cr, cx, cy, R, -0.9, -0.4); cairo_close_path(cr);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.12); cairo_fill(cr);
                disc(cr, cx, cy, R * 0.33, r ? rgb(250, 200, 40) : rgb(230, 60, 80));
                cairo_set_source_rgb(cr, 1, 1, 1); textPath(cr, r ? "B-SIDE" : "HITS", cx, cy - R * 0.1, R * 0.1, true); cairo_fill(cr);
                disc(cr, cx, cy, 5, rgb(20, 20, 20));
            }
            cairo_save(cr); cairo_translate(cr, 860, 430);
            // The angles trace the upper arc only, as y grows downwards. Its ends come close to x
            // = -90 and 90, where the ear cups are centred.
            cairo_arc(cr, 0, 0, 90, M_PI * 1.05, M_PI * 1.95);
            cairo_set_source_rgb(cr, 0.15, 0.15, 0.18); cairo_set_line_width(cr, 16); cairo_stroke(cr);
            for (int side = -1; side <= 1; side += 2) {
                roundedRect(cr, side * 90 - 24, -10, 48, 80, 18); cairo_set_source_rgb(cr, 0.9, 0.2, 0.3); cairo_fill(cr);
                roundedRect(cr, side * 90 - 14, 0, 28, 60, 10); cairo_set_source_rgb(cr, 0.2, 0.2, 0.22); cairo_fill(cr);
            }
            cairo_restore(cr);
            // Placed after the restore, so the positions are in picture units again and the notes
            // float over the records.
            for (int i = 0; i < 16; ++i) musicNote(cr, rng.range(20, 1000), rng.range(30, 300), rng.range(14, 30), rng.irange(0, 1), rgb(255, 255, 255, 0.9), rng.range(-0.3, 0.3));
        }
    }
}

}  // namespace assetgen
