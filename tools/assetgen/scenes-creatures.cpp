// Animals, Butterflies, Spiders and Sea Life scenes.
#include <cmath>

#include "tools/assetgen/scene-kit.hpp"
#include "tools/assetgen/scenes-parts.hpp"

namespace assetgen {
namespace {

// Every offset is a multiple of s around the body centre (x, y), so the bird scales as a whole.
// Parts are painted back to front: shaded body, pale breast, feather arcs, then tufts, eyes and
// beak. The body reaches 0.75 * s below y, which is the figure a caller needs to seat it on
// something.
void owl(cairo_t* cr, double x, double y, double s, const Color& feather) {
    ellipse(cr, x, y, s * 0.55, s * 0.75);
    // The inner circle sits up and left of the body centre, which puts the highlight there and
    // lets the feathers darken towards the far edge. The context holds its own reference to the
    // pattern, so destroying ours after the fill releases it without leaking.
    cairo_pattern_t* g = cairo_pattern_create_radial(x - s * 0.2, y - s * 0.3, s * 0.1, x, y, s * 0.8);
    const Color hi = shade(feather, 1.3);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, feather.r * 0.55, feather.g * 0.55, feather.b * 0.55);
    cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
    ellipse(cr, x, y + s * 0.2, s * 0.35, s * 0.45);
    setColor(cr, shade(feather, 1.6)); cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.03);
    for (int r = 0; r < 4; ++r)
        for (int k = -2; k <= 2; ++k) {  // scalloped breast feathers
            // Without a new sub-path cairo_arc would draw a straight line from the end of the
            // previous scallop to the start of this one.
            cairo_new_sub_path(cr);
            // With y pointing down, 0 to M_PI traces the lower half of the circle, so each scallop
            // hangs like a U. Odd rows shift by 0.06 * s, about half the 0.13 * s spacing, which
            // staggers them like roof tiles.
            cairo_arc(cr, x + k * s * 0.13 + (r % 2) * s * 0.06, y + s * (0.02 + r * 0.13), s * 0.06, 0, M_PI);
        }
    setColor(cr, shade(feather, 0.8)); cairo_stroke(cr);
    // side takes the values -1 and 1, mirroring tuft and eye about the body's centre line.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, x + side * s * 0.25, y - s * 0.55);
        cairo_line_to(cr, x + side * s * 0.5, y - s * 0.95);
        cairo_line_to(cr, x + side * s * 0.5, y - s * 0.45);
        cairo_close_path(cr); setColor(cr, shade(feather, 0.8)); cairo_fill(cr);
        // The eye is stacked discs of shrinking radius, so the order matters: a larger disc
        // painted later would hide the ones before it.
        disc(cr, x + side * s * 0.22, y - s * 0.35, s * 0.2, rgb(250, 245, 230));
        disc(cr, x + side * s * 0.22, y - s * 0.35, s * 0.14, rgb(250, 190, 40));
        disc(cr, x + side * s * 0.22, y - s * 0.35, s * 0.08, rgb(20, 15, 10));
        disc(cr, x + side * s * 0.2, y - s * 0.38, s * 0.03, rgb(255, 255, 255));
    }
    cairo_move_to(cr, x - s * 0.07, y - s * 0.25); cairo_line_to(cr, x + s * 0.07, y - s * 0.25); cairo_line_to(cr, x, y - s * 0.1);
    cairo_close_path(cr); cairo_set_source_rgb(cr, 0.95, 0.6, 0.1); cairo_fill(cr);
}

// The giraffe is modelled facing right with its feet at the origin and up as negative y; ground is
// therefore the y of the hooves. The horns end 2.5 * s above it: s = 120 on ground 520 puts their
// tips at y = 220. rng varies the coat patches and nothing else.
void giraffe(cairo_t* cr, Rng& rng, double x, double ground, double s, int dir) {
    cairo_save(cr);
    cairo_translate(cr, x, ground);
    // dir must be 1 or -1. A value of -1 mirrors the figure about x while lengths and line widths
    // keep their size; 0 would make the matrix singular and put the context into an error state.
    cairo_scale(cr, dir, 1);
    const Color coat = rgb(235, 175, 80), patch = rgb(140, 75, 30);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, s * 0.08);
    for (double lx : {-0.35, -0.22, 0.25, 0.37}) { cairo_move_to(cr, lx * s, -s * 0.95); cairo_line_to(cr, lx * s + s * 0.02, 0); }
    setColor(cr, coat); cairo_stroke(cr);
    cairo_new_path(cr);
    ellipse(cr, 0, -s * 1.05, s * 0.5, s * 0.25);
    cairo_move_to(cr, s * 0.25, -s * 1.2);
    cairo_line_to(cr, s * 0.55, -s * 2.3);
    cairo_line_to(cr, s * 0.72, -s * 2.25);
    cairo_line_to(cr, s * 0.48, -s * 0.95);
    cairo_close_path(cr);
    setColor(cr, coat);
    // The body-and-neck outline is kept after filling because the clip below needs the same path.
    cairo_fill_preserve(cr);
    // The clip can only be undone by restoring a saved state. If it stayed active, the head and
    // horns drawn later would be cut off at the neck outline.
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = 0; i < 60; ++i) {
        // The random box spans the body and neck together, so many patches land beside the animal
        // and are discarded by the clip. That is why as many as 60 are tried.
        const double px = rng.range(-0.6, 0.8) * s, py = -rng.range(0.8, 2.35) * s, r = s * rng.range(0.05, 0.09);
        cairo_new_path(cr);
        // Six corners at steps of 1.05 radians, about 60 degrees, go almost once round. Scaling x
        // and y by separate random factors makes each patch irregular. On an empty path the first
        // cairo_line_to acts as a move, so no separate start point is needed.
        for (int k = 0; k < 6; ++k) cairo_line_to(cr, px + std::cos(k * 1.05) * r * rng.range(0.7, 1.2), py + std::sin(k * 1.05) * r * rng.range(0.7, 1.2));
        cairo_close_path(cr); setColor(cr, patch); cairo_fill(cr);
    }
    cairo_restore(cr);
    ellipse(cr, s * 0.72, -s * 2.3, s * 0.2, s * 0.1);
    setColor(cr, coat); cairo_fill(cr);
    disc(cr, s * 0.72, -s * 2.33, s * 0.025, rgb(20, 10, 5));
    cairo_set_line_width(cr, s * 0.03);
    cairo_move_to(cr, s * 0.62, -s * 2.37); cairo_line_to(cr, s * 0.6, -s * 2.5);
    cairo_move_to(cr, s * 0.68, -s * 2.38); cairo_line_to(cr, s * 0.68, -s * 2.5);
    setColor(cr, patch); cairo_stroke(cr);
    cairo_restore(cr);
}

