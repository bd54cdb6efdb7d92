// The same lines of the game in all seven languages, drawn with the game's fonts: every
// line shows real glyphs (Cyrillic and Japanese included) and the sheet is kept for review.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "app/library-settings.hpp"
#include "engine/render/display.hpp"
#include "i18n/library-translator.hpp"
#include "tests/app/temp-dir.hpp"

using namespace tilsora;

namespace {

// Counts pixels of a surface region that differ clearly from the background colour.
int inkIn(SDL_Surface* s, int x0, int y0, int x1, int y1, Uint32 background) {
    // Both ranges are clipped to the surface, so a box that runs past the right edge is counted up
    // to that edge, and an empty box gives 0.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
            // pitch is the row length in bytes and can include padding, so pitch / 4 steps over
            // whole 32-bit pixels; the surface must have four bytes per pixel.
            const Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            if (p != background) ++n;
        }
    return n;
}

}  // namespace

TEST(SevenLanguages, EveryLanguageDrawsRealGlyphs) {
    const std::vector<std::string> keys = {"General_Cancel", "EndGame_TotalScore", "EndGame_NewRecord",
                                           "EndGame_TryAgain"};
    const float rowHeight = 40, width = 1100;
    // Seven rows of 40 make 280, which is the pixel height too, so layout units and pixels are one
    // to one and the readback below can reuse layout coordinates.
    auto renderer = engine::Renderer::createOffscreen(engine::ViewTransform::fit(width, 7 * rowHeight, 1100, 280));
    ASSERT_TRUE(renderer);
    engine::Display display(*renderer);
    auto root = display.newGroup();
    auto bg = display.newRect(width, 7 * rowHeight, {40, 30, 20, 255});
    bg->setReferencePoint(engine::ReferencePoint::TopLeft);
    root->insert(bg);

    std::vector<std::shared_ptr<engine::Text>> lines;
    for (int language = 1; language <= 7; ++language) {
        // A new directory per language keeps one round's stored choice out of the next.
        testing_support::TempDir dir;
        Settings settings(dir.path, dir.path);
        settings.set("settings", "language", language);
        Translator translator(settings, {}, "en");
        translator.load();
        ASSERT_EQ(translator.getLanguageNumber(), language);
        std::string line;
        for (const auto& key : keys) {
            const std::string text = translator.getString(key);
            // The not-found text would draw as ink too, so a missing entry has to stop the test
            // here.
            ASSERT_NE(text, Translator::notFound) << key;
            line += (line.empty() ? "" : "  |  ") + text;
        }
        engine::TextStyle style;
        style.size = 20;
        style.bold = true;
        auto t = display.newText(line, style);
        t->setReferencePoint(engine::ReferencePoint::CenterLeft);
        t->x = 10;
        t->y = rowHeight * (language - 1) + rowHeight / 2;
        root->insert(t);
        lines.push_back(t);
    }
    renderer->draw(*root);
    const std::string sheet = std::string(TILSORA_BINARY_DIR) + "/seven-languages.png";
    ASSERT_TRUE(renderer->screenshot(sheet));

    SDL_Surface* loaded = IMG_Load(sheet.c_str());
    ASSERT_NE(loaded, nullptr);
    // IMG_Load takes the pixel format from the file, while inkIn needs 32-bit pixels.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    // The corner pixel shows only the rectangle, since the text starts at x = 10.
    const Uint32 background = static_cast<Uint32*>(s->pixels)[0];
    for (int language = 1; language <= 7; ++language) {
        const auto& t = lines[language - 1];
        EXPECT_GT(t->width, 100) << "language " << language;
        const int y0 = int(rowHeight * (language - 1)), y1 = int(rowHeight * language);
        // Glyph strokes cover a fair share of the line's box; a missing font draws nothing.
        EXPECT_GT(inkIn(s, 10, y0, 10 + int(t->width), y1, background), int(t->width) * 3)
            << "language " << language;
    }
    SDL_FreeSurface(s);
}
