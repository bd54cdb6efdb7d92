// A review sheet: every picture, the interface art on the wood, and a puzzle half assembled
// from the real masks and outlines.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "game/piece-shape.hpp"
#include "tools/assetgen/catalogue.hpp"
#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/jobs.hpp"
#include "tools/assetgen/scene-kit.hpp"

namespace assetgen {
namespace {

// Loads any image SDL_image reads into a cairo surface (premultiplied ARGB32).
cairo_surface_t* load(const std::string& path) {
    // The caller owns the returned surface and must destroy it. A null result means the file could
    // not be read or converted.
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return nullptr;
    // On a little-endian machine this format and cairo's ARGB32 both lie in memory as B, G, R, A,
    // so the loop below can take byte 3 as alpha and copy the other three in place.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!argb) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb->w, argb->h);
    uint8_t* dst = cairo_image_surface_get_data(s);
    // The two libraries may pad their rows differently, so rows are addressed through each side's
    // own stride instead of one block copy.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < argb->h; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch;
        uint8_t* d = dst + size_t(y) * stride;
        for (int x = 0; x < argb->w; ++x) {
            const int a = src[x * 4 + 3];
            // Cairo expects colour already multiplied by alpha: a value of 200 at alpha 128 is
            // stored as 200 * 128 / 255 = 100. Without this, half-transparent edges would come out
            // too bright.
            for (int c = 0; c < 3; ++c) d[x * 4 + c] = uint8_t(src[x * 4 + c] * a / 255);
            d[x * 4 + 3] = uint8_t(a);
        }
    }
    SDL_FreeSurface(argb);
    // Cairo has to be told that its pixels were written behind its back, or it may go on using
    // stale contents.
    cairo_surface_mark_dirty(s);
    return s;
}

// Stretches the picture to exactly w x h, without keeping its proportions. If it cannot be loaded,
// nothing is drawn and false is returned, so a gap on the sheet marks the missing file.
bool place(cairo_t* cr, const std::string& path, double x, double y, double w, double h) {
    cairo_surface_t* s = load(path);
    if (!s) return false;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The scale is target size over pixel size, so a 1024 pixel wide picture in a 384 wide slot
    // gets 0.375. It must be in force before the source is set, because the pattern is fixed to
    // the coordinates of that moment.
    cairo_scale(cr, w / cairo_image_surface_get_width(s), h / cairo_image_surface_get_height(s));
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the source pattern, so it can only be chosen once the surface has
    // become the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
    return true;
}

// The point given is the left end of the text's baseline, not its top corner. Font, size and white
// colour stay set on the context afterwards.
void label(cairo_t* cr, const std::string& text, double x, double y, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

// A picture that fails to load does not stop the sheet: the rest is still drawn and written, and
// the failure shows up in the result.
bool writeContactSheet(const std::string& res, const std::string& path) {
    const int W = 2000, H = 3900;
    Canvas c(W, H, 1);
    cairo_t* cr = c.cr;
    bool ok = place(cr, res + "/images/wood-background2.jpg", 0, 0, W, H);
    // The call stands before "&& ok" on purpose. The other way round, one missing picture would
    // short-circuit all the later ones away.
    ok = place(cr, res + "/images/init_logo_3.png", 20, 10, 320, 110) && ok;
    label(cr, "Built-in pictures (1024 x 576, @2x 2048 x 1152)", 380, 70, 30);
    const std::string pics = res + "/images/puzzleImages/";
    const auto& cats = builtInCategories();
    for (size_t r = 0; r < cats.size(); ++r)
        for (int i = 0; i < 5; ++i) {
            // The steps are the slot size plus a gap: 384 + 12 across and 216 + 6 down. The fifth
            // column ends at 20 + 4 * 396 + 384 = 1988, just inside the width of 2000.
            const double x = 20 + i * 396, y = 130 + r * 222;
            ok = place(cr, pics + cats[r] + "0" + std::to_string(i + 1) + ".jpg", x, y, 384, 216) && ok;
            if (i == 0) label(cr, cats[r], x + 8, y + 26, 22);
        }
    // Leaves room for nine category rows whatever cats.size() is: 130 + 1998 + 10 = 2138. From
    // here on y is the running top of the next row.
    double y = 130 + 9 * 222 + 10;
    label(cr, "Menu tiles, sample bundles", 20, y + 24, 26);
    y += 40;
    const std::string tiles[] = {"Create My Own Puzzle01.png", "Create My Own Puzzle02.png", "Random Puzzle01.png", "Random Puzzle03.png", "My Custom Puzzles01.jpg"};
    for (int i = 0; i < 5; ++i) ok = place(cr, pics + tiles[i], 20 + i * 396, y, 384, 216) && ok;
    y += 230;
    // Interface art on the wood, at 2x.
    const char* icons[] = {"back", "play", "replay", "exit", "ok", "config", "img", "lifesaver", "cheatSpot", "cheatGrid", "cheatMirage",
                           "volume_on", "volume_muted", "border1", "border4", "delete", "counterclockwise", "fwd", "save"};
    // The 19 is the length of icons and has to change with it.
    for (int i = 0; i < 19; ++i) {
        const double x = 20 + i * 100;
        ok = place(cr, res + "/images/back-button-gray-off.png", x, y, 92, 92) && ok;
        ok = place(cr, res + std::string("/images/buttom-") + icons[i] + "-off@2x.png", x + 18, y + 16, 56, 56) && ok;
    }
    y += 110;
    const char* diffs[] = {"smiley", "geek", "medium-hard", "ninja", "skull"};
    for (int i = 0; i < 5; ++i) ok = place(cr, res + std::string("/images/buttom-diff-") + diffs[i] + "@2x.png", 20 + i * 100, y, 88, 88) && ok;
    ok = place(cr, res + "/images/back-button-special-off@2x.png", 520, y, 88, 88) && ok;
    ok = place(cr, res + "/images/back-button-gray-on@2x.png", 620, y, 88, 88) && ok;
    for (int i = 0; i < 3; ++i) ok = place(cr, res + (i < 2 ? "/images/starFull@2x.png" : "/images/starEmpty@2x.png"), 730 + i * 90, y, 88, 88) && ok;
    ok = place(cr, res + "/images/buttom-info-off@2x.png", 1010, y, 88, 88) && ok;
    const char* store[] = {"Store-Spot", "Store-Grid", "Store-Oasis"};
    for (int i = 0; i < 3; ++i) ok = place(cr, res + "/images/" + store[i] + ".png", 1110 + i * 100, y, 92, 92) && ok;
    ok = place(cr, res + "/images/logoQALT.png", 1420, y - 5, 250, 100) && ok;
    ok = place(cr, res + "/images/gameInfo.png", 1680, y, 300, 58) && ok;
    y += 110;
    // The logo goes over the start picture, so the order of these two calls matters.
    ok = place(cr, res + "/images/init.png", 20, y, 384, 216) && ok;
    ok = place(cr, res + "/images/init_logo_3.png", 60, y + 50, 300, 103) && ok;
    ok = place(cr, res + "/images/downloadables/Sea Life_lock.png", 416, y, 384, 216) && ok;
    ok = place(cr, res + "/images/downloadables/Christmas_lock.png", 812, y, 384, 216) && ok;
    ok = place(cr, res + "/images/imageCredits.png", 1220, y, 300, 58) && ok;
    ok = place(cr, res + "/images/byQALT.png", 1220, y + 80, 300, 60) && ok;
    ok = place(cr, res + "/images/madeBy.png", 1560, y, 200, 50) && ok;
    label(cr, "A 10 x 6 cut through the shipped outlines, half assembled", 20, y + 262, 26);
    // A 10 x 6 puzzle of the hardest cut, drawn through the shared outlines with the shipped
    // outline images on top; the right half lies loose, a little apart.
    cairo_surface_t* picture = load(pics + "Landscapes01.jpg");
    if (picture) {
        // One cell is 1300 / 10 = 130 units, and cells are square, so the six rows take 780.
        const double bx = 40, by = y + 280, bw = 1300, cell = bw / 10;
        Rng rng(9);
        // Each inner edge is stored once, by the piece to its left or above it. The neighbour
        // reads the same number negated, so the two sides always match.
        int right[10][6], bottom[10][6];
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 6; ++j) {
                const int choices[] = {1, 2, -2, -1};
                // The last column and the last row get 0, the straight edge of the puzzle, which
                // is why 0 is not among the choices.
                right[i][j] = i == 9 ? 0 : choices[rng.irange(0, 3)];
                bottom[i][j] = j == 5 ? 0 : choices[rng.irange(0, 3)];
            }
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 6; ++j) {
                // The order is top, bottom, left, right. If right[2][3] is 2, the piece at column
                // 3, row 3 gets -2 on its left.
                const tilsora::PieceSides s{j ? -bottom[i][j - 1] : 0, bottom[i][j], i ? -right[i - 1][j] : 0, right[i][j]};
                const double loose = i >= 5 ? 1 : 0;
                // Columns 5 to 9 drift right by 6 to 30 units, and their rows spread from -15 to
                // +15, which opens gaps between the loose pieces.
                const double cx = bx + (i + 0.5) * cell + loose * ((i - 4) * 6), cy = by + (j + 0.5) * cell + loose * (j - 2.5) * 6;
                cairo_save(cr);
                cairo_new_path(cr);
                for (const auto& p : tilsora::pieceOutline(s)) cairo_line_to(cr, cx + p.x * cell / 100, cy + p.y * cell / 100);
                cairo_close_path(cr);
                // The clip lasts until cairo_restore. Left in place, it would be intersected with
                // the next piece's outline and cut that away.
                cairo_clip(cr);
                // Moves the picture along with the piece, so a loose piece still shows the part
                // that belongs to its home cell.
                cairo_translate(cr, cx - (i + 0.5) * cell, cy - (j + 0.5) * cell);
                cairo_scale(cr, bw / 1024.0, bw / 1024.0);
                cairo_set_source_surface(cr, picture, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
                // Drawn after the restore, so the clip does not cut the line. The image spans 1.8
                // cells about the centre, 117 units each way, which leaves room for what reaches
                // outside the cell.
                ok = place(cr, res + "/images/borders/Border - " + tilsora::pieceCode(s) + ".png", cx - 0.9 * cell, cy - 0.9 * cell, 1.8 * cell, 1.8 * cell) && ok;
            }
        cairo_surface_destroy(picture);
    } else {
        ok = false;
    }
    // Writing comes first, so an incomplete sheet is still saved for looking at.
    return writePng(c.surface, path) && ok;
}

}  // namespace assetgen