// The feet are at the origin, and the rotation follows the translation, so lean (in radians,
// positive is clockwise on screen) tips the bird about its feet instead of swinging it round the
// canvas corner. The top of the head is 1.32 * s above ground.
void penguin(cairo_t* cr, double x, double ground, double s, double lean) {
    cairo_save(cr);
    cairo_translate(cr, x, ground);
    cairo_rotate(cr, lean);
    ellipse(cr, 0, -s * 0.55, s * 0.33, s * 0.55); cairo_set_source_rgb(cr, 0.08, 0.09, 0.12); cairo_fill(cr);
    // The white ellipse is smaller than the black one on every side, so a dark rim remains as the
    // bird's back.
    ellipse(cr, 0, -s * 0.48, s * 0.23, s * 0.43); cairo_set_source_rgb(cr, 0.97, 0.97, 0.95); cairo_fill(cr);
    disc(cr, 0, -s * 1.1, s * 0.22, {0.08, 0.09, 0.12, 1});
    disc(cr, -s * 0.08, -s * 1.13, s * 0.05, {1, 1, 1, 1});
    disc(cr, s * 0.08, -s * 1.13, s * 0.05, {1, 1, 1, 1});
    disc(cr, -s * 0.08, -s * 1.13, s * 0.025, {0, 0, 0, 1});
    disc(cr, s * 0.08, -s * 1.13, s * 0.025, {0, 0, 0, 1});
    cairo_move_to(cr, -s * 0.06, -s * 1.04); cairo_line_to(cr, s * 0.06, -s * 1.04); cairo_line_to(cr, 0, -s * 0.95);
    cairo_close_path(cr); cairo_set_source_rgb(cr, 1, 0.6, 0.1); cairo_fill(cr);
    // No colour is set here: the feet reuse the orange still active from the beak, so they must be
    // filled before the flippers change the source.
    ellipse(cr, -s * 0.12, 0, s * 0.1, s * 0.04); cairo_fill(cr);
    ellipse(cr, s * 0.12, 0, s * 0.1, s * 0.04); cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        // Only the transform is needed for the ellipse. Path points are stored already transformed
        // and are not part of the saved state, so the flipper survives the restore and is filled
        // afterwards. Opposite angles tilt the two upper ends outward.
        cairo_save(cr); cairo_translate(cr, side * s * 0.3, -s * 0.65); cairo_rotate(cr, side * 0.3);
        ellipse(cr, 0, 0, s * 0.08, s * 0.3); cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.08, 0.09, 0.12); cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Like the giraffe, the animal is modelled facing right with its feet at y = 0, and dir of -1
// turns it left. The darker legs go first so that the body covers their tops; the ear comes after
// body and head so that it lies across the place where they meet.
void elephant(cairo_t* cr, double x, double ground, double s, int dir) {
    cairo_save(cr);
    cairo_translate(cr, x, ground);
    cairo_scale(cr, dir, 1);
    const Color skin = rgb(120, 115, 125);
    setColor(cr, shade(skin, 0.85));
    for (double lx : {-0.45, -0.2, 0.25, 0.5}) { roundedRect(cr, lx * s - s * 0.1, -s * 0.6, s * 0.2, s * 0.6, s * 0.05); }
    cairo_fill(cr);
    ellipse(cr, 0, -s * 0.8, s * 0.75, s * 0.45);
    setColor(cr, skin); cairo_fill(cr);
    disc(cr, s * 0.75, -s * 0.95, s * 0.33, skin);
    cairo_move_to(cr, s * 0.95, -s * 0.9);
    // The two control points lie on opposite sides of the line between the ends, which bends the
    // trunk into a slight S. Its tip is 1.2 * s in front of x and 0.1 * s above the ground.
    cairo_curve_to(cr, s * 1.2, -s * 0.6, s * 1.05, -s * 0.2, s * 1.2, -s * 0.1);
    cairo_set_line_width(cr, s * 0.14); cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, skin); cairo_stroke(cr);
    ellipse(cr, s * 0.55, -s * 0.9, s * 0.25, s * 0.33);
    setColor(cr, shade(skin, 0.8)); cairo_fill(cr);
    cairo_move_to(cr, s * 0.9, -s * 0.75); cairo_curve_to(cr, s * 1.05, -s * 0.7, s * 1.1, -s * 0.75, s * 1.15, -s * 0.85);
    cairo_set_line_width(cr, s * 0.05); cairo_set_source_rgb(cr, 0.98, 0.96, 0.9); cairo_stroke(cr);
    disc(cr, s * 0.85, -s * 1.05, s * 0.04, {0.05, 0.05, 0.05, 1});
    cairo_set_line_width(cr, s * 0.015);
    for (int k = 0; k < 8; ++k) {  // skin folds
        // Fold starts run from -0.5 * s to 0.34 * s along the back. They are collected into one
        // path and stroked once, so the translucent black keeps an even strength where lines
        // touch.
        cairo_move_to(cr, -s * 0.5 + k * s * 0.12, -s * 1.1); cairo_rel_curve_to(cr, s * 0.03, s * 0.2, -s * 0.02, s * 0.4, 0, s * 0.6);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25); cairo_stroke(cr);
    cairo_restore(cr);
}

