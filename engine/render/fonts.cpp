/*
 * Turns UTF-8 text into measured, wrapped lines and into a white surface whose alpha is the
 * coverage. A family name becomes a chain of face files through fontconfig, the faces are opened
 * at one pixel size, and layoutAfresh breaks the text with those fonts. Measuring, listing lines
 * and rendering all go through layout, so they agree at equal scale. The font libraries start
 * inside match, the first step of that path, so lib_ may be used only after it. The const methods
 * fill shared caches without a lock, so a service must not be used from two threads at once.
 */
#include "engine/render/fonts.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

namespace {

constexpr const char* kDefaultFamily = "DejaVu Sans";
constexpr const char* kJapaneseFamily = "VL Gothic";

// Where a paragraph may be broken, by the Unicode line breaking rules (libunibreak): the
// tokens run up to each break opportunity, a word with its trailing spaces in scripts with
// spaces, mostly single characters in scripts without, never a closing mark such as "。"
// on its own at the start of a line.
std::vector<std::u32string> breakTokens(const std::u32string& para) {
    static std::once_flag ready;
    // The tables of libunibreak belong to the process, not to one service, so they are set up once
    // and before the first query.
    std::call_once(ready, [] { init_linebreak(); });
    std::vector<std::u32string> tokens;
    if (para.empty()) return tokens;
    std::vector<char> breaks(para.size());
    static_assert(sizeof(utf32_t) == sizeof(char32_t));
    // breaks[i] tells whether a line may end after character i. The null language asks for the
    // rules common to all languages.
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(para.data()), para.size(), nullptr, breaks.data());
    std::size_t start = 0;
    for (std::size_t i = 0; i < para.size(); ++i) {
        const bool last = i + 1 == para.size();
        // The last character closes a token whatever its mark, so the tokens joined together give
        // back the paragraph: "ab cd" becomes "ab " and "cd".
        if (last || breaks[i] == LINEBREAK_ALLOWBREAK || breaks[i] == LINEBREAK_MUSTBREAK) {
            tokens.push_back(para.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    return tokens;
}

// U+3000 is the full-width space of Japanese text.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

std::u32string trimRight(std::u32string s) {
    while (!s.empty() && isSpace(s.back())) s.pop_back();
    return s;
}

}  // namespace

// Each malformed byte yields one U+FFFD and decoding resumes at the very next byte, so a broken
// sequence does not swallow good text after it: the bytes E3 41 give U+FFFD and then "A".
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = (unsigned char)s[i];
        // The high bits of the first byte give the length; 0 marks a byte that cannot start a
        // character. For E3 81 82 the length is 3 and cp starts as 3, then becomes 3 * 64 + 1 =
        // 193 and 193 * 64 + 2 = 12354, which is U+3042.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // A sequence cut short by the end of the string is refused here, before the loop would
        // read past it.
        bool ok = len > 0 && i + std::size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = (unsigned char)s[i + std::size_t(k)];
            if ((cc >> 6) != 2) ok = false;
            else cp = cp << 6 | (cc & 0x3F);
        }
        // Surrogates and values above U+10FFFF are not characters, even when their bytes are well
        // formed.
        if (ok && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(len);
    }
    return out;
}

// Six bits go into each following byte and the rest into the first: U+3042 becomes E3 81 82. The
// input is not checked, since decodeUtf8 gives out valid code points only.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) out += char(c);
        else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) { out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
        else { out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
    }
    return out;
}

