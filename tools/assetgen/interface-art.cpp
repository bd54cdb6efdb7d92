// Buttons, icons, stars, backgrounds, logos and headings: a rounded, friendly style that
// stays readable at phone size; every picture of the interface has an "@2x" twin.
#include <cairo-svg.h>
#include <cmath>
#include <functional>

#include "game/piece-shape.hpp"
#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/jobs.hpp"

namespace assetgen {
namespace {

using Draw = std::function<void(cairo_t*, double w, double h)>;

std::string withTwin(const std::string& name, bool twin) {
    if (!twin) return name;
    const auto dot = name.rfind('.');
    return name.substr(0, dot) + "@2x" + name.substr(dot);
}

// Draws one interface picture at 1x and 2x from the same vector code.
bool emit(const std::string& resources, const std::string& name, int w, int h, const Draw& draw, bool twins = true) {
    bool ok = true;
    // The scale k goes to the canvas alone; draw gets the same logical w and h both times. A
    // painter that works in those units gives a twin with the same picture at twice the pixels,
    // with no code of its own for the second size.
    for (int k = 1; k <= (twins ? 2 : 1); ++k) {
        Canvas c(w, h, k);
        draw(c.cr, w, h);
        const std::string path = resources + "/images/" + withTwin(name, k == 2);
        // The write stands left of "&& ok", so it runs even after an earlier failure. A failed 1x
        // file therefore doesn't stop the 2x one, but the job still reports false.
        ok = (name.ends_with(".jpg") ? writeJpeg(c.surface, path, 90) : writePng(c.surface, path)) && ok;
    }
    return ok;
}

// Encodes one code point in one to three bytes, enough up to 0xFFFF; there is no four-byte form,
// so larger values must not be passed. The arrow 0xF060 becomes EF 81 A0: its top 4 bits go into
// the first byte and 6 bits into each of the other two.
std::string utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) s += char(cp);
    else if (cp < 0x800) { s += char(0xC0 | (cp >> 6)); s += char(0x80 | (cp & 0x3F)); }
    else { s += char(0xE0 | (cp >> 12)); s += char(0x80 | ((cp >> 6) & 0x3F)); s += char(0x80 | (cp & 0x3F)); }
    return s;
}

// An icon-font glyph centred in the box, white with a soft shadow.
void glyph(cairo_t* cr, uint32_t cp, double cx, double cy, double size, const Color& fill = {1, 1, 1, 1}) {
    cairo_select_font_face(cr, "FontAwesome", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    const std::string s = utf8(cp);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Centres the ink of the glyph, not its advance box. Cairo places text by its origin on the
    // baseline, so the bearings are taken off: with cx 20, a width of 20 and an x_bearing of 2, x
    // is 8 and the ink runs from 10 to 30.
    const double x = cx - e.width / 2 - e.x_bearing, y = cy - e.height / 2 - e.y_bearing;
    // The three copies lie 1.2, 0.8 and 0.4 units to the right and twice that down. Where all
    // overlap, their 10% blacks add up to about 27%, which fades toward the rim. The offsets are
    // fixed units and don't grow with the glyph's size.
    for (int i = 3; i >= 1; --i) {  // shadow built from a few offset copies
        cairo_move_to(cr, x + 0.4 * i, y + 0.8 * i);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.10);
        cairo_show_text(cr, s.c_str());
    }
    // cairo_show_text moves the current point past the glyph, so the origin is set again before
    // the final copy, as it is for each shadow copy.
    cairo_move_to(cr, x, y);
    setColor(cr, fill);
    cairo_show_text(cr, s.c_str());
}

// Nearly all measures are fractions of w, so corners and lines keep their proportions at any size.
// Pressing is shown by three changes together: the body sinks toward its shadow, its colours
// darken and the gloss weakens.
void buttonBackground(cairo_t* cr, double w, double h, Color base, bool pressed) {
    const double r = w * 0.26, inset = w * 0.04;
    // drop shadow
    roundedRect(cr, inset, inset + w * 0.05, w - 2 * inset, h - 2 * inset - w * 0.02, r);
    cairo_set_source_rgba(cr, 0, 0, 0, pressed ? 0.18 : 0.32);
    cairo_fill(cr);
    // At 64 units the shadow ends at 63.36. The raised body ends at 58.88 and the pressed one at
    // 60.8, so the visible strip of shadow shrinks from about 4.5 to 2.6 units and the button
    // seems pushed in.
    const double dy = pressed ? w * 0.03 : 0;
    roundedRect(cr, inset, inset + dy, w - 2 * inset, h - 2 * inset - w * 0.04, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, inset, 0, h - inset);
    const Color top = shade(base, pressed ? 0.95 : 1.25), bottom = shade(base, pressed ? 0.6 : 0.78);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    // Keeps the path so that the dark outline below follows the same contour. The pattern can be
    // released before that stroke because the context holds its own reference to its source.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, shade(base, 0.45), 0.9);
    cairo_set_line_width(cr, w * 0.03);
    cairo_stroke(cr);
    // glossy upper half
    roundedRect(cr, inset + w * 0.07, inset + dy + w * 0.05, w - 2 * inset - w * 0.14, (h - 2 * inset) * 0.42, r * 0.8);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, inset, 0, h * 0.5);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, pressed ? 0.18 : 0.42);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.02);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
}