// s is half the body length: the body spans 2 * s by s, and the tail reaches 1.25 * s behind the
// centre. Since dir flips x alone, a fish swimming left stays the right way up, with colour a on
// its back and b on its belly.
void fish(cairo_t* cr, Rng& rng, double x, double y, double s, int dir, const Color& a, const Color& b) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, dir, 1);
    // The tail starts inside the body ellipse, at -0.8 * s, and is painted first so the body hides
    // the joint.
    cairo_move_to(cr, -s * 0.8, 0); cairo_line_to(cr, -s * 1.25, -s * 0.4); cairo_line_to(cr, -s * 1.15, 0); cairo_line_to(cr, -s * 1.25, s * 0.4);
    cairo_close_path(cr); setColor(cr, shade(a, 0.8)); cairo_fill(cr);
    ellipse(cr, 0, 0, s, s * 0.5);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -s * 0.5, 0, s * 0.5);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_set_source(cr, g); cairo_fill_preserve(cr); cairo_pattern_destroy(g);
    // Clipping to the body outline, kept by the preserving fill above, trims the stripes to the
    // fish's curve. The state is saved first so the eye and the back fin, which rises above the
    // body, can be drawn unclipped.
    cairo_save(cr); cairo_clip(cr);
    const int stripes = rng.irange(0, 3);
    for (int k = 0; k < stripes; ++k) {
        // Stripes begin at -0.5, -0.05 and 0.4 times s when there are three, and are deliberately
        // taller than the body because the clip shapes their ends. A count of zero leaves the fish
        // plain.
        cairo_rectangle(cr, -s * 0.5 + k * s * 0.45, -s, s * 0.14, 2 * s);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85); cairo_fill(cr);
    }
    cairo_restore(cr);
    disc(cr, s * 0.55, -s * 0.1, s * 0.12, {1, 1, 1, 1});
    disc(cr, s * 0.58, -s * 0.1, s * 0.07, {0, 0, 0, 1});
    cairo_move_to(cr, -s * 0.1, -s * 0.45); cairo_line_to(cr, s * 0.2, -s * 0.75); cairo_line_to(cr, s * 0.35, -s * 0.4);
    cairo_close_path(cr); setColor(cr, shade(a, 0.7)); cairo_fill(cr);
    cairo_restore(cr);
}

// Sand, grains, corals and seaweed are painted over whatever water is already on the canvas, so
// the background must exist first. Sand starts at y = 470 and its gradient is opaque. corals is
// the number of coral groups; zero still gives sand and seaweed.
void reefFloor(cairo_t* cr, Rng& rng, int corals) {
    verticalGradient(cr, 0, 470, 1024, 576, {{0, rgb(220, 200, 150)}, {1, rgb(170, 150, 100)}});
    for (int i = 0; i < 500; ++i) disc(cr, rng.range(0, 1024), rng.range(470, 576), rng.range(0.8, 2.5), shade(rgb(200, 180, 130), rng.range(0.7, 1.2)));
    for (int i = 0; i < corals; ++i) {
        const double x = rng.range(0, 1024), base = rng.range(480, 580), h = rng.range(60, 170);
        // The hue range crosses zero, running from -30 through red to 60, so hsv has to cope with
        // negative angles.
        const Color col = hsv(rng.range(-30, 60), 0.75, 0.95);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (rng.chance(0.5)) {
            // A lambda cannot name itself through auto, so the recursion goes through a
            // std::function captured by reference. Each call strokes its own segment because the
            // width depends on depth, from 12 at the trunk (depth 4) down to 2 at the tips; round
            // caps cover the joints.
            std::function<void(double, double, double, double, int)> branch = [&](double bx, double by, double ang, double len, int depth) {
                const double ex = bx + std::cos(ang) * len, ey = by + std::sin(ang) * len;
                cairo_move_to(cr, bx, by); cairo_line_to(cr, ex, ey);
                setColor(cr, col); cairo_set_line_width(cr, 2 + depth * 2.5); cairo_stroke(cr);
                if (depth > 0) {
                    branch(ex, ey, ang - rng.range(0.2, 0.6), len * 0.72, depth - 1);
                    branch(ex, ey, ang + rng.range(0.2, 0.6), len * 0.72, depth - 1);
                }
            };
            // The angle -M_PI / 2 points up, as y grows downwards. Depth 4 gives five generations,
            // 1 + 2 + 4 + 8 + 16 = 31 segments. Lengths shrink by 0.72, so for h = 100 they are
            // 35, 25.2, 18.1, 13.1 and 9.4, about 101 in total: h is roughly the length from root
            // to tip, and spreading makes the coral a little lower.
            branch(x, base, -M_PI / 2, h * 0.35, 4);
        } else {
            for (int k = 0; k < 9; ++k) {  // brain coral and sponges
                disc(cr, x + rng.range(-30, 30), base - rng.range(0, 40), rng.range(12, 28), shade(col, rng.range(0.7, 1.1)));
            }
            // Small dark dots go on after the whole clump, otherwise later lobes would cover them.
            for (int k = 0; k < 12; ++k) disc(cr, x + rng.range(-30, 30), base - rng.range(0, 50), 2.5, shade(col, 0.5));
        }
    }
    for (int i = 0; i < 14; ++i) {  // seaweed
        const double x = rng.range(0, 1024), h = rng.range(80, 220);
        cairo_move_to(cr, x, 580);
        // Eleven points climb from 580, just below the 576 edge, to 580 - h. Adding x to the
        // sine's argument gives each plant its own phase, so neighbours do not sway in step.
        for (double t = 0; t <= 1; t += 0.1) cairo_line_to(cr, x + std::sin(t * 8 + x) * 12, 580 - t * h);
        cairo_set_source_rgba(cr, 0.2, 0.6, 0.3, 0.9); cairo_set_line_width(cr, 6); cairo_stroke(cr);
    }
}

// The gradient covers the full 1024 by 576 canvas, so this has to run before anything else in a
// scene.
void underwater(cairo_t* cr, Rng& rng, const Color& top, const Color& deep) {
    verticalGradient(cr, 0, 0, 1024, 576, {{0, top}, {1, deep}});
    for (int i = 0; i < 9; ++i) {
        const double x = rng.range(0, 1024);
        // Each shaft is 60 wide at the surface and 100 wide at the bottom, leaning right. Shafts
        // are filled one at a time, so where they cross the faint white adds up and looks
        // brighter.
        cairo_move_to(cr, x, 0); cairo_line_to(cr, x + 60, 0); cairo_line_to(cr, x + 200, 576); cairo_line_to(cr, x + 100, 576);
        cairo_close_path(cr); cairo_set_source_rgba(cr, 1, 1, 1, 0.07); cairo_fill(cr);
    }
    // light network on the surface
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i < 200; ++i) {
        const double x = rng.range(0, 1024), y = rng.range(0, 60);
        cairo_move_to(cr, x, y); cairo_rel_curve_to(cr, 10, -4, 20, 4, 30, 0);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25); cairo_stroke(cr);
    }
}

