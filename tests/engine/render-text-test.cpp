#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <functional>

#include "engine/render/display.hpp"
#include "engine/render/fonts.hpp"
#include "engine/render/text-cache.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// Counts the pixels with some red, green or blue after drawing s centred in the content area.
// Alpha is ignored, so the black background adds nothing to the count.
int inkOf(Renderer& r, const std::string& s, Color color = {255, 255, 255, 255}, bool bold = false) {
    Display display(r);
    TextStyle style;
    style.size = 20;
    style.bold = bold;
    style.color = color;
    auto t = display.newText(s, style);
    t->x = r.view().contentWidth / 2;
    t->y = r.view().contentHeight / 2;
    r.draw(*t);
    return read(r).count([](Rgba c) { return c.r + c.g + c.b > 0; });
}

}  // namespace

TEST(RenderText, LatinCyrillicAndJapaneseAllLeaveInk) {
    auto r = offscreen(300, 100, 600, 200);
    for (const char* s : {"Puzzle", "Головоломка", "日本語", "Mix 日本 ok"}) EXPECT_GT(inkOf(*r, s), 100) << s;
    EXPECT_EQ(inkOf(*r, ""), 0);
}

TEST(RenderText, JapaneseFallsBackToAFontThatHasTheGlyphs) {
    auto r = offscreen(300, 100, 600, 200);
    auto metrics = r->textMetrics();
    TextStyle style;
    style.size = 20;
    // without a fallback the missing glyphs would all be one box of the same width
    const float jp = metrics->measure("日本語", style).x;
    // Three full-width glyphs at size 20 come to about 60, so the width must fall between 48 and
    // 72.
    EXPECT_GT(jp, 2.4f * style.size);
    EXPECT_LT(jp, 3.6f * style.size);
}

// Bold kana come from a fallback family without a bold face: they are emboldened like the
// bold Latin beside them, not left regular.
TEST(RenderText, BoldTextIsBoldInEveryScript) {
    auto r = offscreen(300, 100, 600, 200);
    const Color white{255, 255, 255, 255};
    for (const char* s : {"Puzzle 123", "Головоломка", "ひらがな", "カタカナ"}) {
        const int regular = inkOf(*r, s, white, false), bold = inkOf(*r, s, white, true);
        // Integer arithmetic: 1000 regular pixels call for more than 1100 bold ones. An unchanged
        // face would give equal counts and fail.
        EXPECT_GT(bold, regular * 11 / 10) << s << ": " << regular << " regular, " << bold << " bold";
    }
}

TEST(RenderText, MeasureGrowsWithTextSizeAndWrapping) {
    auto r = offscreen(480, 320, 960, 640);
    auto m = r->textMetrics();
    TextStyle s;
    s.size = 16;
    const Vec2 one = m->measure("Hello", s), two = m->measure("Hello, world", s);
    EXPECT_GT(one.x, 0);
    EXPECT_GT(two.x, one.x);
    EXPECT_FLOAT_EQ(one.y, two.y);
    TextStyle big = s;
    big.size = 32;
    EXPECT_GT(m->measure("Hello", big).x, 1.8f * one.x);
    TextStyle bold = s;
    bold.bold = true;
    EXPECT_GT(m->measure("Hello, world", bold).x, two.x);

    TextStyle wrapped = s;
    wrapped.wrapWidth = 100;
    const Vec2 w = m->measure("the quick brown fox jumps over the lazy dog", wrapped);
    EXPECT_FLOAT_EQ(w.x, 100);  // a wrapped block is as wide as its wrap width
    // one.y is the height of a single line, so this asks for at least three lines.
    EXPECT_GE(w.y, 3 * one.y);
    // Japanese has no spaces: it breaks between characters
    const Vec2 jp = m->measure("日本語のテキストは空白なしで折り返されます", wrapped);
    EXPECT_GE(jp.y, 3 * one.y);
    // explicit line breaks count even without wrapping
    EXPECT_FLOAT_EQ(m->measure("a\nb\nc", s).y, 3 * one.y);
}

TEST(RenderText, ColourTintsTheGlyphsAndAlignmentMovesThem) {
    auto r = offscreen(200, 100, 400, 200);
    Display display(*r);
    EXPECT_GT(inkOf(*r, "Red", {255, 0, 0, 255}), 50);
    // Reads the picture inkOf left in the renderer, with no draw in between.
    EXPECT_EQ(read(*r).count([](Rgba c) { return c.g > 0 || c.b > 0; }), 0);

    // Gives the mean column of the lit pixels, in output pixels. Content 200 wide is drawn 400
    // wide, so the 180-wide box centred on 100 spans pixels 20 to 380.
    auto inkCentreX = [&](TextAlign align) {
        TextStyle s;
        s.size = 16;
        s.wrapWidth = 180;
        s.align = align;
        auto t = display.newText("ab", s);
        t->x = 100;
        t->y = 50;
        r->draw(*t);
        const Pixels p = read(*r);
        long long sum = 0, n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (!p.isBlack(x, y)) { sum += x; ++n; }
        return n ? float(sum) / float(n) : -1.0f;
    };
    const float left = inkCentreX(TextAlign::Left), centre = inkCentreX(TextAlign::Center),
                right = inkCentreX(TextAlign::Right);
    EXPECT_LT(left, 60);
    EXPECT_NEAR(centre, 200, 8);
    EXPECT_GT(right, 340);
}