// Leaves a closed path on the context and paints nothing; the caller fills or strokes it. Outline
// points are multiplied by scale and moved to (cx, cy), so a caller can rotate a piece about its
// own centre by translating first and passing 0, 0.
void piecePath(cairo_t* cr, const tilsora::PieceSides& s, double cx, double cy, double scale) {
    cairo_new_path(cr);
    // After cairo_new_path there is no current point, so the first cairo_line_to acts as a move
    // and no stray line leads into the outline.
    for (const auto& p : tilsora::pieceOutline(s)) cairo_line_to(cr, cx + p.x * scale, cy + p.y * scale);
    cairo_close_path(cr);
}

// Builds a closed path for the caller to paint: ten corners 36 degrees apart, on the outer radius
// R for even i and the inner radius r for odd i. Since y grows downward, the start angle of -90
// degrees puts the first point straight up, at (cx, cy - R).
void star(cairo_t* cr, double cx, double cy, double R, double r) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5, rad = (i % 2) ? r : R;
        cairo_line_to(cr, cx + rad * std::cos(a), cy + rad * std::sin(a));
    }
    cairo_close_path(cr);
}

// Difficulty faces: a round coloured badge with a face that grows fiercer with the level.
void faceBadge(cairo_t* cr, double w, Color base) {
    // The rim is centred on the circle's edge, so it reaches 0.44 + 0.0225 = 0.4625 of w from the
    // centre and stays inside the picture's half width of 0.5. A thicker rim or a larger R has to
    // respect that limit.
    const double c = w / 2, R = w * 0.44;
    cairo_arc(cr, c, c + w * 0.02, R, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    cairo_arc(cr, c, c, R, 0, 2 * M_PI);
    // The inner circle of the gradient sits up and to the left of the badge's centre, so the light
    // colour gathers there and the flat disc reads as a ball lit from above.
    cairo_pattern_t* g = cairo_pattern_create_radial(c - R * 0.3, c - R * 0.4, R * 0.1, c, c, R);
    const Color hi = shade(base, 1.35), lo = shade(base, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, w * 0.045);
    cairo_stroke(cr);
}

// Here y and r are in drawing units, while dx is a fraction of w measured from the middle. Both
// fills consume the current path, so a caller must finish its own path first. The dark colour
// stays set afterwards, and some faces draw their mouth with it.
void eyes(cairo_t* cr, double w, double y, double r, double dx = 0.16) {
    cairo_set_source_rgb(cr, 0.12, 0.1, 0.1);
    cairo_arc(cr, w * (0.5 - dx), y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, w * (0.5 + dx), y, r, 0, 2 * M_PI);
    cairo_fill(cr);
}

// Paints the badge and then the features over it. The index must be 0 to 4: it picks from bases
// without a check, and the default case below serves 4, not out-of-range values. The order must
// match the names in addInterfaceJobs.
void drawDifficulty(cairo_t* cr, double w, int which) {
    const Color bases[] = {rgb(90, 200, 80), rgb(70, 150, 230), rgb(245, 160, 40), rgb(120, 70, 170), rgb(215, 55, 50)};
    faceBadge(cr, w, bases[which]);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Set after faceBadge, which changes the line width for its rim; put earlier, this width would
    // be lost. Cases that need finer or thicker lines set their own again.
    cairo_set_line_width(cr, w * 0.055);
    switch (which) {
        case 0:  // smiley
            eyes(cr, w, w * 0.4, w * 0.05);
            // With y growing downward, the angles from 0.15 to 0.85 pi run through the lowest
            // point of the circle, at 0.7 of w, and so give a smile and not an arch.
            cairo_arc(cr, w / 2, w * 0.5, w * 0.2, 0.15 * M_PI, 0.85 * M_PI);
            cairo_set_source_rgb(cr, 0.12, 0.1, 0.1);
            cairo_stroke(cr);
            break;
        case 1:  // geek: round glasses and a grin
            cairo_set_source_rgb(cr, 0.12, 0.1, 0.1);
            cairo_set_line_width(cr, w * 0.04);
            // Each lens is filled and stroked inside the loop, which leaves the path empty for the
            // next one. Were both arcs gathered in one path, cairo_arc would join them with a line
            // and the stroke would show it.
            for (double dx : {-0.15, 0.15}) {
                cairo_arc(cr, w * (0.5 + dx), w * 0.42, w * 0.11, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0.12, 0.1, 0.1);
                cairo_stroke(cr);
            }
            // The bridge fills exactly the gap between the lenses: their centres are at 0.35 and
            // 0.65 with a radius of 0.11, so the inner edges lie at 0.46 and 0.54. Moving or
            // resizing the lenses means changing these two numbers too.
            cairo_move_to(cr, w * 0.46, w * 0.42);
            cairo_line_to(cr, w * 0.54, w * 0.42);
            cairo_stroke(cr);
            eyes(cr, w, w * 0.43, w * 0.035, 0.15);
            cairo_move_to(cr, w * 0.38, w * 0.66);
            cairo_curve_to(cr, w * 0.45, w * 0.73, w * 0.55, w * 0.73, w * 0.62, w * 0.66);
            cairo_stroke(cr);
            break;
        case 2:  // determined: frown brows, straight mouth
            cairo_set_source_rgb(cr, 0.12, 0.1, 0.1);
            cairo_move_to(cr, w * 0.27, w * 0.3); cairo_line_to(cr, w * 0.42, w * 0.36);
            cairo_move_to(cr, w * 0.73, w * 0.3); cairo_line_to(cr, w * 0.58, w * 0.36);
            cairo_stroke(cr);
            // Called after the brows are stroked, since eyes would fill and clear any path still
            // open. The mouth below then uses the dark colour that eyes leaves behind.
            eyes(cr, w, w * 0.45, w * 0.05);
            cairo_move_to(cr, w * 0.36, w * 0.66); cairo_line_to(cr, w * 0.64, w * 0.64);
            cairo_stroke(cr);
            break;
        case 3: {  // ninja: dark hood, a band of skin with narrowed eyes, a knot
            cairo_set_source_rgb(cr, 0.98, 0.82, 0.66);
            roundedRect(cr, w * 0.16, w * 0.36, w * 0.68, w * 0.18, w * 0.08);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.12, 0.1, 0.1);
            // The eyes are two short strokes falling toward the nose, from 0.43 to 0.47 of w, and
            // both lie within the skin band, which spans 0.36 to 0.54.
            cairo_move_to(cr, w * 0.28, w * 0.43); cairo_line_to(cr, w * 0.43, w * 0.47);
            cairo_move_to(cr, w * 0.72, w * 0.43); cairo_line_to(cr, w * 0.57, w * 0.47);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.85, 0.15, 0.2);
            cairo_move_to(cr, w * 0.82, w * 0.3);
            cairo_curve_to(cr, w * 0.95, w * 0.2, w * 0.98, w * 0.3, w * 0.96, w * 0.12);
            cairo_set_line_width(cr, w * 0.06);
            cairo_stroke(cr);
            break;
        }
        default: {  // skull
            cairo_set_source_rgb(cr, 0.96, 0.94, 0.88);
            // The arc goes over the top of the head, from the lower left at about (0.28, 0.55) to
            // the lower right at about (0.72, 0.55). The two lines and the close then taper it to
            // the jaw at 0.74, so cranium and jaw are one filled shape.
            cairo_arc(cr, w / 2, w * 0.44, w * 0.25, M_PI * 0.85, M_PI * 2.15);
            cairo_line_to(cr, w * 0.64, w * 0.74);
            cairo_line_to(cr, w * 0.36, w * 0.74);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.15, 0.08, 0.08);
            cairo_arc(cr, w * 0.4, w * 0.47, w * 0.075, 0, 2 * M_PI); cairo_fill(cr);
            cairo_arc(cr, w * 0.6, w * 0.47, w * 0.075, 0, 2 * M_PI); cairo_fill(cr);
            cairo_move_to(cr, w * 0.5, w * 0.55); cairo_line_to(cr, w * 0.46, w * 0.62); cairo_line_to(cr, w * 0.54, w * 0.62);
            cairo_close_path(cr); cairo_fill(cr);
            cairo_set_line_width(cr, w * 0.025);
            // The gaps between the teeth are three separate subpaths, painted by one stroke after
            // the loop.
            for (double x : {0.44, 0.5, 0.56}) { cairo_move_to(cr, w * x, w * 0.67); cairo_line_to(cr, w * x, w * 0.74); }
            cairo_stroke(cr);
        }
    }
}