// Each bubble is a thin ring plus a small highlight up and left of its centre. The highlight is
// placed by fractions of r, so it stays inside the ring at any size. Called last in the underwater
// scenes, so bubbles float in front of the fish.
void bubbles(cairo_t* cr, Rng& rng, int n) {
    for (int i = 0; i < n; ++i) {
        const double x = rng.range(0, 1024), y = rng.range(0, 560), r = rng.range(2, 8);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5); cairo_set_line_width(cr, 1); cairo_stroke(cr);
        disc(cr, x - r * 0.3, y - r * 0.3, r * 0.25, {1, 1, 1, 0.8});
    }
}

}  // namespace

// v selects the scene: 0 to 3 have their own case and any other value gives the fish scene. Shapes
// are painted from far to near, so moving a call changes what covers what. Positions are absolute
// pixels for a 1024 by 576 canvas.
void drawAnimals(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    switch (v) {
        case 0: {  // owls on a branch in the moonlight
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(15, 20, 55)}, {1, rgb(50, 60, 110)}});
            starField(cr, rng, 400, 0, 400, 1.8);
            glow(cr, 800, 130, 220, rgb(220, 230, 255), 0.5);
            disc(cr, 800, 130, 70, rgb(245, 242, 225));
            for (int i = 0; i < 9; ++i) disc(cr, 800 + rng.range(-50, 50), 130 + rng.range(-50, 50), rng.range(5, 14), {0.85, 0.85, 0.8, 0.5});
            for (int i = 0; i < 60; ++i) pine(cr, rng.range(0, 1024), 576, rng.range(120, 260), rgb(15, 30, 35));
            // The curve starts and ends 10 pixels outside the canvas so that the ends of the
            // branch are not seen.
            cairo_move_to(cr, -10, 420); cairo_curve_to(cr, 300, 380, 700, 450, 1034, 390);
            cairo_set_line_width(cr, 26); cairo_set_source_rgb(cr, 0.3, 0.2, 0.15); cairo_stroke(cr);
            for (int i = 0; i < 30; ++i) {
                const double x = rng.range(0, 1024);
                cairo_save(cr); cairo_translate(cr, x, 405 + rng.range(-10, 10)); cairo_rotate(cr, rng.range(-1, 1));
                // The ellipse is centred 12 above the pivot with a half-height of 14, so a leaf
                // turns about a point near its lower end, as if held by its stem.
                ellipse(cr, 0, -12, 7, 14); cairo_restore(cr);
                setColor(cr, hsv(rng.range(80, 130), 0.6, 0.55)); cairo_fill(cr);
            }
            // y and s are chosen together so the owls sit at the branch: y + 0.75 * s gives about
            // 401, 401 and 399. A change of size needs a matching change of y.
            owl(cr, 260, 330, 95, rgb(150, 110, 80));
            owl(cr, 520, 345, 75, rgb(170, 130, 90));
            owl(cr, 760, 320, 105, rgb(120, 95, 75));
            break;
        }
        case 1: {  // giraffes on the savanna at sunset
            verticalGradient(cr, 0, 0, 1024, 400, {{0, rgb(110, 60, 130)}, {0.5, rgb(240, 120, 70)}, {1, rgb(255, 200, 100)}});
            glow(cr, 300, 380, 260, rgb(255, 230, 150), 0.9);
            disc(cr, 300, 380, 60, rgb(255, 235, 170));
            clouds(cr, rng, 8, 60, 220, rgb(255, 170, 140, 0.7), 14, 34);
            // The sun spans y = 320 to 440 and this ground begins at 390, so painting it after the
            // sun hides the lower part and makes the sun look half set.
            verticalGradient(cr, 0, 390, 1024, 576, {{0, rgb(200, 140, 60)}, {1, rgb(140, 90, 40)}});
            for (int i = 0; i < 5; ++i) {  // acacias
                const double x = rng.range(0, 1024), h = rng.range(90, 150), base = 400 + rng.range(0, 30);
                cairo_move_to(cr, x, base); cairo_line_to(cr, x + 5, base - h * 0.7); cairo_set_line_width(cr, 6);
                cairo_set_source_rgb(cr, 0.2, 0.12, 0.08); cairo_stroke(cr);
                // Seven wide, flat ellipses overlap in a thin band just above the trunk's top,
                // giving the flat crown; they share one path and one fill.
                for (int k = 0; k < 7; ++k) { ellipse(cr, x + rng.range(-50, 50), base - h * 0.75 - rng.range(0, 15), rng.range(30, 50), 10); }
                cairo_set_source_rgb(cr, 0.2, 0.15, 0.08); cairo_fill(cr);
            }
            grass(cr, rng, 400, 580, 1600, rgb(150, 100, 40), rgb(230, 180, 80), 28);
            // Smaller giraffes also stand higher on the canvas (520, 500, 470), which makes them
            // read as farther away.
            giraffe(cr, rng, 560, 520, 120, 1);
            giraffe(cr, rng, 760, 500, 95, -1);
            giraffe(cr, rng, 880, 470, 55, 1);
            for (int i = 0; i < 10; ++i) {
                const double gx = rng.range(500, 1000), gy = rng.range(60, 200), s = rng.range(5, 9);
                // Two mirrored curves meet at (gx, gy), the bird's body, to form the two wings of
                // a distant silhouette.
                cairo_move_to(cr, gx - s, gy); cairo_curve_to(cr, gx - s / 2, gy - s / 2, gx, gy - s / 3, gx, gy);
                cairo_curve_to(cr, gx, gy - s / 3, gx + s / 2, gy - s / 2, gx + s, gy);
                cairo_set_source_rgba(cr, 0.2, 0.1, 0.1, 0.8); cairo_set_line_width(cr, 1.5); cairo_stroke(cr);
            }
            break;
        }
        case 2: {  // a family of elephants at a water hole
            verticalGradient(cr, 0, 0, 1024, 360, {{0, rgb(100, 160, 220)}, {1, rgb(250, 220, 170)}});
            clouds(cr, rng, 9, 30, 200, rgb(255, 250, 245, 0.9), 16, 36);
            ridge(cr, rng, 320, 35, 0.5, rgb(150, 140, 160), rgb(170, 150, 140), 380);
            verticalGradient(cr, 0, 360, 1024, 576, {{0, rgb(190, 160, 90)}, {1, rgb(150, 120, 60)}});
            ellipse(cr, 330, 500, 280, 45); cairo_set_source_rgb(cr, 0.35, 0.55, 0.7); cairo_fill(cr);
            // The ripples are gathered into one path and stroked once after the loop, so crossings
            // do not become more opaque.
            for (int i = 0; i < 60; ++i) { cairo_move_to(cr, rng.range(80, 580), rng.range(470, 530)); cairo_rel_line_to(cr, rng.range(10, 30), 0); }
            cairo_set_source_rgba(cr, 1, 1, 1, 0.4); cairo_set_line_width(cr, 1.3); cairo_stroke(cr);
            grass(cr, rng, 360, 470, 900, rgb(140, 120, 50), rgb(200, 170, 80), 20);
            // Facing left, the trunk tip lands at x = 520 - 1.2 * 150 = 340 and y = 470 - 15 =
            // 455, which is the far edge of the pool (centre y 500, half-height 45). Moving either
            // the pool or this elephant breaks the contact.
            elephant(cr, 520, 470, 150, -1);
            elephant(cr, 760, 455, 120, -1);
            // The smallest one is painted last, as it stands lowest on the canvas and so nearest
            // to the viewer.
            elephant(cr, 650, 475, 70, -1);
            roundTree(cr, rng, 920, 380, 160, rgb(90, 120, 50), rgb(80, 60, 40));
            grass(cr, rng, 530, 590, 800, rgb(120, 110, 40), rgb(210, 180, 90), 30);
            break;
        }
        case 3: {  // penguins under the southern lights
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(10, 20, 50)}, {0.6, rgb(30, 70, 110)}, {1, rgb(170, 210, 230)}});
            starField(cr, rng, 300, 0, 250, 1.6);
            for (int band = 0; band < 3; ++band) {
                const double base = 80 + band * 45;
                // Vertical lines every 3 pixels, stroked 3 wide, join into an unbroken curtain.
                // The two sines shift its upper edge by up to 55 either way, and a third varies
                // its height between 50 and 110.
                for (int x = 0; x < 1024; x += 3) {
                    const double y = base + 40 * std::sin(x * 0.006 + band) + 15 * std::sin(x * 0.02);
                    cairo_move_to(cr, x, y); cairo_line_to(cr, x, y + 80 + 30 * std::sin(x * 0.01));
                }
                // Both end stops are fully transparent and a gradient extends its end colours by
                // default, so parts of a line beyond these limits vanish softly. Each band is
                // stroked separately, so overlapping bands add to the 0.12 peak opacity.
                cairo_pattern_t* g = cairo_pattern_create_linear(0, base - 40, 0, base + 120);
                cairo_pattern_add_color_stop_rgba(g, 0, 0.3, 1, 0.6, 0.0);
                cairo_pattern_add_color_stop_rgba(g, 0.5, 0.3 + band * 0.2, 1, 0.6, 0.12);
                cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.3, 1, 0);
                cairo_set_source(cr, g); cairo_set_line_width(cr, 3); cairo_stroke(cr); cairo_pattern_destroy(g);
            }
            for (int i = 0; i < 6; ++i) {  // icebergs
                const double x = rng.range(0, 1024), w = rng.range(60, 160), h = rng.range(30, 90);
                // Icebergs rest on y = 330, exactly where the sea gradient begins, so no sky shows
                // beneath them.
                cairo_move_to(cr, x - w, 330); cairo_line_to(cr, x - w * 0.4, 330 - h); cairo_line_to(cr, x + w * 0.1, 330 - h * 0.8);
                cairo_line_to(cr, x + w * 0.5, 330 - h * 1.1); cairo_line_to(cr, x + w, 330); cairo_close_path(cr);
                cairo_set_source_rgb(cr, 0.85, 0.93, 1); cairo_fill(cr);
            }
            verticalGradient(cr, 0, 330, 1024, 420, {{0, rgb(30, 70, 110)}, {1, rgb(20, 50, 90)}});
            for (int i = 0; i < 200; ++i) { cairo_move_to(cr, rng.range(0, 1024), rng.range(335, 420)); cairo_rel_line_to(cr, rng.range(8, 25), 0); }
            cairo_set_source_rgba(cr, 0.7, 0.9, 1, 0.35); cairo_set_line_width(cr, 1); cairo_stroke(cr);
            cairo_move_to(cr, 0, 420);
            // The ragged shore stays between y = 404 and 416 while the sea is painted down to 420,
            // so no gap can open between them. 1024 is a multiple of 16, so the last point falls
            // exactly on the right edge.
            for (int x = 0; x <= 1024; x += 16) cairo_line_to(cr, x, 410 + rng.range(-6, 6));
            cairo_line_to(cr, 1024, 576); cairo_line_to(cr, 0, 576); cairo_close_path(cr);
            cairo_pattern_t* ice = cairo_pattern_create_linear(0, 410, 0, 576);
            cairo_pattern_add_color_stop_rgb(ice, 0, 0.95, 0.98, 1); cairo_pattern_add_color_stop_rgb(ice, 1, 0.7, 0.82, 0.95);
            cairo_set_source(cr, ice); cairo_fill(cr); cairo_pattern_destroy(ice);
            // Base positions run from 90 to 930 in steps of 105. The jitter of 20 is small enough
            // to keep neighbours at least 65 apart at their feet.
            for (int i = 0; i < 9; ++i) penguin(cr, 90 + i * 105 + rng.range(-20, 20), rng.range(470, 560), rng.range(70, 120), rng.range(-0.15, 0.15));
            // Snow is drawn after the penguins so that flakes also fall in front of them.
            for (int i = 0; i < 300; ++i) disc(cr, rng.range(0, 1024), rng.range(0, 576), rng.range(0.6, 2), {1, 1, 1, 0.7});
            break;
        }
        default: {  // tropical fish
            underwater(cr, rng, rgb(60, 190, 220), rgb(10, 60, 120));
            reefFloor(cr, rng, 20);
            const Color pal[][2] = {{rgb(255, 140, 30), rgb(255, 220, 80)}, {rgb(40, 120, 255), rgb(255, 230, 60)}, {rgb(250, 60, 120), rgb(255, 180, 200)},
                                    {rgb(60, 220, 120), rgb(230, 255, 120)}, {rgb(160, 80, 230), rgb(255, 200, 60)}};
            // Fish centres stay between y = 60 and 460, above the sand that starts at 470, though
            // tall corals may stand behind them.
            for (int i = 0; i < 26; ++i) {
                const int p = rng.irange(0, 4);
                fish(cr, rng, rng.range(30, 1000), rng.range(60, 460), rng.range(16, 42), rng.chance(0.5) ? 1 : -1, pal[p][0], pal[p][1]);
            }
            bubbles(cr, rng, 80);
        }
    }
}