// Fontconfig and SDL_ttf are loaded with the first text, not with the program: with FreeType,
// HarfBuzz and GLib they are some ten libraries whose loading would otherwise sit in front
// of the first frame, which has no text. They stay loaded for the rest of the process.
struct FontService::Lib {
    // decltype takes just the type from the header and does not use the function, so these members
    // create no link-time need for the libraries. A new entry needs both a member here and a find
    // call in load.
    decltype(&::TTF_Init) TTF_Init = nullptr;
    decltype(&::TTF_Quit) TTF_Quit = nullptr;
    decltype(&::TTF_OpenFontIndex) TTF_OpenFontIndex = nullptr;
    decltype(&::TTF_CloseFont) TTF_CloseFont = nullptr;
    decltype(&::TTF_SetFontStyle) TTF_SetFontStyle = nullptr;
    decltype(&::TTF_GlyphIsProvided32) TTF_GlyphIsProvided32 = nullptr;
    decltype(&::TTF_SizeUTF8) TTF_SizeUTF8 = nullptr;
    decltype(&::TTF_FontAscent) TTF_FontAscent = nullptr;
    decltype(&::TTF_FontDescent) TTF_FontDescent = nullptr;
    decltype(&::TTF_FontLineSkip) TTF_FontLineSkip = nullptr;
    decltype(&::TTF_RenderUTF8_Blended) TTF_RenderUTF8_Blended = nullptr;
    decltype(&::FcInitLoadConfigAndFonts) FcInitLoadConfigAndFonts = nullptr;
    decltype(&::FcConfigDestroy) FcConfigDestroy = nullptr;
    decltype(&::FcPatternCreate) FcPatternCreate = nullptr;
    decltype(&::FcPatternAddString) FcPatternAddString = nullptr;
    decltype(&::FcPatternAddInteger) FcPatternAddInteger = nullptr;
    decltype(&::FcPatternAddBool) FcPatternAddBool = nullptr;
    decltype(&::FcConfigSubstitute) FcConfigSubstitute = nullptr;
    decltype(&::FcDefaultSubstitute) FcDefaultSubstitute = nullptr;
    decltype(&::FcFontMatch) FcFontMatch = nullptr;
    decltype(&::FcPatternGetString) FcPatternGetString = nullptr;
    decltype(&::FcPatternGetInteger) FcPatternGetInteger = nullptr;
    decltype(&::FcPatternGetBool) FcPatternGetBool = nullptr;
    decltype(&::FcPatternDestroy) FcPatternDestroy = nullptr;

    // Empty text when both libraries and every entry point were found.
    std::string load() {
        // RTLD_NOW resolves the library's own symbols at once, so a broken installation fails here
        // rather than in the middle of drawing.
        void* ttf = ::dlopen("libSDL2_ttf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        void* fc = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!ttf || !fc) {
            const char* why = ::dlerror();
            // The result must not be empty, because ready takes empty text as success; hence the
            // fixed wording when dlerror has nothing to say.
            return why ? why : "the font libraries cannot be loaded";
        }
        std::string missing;
        auto find = [&](void* lib, auto& fn, const char* name) {
            // The pointer type comes from the member passed in. Missing names are collected
            // instead of stopping at the first, so the message lists them all.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            if (!fn) missing += std::string(missing.empty() ? "" : ", ") + name;
        };
        find(ttf, TTF_Init, "TTF_Init");
        find(ttf, TTF_Quit, "TTF_Quit");
        find(ttf, TTF_OpenFontIndex, "TTF_OpenFontIndex");
        find(ttf, TTF_CloseFont, "TTF_CloseFont");
        find(ttf, TTF_SetFontStyle, "TTF_SetFontStyle");
        find(ttf, TTF_GlyphIsProvided32, "TTF_GlyphIsProvided32");
        find(ttf, TTF_SizeUTF8, "TTF_SizeUTF8");
        find(ttf, TTF_FontAscent, "TTF_FontAscent");
        find(ttf, TTF_FontDescent, "TTF_FontDescent");
        find(ttf, TTF_FontLineSkip, "TTF_FontLineSkip");
        find(ttf, TTF_RenderUTF8_Blended, "TTF_RenderUTF8_Blended");
        find(fc, FcInitLoadConfigAndFonts, "FcInitLoadConfigAndFonts");
        find(fc, FcConfigDestroy, "FcConfigDestroy");
        find(fc, FcPatternCreate, "FcPatternCreate");
        find(fc, FcPatternAddString, "FcPatternAddString");
        find(fc, FcPatternAddInteger, "FcPatternAddInteger");
        find(fc, FcPatternAddBool, "FcPatternAddBool");
        find(fc, FcConfigSubstitute, "FcConfigSubstitute");
        find(fc, FcDefaultSubstitute, "FcDefaultSubstitute");
        find(fc, FcFontMatch, "FcFontMatch");
        find(fc, FcPatternGetString, "FcPatternGetString");
        find(fc, FcPatternGetInteger, "FcPatternGetInteger");
        find(fc, FcPatternGetBool, "FcPatternGetBool");
        find(fc, FcPatternDestroy, "FcPatternDestroy");
        return missing.empty() ? std::string() : "the font libraries lack " + missing;
    }
};