// Computes each pixel from its logical position and the seed, not from its pixel index, so the 1x
// and 2x pictures show the same boards and grain. It overwrites the whole surface with opaque
// colour, and anything drawn on top must come afterwards.
void woodTexture(Canvas& c, uint32_t seed) {
    const Color light = rgb(196, 142, 88), dark = rgb(122, 76, 40);
    c.eachPixel([&](double x, double y, uint8_t* px) {
        // Boards are 128 units high: y = 300 falls on plank 2 at py = 44. A canvas 800 units high
        // has six full boards and a seventh of 32 units.
        const int plank = int(y / 128.0);
        const double py = y - plank * 128.0;
        // The plank number shifts both the noise position and the seed, so the grain doesn't run
        // on across a seam. Dividing x by 300 but y by 90 stretches the waves along the board.
        const double warp = fbm(x / 300.0, y / 90.0 + plank * 7.3, 4, seed + plank) * 6.0;
        // A factor of 0.35 per unit puts the lines about 18 units apart, roughly seven on a board,
        // before the noise bends them. The small x term makes them drift slowly along the length.
        double ring = 0.5 + 0.5 * std::sin((py + warp * 3.0 + fbm(x / 80.0, y / 30.0, 3, seed) * 4.0) * 0.35 + x * 0.004);
        // Cubing thins the light lines and widens the dark between them: a middle value of 0.5
        // drops to 0.125 while 1 stays 1.
        ring = std::pow(ring, 3.0);
        const double fibre = fbm(x / 6.0, y / 60.0, 3, seed + 9) * 0.5 + 0.5;
        // The three weights sum to 1, so t stays near 0..1. The noise is bounded only
        // approximately, hence the clamp before mixing, which keeps the channels in range for the
        // conversion to bytes.
        double t = 0.25 + 0.45 * ring + 0.3 * fibre;
        // Gives each board its own overall tone, between 0.8 and 1 times the computed value.
        t *= 0.9 + 0.1 * std::sin(plank * 2.7);
        // The last 2 units of one board and the first 2 of the next are darkened together, so a
        // seam is 4 units wide.
        if (py < 2.0 || py > 126.0) t *= 0.35;  // the seam between planks
        Color col = mix(dark, light, std::clamp(t, 0.0, 1.0));
        // The bytes go in the order B, G, R, A. Premultiplied and plain colours are the same here
        // because alpha is full.
        px[0] = uint8_t(col.b * 255); px[1] = uint8_t(col.g * 255); px[2] = uint8_t(col.r * 255); px[3] = 255;
    });
}

