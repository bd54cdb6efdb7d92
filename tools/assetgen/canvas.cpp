/*
 * Colour arithmetic, seeded noise, a Cairo pixel canvas and file writers for the painters. A
 * painter draws through a Canvas's context in logical units, may then rework the finished pixels
 * with eachPixel or grain, and passes the surface to a writer. The noise is layered: hash2 gives
 * lattice values, noise2 blends them, fbm sums octaves, and grain adds that sum to the picture.
 * The writers create the target folder first and report failure as false.
 */
#include "tools/assetgen/canvas.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace assetgen {

Color rgb(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// The double fmod brings negative hues into range too: -30 becomes 330, then 5.5 after the
// division, so sector 5 (the default case) with f = 0.5.
Color hsv(double h, double s, double v, double a) {
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    const int i = int(h);
    const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, a};
        case 1: return {q, v, p, a};
        case 2: return {p, v, t, a};
        case 3: return {p, q, v, a};
        case 4: return {t, p, v, a};
        default: return {v, p, q, a};
    }
}

Color mix(const Color& x, const Color& y, double t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Up to 1 the factor scales towards black. Above 1 the excess is the share of the way to white,
// capped at 1: a channel of 0.2 shaded by 1.5 becomes 0.6, and 2 or more gives white. Alpha is
// kept.
Color shade(const Color& c, double f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
    const double k = std::min(1.0, f - 1);
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
// The given alpha replaces c.a; the two are not multiplied.
void setColor(cairo_t* cr, const Color& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

namespace {
uint32_t hash2(int x, int y, uint32_t seed) {
    // Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way, so the
    // art stays repeatable.
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}
// The low 24 bits map 0 to -1 and 0xFFFFFF to a hair above 1.
double lattice(int x, int y, uint32_t seed) { return (hash2(x, y, seed) & 0xFFFFFF) / double(0x7FFFFF) - 1.0; }
double smooth(double t) { return t * t * (3 - 2 * t); }
}  // namespace

double noise2(double x, double y, uint32_t seed) {
    // Floor, not a cast, because truncation would put -0.3 in cell 0 with a negative fraction;
    // here it lands in cell -1 at 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Dividing by the summed weights keeps the range of noise2 for any octave count; three octaves
// weigh 0.5, 0.25 and 0.125, so norm is 0.875. At least one octave is required, or this is 0 / 0.
double fbm(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise2(x, y, seed + uint32_t(i) * 101u);
        norm += amp;
        // A factor slightly off 2, plus the shifts, keeps the octaves' lattice points from
        // coinciding.
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 9.7;
        amp *= 0.5;
    }
    return sum / norm;
}

Canvas::Canvas(int logicalW, int logicalH, double s) : w(logicalW), h(logicalH), scale(s) {
    // Rounded, so 1024 x 576 at 0.3 gives 307 x 173 pixels. Code that scales the surface should
    // use pw and ph, not w * scale.
    pw = int(std::lround(w * s));
    ph = int(std::lround(h * s));
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cr = cairo_create(surface);
    cairo_scale(cr, s, s);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void Canvas::eachPixel(const std::function<void(double, double, uint8_t*)>& fn) {
    // Pending drawing must reach memory before the bytes are touched, and mark_dirty afterwards
    // tells Cairo they changed behind its back.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const double inv = 1.0 / scale;
    for (int y = 0; y < ph; ++y) {
        // Rows are stepped by stride, which may be larger than pw * 4.
        uint8_t* row = data + size_t(y) * stride;
        // The half puts the position at the pixel's centre: at scale 2 the first pixel is at 0.25.
        for (int x = 0; x < pw; ++x) fn((x + 0.5) * inv, (y + 0.5) * inv, row + x * 4);
    }
    cairo_surface_mark_dirty(surface);
}

void Canvas::grain(double fine, double coarse, uint32_t seed) {
    eachPixel([&](double x, double y, uint8_t* px) {
        // The coarse part uses logical units, so its blotches keep their size at any scale, while
        // the fine part goes back to pixel indices and changes with every pixel.
        const double n = coarse * fbm(x / 40.0, y / 40.0, 3, seed) +
                         fine * ((hash2(int(x * scale), int(y * scale), seed ^ 0xABCDu) & 0xFF) / 127.5 - 1.0);
        const double a = px[3];
        // One n for all three colours shifts brightness, not hue. Scaling by alpha and clamping to
        // it keeps the premultiplied rule that no colour exceeds alpha, and leaves transparent
        // pixels at zero.
        for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::clamp(px[c] + n * a, 0.0, a));
    });
}

// The caller owns the result and must destroy it.
cairo_surface_t* resized(cairo_surface_t* src, int pw, int ph) {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(out);
    cairo_scale(cr, double(pw) / cairo_image_surface_get_width(src), double(ph) / cairo_image_surface_get_height(src));
    cairo_set_source_surface(cr, src, 0, 0);
    // The filter belongs to the pattern that the previous call created, so it has to be set after
    // it.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

bool ensureParentDir(const std::string& path) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent and succeeds. The error code is checked because
    // create_directories also returns false when the folder already exists.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return !ec;
}

bool writePng(cairo_surface_t* s, const std::string& path) {
    if (!ensureParentDir(path)) return false;
    return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeJpeg(cairo_surface_t* s, const std::string& path, int quality) {
    if (!ensureParentDir(path)) return false;
    cairo_surface_flush(s);
    // Cairo's ARGB32 is B, G, R, A in memory on little-endian machines: SDL's ARGB8888.
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(s), cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), 32,
        cairo_image_surface_get_stride(s), SDL_PIXELFORMAT_ARGB8888);
    if (!sdl) return false;
    const bool ok = IMG_SaveJPG(sdl, path.c_str(), quality) == 0;
    // The SDL surface only borrows Cairo's pixels, so this frees the wrapper and leaves s intact.
    SDL_FreeSurface(sdl);
    return ok;
}

bool writeWav16(const std::string& path, const int16_t* samples, size_t count, int rate) {
    if (!ensureParentDir(path)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(b, 1, 4, f); };
    auto u16 = [&](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(b, 1, 2, f); };
    // Two bytes per mono sample. The RIFF size counts all after its first 8 bytes: 1000 samples
    // give 2000 data bytes, a size field of 2036 and a file of 2044.
    const uint32_t bytes = uint32_t(count * 2);
    std::fwrite("RIFF", 1, 4, f); u32(36 + bytes); std::fwrite("WAVE", 1, 4, f);
    std::fwrite("fmt ", 1, 4, f); u32(16); u16(1); u16(1); u32(uint32_t(rate)); u32(uint32_t(rate) * 2); u16(2); u16(16);
    std::fwrite("data", 1, 4, f); u32(bytes);
    for (size_t i = 0; i < count; ++i) u16(uint16_t(samples[i]));
    return std::fclose(f) == 0;
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Capping at half the shorter side keeps the corners from overlapping: a 100 x 80 box asked
    // for radius 60 gets 40.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, Cairo would join the current point to the first arc with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

double textWidth(cairo_t* cr, const std::string& text, double size, bool bold, const char* family) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

void textPath(cairo_t* cr, const std::string& text, double cx, double baselineY, double size, bool bold, const char* family) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centres the visible ink, not the advance: with width 100 and bearing 2 at cx 240, the pen
    // starts at 188 and the ink spans 190 to 290. Only a path is left, for the caller to fill or
    // stroke.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, baselineY);
    cairo_text_path(cr, text.c_str());
}

}  // namespace assetgen