// v must be 0 to 4 because it indexes the table of water colours directly. It also sets how full
// the scene is: v = 0 gives 14 corals and 3 larger animals, v = 4 gives 26 and 7.
void drawSeaLife(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    const Color tops[] = {rgb(70, 200, 230), rgb(40, 150, 200), rgb(90, 210, 200), rgb(30, 110, 180), rgb(60, 170, 210)};
    underwater(cr, rng, tops[v], rgb(5, 40, 90));
    reefFloor(cr, rng, 14 + v * 3);
    for (int i = 0; i < 3 + v; ++i) {  // jellyfish and turtles add variety
        const double x = rng.range(60, 960), y = rng.range(80, 380), s = rng.range(20, 40);
        // The kinds alternate with i, and v decides which comes first: v = 0 gives turtle,
        // jellyfish, turtle, while v = 1 starts with a jellyfish.
        if ((i + v) % 2) {
            // M_PI to 2 * M_PI is the upper half circle on a y-down canvas, and closing the path
            // draws the flat underside of the bell.
            cairo_arc(cr, x, y, s, M_PI, 2 * M_PI); cairo_close_path(cr);
            cairo_set_source_rgba(cr, 1, 0.6, 0.9, 0.6); cairo_fill(cr);
            for (int k = 0; k < 6; ++k) {
                cairo_move_to(cr, x - s + k * s * 0.4, y);
                // Six tentacles are spread evenly from x - s to x + s. The control points pull 8
                // right, then 8 left, so each one waves on its way down to 3 * s below the bell.
                cairo_curve_to(cr, x - s + k * s * 0.4 + 8, y + s, x - s + k * s * 0.4 - 8, y + 2 * s, x - s + k * s * 0.4, y + 3 * s);
            }
            cairo_set_source_rgba(cr, 1, 0.7, 0.95, 0.5); cairo_set_line_width(cr, 2); cairo_stroke(cr);
        } else {
            ellipse(cr, x, y, s * 1.3, s * 0.9); cairo_set_source_rgb(cr, 0.35, 0.5, 0.25); cairo_fill(cr);
            for (int k = 0; k < 7; ++k) { ellipse(cr, x + rng.range(-0.8, 0.8) * s, y + rng.range(-0.5, 0.5) * s, s * 0.25, s * 0.2); }
            cairo_set_source_rgb(cr, 0.5, 0.65, 0.3); cairo_fill(cr);
            // The head spans 1.1 * s to 1.9 * s from the centre and the shell reaches 1.3 * s, so
            // the two overlap and no neck is needed.
            disc(cr, x + s * 1.5, y - s * 0.2, s * 0.4, rgb(110, 150, 90));
            for (int k = -1; k <= 1; k += 2) { ellipse(cr, x + s * 0.6, y + k * s * 0.9, s * 0.5, s * 0.2); }
            cairo_set_source_rgb(cr, 0.45, 0.6, 0.35); cairo_fill(cr);
        }
    }
    const Color pal[][2] = {{rgb(255, 140, 30), rgb(255, 255, 255)}, {rgb(40, 120, 255), rgb(255, 230, 60)}, {rgb(255, 230, 40), rgb(255, 255, 180)}};
    for (int i = 0; i < 22; ++i) {
        const int p = rng.irange(0, 2);
        fish(cr, rng, rng.range(30, 1000), rng.range(60, 460), rng.range(14, 36), rng.chance(0.5) ? 1 : -1, pal[p][0], pal[p][1]);
    }
    bubbles(cr, rng, 70);
}

