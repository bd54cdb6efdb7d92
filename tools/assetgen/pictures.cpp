// The built-in pictures, their menu tiles, the splash and the credits of every picture.
#include <cmath>
#include <cstdio>


#include "game/piece-shape.hpp"

#include "tools/assetgen/catalogue.hpp"
#include "tools/assetgen/jobs.hpp"
#include "tools/assetgen/scene-kit.hpp"
#include "tools/assetgen/scenes-parts.hpp"
#include "tools/assetgen/scenes.hpp"

namespace assetgen {

// Picks the painter by exact, case-sensitive name. An unknown category returns false before
// anything is drawn, and writePicturePair passes that on as a failed job.
bool drawScene(const std::string& category, int variant, Canvas& c) {
    // The seed depends only on category and variant, so a picture comes out the same whichever
    // jobs ran before it. Variants of one category lie 7919 apart. The value of std::hash is left
    // to the standard library, so another implementation can give other scenes.
    Rng rng(std::hash<std::string>{}(category) * 31 + uint64_t(variant) * 7919 + 12345);
    if (category == "Animals") drawAnimals(c, rng, variant);
    else if (category == "Butterflies") drawButterflies(c, rng, variant);
    else if (category == "Cars") drawCars(c, rng, variant);
    else if (category == "Landscapes") drawLandscape(c, rng, variant);
    else if (category == "Music") drawMusic(c, rng, variant);
    else if (category == "Nature") drawNature(c, rng, variant);
    else if (category == "Spiders") drawSpiders(c, rng, variant);
    else if (category == "Universe") drawUniverse(c, rng, variant);
    else if (category == "Urban") drawUrban(c, rng, variant);
    else if (category == "Christmas") drawChristmas(c, rng, variant);
    else if (category == "Sea Life") drawSeaLife(c, rng, variant);
    else if (category == "Hot Air Balloons") drawBalloons(c, rng, variant);
    else if (category == "Fireworks") drawFireworks(c, rng, variant);
    else return false;
    // Fine grain and soft mottling: no cell of the hardest cut is ever a flat colour.
    c.grain(0.035, 0.06, uint32_t(variant * 131 + category.size() * 17));
    return true;
}

// Paints the scene once at double size and derives the small file from it, so both show the same
// picture. The title is the file name without its extension.
bool writePicturePair(const std::string& category, int variant, const std::string& dir, const std::string& title) {
    // Painters keep working in 1024 x 576 units; the scale of 2 gives them 2048 x 1152 pixels.
    Canvas big(1024, 576, 2.0);
    if (!drawScene(category, variant, big)) return false;
    cairo_surface_t* small = resized(big.surface, 1024, 576);
    // The small file is only attempted once the large one has been written.
    const bool ok = writeJpeg(big.surface, dir + "/" + title + "@2x.jpg", 88) && writeJpeg(small, dir + "/" + title + ".jpg", 90);
    // The resized surface belongs to this function, so it is released whether or not the writes
    // succeeded.
    cairo_surface_destroy(small);
    return ok;
}

namespace {

// Menu tile: a picture card with a big badge glyph and, unless the game writes it in the
// player's language over the card, a caption. The caption also seeds the scatter behind.
void tileCard(Canvas& c, const Stops& back, const std::string& caption, const std::function<void(cairo_t*)>& motif,
              bool drawCaption) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h;
    // This clip stays in force for the gradient, scatter, motif and caption, which keeps them all
    // inside the rounded card.
    roundedRect(cr, 0, 0, w, h, 26);
    cairo_clip(cr);
    verticalGradient(cr, 0, 0, w, h, back);
    // Seeded even when the caption is not drawn: changing the text moves the background pieces,
    // and tiles of one size with equal captions get the same scatter.
    Rng rng(std::hash<std::string>{}(caption));
    for (int i = 0; i < 40; ++i) {  // a scatter of faint pieces behind the motif
        // Saved and restored around each piece, otherwise the shifts and turns would add up from
        // one piece to the next.
        cairo_save(cr);
        cairo_translate(cr, rng.range(0, w), rng.range(0, h));
        cairo_rotate(cr, rng.range(0, 6.3));
        const double s = rng.range(0.15, 0.35);
        cairo_new_path(cr);
        // The braces guarantee that the four random sides are drawn from left to right, so a seed
        // gives the same outline under any compiler.
        for (const auto& p : tilsora::pieceOutline({rng.irange(-2, 2), rng.irange(-2, 2), rng.irange(-2, 2), rng.irange(-2, 2)}))
            cairo_line_to(cr, p.x * s, p.y * s);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    motif(cr);
    if (drawCaption) {
        const double size = h * 0.11;
        // The dark copy, shifted by 2 units, goes down first as a shadow; the white text then
        // covers it.
        textPath(cr, caption, w / 2 + 2, h * 0.9 + 2, size, true);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
        cairo_fill(cr);
        textPath(cr, caption, w / 2, h * 0.9, size, true);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    // The clip is lifted so that it cannot trim the border. The line is 6 wide and runs 3 inside
    // the edge, so its outer side just meets the card's edge.
    cairo_reset_clip(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, 24);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

// Encodes the code point as three UTF-8 bytes, which is right only from 0x0800 to 0xFFFF. For
// 0xF030 they are EF, 80 and B0.
void iconGlyph(cairo_t* cr, uint32_t cp, double cx, double cy, double size) {
    std::string s;
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
    // The font has to be installed under this family name: cairo substitutes another face without
    // reporting an error.
    cairo_select_font_face(cr, "FontAwesome", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Centres the visible ink rather than the advance box. With cx 240, width 100 and bearing 10
    // the pen starts at 180, so the ink spans 190 to 290. The shadow adds a small offset in
    // proportion to the size.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing + size * 0.03, cy - e.height / 2 - e.y_bearing + size * 0.04);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_show_text(cr, s.c_str());
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, s.c_str());
}

// Writes the tile at single and double scale. The motif receives the logical w and h both times,
// so it needs no knowledge of the scale.
bool writeTile(const std::string& path, int w, int h, const Stops& back, const std::string& caption,
               const std::function<void(cairo_t*, double, double)>& motif, bool drawCaption = true) {
    bool ok = true;
    for (int k = 1; k <= 2; ++k) {
        Canvas c(w, h, k);
        tileCard(c, back, caption, [&](cairo_t* cr) { motif(cr, w, h); }, drawCaption);
        std::string p = path;
        if (k == 2) p.insert(p.rfind('.'), "@2x");
        // The write stands left of the &&, so the second size is still attempted after the first
        // has failed.
        ok = writePng(c.surface, p) && ok;
    }
    return ok;
}

}  // namespace

// Only queues work; nothing is drawn here. The jobs run after this function has returned, so they
// capture their strings by value.
void addPictureJobs(const std::string& res, JobList& jobs) {
    const std::string dir = res + "/images/puzzleImages";
    for (const std::string& cat : builtInCategories())
        for (int i = 0; i < 5; ++i) {
            // Variants count from 0 but titles from 1: variant 0 of Cars is "Cars01".
            const std::string title = cat + "0" + std::to_string(i + 1);
            jobs.push_back({title, [=] { return writePicturePair(cat, i, dir, title); }, 10});
        }
    jobs.push_back({"Create My Own Puzzle", [dir] {
                        // the cards' words are written by the game, in the player's language
                        const bool a = writeTile(dir + "/Create My Own Puzzle01.png", 480, 270,
                                                 {{0, rgb(255, 150, 80)}, {1, rgb(220, 70, 90)}}, "Camera",
                                                 [](cairo_t* cr, double w, double h) { iconGlyph(cr, 0xF030, w / 2, h * 0.42, h * 0.5); },
                                                 false);
                        const bool b = writeTile(dir + "/Create My Own Puzzle02.png", 480, 270,
                                                 {{0, rgb(90, 200, 140)}, {1, rgb(40, 120, 180)}}, "Album",
                                                 [](cairo_t* cr, double w, double h) { iconGlyph(cr, 0xF03E, w / 2, h * 0.42, h * 0.5); },
                                                 false);
                        // Both tiles are written before the results are combined, so a failure of
                        // the first does not skip the second.
                        return a && b;
                    }, 2});
    jobs.push_back({"Random Puzzle", [dir] {
                        const Stops backs[] = {{{0, rgb(140, 90, 230)}, {1, rgb(70, 40, 160)}}, {{0, rgb(60, 170, 240)}, {1, rgb(30, 90, 190)}},
                                               {{0, rgb(250, 190, 50)}, {1, rgb(230, 110, 40)}}, {{0, rgb(240, 90, 150)}, {1, rgb(170, 40, 110)}},
                                               {{0, rgb(80, 200, 120)}, {1, rgb(30, 130, 90)}}};
                        // Runs parallel to backs: entry i of each makes tile i + 1, so both lists
                        // and the loop limit must change together.
                        const uint32_t glyphs[] = {0xF074, 0xF128, 0xF005, 0xF0E7, 0xF12E};  // shuffle, ?, star, bolt, puzzle
                        bool ok = true;
                        for (int i = 0; i < 5; ++i)
                            ok = writeTile(dir + "/Random Puzzle0" + std::to_string(i + 1) + ".png", 480, 270, backs[i], "Surprise me!",
                                           [g = glyphs[i]](cairo_t* cr, double w, double h) { iconGlyph(cr, g, w / 2, h * 0.42, h * 0.5); },
                                           false) && ok;  // the game writes the words, in the player's language
                        return ok;
                    }, 2});
    jobs.push_back({"My Custom Puzzles01.jpg", [dir] {
                        // The sample of the empty custom category: a framed snapshot inviting a photo.
                        Canvas c(1024, 576, 1);
                        cairo_t* cr = c.cr;
                        verticalGradient(cr, 0, 0, 1024, 576, {{0, rgb(250, 240, 220)}, {1, rgb(230, 210, 180)}});
                        Rng rng(5);
                        // Three white prints fan out around x = 512, at 472, 512 and 552, turned
                        // by -0.08, 0 and 0.08 radians. Each has its shadow 10 units right and
                        // down.
                        for (int i = 0; i < 3; ++i) {
                            cairo_save(cr);
                            cairo_translate(cr, 512 + (i - 1) * 40, 270);
                            cairo_rotate(cr, (i - 1) * 0.08);
                            cairo_rectangle(cr, -300, -190, 600, 380);
                            cairo_set_source_rgba(cr, 0, 0, 0, 0.2); cairo_fill(cr);
                            cairo_rectangle(cr, -310, -200, 600, 380);
                            cairo_set_source_rgb(cr, 1, 1, 1); cairo_fill(cr);
                            cairo_restore(cr);
                        }
                        cairo_save(cr);
                        cairo_rectangle(cr, 232, 90, 560, 320);
                        cairo_clip(cr);
                        // The painter still sees 1024 x 576 units, but the surface holds only 512
                        // x 288 pixels, hence the divisors in the scale below.
                        Canvas scene(1024, 576, 0.5);
                        drawScene("Landscapes", 3, scene);
                        // The shift and scale must precede setting the source, because cairo fixes
                        // the source's position by the matrix in force at that moment.
                        cairo_translate(cr, 232, 90);
                        cairo_scale(cr, 560.0 / 512, 320.0 / 288);
                        cairo_set_source_surface(cr, scene.surface, 0, 0);
                        cairo_paint(cr);
                        cairo_restore(cr);
                        // Drawn after the restore, free of the photo's clip and scale. The point
                        // 512, 250 is the middle of the photo area.
                        iconGlyph(cr, 0xF030, 512, 250, 130);
                        // the invitation below is written by the game, in the player's language
                        return writeJpeg(c.surface, dir + "/My Custom Puzzles01.jpg", 90);
                    }, 2});
    jobs.push_back({"init.png", [res] {
                        bool ok = true;
                        for (int k = 1; k <= 2; ++k) {
                            Canvas c(1280, 720, k);
                            cairo_t* cr = c.cr;
                            verticalGradient(cr, 0, 0, 1280, 720, {{0, rgb(60, 150, 235)}, {0.7, rgb(150, 210, 250)}, {1, rgb(250, 220, 170)}});
                            // Seeded afresh for each scale, so both files get the same clouds and
                            // pieces. Clouds draw from it first, so changing them also rearranges
                            // the pieces.
                            Rng rng(3);
                            // Stretches the 1024 x 576 units of the scene kit to this 1280 x 720
                            // canvas.
                            cairo_scale(cr, 1.25, 1.25);
                            clouds(cr, rng, 12, 40, 500, rgb(255, 255, 255, 0.8), 20, 46);
                            // The reset also wipes out the canvas's own scale, so k has to be
                            // applied again before the pieces are drawn.
                            cairo_identity_matrix(cr);
                            cairo_scale(cr, k, k);
                            for (int i = 0; i < 26; ++i) {  // pieces floating across the sky
                                cairo_save(cr);
                                cairo_translate(cr, rng.range(0, 1280), rng.range(0, 720));
                                cairo_rotate(cr, rng.range(0, 6.3));
                                const double s = rng.range(0.4, 1.1);
                                cairo_new_path(cr);
                                // The points are multiplied by s instead of scaling the context,
                                // which keeps the outline 3 units wide on small and large pieces
                                // alike.
                                for (const auto& p : tilsora::pieceOutline({rng.irange(-2, 2), rng.irange(-2, 2), rng.irange(-2, 2), rng.irange(-2, 2)}))
                                    cairo_line_to(cr, p.x * s, p.y * s);
                                cairo_close_path(cr);
                                setColor(cr, hsv(rng.range(0, 360), 0.55, 1.0), 0.55);
                                // Keeps the path, since the white outline below strokes the same
                                // one.
                                cairo_fill_preserve(cr);
                                cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
                                cairo_set_line_width(cr, 3);
                                cairo_stroke(cr);
                                cairo_restore(cr);
                            }
                            std::string p = res + "/images/init.png";
                            if (k == 2) p = res + "/images/init@2x.png";
                            ok = writePng(c.surface, p) && ok;
                        }
                        return ok;
                    }, 4});
    jobs.push_back({"credits.json", [res] { return writeCredits(res + "/credits.json"); }, 1});
}

}  // namespace assetgen