// Fontconfig and SDL_ttf start on the first text, not with the renderer: reading the
// font configuration and caches is a good part of start-up, and the first frame has no text.
FontService::FontService() = default;

// Tries once per service: started_ is set before the attempt, so after a failure later calls
// return false without loading again. lib_ is filled only when every entry point was found. A
// failed TTF_Init does not make this false; it only keeps open from opening fonts.
bool FontService::ready() const {
    if (!started_) {
        started_ = true;
        auto lib = std::make_unique<Lib>();
        if (!lib->load().empty()) return false;  // no fonts: rough metrics, no text drawn
        lib_ = std::move(lib);
        config_ = lib_->FcInitLoadConfigAndFonts();
        ttfReady_ = lib_->TTF_Init() == 0;  // counted by SDL_ttf: each service keeps its own hold
    }
    return config_ != nullptr;
}

// The order matters: fonts are closed while SDL_ttf is still running, then its hold is given back.
// Entries in open_ exist only if match found a file, which means that lib_ is set.
FontService::~FontService() {
    for (auto& [key, font] : open_) lib_->TTF_CloseFont(font);
    open_.clear();
    if (ttfReady_) lib_->TTF_Quit();
    if (config_) lib_->FcConfigDestroy(config_);
}

// Fontconfig answers with its nearest face, so an unknown family usually gives some other family's
// file rather than nothing. An empty file name means no match or no libraries.
FontService::FaceFile FontService::match(const std::string& family, bool bold) const {
    FaceFile face;
    if (!ready()) return face;
    FcPattern* pattern = lib_->FcPatternCreate();
    lib_->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    lib_->FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Only scalable faces will do, as open asks for arbitrary pixel sizes.
    lib_->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitutions before a match; they apply the configuration's aliases
    // and rules and fill in the properties left unset.
    lib_->FcConfigSubstitute(config_, pattern, FcMatchPattern);
    lib_->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = lib_->FcFontMatch(config_, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR;
        if (lib_->FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the found pattern, so it is copied before that pattern is
            // destroyed below.
            face.file = reinterpret_cast<const char*>(file);
            // One file can hold several faces (a font collection), so the index is part of a
            // face's identity.
            if (lib_->FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
            // A family without a bold face is matched as its regular one; the configuration
            // then reports the asked-for weight and asks for emboldening instead.
            FcBool embolden = FcFalse;
            const bool synthetic =
                lib_->FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
            if (lib_->FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch)
                face.fakeBold = bold && (weight < FC_WEIGHT_DEMIBOLD || synthetic);
        }
        lib_->FcPatternDestroy(found);
    }
    lib_->FcPatternDestroy(pattern);
    return face;
}

// The order of the result is the order in which fontFor tries the faces. The reference stays good
// when other chains are added, since a std::map does not move its entries and nothing here erases
// them.
const std::vector<FontService::FaceFile>& FontService::chain(const std::string& family, bool bold) const {
    const auto key = std::make_pair(family, bold);
    auto it = chains_.find(key);
    if (it != chains_.end()) return it->second;
    std::vector<FaceFile> faces;
    // With an empty family the first two names are equal, and the duplicate check leaves one face
    // for them. The same check drops a family that fontconfig answered with a face already listed.
    for (const std::string& name : {family.empty() ? std::string(kDefaultFamily) : family,
                                    std::string(kDefaultFamily), std::string(kJapaneseFamily)}) {
        FaceFile f = match(name, bold);
        if (f.file.empty()) continue;
        if (std::find(faces.begin(), faces.end(), f) == faces.end()) faces.push_back(f);
    }
    // An empty chain is stored too, so a family without any match is not searched again.
    return chains_[key] = faces;
}

// fakeBold is part of the key through FaceFile. It must be, because the style is set on the handle
// itself: plain and emboldened text need separate handles of the same file.
TTF_Font* FontService::open(const FaceFile& face, int pixelSize) const {
    const auto key = std::make_pair(face, pixelSize);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    // SDL_ttf counts points at 72 to the inch, so here one point is one pixel.
    TTF_Font* font = ttfReady_ ? lib_->TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index) : nullptr;
    if (font && face.fakeBold) lib_->TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    open_[key] = font;  // a face that fails stays null and is not retried
    return font;
}