void bannerHeading(cairo_t* cr, double w, double h, const std::string& text, Color ribbon) {
    // A ribbon with folded ends and the title in white.
    const double y0 = h * 0.18, y1 = h * 0.82;
    // The folded ends are painted first, in a darker shade, and the ribbon then covers their inner
    // part. They start at 0.16 of w from each side while the ribbon starts at 0.1, so the overlap
    // leaves no gap at the fold.
    setColor(cr, shade(ribbon, 0.55));
    for (int side = 0; side < 2; ++side) {
        // One set of corners serves both ends: dir mirrors it. The left end runs from 0.16 of w
        // out to 0.01 and its notch cuts back to 0.06; the right end runs from 0.84 to 0.99.
        const double x0 = side ? w - w * 0.16 : w * 0.16, dir = side ? 1 : -1;
        cairo_move_to(cr, x0, y0 + h * 0.12);
        cairo_line_to(cr, x0 + dir * w * 0.15, y0 + h * 0.12);
        cairo_line_to(cr, x0 + dir * w * 0.1, (y0 + y1) / 2 + h * 0.06);
        cairo_line_to(cr, x0 + dir * w * 0.15, y1 + h * 0.12);
        cairo_line_to(cr, x0, y1 + h * 0.12);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    roundedRect(cr, w * 0.1, y0, w * 0.8, y1 - y0, h * 0.12);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    const Color a = shade(ribbon, 1.2), b = shade(ribbon, 0.8);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The size follows the ribbon's height and not the length of the title, so a longer text needs
    // a check that it still fits. In a heading 70 units high the letters are about 26 units.
    const double size = (y1 - y0) * 0.58;
    textPath(cr, text, w / 2 + 1.5, (y0 + y1) / 2 + size * 0.36 + 2, size, true);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    // textPath takes a baseline, not a middle. Lowering it by 0.36 of the size, about half the
    // height of a capital, centres the letters by eye. The shadow above uses the same position
    // plus 1.5 and 2 units.
    textPath(cr, text, w / 2, (y0 + y1) / 2 + size * 0.36, size, true);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

// The game's logo: the word with a jigsaw piece standing in for the dot of the "i".
void drawLogo(cairo_t* cr, double w, double h) {
    // Drawn a little smaller about the centre: the badge's tabs and the tilted piece over the
    // "i" reach past the word, and the picture's edges would cut them off.
    cairo_save(cr);
    // Scales about the centre of the picture and not its corner: move the centre to the origin,
    // shrink, move back. At 640 x 220 this leaves a margin of 44.8 units at each side and 15.4 at
    // top and bottom. The last restore of the function undoes it.
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 0.86, 0.86);
    cairo_translate(cr, -w / 2, -h / 2);
    const double size = h * 0.62, base = h * 0.72;
    const std::string word = "Tilsora";
    // One colour for each letter, picked by the letter's index without a check; a longer word
    // needs more entries here.
    const Color letters[] = {rgb(240, 80, 70), rgb(250, 170, 40), rgb(250, 215, 50), rgb(110, 200, 80),
                             rgb(60, 180, 220), rgb(90, 120, 230), rgb(190, 100, 220)};
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, word.c_str(), &e);
    const double spacing = size * 0.02;
    // The width counts the six gaps between the seven letters, and the row starts half of it left
    // of the middle. The extra 0.03 of w pushes the word right to make room for the badge before
    // it.
    double x = w / 2 - (e.x_advance + spacing * 6) / 2 + w * 0.03;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double iDotX = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        const std::string ch(1, word[i]);
        cairo_text_extents_t ce;
        cairo_text_extents(cr, ch.c_str(), &ce);
        // Letters alternate 0.015 of h below and above the baseline, starting below. At a height
        // of 220 that is 3.3 units each way.
        const double bob = (i % 2 ? -1 : 1) * h * 0.015;
        if (word[i] == 'i') {
            // Remembers the middle of the ink of the "i" for the piece that is drawn after the
            // loop, when x has moved on.
            iDotX = x + ce.x_bearing + ce.width / 2;
            // the stem only: clip away the dot so the piece can take its place
            cairo_save(cr);
            // The rectangle starts 0.56 of the size above the letter's own, shifted baseline, so
            // whatever lies higher is cut in all three passes. The clip must be undone after this
            // letter, or those that follow would vanish.
            cairo_rectangle(cr, x - 5, base + bob - size * 0.56, ce.x_advance + 10, size);
            cairo_clip(cr);
        }
        // The order of the passes matters: shadow, then white outline, then colour. The outline is
        // centred on the contour, and the fill covers its inner half, leaving a white rim of 0.06
        // of the size. Painted last, the outline would eat into the letter.
        for (int pass = 0; pass < 3; ++pass) {
            cairo_new_path(cr);
            cairo_move_to(cr, x + (pass == 0 ? size * 0.03 : 0), base + bob + (pass == 0 ? size * 0.05 : 0));
            cairo_text_path(cr, ch.c_str());
            if (pass == 0) { cairo_set_source_rgba(cr, 0, 0, 0, 0.35); cairo_fill(cr); }
            else if (pass == 1) { cairo_set_source_rgb(cr, 1, 1, 1); cairo_set_line_width(cr, size * 0.12); cairo_stroke(cr); }
            else {
                // Measured from the common baseline without the bob, so the shading runs at the
                // same height through the whole word.
                cairo_pattern_t* g = cairo_pattern_create_linear(0, base - size * 0.75, 0, base);
                const Color a = shade(letters[i], 1.3), b = shade(letters[i], 0.8);
                cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
                cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
        }
        if (word[i] == 'i') cairo_restore(cr);
        x += ce.x_advance + spacing;
    }
    // The jigsaw piece over the "i", tilted a little.
    const double ps = size * 0.0042, py = base - size * 0.86;
    cairo_save(cr);
    // Translate first, then rotate: the piece is drawn around 0, 0 and so turns about its own
    // centre above the stem. With y pointing down, the negative angle tilts it counterclockwise,
    // by about 14 degrees.
    cairo_translate(cr, iDotX, py);
    cairo_rotate(cr, -0.25);
    piecePath(cr, {1, -2, -1, 2}, 0, 0, ps);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_save(cr); cairo_translate(cr, size * 0.02, size * 0.04); cairo_fill(cr); cairo_restore(cr);
    // The path is built again because cairo_fill has cleared it, and cairo_save and cairo_restore
    // don't bring a path back.
    piecePath(cr, {1, -2, -1, 2}, 0, 0, ps);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size * 0.06);
    cairo_stroke_preserve(cr);
    // The gradient's ends are given in the tilted coordinates, so the colours lean with the piece.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -50 * ps, 0, 50 * ps);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.55, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.25, 0.35);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    // A small piece before the word as a badge.
    cairo_save(cr);
    cairo_translate(cr, w * 0.075, h * 0.5);
    cairo_rotate(cr, 0.2);
    piecePath(cr, {2, -1, 0, 1}, 0, 0, h * 0.0042);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size * 0.06);
    // The white line goes on before the blue, which then covers its inner half, so the rim stays
    // outside the piece's shape.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.25, 0.65, 0.95);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