TEST(RenderText, UnknownFamilyAndBrokenUtf8DoNotFail) {
    auto r = offscreen(200, 100, 400, 200);
    Display display(*r);
    TextStyle s;
    s.font = "No Such Family At All";
    s.size = 18;
    // The bytes FF and FE can't occur in valid UTF-8; the readable part must still be measured and
    // drawn.
    auto t = display.newText("Still here \xff\xfe", s);
    EXPECT_GT(t->width, 0);
    t->x = 100;
    t->y = 50;
    r->draw(*t);
    EXPECT_GT(read(*r).count([](Rgba c) { return c.r > 0; }), 50);
}

// Wrapped lines break where the Unicode rules let them, in every script: Japanese between
// characters but never before a closing mark ("。", "、", "）"), words with spaces between
// words, and the lines joined again give back the text.
TEST(RenderText, WrappedLinesNeverStartWithAClosingMarkAndKeepWordsWhole) {
    FontService fonts;
    if (!fonts.hasFonts()) GTEST_SKIP() << "no fonts on this machine";
    TextStyle s;
    s.size = 16;
    struct Case {
        const char* text;
        bool spaces;  // a script written with spaces: lines end between words
    } cases[] = {
        {"このレベルでは、ピースは最初から回転しています。ピースをタップすると回転します。", false},
        {"写真を選んでください。（アルバム、カメラ）、または画像をここにドロップしてください。", false},
        {"the quick brown fox jumps over the lazy dog, and then it rests.", true},
        {"Tippe auf ein Teil, um es zu drehen: die Teile sind anfangs gedreht.", true},
    };
    const std::u32string closing = U"。、）！？";
    for (const Case& c : cases) {
        // narrow enough for many lines, wide enough for every word and for a character with
        // the marks that close after it (a narrower line must break inside them)
        for (float wrap = c.spaces ? 110 : 80; wrap <= 260; wrap += 7) {
            s.wrapWidth = wrap;
            const std::vector<std::string> lines = fonts.lines(c.text, s);
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(wrap));
            ASSERT_GE(lines.size(), 1u);
            std::string joined;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::u32string line = decodeUtf8(lines[i]);
                ASSERT_FALSE(line.empty());
                if (i > 0) {
                    EXPECT_EQ(closing.find(line.front()), std::u32string::npos) << "line " << i << ": " << lines[i];
                }
                joined += lines[i];
                if (c.spaces && i + 1 < lines.size()) joined += " ";
            }
            EXPECT_EQ(joined, c.text);
        }
    }
}

// Blocks are kept by everything that changes their pixels: each such change is a block of
// its own, the same text and style is found again, and a size that is not a number does
// not make a new block every frame.
TEST(TextCache, EachStyleThatChangesPixelsHasABlockOfItsOwn) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        TextCache cache(renderer, std::make_shared<FontService>());
        TextStyle base;
        base.size = 12;
        const TextCache::Entry* first = cache.get("Ab", base, 1, 1);
        EXPECT_EQ(cache.get("Ab", base, 1, 2), first);
        EXPECT_EQ(cache.count(), 1);
        const std::vector<std::function<void(std::string&, TextStyle&, float&)>> changes = {
            [](std::string& t, TextStyle&, float&) { t = "Ab "; },
            [](std::string&, TextStyle& s, float&) { s.bold = true; },
            [](std::string&, TextStyle& s, float&) { s.size = 12.5f; },
            [](std::string&, TextStyle& s, float&) { s.wrapWidth = 40; },
            [](std::string&, TextStyle& s, float&) { s.align = TextAlign::Right; },
            [](std::string&, TextStyle& s, float&) { s.font = "Serif"; },
            [](std::string&, TextStyle&, float& scale) { scale = 2; },
        };
        int expected = 1;
        for (const auto& change : changes) {
            std::string text = "Ab";
            TextStyle style = base;
            float scale = 1;
            change(text, style, scale);
            cache.get(text, style, scale, 3);
            cache.get(text, style, scale, 4);
            EXPECT_EQ(cache.count(), ++expected);
        }
        // the colour is not part of the key: blocks are tinted when drawn
        TextStyle red = base;
        red.color = Color{255, 0, 0, 255};
        EXPECT_EQ(cache.get("Ab", red, 1, 5), first);
        TextStyle odd = base;
        odd.size = std::nanf("");
        cache.get("Ab", odd, 1, 6);
        cache.get("Ab", odd, 1, 7);
        EXPECT_EQ(cache.count(), expected + 1);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