bool FontService::hasFonts() const {
    for (const FaceFile& f : chain("", false))
        if (open(f, 16)) return true;
    return false;
}

// Gives the first font that has the character. When none has it, the first font is used and draws
// its own sign for a missing glyph. The list must not be empty.
int FontService::fontFor(const std::vector<TTF_Font*>& fonts, char32_t c) const {
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (lib_->TTF_GlyphIsProvided32(fonts[i], Uint32(c))) return int(i);
    return 0;
}

// Splits the text into runs of one font each and adds up their advances.
int FontService::lineWidth(const std::vector<TTF_Font*>& fonts, const std::u32string& text) const {
    // Whole runs are measured, not single characters, so kerning inside a run counts. If only the
    // second font has the middle character of "aあb", there are three runs.
    int total = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const int f = fontFor(fonts, text[i]);
        std::size_t j = i + 1;
        while (j < text.size() && fontFor(fonts, text[j]) == f) ++j;
        int w = 0, h = 0;
        if (lib_->TTF_SizeUTF8(fonts[std::size_t(f)], encodeUtf8(text.substr(i, j - i)).c_str(), &w, &h) == 0) total += w;
        i = j;
    }
    return total;
}

FontService::Layout FontService::layout(const std::string& text, const TextStyle& style, float scale) const {
    // The last layout holds raw pointers to these fonts, so it must be dropped along with them.
    // This happens before any font is looked up, so the layout returned by this call stays usable;
    // one kept by a caller across a later call may not.
    if (open_.size() > 96) {  // many sizes over time: start afresh rather than grow
        for (auto& [key, font] : open_) lib_->TTF_CloseFont(font);
        open_.clear();
        last_.valid = false;
    }
    LastLayout& l = last_;
    // Anything that layoutAfresh reads must be compared here and stored below; otherwise a changed
    // style would get the old layout.
    if (l.valid && l.text == text && l.font == style.font && l.bold == style.bold && l.size == style.size &&
        l.wrapWidth == style.wrapWidth && l.scale == scale && l.align == style.align)
        return l.layout;
    l.layout = layoutAfresh(text, style, scale);
    l.text = text;
    l.font = style.font;
    l.bold = style.bold;
    l.size = style.size;
    l.wrapWidth = style.wrapWidth;
    l.scale = scale;
    l.align = style.align;
    l.valid = true;
    return l.layout;
}