void drawStudioText(cairo_t* cr, double w, double h, const std::string& text, double sizeFactor, Color col) {
    // sizeFactor is the share of the picture's height. For "made by", 0.6 of 50 gives a size of
    // 30, with the baseline at 35.8 and the shadow 1.2 units lower and to the right.
    const double size = h * sizeFactor;
    textPath(cr, text, w / 2 + size * 0.04, h / 2 + size * 0.4, size, true);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    textPath(cr, text, w / 2, h / 2 + size * 0.36, size, true);
    setColor(cr, col);
    cairo_fill(cr);
}

}  // namespace

// The program's icon: a puzzle piece in warm colours on a rounded tile of deep blue, drawn
// at each size the desktop asks for (icons/tilsora-N.png in the resources tree).
void drawProgramIcon(cairo_t* cr, double w) {
    const double r = w * 0.2, m = w * 0.04;
    // Builds the rounded square as a path from four corner arcs; cairo_arc itself draws the
    // straight sides, by joining each arc to the end of the one before. At a width of 256 and no
    // inset the tile runs from 10.24 to 245.76 with corners of 51.2.
    auto tile = [&](double inset) {
        const double a = m + inset, b = w - m - inset;
        cairo_new_path(cr);
        cairo_arc(cr, b - r, a + r, r, -M_PI / 2, 0);
        cairo_arc(cr, b - r, b - r, r, 0, M_PI / 2);
        cairo_arc(cr, a + r, b - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, a + r, a + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    };
    tile(0);
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, w);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.16, 0.36, 0.62);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.07, 0.16, 0.34);
    cairo_set_source(cr, bg);
    cairo_fill(cr);
    cairo_pattern_destroy(bg);
    // one piece with a tab on every side but the bottom, a little turned
    cairo_save(cr);
    cairo_translate(cr, w * 0.46, w * 0.55);
    cairo_rotate(cr, -0.12);
    piecePath(cr, {2, 0, -2, 2}, 0, 0, w * 0.0047);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -w * 0.35, 0, w * 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.82, 0.25);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.93, 0.45, 0.12);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    // Keeps the outline visible on small icons: 3% of 16 would be 0.48 of a pixel. The minimum
    // applies at 16, 24 and 32; from 48 on, the line grows with the icon.
    cairo_set_line_width(cr, std::max(1.0, w * 0.03));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Paints nothing itself but appends jobs to the list. Each job returns whether its files were