// One routine draws all five meadows: the table supplies colours and counts, and tests on v add
// what differs in kind. v must be 0 to 4, since it indexes the table unchecked.
void drawButterflies(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    // flowerHue is the centre of the petal colours in degrees and hueSpread the full width around
    // it, so half is applied to either side: 270 with 30 gives hues from 255 to 285. butterflies
    // counts the large near ones; the small distant ones are extra.
    struct Look { Stops sky; Color ground1, ground2; double flowerHue, hueSpread; int butterflies; };
    // Row order matters beyond this table, because the tests on v below refer to the rows by
    // position. Reordering or inserting a row means updating those tests too.
    const Look looks[] = {
        {{{0, rgb(90, 170, 240)}, {1, rgb(210, 235, 250)}}, rgb(80, 160, 60), rgb(170, 220, 90), 0, 360, 7},
        {{{0, rgb(120, 80, 160)}, {0.6, rgb(250, 150, 120)}, {1, rgb(255, 210, 150)}}, rgb(90, 70, 130), rgb(150, 110, 200), 270, 30, 6},
        {{{0, rgb(30, 90, 40)}, {1, rgb(120, 190, 90)}}, rgb(40, 110, 40), rgb(110, 180, 70), 50, 10, 8},
        {{{0, rgb(20, 70, 50)}, {1, rgb(60, 140, 90)}}, rgb(30, 90, 40), rgb(80, 150, 60), 340, 25, 6},
        {{{0, rgb(250, 200, 220)}, {1, rgb(255, 240, 210)}}, rgb(120, 180, 80), rgb(200, 230, 120), 190, 120, 9},
    };
    const Look& L = looks[v];
    verticalGradient(cr, 0, 0, 1024, 576, L.sky);
    if (v == 0 || v == 4) clouds(cr, rng, 28, 10, 260, rgb(255, 255, 255, 0.85), 16, 36);
    if (v == 1) clouds(cr, rng, 36, 0, 250, rgb(255, 190, 200, 0.65), 14, 32);
    if (v == 2 || v == 3) bokeh(cr, rng, 80, {rgb(230, 255, 180), rgb(255, 250, 200), rgb(170, 230, 140)}, 12, 45, 0.25);
    // The ridge follows the glow so that the hills cover its lower part and the light seems to
    // come from behind them.
    if (v == 1) { glow(cr, 700, 330, 220, rgb(255, 230, 160), 0.8); ridge(cr, rng, 320, 25, 0.5, rgb(100, 70, 120), rgb(90, 60, 110), 576); }
    if (v == 0 || v == 4) {
        ridge(cr, rng, 300, 40, 0.5, rgb(120, 160, 200), rgb(130, 170, 170), 576);
        ridge(cr, rng, 330, 30, 0.5, rgb(110, 170, 90), rgb(90, 150, 70), 576);
        for (int i = 0; i < 24; ++i) roundTree(cr, rng, rng.range(0, 1024), rng.range(320, 345), rng.range(40, 80), rgb(60, 130, 60), rgb(90, 60, 40));
    }
    grass(cr, rng, 300, 590, 2200, L.ground1, L.ground2, 34);
    if (v == 3) {  // big tropical leaves behind hibiscus
        for (int i = 0; i < 45; ++i) {
            const double x = rng.range(0, 1024), y = rng.range(0, 576), s = rng.range(60, 120), a = rng.range(0, 6.28);
            cairo_save(cr); cairo_translate(cr, x, y); cairo_rotate(cr, a);
            // Two curves mirrored about the x axis form the leaf, from its base at the origin to
            // its tip at 1.5 * s. The rotation above then points it in any direction.
            cairo_move_to(cr, 0, 0); cairo_curve_to(cr, s * 0.4, -s * 0.5, s * 1.2, -s * 0.3, s * 1.5, 0);
            cairo_curve_to(cr, s * 1.2, s * 0.3, s * 0.4, s * 0.5, 0, 0);
            setColor(cr, shade(rgb(40, 130, 60), rng.range(0.7, 1.2))); cairo_fill(cr);
            cairo_move_to(cr, 0, 0); cairo_line_to(cr, s * 1.5, 0);
            cairo_set_source_rgba(cr, 0.8, 1, 0.7, 0.5); cairo_set_line_width(cr, 2); cairo_stroke(cr);
            cairo_restore(cr);
        }
    }
    const int flowers = v == 2 ? 40 : 140;
    for (int i = 0; i < flowers; ++i) {
        // depth grows from 0.1 at y = 330 to 1 at y = 600, so flowers lower on the canvas look
        // nearer.
        const double y = rng.range(v == 2 ? 250 : 330, 600), depth = (y - 300) / 300.0;
        // The radius before the random factor goes from 6 + 2.6 = 8.6 at the far edge to 32 at the
        // near one. Scene 2 starts higher, where depth can be negative, and so draws its large
        // radii directly from a range instead.
        const double r = (v == 2 ? rng.range(30, 60) : (6 + 26 * depth)) * rng.range(0.8, 1.2);
        const Color petal = v == 2 ? rgb(255, 255, 255) : hsv(L.flowerHue + rng.range(-L.hueSpread / 2, L.hueSpread / 2), v == 3 ? 0.85 : 0.7, 1);
        const double x = rng.range(0, 1024);
        // The stem is stroked before the flower so that the head covers its upper end.
        cairo_move_to(cr, x, y); cairo_line_to(cr, x + rng.range(-5, 5), y + r * 2.5);
        cairo_set_source_rgb(cr, 0.2, 0.5, 0.2); cairo_set_line_width(cr, 1 + r * 0.06); cairo_stroke(cr);
        flower(cr, x, y, r, v == 1 ? 4 : (v == 2 ? 14 : rng.irange(5, 8)), petal, v == 2 ? rgb(250, 200, 40) : rgb(250, 210, 70), rng.range(0, 3));
    }
    const Color wings[][2] = {{rgb(250, 120, 20), rgb(255, 210, 90)}, {rgb(40, 90, 230), rgb(120, 220, 255)}, {rgb(200, 40, 120), rgb(255, 170, 210)},
                              {rgb(250, 220, 40), rgb(255, 255, 200)}, {rgb(120, 50, 200), rgb(220, 160, 255)}, {rgb(30, 170, 120), rgb(180, 255, 200)}};
    for (int i = 0; i < 10; ++i) {  // distant ones fluttering high up
        const int w = rng.irange(0, 5);
        butterfly(cr, rng, 50 + i * 100 + rng.range(-30, 30), rng.range(25, 140), rng.range(14, 22), rng.range(-0.6, 0.6), wings[w][0], wings[w][1]);
    }
    for (int i = 0; i < L.butterflies; ++i) {
        const int w = rng.irange(0, 5);
        // The width of 860 is cut into equal slots and the 0.5 aims at the middle of each. With 7
        // butterflies a slot is about 123 wide, so they centre on about 141 to 879 before the
        // jitter of 40, which spreads them over the scene.
        butterfly(cr, rng, 80 + (i + 0.5) * (860.0 / L.butterflies) + rng.range(-40, 40), rng.range(80, 420), rng.range(32, 70), rng.range(-0.6, 0.6),
                  wings[w][0], wings[w][1]);
    }
}

