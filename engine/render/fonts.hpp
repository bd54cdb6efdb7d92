#pragma once
// Fonts found through fontconfig and drawn with SDL_ttf: the requested family first, then
// the default Latin/Cyrillic family, then a Japanese family, chosen glyph by glyph.
// Measures and lays out text (word wrap, alignment) and renders it into white coverage
// surfaces that the renderer tints with the text's colour.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display/display-object.hpp"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;
typedef struct _FcConfig FcConfig;

namespace engine {

class FontService : public TextMetrics {
public:
    FontService();
    ~FontService() override;
    FontService(const FontService&) = delete;
    FontService& operator=(const FontService&) = delete;

    // The pixels per content unit that `measure` lays text out at.
    void setScale(float scale) { scale_ = scale > 0 ? scale : 1; }
    float scale() const { return scale_; }

    // Content units, laid out exactly as `render` draws at the current scale.
    Vec2 measure(const std::string& text, const TextStyle& style) const override;

    // White text with alpha coverage (ARGB8888), laid out at `scale` pixels per unit;
    // nullptr for empty text or when no font could be opened. The caller frees it.
    SDL_Surface* render(const std::string& text, const TextStyle& style, float scale) const;

    // The lines `render` draws the text in at the current scale (wrapped, trailing spaces
    // dropped); empty when no font could be opened.
    std::vector<std::string> lines(const std::string& text, const TextStyle& style) const;

    // Whether any font was found at all (without one, measure gives a rough estimate).
    bool hasFonts() const;

private:
    struct FaceFile {
        std::string file;
        int index = 0;
        bool fakeBold = false;  // the family has no bold face: SDL_ttf emboldens it
        bool operator<(const FaceFile& o) const {
            return std::tie(file, index, fakeBold) < std::tie(o.file, o.index, o.fakeBold);
        }
        bool operator==(const FaceFile& o) const { return file == o.file && index == o.index && fakeBold == o.fakeBold; }
    };
    struct Line {
        std::u32string text;
        int width = 0;
    };
    struct Layout {
        std::vector<TTF_Font*> fonts;  // fallback chain at one pixel size
        std::vector<Line> lines;
        int lineHeight = 0, ascent = 0;
        int width = 0, height = 0;  // pixels of the whole block
    };

    FaceFile match(const std::string& family, bool bold) const;
    const std::vector<FaceFile>& chain(const std::string& family, bool bold) const;
    TTF_Font* open(const FaceFile& face, int pixelSize) const;
    int fontFor(const std::vector<TTF_Font*>& fonts, char32_t c) const;
    int lineWidth(const std::vector<TTF_Font*>& fonts, const std::u32string& text) const;
    // The last layout is kept: a clock's new figures are measured for each of its texts
    // (the figures and their shadow) and rendered once more, all the same layout.
    Layout layout(const std::string& text, const TextStyle& style, float scale) const;
    Layout layoutAfresh(const std::string& text, const TextStyle& style, float scale) const;
    struct LastLayout {
        bool valid = false;
        std::string text, font;
        bool bold = false;
        float size = 0, wrapWidth = 0, scale = 0;
        TextAlign align = TextAlign::Left;
        Layout layout;
    };

    bool ready() const;  // loads and starts fontconfig and SDL_ttf once

    struct Lib;
    mutable std::unique_ptr<Lib> lib_;  // their entry points, once loaded
    mutable bool started_ = false;
    mutable FcConfig* config_ = nullptr;
    mutable bool ttfReady_ = false;
    float scale_ = 1;
    mutable std::map<std::pair<std::string, bool>, std::vector<FaceFile>> chains_;
    mutable std::map<std::pair<FaceFile, int>, TTF_Font*> open_;
    mutable LastLayout last_;  // its fonts are among open_
};

// UTF-8 <-> UTF-32; malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::u32string& s);

}  // namespace engine
