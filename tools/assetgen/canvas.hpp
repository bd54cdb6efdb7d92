#pragma once
// Drawing surface and small helpers shared by every painter of the generator: a seeded
// random source, value noise, colours, and writing PNG, JPEG and WAV files.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace assetgen {

// A deterministic random source (splitmix64): the same seed always draws the same art.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t bits() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(bits() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * uniform(); }
    int irange(int a, int b) { return a + int(bits() % uint64_t(b - a + 1)); }  // a..b inclusive
    bool chance(double p) { return uniform() < p; }

private:
    uint64_t s_;
};

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
};
Color rgb(int r, int g, int b, double a = 1.0);
Color hsv(double h, double s, double v, double a = 1.0);  // h in degrees
Color mix(const Color& x, const Color& y, double t);
Color shade(const Color& c, double f);  // f < 1 darker, > 1 lighter
void setColor(cairo_t* cr, const Color& c);
void setColor(cairo_t* cr, const Color& c, double alpha);

// Smooth value noise in about -1..1, and its fractal sum.
double noise2(double x, double y, uint32_t seed);
double fbm(double x, double y, int octaves, uint32_t seed);

// A picture surface: drawing happens in logical units (w x h) whatever the pixel scale.
struct Canvas {
    Canvas(int logicalW, int logicalH, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int w, h;        // logical size
    double scale;    // pixels per logical unit
    int pw, ph;      // pixel size
    cairo_surface_t* surface;
    cairo_t* cr;

    // Visits every pixel with its logical position; px points at B, G, R, A (premultiplied).
    void eachPixel(const std::function<void(double x, double y, uint8_t* px)>& fn);
    // Adds fine luminance grain and a soft large-scale noise so no area is flat.
    void grain(double fine, double coarse, uint32_t seed);
};

// A fresh surface holding `src` scaled to pw x ph pixels with good filtering.
cairo_surface_t* resized(cairo_surface_t* src, int pw, int ph);

bool ensureParentDir(const std::string& path);
bool writePng(cairo_surface_t* s, const std::string& path);
bool writeJpeg(cairo_surface_t* s, const std::string& path, int quality);
bool writeWav16(const std::string& path, const int16_t* samples, size_t count, int rate);

// Rounded rectangle path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Text with the system's sans font (fontconfig); returns the advance width.
double textWidth(cairo_t* cr, const std::string& text, double size, bool bold, const char* family = "DejaVu Sans");
void textPath(cairo_t* cr, const std::string& text, double cx, double baselineY, double size, bool bold,
              const char* family = "DejaVu Sans");

}  // namespace assetgen