// Cases 0 to 3 have their own scene and every other v falls to the misty forest. Within a scene,
// backdrop and light come first, then plants, then each web before the spider that sits on it.
void drawSpiders(Canvas& c, Rng& rng, int v) {
    cairo_t* cr = c.cr;
    switch (v) {
        case 0: {  // a dewy web at dawn
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(250, 170, 120)}, {0.6, rgb(230, 120, 140)}, {1, rgb(110, 70, 110)}});
            bokeh(cr, rng, 200, {rgb(255, 230, 180), rgb(255, 190, 150), rgb(250, 160, 200)}, 10, 50, 0.3);
            cairo_move_to(cr, 0, 80); cairo_curve_to(cr, 300, 40, 700, 100, 1024, 60);
            cairo_set_source_rgb(cr, 0.25, 0.15, 0.1); cairo_set_line_width(cr, 10); cairo_stroke(cr);
            grass(cr, rng, 480, 590, 700, rgb(60, 50, 50), rgb(120, 90, 80), 70);
            spiderWeb(cr, rng, 520, 300, 250, 18, {1, 1, 1, 0.7}, true);
            // The centre repeats the web's coordinates, so the two calls must be moved together to
            // keep the spider on the hub.
            spider(cr, 520, 300, 26, rgb(120, 80, 40), 0.2);
            break;
        }
        case 1: {  // a web in the moonlight
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(10, 15, 40)}, {1, rgb(40, 50, 90)}});
            starField(cr, rng, 350, 0, 576, 1.6);
            glow(cr, 230, 160, 220, rgb(220, 230, 255), 0.5);
            disc(cr, 230, 160, 80, rgb(240, 240, 225));
            for (int i = 0; i < 10; ++i) disc(cr, 230 + rng.range(-60, 60), 160 + rng.range(-60, 60), rng.range(5, 15), {0.8, 0.8, 0.78, 0.5});
            for (int i = 0; i < 11; ++i) {  // bare branches
                double x = rng.range(0, 1024), y = 576;
                cairo_move_to(cr, x, y);
                // Each branch is a random walk that rises at every step. Eight steps of 30 to 70
                // climb 240 to 560 in total, so from 576 the tip ends between y = 336 and 16,
                // inside the canvas.
                for (int k = 0; k < 8; ++k) { x += rng.range(-40, 40); y -= rng.range(30, 70); cairo_line_to(cr, x, y); }
                cairo_set_source_rgb(cr, 0.05, 0.05, 0.08); cairo_set_line_width(cr, 8); cairo_stroke(cr);
            }
            spiderWeb(cr, rng, 620, 280, 260, 16, {0.8, 0.85, 1, 0.6}, true);
            spider(cr, 640, 300, 30, rgb(60, 50, 70), -0.3);
            spiderWeb(cr, rng, 150, 460, 120, 12, {0.8, 0.85, 1, 0.4}, false);
            break;
        }
        case 2: {  // a garden web between flowers
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(140, 200, 240)}, {1, rgb(120, 190, 100)}});
            clouds(cr, rng, 18, 10, 200, rgb(255, 255, 255, 0.8), 14, 30);
            bokeh(cr, rng, 160, {rgb(255, 255, 220), rgb(200, 240, 180)}, 12, 40, 0.3);
            grass(cr, rng, 260, 600, 1800, rgb(40, 120, 40), rgb(150, 210, 80), 50);
            // Flowers go over the grass but under the web, which keeps the threads visible in
            // front of them.
            for (int i = 0; i < 50; ++i)
                flower(cr, rng.range(0, 1024), rng.range(320, 576), rng.range(12, 26), 6, hsv(rng.range(0, 360), 0.6, 1), rgb(250, 210, 60), rng.range(0, 3));
            spiderWeb(cr, rng, 480, 240, 210, 20, {1, 1, 1, 0.75}, true);
            spider(cr, 470, 230, 24, rgb(200, 170, 40), 0.5);
            butterfly(cr, rng, 820, 150, 40, 0.3, rgb(250, 120, 20), rgb(255, 210, 90));
            break;
        }
        case 3: {  // a jumping spider on a leaf, close up
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(40, 100, 60)}, {1, rgb(20, 50, 30)}});
            bokeh(cr, rng, 170, {rgb(180, 240, 150), rgb(255, 250, 180)}, 14, 60, 0.3);
            cairo_move_to(cr, 40, 540);
            // Both curves share the ends (40, 540) and (1000, 380), giving a pointed leaf. The
            // midrib stroked later uses the same two points, so the three curves must change
            // together.
            cairo_curve_to(cr, 200, 150, 800, 150, 1000, 380);
            cairo_curve_to(cr, 800, 560, 300, 600, 40, 540);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 200, 0, 576);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.5, 0.8, 0.3); cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.5, 0.15);
            cairo_set_source(cr, g); cairo_fill(cr); cairo_pattern_destroy(g);
            cairo_move_to(cr, 40, 540); cairo_curve_to(cr, 300, 380, 700, 360, 1000, 380);
            cairo_set_source_rgba(cr, 0.85, 1, 0.6, 0.7); cairo_set_line_width(cr, 4); cairo_stroke(cr);
            for (int k = 0; k < 14; ++k) {
                // t runs from 0.05 to 0.96, so the veins stop short of both leaf ends. The start
                // points arch: at k = 6, t is 0.47, giving x of about 491 and y of about 371. From
                // each, one vein goes up and one down, both leaning towards the right-hand tip.
                const double t = 0.07 * k + 0.05, x = 40 + t * 960, y = 540 - std::sin(t * M_PI) * 170;
                cairo_move_to(cr, x, y); cairo_rel_line_to(cr, 60, -100); cairo_move_to(cr, x, y); cairo_rel_line_to(cr, 70, 80);
            }
            cairo_set_source_rgba(cr, 0.85, 1, 0.6, 0.35); cairo_set_line_width(cr, 2); cairo_stroke(cr);
            for (int i = 0; i < 25; ++i) disc(cr, rng.range(150, 900), rng.range(280, 500), rng.range(2, 7), {0.9, 0.95, 1, 0.6});
            spider(cr, 520, 300, 120, rgb(70, 60, 50), 0.0);
            // These eyes are fixed pixels, 60 either side of the spider's x and 95 above its y,
            // with highlights 5 up and left. They do not follow the spider call above, so a new
            // position or size there needs new numbers here.
            disc(cr, 460, 205, 14, rgb(10, 10, 10)); disc(cr, 580, 205, 14, rgb(10, 10, 10));
            disc(cr, 455, 200, 5, rgb(255, 255, 255)); disc(cr, 575, 200, 5, rgb(255, 255, 255));
            break;
        }
        default: {  // misty forest with hanging spiders
            verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(190, 200, 190)}, {1, rgb(90, 110, 90)}});
            for (int layer = 0; layer < 3; ++layer)
                for (int i = 0; i < 20; ++i) pine(cr, rng.range(-40, 1064), 576, rng.range(200, 460), shade(rgb(50, 70, 55), 1.6 - layer * 0.3));
            // The veil fades in from clear at y = 300 to half opaque at the bottom. It comes after
            // the trees so that they sink into mist, and before the webs and spiders so that these
            // stay crisp.
            verticalGradient(cr, 0, 300, 1024, 576, {{0, rgb(220, 225, 220, 0)}, {1, rgb(220, 225, 220, 0.5)}});
            for (int i = 0; i < 4; ++i) spiderWeb(cr, rng, 130 + i * 250 + rng.range(-40, 40), rng.range(160, 380), rng.range(90, 140), 14, {1, 1, 1, 0.65}, true);
            for (int i = 0; i < 6; ++i) {
                const double x = rng.range(40, 1000), y = rng.range(120, 460);
                // The thread runs straight from the top edge to the spider's centre and is drawn
                // first, so the body hides its end.
                cairo_move_to(cr, x, 0); cairo_line_to(cr, x, y);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.6); cairo_set_line_width(cr, 0.8); cairo_stroke(cr);
                // The half turn sets the spider upside down compared with the 0.0 used in the
                // close-up, to suit one hanging from its thread.
                spider(cr, x, y, rng.range(10, 18), hsv(rng.range(0, 50), 0.6, 0.6), M_PI);
            }
            grass(cr, rng, 500, 590, 600, rgb(40, 60, 40), rgb(90, 120, 80), 40);
        }
    }
}

}  // namespace assetgen