// written. The lambdas capture by value, because the strings and loop variables here are gone once
// this function has returned.
void addInterfaceJobs(const std::string& res, JobList& jobs) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        jobs.push_back({"icon " + std::to_string(size), [res, size] {
                            Canvas c(size, size, 1);
                            drawProgramIcon(c.cr, size);
                            return writePng(c.surface, res + "/icons/tilsora-" + std::to_string(size) + ".png");
                        },
                        1});
    // the same drawing as paths, for the desktop's scalable icon
    jobs.push_back({"icon svg", [res] {
                        const std::string path = res + "/icons/tilsora.svg";
                        // Cairo writes the SVG file itself, without the helper functions for
                        // pictures, so the folder has to exist before the surface is created.
                        if (!ensureParentDir(path)) return false;
                        cairo_surface_t* svg = cairo_svg_surface_create(path.c_str(), 256, 256);
                        // Has to come before any drawing on the surface, as cairo requires for a
                        // version restriction.
                        cairo_svg_surface_restrict_to_version(svg, CAIRO_SVG_VERSION_1_1);
                        cairo_t* cr = cairo_create(svg);
                        drawProgramIcon(cr, 256);
                        cairo_destroy(cr);
                        // Finishing flushes the rest of the file, so the status is read after it,
                        // to include write errors, and before the surface is destroyed.
                        cairo_surface_finish(svg);
                        const bool ok = cairo_surface_status(svg) == CAIRO_STATUS_SUCCESS;
                        cairo_surface_destroy(svg);
                        return ok;
                    },
                    1});
    // Wraps emit in a job named after its file. The copy capture takes res, the name, the size and
    // the painter along, so callers can pass temporaries.
    auto add = [&](const std::string& name, int w, int h, Draw d, bool twins = true) {
        jobs.push_back({name, [=] { return emit(res, name, w, h, d, twins); }, 1});
    };
    const Color gray = rgb(120, 128, 140), special = rgb(245, 150, 40);
    // The flag picks the file suffix and also goes to buttonBackground as pressed: "-off" is the
    // raised button, "-on" the pushed one.
    for (bool on : {false, true}) {
        const std::string s = on ? "-on.png" : "-off.png";
        add("back-button-gray" + s, 64, 64, [=](cairo_t* cr, double w, double h) { buttonBackground(cr, w, h, gray, on); });
        add("back-button-special" + s, 64, 64, [=](cairo_t* cr, double w, double h) { buttonBackground(cr, w, h, special, on); });
    }
    const std::pair<const char*, uint32_t> icons[] = {
        {"back", 0xF060}, {"play", 0xF04B}, {"replay", 0xF01E}, {"exit", 0xF08B}, {"ok", 0xF00C},
        {"config", 0xF013}, {"img", 0xF04C}, {"lifesaver", 0xF1CD}, {"cheatSpot", 0xF05B}, {"cheatGrid", 0xF00A},
        {"cheatMirage", 0xF06E}, {"volume_on", 0xF028}, {"delete", 0xF1F8}, {"counterclockwise", 0xF0E2},
        {"fwd", 0xF061}, {"save", 0xF0C7},
    };
    for (auto [name, cp] : icons)
        add(std::string("buttom-") + name + "-off.png", 40, 40,
            [cp = cp](cairo_t* cr, double w, double h) { glyph(cr, cp, w / 2, h / 2, w * 0.78); });
    add("buttom-volume_muted-off.png", 40, 40, [](cairo_t* cr, double w, double h) {
        // The speaker sits left of the middle, at 0.36 of w, to leave room for the red cross,
        // which spans 0.62 to 0.88.
        glyph(cr, 0xF026, w * 0.36, h / 2, w * 0.78);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, w * 0.09);
        cairo_set_source_rgb(cr, 1, 0.35, 0.3);
        cairo_move_to(cr, w * 0.62, h * 0.36); cairo_line_to(cr, w * 0.88, h * 0.64);
        cairo_move_to(cr, w * 0.88, h * 0.36); cairo_line_to(cr, w * 0.62, h * 0.64);
        cairo_stroke(cr);
    });
    // Outline strength: a faint and a strong piece contour.
    for (auto [name, width, alpha] : {std::tuple{"buttom-border1-off.png", 0.05, 0.55}, std::tuple{"buttom-border4-off.png", 0.11, 1.0}})
        add(name, 40, 40, [width = width, alpha = alpha](cairo_t* cr, double w, double h) {
            piecePath(cr, {1, -1, 2, -2}, w / 2, h / 2, w * 0.0058);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, alpha);
            cairo_set_line_width(cr, w * width);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        });
    // Tray order: the ring of edge cells of a cut, lit (edges first), or faint and crossed
    // out in red as the muted sound is (the tray as shuffled).
    for (auto [name, edges] : {std::pair{"buttom-edgesFirst-off.png", true}, std::pair{"buttom-edgesMixed-off.png", false}})
        add(name, 40, 40, [edges = edges](cairo_t* cr, double w, double h) {
            // x0 and y0 centre the three by three block. At 40 units a cell is 8.8 and a gap 1.6,
            // so the block takes 29.6 and starts at 5.2.
            const double cell = w * 0.22, gap = w * 0.04, x0 = (w - 3 * cell - 2 * gap) / 2, y0 = (h - 3 * cell - 2 * gap) / 2;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    if (i == 1 && j == 1) continue;  // the inner cells stay back
                    cairo_rectangle(cr, x0 + i * (cell + gap), y0 + j * (cell + gap), cell, cell);
                    cairo_set_source_rgba(cr, 1, 1, 1, edges ? 1.0 : 0.4);
                    cairo_fill(cr);
                }
            if (edges) return;
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, w * 0.09);
            cairo_set_source_rgb(cr, 1, 0.35, 0.3);
            // The cross lies over the empty middle cell, from 14.4 to 25.6 at 40 units, so it
            // hides little of the faint ring around it.
            cairo_move_to(cr, w * 0.36, h * 0.36); cairo_line_to(cr, w * 0.64, h * 0.64);
            cairo_move_to(cr, w * 0.64, h * 0.36); cairo_line_to(cr, w * 0.36, h * 0.64);
            cairo_stroke(cr);
        });
    add("buttom-info-off.png", 56, 56, [](cairo_t* cr, double w, double h) {
        cairo_arc(cr, w / 2, h / 2 + w * 0.03, w * 0.44, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
        cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.35, 0.7, 1.0);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.4, 0.8);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, w * 0.05);
        cairo_stroke(cr);
        // Drawn last, over the finished disc and its white rim, and centred on the disc, not on
        // its lowered shadow.
        glyph(cr, 0xF129, w / 2, h / 2, w * 0.5);
    });
    // The order is a contract with drawDifficulty: the position here is the number that selects
    // the colour and the face there. Reordering one side alone would put faces under the wrong
    // names.
    const char* diffs[] = {"smiley", "geek", "medium-hard", "ninja", "skull"};
    for (int i = 0; i < 5; ++i)
        add(std::string("buttom-diff-") + diffs[i] + ".png", 48, 48, [i](cairo_t* cr, double w, double) { drawDifficulty(cr, w, i); });
    for (bool full : {true, false})
        add(full ? "starFull.png" : "starEmpty.png", 56, 56, [full](cairo_t* cr, double w, double h) {
            // The centre is lowered to 0.53 of h because a five-pointed star reaches a full R
            // upward but only about 0.81 R downward; centred exactly, it would look too high.
            const double R = w * 0.47, r = w * 0.21, cx = w / 2, cy = h * 0.53;
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            star(cr, cx, cy + w * 0.025, R * 0.96, r);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_fill(cr);
            star(cr, cx, cy, R * 0.92, r * 0.95);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
            if (full) {
                cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.93, 0.45);
                cairo_pattern_add_color_stop_rgb(g, 0.55, 1.0, 0.76, 0.1);
                cairo_pattern_add_color_stop_rgb(g, 1, 0.93, 0.5, 0.05);
            } else {
                // The empty star is partly transparent, so its shadow and whatever lies behind the
                // picture show through; the full star is opaque.
                cairo_pattern_add_color_stop_rgba(g, 0, 0.55, 0.55, 0.6, 0.75);
                cairo_pattern_add_color_stop_rgba(g, 1, 0.3, 0.3, 0.35, 0.75);
            }
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            cairo_set_line_width(cr, w * 0.05);
            if (full) cairo_set_source_rgb(cr, 0.75, 0.38, 0.02);
            else cairo_set_source_rgba(cr, 0.9, 0.9, 0.95, 0.8);
            cairo_stroke(cr);
            if (full) {  // a shine on the upper left arm
                cairo_arc(cr, cx - w * 0.1, cy - w * 0.1, w * 0.07, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
                cairo_fill(cr);
            }
        });
    jobs.push_back({"wood-background2.jpg", [res] {
                        bool ok = true;
                        // Doesn't go through emit, as the texture needs the canvas for its pixels
                        // while a Draw gets just the cairo context. The same seed is used at both
                        // scales, so the twin matches.
                        for (int k = 1; k <= 2; ++k) {
                            Canvas c(1280, 800, k);
                            woodTexture(c, 77);
                            // a soft vignette keeps the middle bright under the scenes
                            cairo_pattern_t* v = cairo_pattern_create_radial(640, 400, 200, 640, 400, 820);
                            // Clear within 200 units of the middle, then darkening to 45% black at
                            // 820. The corners are about 755 units away, so they get roughly 40%.
                            // It has to be painted after the texture, which would overwrite it.
                            cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
                            cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.45);
                            cairo_set_source(c.cr, v);
                            cairo_paint(c.cr);
                            cairo_pattern_destroy(v);
                            ok = writeJpeg(c.surface, res + "/images/" + withTwin("wood-background2.jpg", k == 2), 88) && ok;
                        }
                        return ok;
                    }, 6});
    add("BorderImage.png", 512, 288, [](cairo_t* cr, double w, double h) {
        // The board: a dark recessed tray the pieces are laid into, with a light rim.
        roundedRect(cr, 0, 0, w, h, 10);
        cairo_set_source_rgba(cr, 0.08, 0.06, 0.05, 0.55);
        cairo_fill(cr);
        // Eight outlines, each one unit further in on all four sides. The lines are 2 units wide,
        // so neighbours overlap and form a continuous band without gaps.
        for (int i = 0; i < 8; ++i) {  // inner shadow from the top-left
            roundedRect(cr, 2 + i, 2 + i, w - 4 - 2 * i, h - 4 - 2 * i, 9);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.06);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 9);
        cairo_set_source_rgba(cr, 1, 0.95, 0.85, 0.75);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    add("init_logo_3.png", 640, 220, drawLogo);
    add("byQALT.png", 400, 80, [](cairo_t* cr, double w, double h) {
        drawStudioText(cr, w, h, "a Tilsora Studio game", 0.34, rgb(255, 245, 220));
    });
    add("madeBy.png", 200, 50, [](cairo_t* cr, double w, double h) { drawStudioText(cr, w, h, "made by", 0.6, rgb(255, 230, 180)); });
    add("logoQALT.png", 400, 160, [](cairo_t* cr, double w, double h) {
        // The studio's emblem: a rounded tile holding two interlocking pieces, and its name.
        roundedRect(cr, w * 0.04, h * 0.12, h * 0.76, h * 0.76, h * 0.18);
        cairo_set_source_rgb(cr, 0.18, 0.5, 0.85);
        cairo_fill(cr);
        // The two centres are 0.32 of h apart at a scale of 0.0032 of h, which is 100 outline
        // units. The sides that face each other have opposite signs, 1 and -1, so that the shapes
        // interlock.
        piecePath(cr, {0, 0, 0, 1}, w * 0.04 + h * 0.3, h * 0.5, h * 0.0032);
        cairo_set_source_rgb(cr, 1, 0.8, 0.25); cairo_fill(cr);
        piecePath(cr, {0, 0, -1, 0}, w * 0.04 + h * 0.3 + h * 0.32, h * 0.5, h * 0.0032);
        cairo_set_source_rgb(cr, 1, 1, 1); cairo_fill(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, h * 0.3);
        cairo_move_to(cr, w * 0.04 + h * 0.9, h * 0.5);
        // Cairo turns the text into outlines at once, so changing the font size afterwards leaves
        // this word as it is, and a single fill paints both lines.
        cairo_text_path(cr, "Tilsora");
        cairo_set_font_size(cr, h * 0.22);
        cairo_move_to(cr, w * 0.04 + h * 0.92, h * 0.78);
        cairo_text_path(cr, "STUDIO");
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    });
    add("gameInfo.png", 360, 70, [](cairo_t* cr, double w, double h) { bannerHeading(cr, w, h, "Game Info", rgb(60, 150, 220)); });
    add("imageCredits.png", 360, 70, [](cairo_t* cr, double w, double h) { bannerHeading(cr, w, h, "Image Credits", rgb(230, 110, 60)); });
    // Cheat items in the store.
    auto storeTile = [](cairo_t* cr, double w, Color base) {
        roundedRect(cr, w * 0.05, w * 0.07, w * 0.9, w * 0.9, w * 0.2);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
        // Sits 0.03 of w above the shadow rectangle of the same size, so a strip of shadow shows
        // along the bottom. The tile is square and needs no height; painters call this first and
        // draw their symbol over it.
        roundedRect(cr, w * 0.05, w * 0.04, w * 0.9, w * 0.9, w * 0.2);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, w);
        const Color a = shade(base, 1.3), b = shade(base, 0.75);
        cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_set_line_width(cr, w * 0.03);
        cairo_stroke(cr);
    };
    add("Store-Spot.png", 128, 128, [storeTile](cairo_t* cr, double w, double) {
        storeTile(cr, w, rgb(230, 90, 80));
        piecePath(cr, {1, -2, 2, -1}, w * 0.5, w * 0.5, w * 0.0042);
        cairo_set_source_rgb(cr, 1, 0.88, 0.4); cairo_fill(cr);
        glyph(cr, 0xF05B, w * 0.5, w * 0.5, w * 0.5);
    });
    add("Store-Grid.png", 128, 128, [storeTile](cairo_t* cr, double w, double) {
        storeTile(cr, w, rgb(70, 140, 220));
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                // Sides on the outer rim are 0, and two that meet get opposite signs: the upper
                // left piece has 1 toward the one below, which answers with -1, and -2 toward the
                // right one, which answers with 2.
                const tilsora::PieceSides s{j ? -1 : 0, j ? 0 : 1, i ? 2 : 0, i ? 0 : -2};
                piecePath(cr, s, w * (0.34 + 0.32 * i), w * (0.34 + 0.32 * j), w * 0.0032);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
                cairo_set_line_width(cr, w * 0.025);
                cairo_stroke(cr);
            }
    });
    add("Store-Oasis.png", 128, 128, [storeTile](cairo_t* cr, double w, double) {
        storeTile(cr, w, rgb(240, 180, 60));
        cairo_arc(cr, w * 0.68, w * 0.32, w * 0.11, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 0.97, 0.75); cairo_fill(cr);
        // The squashed scale turns the circle into a flat pool, 0.3 of w wide to each side but
        // 0.09 high. The path keeps that shape after the restore, which puts normal units back for
        // the drawing that follows.
        cairo_save(cr); cairo_translate(cr, w * 0.5, w * 0.74); cairo_scale(cr, 1, 0.3);
        cairo_arc(cr, 0, 0, w * 0.3, 0, 2 * M_PI); cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.25, 0.65, 0.9); cairo_fill(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, w * 0.38, w * 0.74);
        cairo_curve_to(cr, w * 0.38, w * 0.6, w * 0.34, w * 0.45, w * 0.4, w * 0.34);
        cairo_set_source_rgb(cr, 0.45, 0.3, 0.15); cairo_set_line_width(cr, w * 0.05); cairo_stroke(cr);
        for (int k = 0; k < 5; ++k) {
            // The five leaves fan out over the top of the trunk at 18, 54, 90, 126 and 162 degrees
            // above the horizontal.
            const double a = -M_PI * (0.1 + 0.2 * k);
            cairo_move_to(cr, w * 0.4, w * 0.34);
            // The second control point lies higher than the end, so a leaf rises and then droops:
            // the middle one climbs toward 0.14 of w and ends at 0.26. Each leaf starts with its
            // own move, so one stroke after the loop paints them all.
            cairo_curve_to(cr, w * 0.4 + std::cos(a) * w * 0.12, w * 0.34 + std::sin(a) * w * 0.12 - w * 0.04,
                           w * 0.4 + std::cos(a) * w * 0.2, w * 0.34 + std::sin(a) * w * 0.2,
                           w * 0.4 + std::cos(a) * w * 0.24, w * 0.34 + std::sin(a) * w * 0.16 + w * 0.08);
        }
        cairo_set_source_rgb(cr, 0.2, 0.6, 0.25); cairo_set_line_width(cr, w * 0.045); cairo_stroke(cr);
    });
}

}  // namespace assetgen