FontService::Layout FontService::layoutAfresh(const std::string& text, const TextStyle& style, float scale) const {
    Layout out;
    // Rounded to whole pixels and at least 1: size 15 at scale 1.5 is 22.5 and opens at 23.
    const int px = std::max(1, int(std::lround(style.size * scale)));
    // Faces that fail to open are left out, so the list holds no null pointers and its first font
    // may be a fallback.
    for (const FaceFile& face : chain(style.font, style.bold))
        if (TTF_Font* f = open(face, px)) out.fonts.push_back(f);
    if (out.fonts.empty()) return out;

    int descent = 0;
    for (TTF_Font* f : out.fonts) {
        // All lines share the largest ascent and descent of the chain, so a fallback glyph does
        // not change the spacing. SDL_ttf gives the descent as a negative number, hence the sign.
        // Ascents 19 and 21 with descents -5 and -4 make a line at least 21 + 5 = 26 high, even if
        // the first font's line skip is 24.
        out.ascent = std::max(out.ascent, lib_->TTF_FontAscent(f));
        descent = std::max(descent, -lib_->TTF_FontDescent(f));
    }
    out.lineHeight = std::max(lib_->TTF_FontLineSkip(out.fonts[0]), out.ascent + descent);

    std::u32string all = decodeUtf8(text);
    // This has to come before the filter below, which drops control characters and would take the
    // tabs with them.
    for (char32_t& c : all)
        if (c == '\t') c = ' ';
    const float wrapPx = style.wrapWidth > 0 ? style.wrapWidth * scale : 0;

    // Starting with one paragraph makes empty text one blank line, and "a" followed by a newline
    // two lines. Carriage returns are dropped, so a CR LF pair counts as one break.
    std::vector<std::u32string> paragraphs(1);
    for (char32_t c : all) {
        if (c == '\n') paragraphs.emplace_back();
        else if (c != '\r' && (c >= 0x20 || c == 0x3000)) paragraphs.back() += c;
    }
    auto push = [&](const std::u32string& s) {
        Line l;
        // Trimmed before measuring, so unseen trailing spaces do not push centred or right-aligned
        // text aside.
        l.text = trimRight(s);
        l.width = lineWidth(out.fonts, l.text);
        out.lines.push_back(std::move(l));
    };
    for (const std::u32string& para : paragraphs) {
        if (wrapPx <= 0) {
            push(para);
            continue;
        }
        std::u32string line;
        for (const auto& tok : breakTokens(para)) {
            const std::u32string candidate = line + tok;
            // A token always goes onto an empty line, however wide; the loop below then cuts it.
            // The fit is judged without trailing spaces, so a space may hang over the edge without
            // forcing a break.
            if (line.empty() || lineWidth(out.fonts, trimRight(candidate)) <= wrapPx) line = candidate;
            else {
                push(line);
                line = tok;
            }
            // a word wider than the whole line is broken between characters
            while (line.size() > 1 && lineWidth(out.fonts, trimRight(line)) > wrapPx) {
                // At least one character is taken each time, so the loop ends even if a single
                // glyph is wider than the line. With characters 10 pixels wide and a limit of 45,
                // a word of ten is cut into 4 and 4, and the last 2 stay in line for the next
                // token to join.
                std::size_t fit = 1;
                while (fit + 1 < line.size() && lineWidth(out.fonts, line.substr(0, fit + 1)) <= wrapPx) ++fit;
                // Met when one character that is too wide is followed only by spaces: cutting
                // after it would add a blank line.
                if (fit >= trimRight(line).size()) break;
                push(line.substr(0, fit));
                line = line.substr(fit);
            }
        }
        // Also gives an empty paragraph its blank line, since it has no tokens.
        push(line);
    }
    for (const Line& l : out.lines) out.width = std::max(out.width, l.width);
    // A wrapped block takes the full wrap width even if its lines are shorter, so alignment works
    // against the column and not against the longest line.
    if (wrapPx > 0) out.width = int(std::ceil(wrapPx));
    out.height = int(out.lines.size()) * out.lineHeight;
    return out;
}

std::vector<std::string> FontService::lines(const std::string& text, const TextStyle& style) const {
    std::vector<std::string> out;
    for (const Line& l : layout(text, style, scale_).lines) out.push_back(encodeUtf8(l.text));
    return out;
}

// Lays out in pixels and divides by the scale: two lines of 27 pixels at scale 2 are 27 units
// high. Wrapped text reports the wrap width itself, not the rounded-up pixel width.
Vec2 FontService::measure(const std::string& text, const TextStyle& style) const {
    const Layout l = layout(text, style, scale_);
    if (l.fonts.empty()) {
        // no font on the system: a rough size keeps layouts sane
        const float w = 0.55f * style.size * float(decodeUtf8(text).size());
        // Ten characters at size 20 are taken as 110 x 24. The height is that of one line,
        // whatever the text.
        return {style.wrapWidth > 0 ? style.wrapWidth : w, 1.2f * style.size};
    }
    const float w = style.wrapWidth > 0 ? style.wrapWidth : float(l.width) / scale_;
    return {w, float(l.height) / scale_};
}

SDL_Surface* FontService::render(const std::string& text, const TextStyle& style, float scale) const {
    const Layout l = layout(text, style, scale);
    // Unwrapped text of blanks alone has width 0 and gives no surface.
    if (l.fonts.empty() || l.width <= 0 || l.height <= 0) return nullptr;
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!block) return nullptr;
    SDL_FillRect(block, nullptr, 0x00FFFFFF);  // white, fully transparent
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t li = 0; li < l.lines.size(); ++li) {
        const Line& line = l.lines[li];
        int x = 0;
        // In a block 200 wide, a line of 150 starts at 25 when centred and at 50 when
        // right-aligned.
        if (style.align == TextAlign::Center) x = (l.width - line.width) / 2;
        else if (style.align == TextAlign::Right) x = l.width - line.width;
        const int top = int(li) * l.lineHeight;
        std::size_t i = 0;
        while (i < line.text.size()) {
            // The split into runs must stay the same as in lineWidth, or the drawn text would not
            // match the width used for wrapping and alignment.
            const int fi = fontFor(l.fonts, line.text[i]);
            std::size_t j = i + 1;
            while (j < line.text.size() && fontFor(l.fonts, line.text[j]) == fi) ++j;
            TTF_Font* font = l.fonts[std::size_t(fi)];
            const std::string run = encodeUtf8(line.text.substr(i, j - i));
            int advance = 0, h = 0;
            lib_->TTF_SizeUTF8(font, run.c_str(), &advance, &h);
            SDL_Surface* glyphs = lib_->TTF_RenderUTF8_Blended(font, run.c_str(), white);
            // The copy loop reads 32-bit pixels with alpha in the top byte, so other formats are
            // converted first. If that fails the run is left out, but x still moves on by its
            // advance.
            if (glyphs && glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(glyphs);
                glyphs = converted;
            }
            if (glyphs) {
                // runs of different fonts share one baseline; coverage is joined by maximum
                const int oy = top + l.ascent - lib_->TTF_FontAscent(font);
                SDL_LockSurface(glyphs);
                SDL_LockSurface(block);
                for (int gy = 0; gy < glyphs->h; ++gy) {
                    const int by = oy + gy;
                    // Rows and columns outside the block are skipped: a glyph may overhang, and a
                    // line wider than the block starts at a negative x when centred.
                    if (by < 0 || by >= block->h) continue;
                    // The pitch is in bytes, so the row is found with a byte pointer before the
                    // cast to pixels.
                    const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyphs->pixels) + gy * glyphs->pitch);
                    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(block->pixels) + by * block->pitch);
                    for (int gx = 0; gx < glyphs->w; ++gx) {
                        const int bx = x + gx;
                        if (bx < 0 || bx >= block->w) continue;
                        // The larger coverage wins where runs overlap, so the clear margin of one
                        // does not erase its neighbour: 200 over 120 stays 200, where a sum would
                        // overflow the byte.
                        const Uint32 a = std::max(src[gx] >> 24, dst[bx] >> 24);
                        dst[bx] = a << 24 | 0x00FFFFFF;
                    }
                }
                SDL_UnlockSurface(block);
                SDL_UnlockSurface(glyphs);
                SDL_FreeSurface(glyphs);
            }
            x += advance;
            i = j;
        }
    }
    return block;
}

}  // namespace engine
