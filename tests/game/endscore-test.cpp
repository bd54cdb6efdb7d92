// The end-of-game overlay above a real finished game: its score lines and their reveal,
// the panel in both layouts, replay, the way back to the menu, the rating prompt's timing
// and the saved picture of the assembled board.
#include "game-scene-rig.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "app/library-reloadScene.hpp"
#include "engine/native/native-doubles.hpp"
#include "game/game-controls.hpp"
#include "game/game-endscore.hpp"
#include "game/library-stars.hpp"
#include "i18n/library-translator.hpp"
#include "progress/library-rating.hpp"
#include "ui/library-ui.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

namespace {

constexpr engine::Color kWhite{255, 255, 255, 255}, kYellow{255, 246, 0, 255}, kTotal{225, 235, 112, 255};

// A result record as the runner hands it over.
json resultRecord(int pieces, int fast, int timeBonus, bool record, int best) {
    return {{"p_score_pieces", pieces},
            {"p_score_fast", fast},
            {"p_score_finaltime", timeBonus},
            {"p_score_total", pieces + fast + timeBonus},
            {"p_savedParameters",
             {{"response", "top10"}, {"stars", 2}, {"tops", {{"score", record}, {"scoreMax", best}, {"timer", false}}}}}};
}

// A scene that stands in for the category menu where a test needs one.
class MenuStandIn : public engine::Scene {};

// The real album (a folder of the test's own) and the real address opener, whose
// "xdg-open" is a small script that writes down the address it was given; only mail
// is a stand-in.
struct EndRig {
    GameRig rig;
    GameScene* game = nullptr;
    engine::FakeMailer* mailer = nullptr;
    std::filesystem::path album, bin;

    explicit EndRig(float width = 480, float height = 320, int pixelWidth = 0, int pixelHeight = 0,
                    const std::string& language = "en", const std::string& model = engine::kDesktopModel)
        : rig(width, height, pixelWidth, pixelHeight, language, model) {
        album = rig.harness->root() / "album";
        bin = rig.harness->root() / "bin";
        std::filesystem::create_directories(bin);
        {
            std::ofstream tool(bin / "xdg-open");
            tool << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened.tmp\"\n"
                 << "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n";
        }
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        useAlbum(album);
        auto m = std::make_unique<engine::FakeMailer>();
        mailer = m.get();
        rig.app->native.mailer = std::move(m);
        rig.app->native.urls = std::make_unique<engine::DesktopUrlOpener>(bin.string());
    }
    void useAlbum(const std::filesystem::path& folder) {
        engine::DesktopPhotoConfig config;
        config.searchPath = bin.string();
        config.picturesDirectory = folder.string();
        rig.app->native.photos = std::make_unique<engine::DesktopPhotoLibrary>(config);
    }
    // The addresses the opener handed over, once its helper has run (frames pump it).
    std::string opened() {
        const auto file = bin / "opened";
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
            rig.harness->advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }
    engine::SceneManager& scenes() { return rig.app->runtime.scenes(); }
    std::string text(const char* key) const { return rig.app->translator->getString(key); }
    EndScoreScene* overlay() { return dynamic_cast<EndScoreScene*>(scenes().overlay()); }

    // A new game; one left behind (the stand-in menu keeps it) is unloaded first.
    GameScene* open(const std::string& name, const std::string& sys) {
        if (scenes().isLoaded(kGameSceneName) && scenes().currentName() != kGameSceneName) {
            scenes().removeScene(kGameSceneName);
            rig.harness->advance(20);
        }
        return rig.open(name, sys);
    }
    // The game ends with this result, as the score ends it; waits for the overlay.
    EndScoreScene* endWith(const json& result, const std::string& name = "Animals01", const std::string& sys = "resources") {
        game = open(name, sys);
        if (!game) return nullptr;
        game->objTimer()->stop();
        game->endGame(result);
        rig.until([&] { return overlay() != nullptr; }, 3000);
        return overlay();
    }
    // Every piece snapped as the spot cheat snaps one; waits for the overlay.
    EndScoreScene* finishGame(const std::string& name = "Animals01", const std::string& sys = "resources") {
        game = open(name, sys);
        if (!game) return nullptr;
        for (const PiecePtr& p : game->PieceGroup()) {
            if (p->getActiveSide() == game->sideMenu()) p->ChangeSides();
            p->moveToRightPosition();
        }
        rig.until([&] { return overlay() != nullptr; }, 10000);
        return overlay();
    }
    // Frames of 10 ms: a timer set by a timer comes due only in a later frame.
    void frames(double ms) {
        for (double done = 0; done < ms; done += 10) rig.harness->advance(10);
    }
    int visibleLines() {
        int n = 0;
        for (const auto& l : overlay()->lines()) n += l->isVisible;
        return n;
    }
};

struct Pixels {
    SDL_Surface* s = nullptr;
    explicit Pixels(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Pixels() { SDL_FreeSurface(s); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    std::array<int, 3> at(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
        return {p[0], p[1], p[2]};
    }
};

int brightness(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }

// The colour of the cell (column i, row j) of the picture below, 0-based.
engine::Vec2 centre(const engine::DisplayObject& o) {
    const engine::Bounds b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace

TEST(EndScoreLines, RecordOldBestZeroBonusesAndThousands) {
    EndRig t;
    const auto text = [&](const char* key) { return t.text(key); };
    const std::string pieces = t.text("EndGame_AmountOfPieces"), seconds = t.text("EndGame_Seconds");

    // a new record: eight lines, the last says so
    json record = resultRecord(1000, 950, 1400, true, 3350);
    record["timer"] = 4;  // the level's minutes, added by the game scene
    auto lines = endScoreLines(record, text);
    ASSERT_EQ(lines.size(), 8u);
    struct Look {
        float row, size;
        engine::Color colour;
    };
    const Look looks[] = {{0, 1, kWhite}, {1, 1, kYellow}, {2.5f, 1, kWhite}, {3.5f, 1, kYellow},
                          {5, 1, kWhite}, {6, 1, kYellow}, {8, 1.5f, kTotal}, {9.7f, 1, kWhite}, {10.7f, 1, kWhite}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_FLOAT_EQ(lines[i].row, looks[i].row);
        EXPECT_FLOAT_EQ(lines[i].size, looks[i].size);
        EXPECT_EQ(lines[i].color, looks[i].colour);
    }
    EXPECT_EQ(lines[0].text, t.text("EndGame_PiecesRight"));
    EXPECT_EQ(lines[1].text, "  50 pts x 20" + pieces + "1000");
    EXPECT_EQ(lines[2].text, t.text("EndGame_Fast"));
    EXPECT_EQ(lines[3].text, "  50 pts x 19" + pieces + "950");
    EXPECT_EQ(lines[4].text, t.text("EndGame_TimeLeft") + "4" + t.text("EndGame_Minutes"));
    EXPECT_EQ(lines[5].text, "  10 pts x 140" + seconds + "1400");
    EXPECT_EQ(lines[6].text, t.text("EndGame_TotalScore") + "3,350");
    EXPECT_EQ(lines[7].text, t.text("EndGame_NewRecord"));

    // no fast placement, past the level's time, an old best above: nine lines
    json slow = resultRecord(12000, 0, 0, false, 12345);
    slow["timer"] = 2.5;
    lines = endScoreLines(slow, text);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[3].text, "  50 pts x 0" + pieces + "0");
    EXPECT_EQ(lines[4].text, t.text("EndGame_TimeLeft") + "2.5" + t.text("EndGame_Minutes"));
    EXPECT_EQ(lines[5].text, "  10 pts x 0" + seconds + "0");
    EXPECT_EQ(lines[6].text, t.text("EndGame_TotalScore") + "12,000");
    EXPECT_EQ(lines[7].text, t.text("EndGame_OldRecord") + "12,345");
    EXPECT_EQ(lines[8].text, t.text("EndGame_TryAgain"));
    EXPECT_FLOAT_EQ(lines[8].row, 10.7f);

    // a record of 12345 itself
    lines = endScoreLines(resultRecord(11000, 1000, 345, true, 12345), text);
    EXPECT_EQ(lines[6].text, t.text("EndGame_TotalScore") + "12,345");
}

// "pts" is written in the player's language; the numbers are grouped as everywhere else.
TEST(EndScoreLines, PointsAreAbbreviatedInThePlayersLanguage) {
    const struct {
        const char* language;
        const char* points;
    } cases[] = {{"en", "pts"}, {"de", "Pkt."}, {"ru", "очк."}, {"ja", "点"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EndRig t(480, 320, 0, 0, c.language);
        const auto text = [&](const char* key) { return t.text(key); };
        const auto lines = endScoreLines(resultRecord(1000, 950, 1400, true, 3350), text);
        ASSERT_GE(lines.size(), 7u);
        const std::string pts = c.points;
        EXPECT_EQ(lines[1].text, "  50 " + pts + " x 20" + t.text("EndGame_AmountOfPieces") + "1000");
        EXPECT_EQ(lines[3].text, "  50 " + pts + " x 19" + t.text("EndGame_AmountOfPieces") + "950");
        EXPECT_EQ(lines[5].text, "  10 " + pts + " x 140" + t.text("EndGame_Seconds") + "1400");
        EXPECT_EQ(lines[6].text, t.text("EndGame_TotalScore") + "3,350");
    }
}

TEST(EndScore, RevealsTheLinesInOrderThenTheStars) {
    EndRig t;
    EndScoreScene* end = t.endWith(resultRecord(1000, 500, 1200, false, 5000));
    ASSERT_NE(end, nullptr);
    // the game's own level time in minutes (Easy: 4) and the level id come from the game
    EXPECT_EQ(end->lines()[4]->text(), t.text("EndGame_TimeLeft") + "4" + t.text("EndGame_Minutes"));
    ASSERT_EQ(end->lines().size(), 9u);
    const float u = 320 / 27.77777777777778f;
    for (std::size_t i = 0; i < 9; ++i) {
        const float size = i == 6 ? 1.5f : 1;
        EXPECT_NEAR(end->lines()[i]->style().size, size * u, 1e-3) << i + 1;
    }
    // rows: each line's top lies u times its row below the first line's top
    const float top = end->lines()[0]->contentBounds().yMin;
    for (auto [i, row] : {std::pair{1, 1.0f}, {2, 2.5f}, {6, 8.0f}, {8, 10.7f}})
        EXPECT_NEAR(end->lines()[std::size_t(i)]->contentBounds().yMin - top, row * u, 0.5) << i + 1;

    // line n shows at 200 n + 500 ms; checked halfway between reveals
    const double entered = t.rig.harness->clock().now();
    for (int shown = 0; shown <= 9; ++shown) {
        t.rig.harness->advance(entered + 600 + 200 * shown - t.rig.harness->clock().now());
        EXPECT_EQ(t.visibleLines(), shown) << "at " << 600 + 200 * shown << " ms";
    }
    // the stars: none yet at 2450 ms, the first fading in after 2500, all three by 3400
    const auto& stars = end->stars();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->shownCount(), 2);
    t.rig.harness->advance(entered + 2450 - t.rig.harness->clock().now());
    for (const auto& s : stars->children()) EXPECT_EQ(s->alpha, 0);
    t.rig.harness->advance(entered + 2700 - t.rig.harness->clock().now());
    EXPECT_GT(stars->children().at(0)->alpha, 0);
    EXPECT_EQ(stars->children().at(2)->alpha, 0);
    t.rig.harness->advance(entered + 3500 - t.rig.harness->clock().now());
    for (const auto& s : stars->children()) EXPECT_FLOAT_EQ(s->alpha, 1);
}

TEST(EndScore, PanelOverTheTrayOrAcrossTheTopOfATurnedGame) {
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "normal");
        EndRig t(480, 320, 0, 0, "en", vertical ? kTurningModel : engine::kDesktopModel);
        const float W = 480, H = 320;
        std::string name = "Animals01", sys = "resources";
        if (vertical) {
            writePicture(t.rig.harness->documentsDir(), "Mine", 640, 480);
            t.rig.app->settings->set("customRotation", "Mine_rotation", 90);
            name = "Mine", sys = "documents";
        }
        EndScoreScene* end = t.endWith(resultRecord(1000, 500, 1200, true, 2700), name, sys);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(t.game->isVertical(), vertical);
        t.rig.harness->advance(3000);
        float linesWidth = 0;
        for (const auto& l : end->lines()) linesWidth = std::max(linesWidth, l->width);
        const engine::Bounds sheet = end->panelBackground()->contentBounds();
        const engine::Vec2 replay = centre(*end->replayButton()), save = centre(*end->saveButton()),
                           forward = centre(*end->forwardButton()), stars = centre(*end->stars());
        const engine::Bounds lines = end->lines()[0]->parent()->contentBounds();
        if (!vertical) {
            // right edge at the screen's, from below the score and the clock to the bottom,
            // 1.2 times the lines wide
            EXPECT_NEAR(sheet.xMax, W, 0.5);
            const float clock = std::max(t.game->objTimer()->contentBounds().yMax, t.game->objPoints()->contentBounds().yMax);
            EXPECT_GT(sheet.yMin, clock);
            EXPECT_LT(sheet.yMin, clock + 10);
            EXPECT_NEAR(sheet.yMax, H, 0.5);
            EXPECT_NEAR(sheet.width(), 1.2f * linesWidth, 0.5);
            const float cx = W - sheet.width() / 2;
            EXPECT_NEAR((lines.xMin + lines.xMax) / 2, cx, 1.5);
            // about 0.35 of the height down, moved down if need be to keep inside the sheet
            EXPECT_GE(lines.yMin, sheet.yMin);
            EXPECT_NEAR((lines.yMin + lines.yMax) / 2, 0.35f * H, 10);
            EXPECT_NEAR(stars.x, cx, 0.5);
            EXPECT_NEAR(stars.y, 0.7f * H, 0.5);
            EXPECT_NEAR(save.x, cx, 0.5);
            EXPECT_NEAR(replay.x, cx - 0.08f * W, 0.5);
            EXPECT_NEAR(forward.x, cx + 0.08f * W, 0.5);
            for (const auto& b : {replay, save, forward}) EXPECT_NEAR(b.y, 0.85f * H, 0.5);
        } else {
            // across the top, right of the turned score and clock up to the right edge, as deep
            // as the lines are wide times 1.2
            const float column = std::max(t.game->objTimer()->contentBounds().xMax, t.game->objPoints()->contentBounds().xMax);
            EXPECT_GT(sheet.xMin, column);
            EXPECT_LT(sheet.xMin, column + 10);
            EXPECT_GE(lines.xMin, sheet.xMin);
            EXPECT_NEAR(sheet.xMax, W, 0.5);
            EXPECT_NEAR(sheet.yMin, 0, 0.5);
            EXPECT_NEAR(sheet.height(), 1.2f * linesWidth, 0.5);
            // turned: what lies lower in the panel lies further right, the buttons run upwards
            EXPECT_LT((lines.xMin + lines.xMax) / 2, stars.x);
            EXPECT_NEAR(stars.x, W / 2 - H / 2 + 0.7f * H, 0.5);
            EXPECT_NEAR(save.x, W / 2 - H / 2 + 0.62f * W, 0.5);
            EXPECT_NEAR(save.y, sheet.height() / 2, 0.5);
            EXPECT_NEAR(replay.y, save.y + 0.08f * W, 0.5);
            EXPECT_NEAR(forward.y, save.y - 0.08f * W, 0.5);
        }
        // on screen the sheet darkens what lies under it and nothing beside it
        const std::string before = (t.rig.harness->temporaryDir() / "under.png").string(),
                          after = (t.rig.harness->temporaryDir() / "over.png").string();
        ASSERT_TRUE(t.rig.harness->screenshot(after));
        end->panel()->isVisible = false;
        t.rig.harness->advance(20);
        ASSERT_TRUE(t.rig.harness->screenshot(before));
        Pixels a(after), b(before);
        ASSERT_TRUE(a.s && b.s);
        const int inX = int(sheet.xMin + 3), inY = int(sheet.yMax - 3);
        EXPECT_LT(brightness(a.at(inX, inY)), 0.7 * brightness(b.at(inX, inY)));
        const int outX = vertical ? int(W / 2) : int(sheet.xMin - 3), outY = vertical ? int(sheet.yMax + 3) : int(H / 2);
        EXPECT_NEAR(brightness(a.at(outX, outY)), brightness(b.at(outX, outY)), 6);
    }
}

TEST(EndScore, SheetRunsTheWholeHeightOfAScreenTallerThanTheContent) {
    // 512 x 320 content on a 4:3 screen: a band of 32 units above and below it.
    EndRig t(512, 320, 512, 384);
    EndScoreScene* end = t.endWith(resultRecord(1000, 500, 1200, true, 2700));
    ASSERT_NE(end, nullptr);
    t.rig.harness->advance(3000);
    const engine::Bounds sheet = end->panelBackground()->contentBounds();
    EXPECT_GT(sheet.yMin, t.game->objTimer()->contentBounds().yMax);  // the clock stays in sight
    EXPECT_NEAR(sheet.yMax, 352, 0.5);
    EXPECT_NEAR(sheet.xMax, 512, 0.5);
    // what the sheet holds keeps its place in the content area
    EXPECT_NEAR(centre(*end->stars()).y, 0.7f * 320, 0.5);
    EXPECT_NEAR(centre(*end->saveButton()).y, 0.85f * 320, 0.5);
    // on screen the bands under the sheet are darkened too, up to the window's edges
    const std::string over = (t.rig.harness->temporaryDir() / "over.png").string(),
                      under = (t.rig.harness->temporaryDir() / "under.png").string();
    ASSERT_TRUE(t.rig.harness->screenshot(over));
    end->panel()->isVisible = false;
    t.rig.harness->advance(20);
    ASSERT_TRUE(t.rig.harness->screenshot(under));
    Pixels a(over), b(under);
    ASSERT_TRUE(a.s && b.s);
    ASSERT_EQ(a.s->h, 384);
    const int x = int(sheet.xMax - 3);
    for (const int y : {200, 368, 382}) {
        SCOPED_TRACE(y);
        EXPECT_LT(brightness(a.at(x, y)), 0.7 * brightness(b.at(x, y)));
    }
}

// In every language the sheet leaves the finished game's score and clock in sight and holds
// all its lines: long lines are drawn smaller rather than widen it past the screen.
class EndSheetInEveryLanguage : public ::testing::TestWithParam<const char*> {};

TEST_P(EndSheetInEveryLanguage, KeepsClearOfTheScoreAndClockAndHoldsItsLines) {
    const std::string language = GetParam();
    for (const auto& [w, h, pw, ph] : {std::tuple{570.0f, 320.0f, 1280, 720}, std::tuple{512.0f, 320.0f, 1024, 768}}) {
            SCOPED_TRACE(language + " " + std::to_string(pw));
            EndRig t(w, h, pw, ph, language);
            // a large old best and no record: the longest lines there are
            EndScoreScene* end = t.endWith(resultRecord(3000, 2950, 2140, false, 1234567));
            ASSERT_NE(end, nullptr);  // the sheet's lines are laid out, hidden, from the start
            const engine::Bounds sheet = end->panelBackground()->contentBounds();
            for (const engine::DisplayObject* o : {static_cast<const engine::DisplayObject*>(t.game->objPoints().get()),
                                                   static_cast<const engine::DisplayObject*>(t.game->objTimer().get())}) {
                const engine::Bounds b = o->contentBounds();
                const bool apart = b.xMax <= sheet.xMin || sheet.xMax <= b.xMin || b.yMax <= sheet.yMin || sheet.yMax <= b.yMin;
                EXPECT_TRUE(apart) << o->name << " " << b.xMin << "," << b.yMin << " " << b.xMax << "," << b.yMax
                                   << " under the sheet " << sheet.xMin << "," << sheet.yMin;
            }
            EXPECT_GE(sheet.xMin, float(t.rig.app->globals.LEFT_X));
            for (const auto& l : end->lines()) {
                const engine::Bounds b = l->contentBounds();
                EXPECT_GE(b.xMin, sheet.xMin) << l->text();
                EXPECT_LE(b.xMax, sheet.xMax) << l->text();
                EXPECT_GE(b.yMin, sheet.yMin) << l->text();
                EXPECT_LE(b.yMax, centre(*end->stars()).y) << l->text();
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Languages, EndSheetInEveryLanguage, ::testing::Values("en", "de", "fr", "es", "pt", "ru", "ja"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(EndScore, ReplayBuildsTheSamePictureAnewThroughTheReloadScene) {
    EndRig t;
    EndScoreScene* end = t.endWith(resultRecord(1000, 500, 1200, true, 2700));
    ASSERT_NE(end, nullptr);
    t.rig.harness->advance(2500);
    t.rig.tapCentre(*end->replayButton());
    t.rig.harness->advance(20);
    EXPECT_EQ(t.rig.events("Finished puzzle"),
              (std::vector<json>{{{"img", "Animals01"}, {"timer", 1200}, {"score", 2700}, {"diff", kEasyId}}}));
    EXPECT_EQ(t.rig.events("Replay"), (std::vector<json>{{{"img", "Animals01"}, {"type", "endOfGame"}}}));
    EXPECT_EQ(t.scenes().currentName(), kReloadSceneName);
    EXPECT_EQ(t.scenes().overlayName(), "");
    t.rig.until([&] { return t.scenes().currentName() == kGameSceneName && !t.scenes().busy(); }, 3000);
    GameScene* fresh = t.rig.scene();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->imageCode(), "Animals01");
    EXPECT_TRUE(fresh->gameOn());
    EXPECT_TRUE(fresh->groupButtoms()->isVisible);
    EXPECT_EQ(fresh->objPoints()->piecesPlaced(), 0);
    EXPECT_LT(fresh->objTimer()->getMasterTimer(), 1000);
    EXPECT_EQ(t.rig.events("Finished puzzle").size(), 1u);
}

TEST(EndScore, ForwardButtonAndBackKeyGoToTheMenu) {
    for (const bool byKey : {false, true})
        for (const bool menu : {true, false}) {
            SCOPED_TRACE(std::string(byKey ? "back key" : "forward button") + (menu ? ", stand-in menu" : ", the real menu"));
            EndRig t;
            if (menu) t.scenes().registerScene("game-pickPuzzle", [] { return std::make_unique<MenuStandIn>(); });
            EndScoreScene* end = t.endWith(resultRecord(1000, 0, 0, false, 3000));
            ASSERT_NE(end, nullptr);
            t.rig.harness->advance(1000);
            if (byKey) {
                // not from under an alert: that is answered first
                t.rig.app->runtime.alerts().show("Tilsora", "?", {"Ok"}, nullptr);
                t.rig.harness->key("back");
                t.rig.harness->advance(20);
                EXPECT_EQ(t.scenes().overlay(), end);
                t.rig.harness->answer(1);
                t.rig.harness->key("back");
            } else {
                t.rig.tapCentre(*end->forwardButton());
            }
            t.rig.harness->advance(20);
            EXPECT_EQ(t.rig.events("Finished puzzle"),
                      (std::vector<json>{{{"img", "Animals01"}, {"timer", 0}, {"score", 1000}, {"diff", kEasyId}}}));
            EXPECT_TRUE(t.rig.events("Replay").empty());
            t.rig.until([&] { return !t.scenes().busy() && t.scenes().currentName() != kReloadSceneName; }, 3000);
            EXPECT_EQ(t.scenes().overlayName(), "");
            EXPECT_EQ(t.scenes().currentName(), "game-pickPuzzle");
        }
}

TEST(EndScore, RatingPromptOnlyForEndScreensStillShownAfter3400ms) {
    EndRig t;
    t.scenes().registerScene("game-pickPuzzle", [] { return std::make_unique<MenuStandIn>(); });
    Settings& store = *t.rig.app->settings;
    // Plays a game to its end screen and leaves it after `stayMs`.
    auto game = [&](double stayMs) {
        EndScoreScene* end = t.endWith(resultRecord(1000, 0, 0, false, 3000));
        ASSERT_NE(end, nullptr);
        t.rig.harness->advance(stayMs);
        if (t.rig.harness->pendingAlerts().empty()) end->toMenu();
        t.rig.harness->advance(50);
    };
    game(3300);  // left too soon: not counted
    EXPECT_EQ(store.get("settings", kRatingCountKey), 0);
    EXPECT_EQ(store.get("settings", kTotalCountKey), 0);
    for (int n = 1; n <= 3; ++n) game(3500);
    EXPECT_EQ(store.get("settings", kRatingCountKey), 3);
    EXPECT_TRUE(t.rig.harness->pendingAlerts().empty());

    // the fourth counted game asks 3400 ms after its end screen came
    EndScoreScene* end = t.endWith(resultRecord(1000, 0, 0, false, 3000));
    ASSERT_NE(end, nullptr);
    t.rig.harness->advance(3380);
    EXPECT_TRUE(t.rig.harness->pendingAlerts().empty());
    t.rig.harness->advance(40);
    const auto alerts = t.rig.harness->pendingAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Tilsora");
    EXPECT_EQ(alerts[0].message, t.text("Rate_Popup"));
    EXPECT_EQ(alerts[0].buttons,
              (std::vector<std::string>{t.text("Rate_Now"), t.text("Rate_Later"), t.text("Rate_No")}));
    EXPECT_EQ(store.get("settings", kTotalCountKey), 4);
    t.rig.harness->answer(1);
    EXPECT_FALSE(t.rig.app->globals.flags.storeLink.empty());
    EXPECT_EQ(t.opened(), t.rig.app->globals.flags.storeLink);
    EXPECT_EQ(store.get("settings", kRatingCountKey), 100);
    EXPECT_EQ(t.rig.events("rating"), (std::vector<json>{{{"type", "ok"}}}));
    EXPECT_EQ(t.rig.events("rated").size(), 1u);
    EXPECT_EQ(t.scenes().overlay(), end);  // the end screen stays
}

TEST(EndScore, SavedPictureIsTheAssembledBoardThenAlbumOrMail) {
    EndRig t;
    writeCellPicture(t.rig.harness->documentsDir(), "Cells");
    EndScoreScene* end = t.finishGame("Cells", "documents");
    ASSERT_NE(end, nullptr);
    GameScene* g = t.game;
    Board* board = g->getBoard();
    const int home = g->view().indexOf(board);
    const engine::Bounds frame = board->border()->contentBounds();
    t.rig.harness->advance(3000);
    const std::string saved = end->savedPicturePath();
    EXPECT_EQ(std::filesystem::path(saved), t.rig.harness->temporaryDir() / "savedPuzzle.jpg");

    // Saves once more and answers where to: 1 album, 2 e-mail.
    auto save = [&](int where) {
        t.rig.tapCentre(*end->saveButton());
        EXPECT_EQ(board->parent(), &end->view());  // shown above the panel while it is taken
        EXPECT_EQ(end->view().indexOf(board), int(end->view().children().size()) - 1);
        t.frames(230);
        EXPECT_EQ(board->parent(), &g->view());
        EXPECT_EQ(g->view().indexOf(board), home);
        const auto alerts = t.rig.harness->pendingAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, t.text("SavePuzzle_SavePuzzleTo"));
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{t.text("General_Album"), t.text("General_Email")}));
        t.rig.harness->answer(where);
        t.frames(150);
    };

    save(1);
    EXPECT_EQ(t.rig.events("SavePuzzle"), (std::vector<json>{{{"image", "Cells"}}}));
    ASSERT_TRUE(std::filesystem::exists(saved));
    // The album gets the picture at its own resolution, named after it and the day, and the
    // notice says which folder it went to.
    const engine::DateRecord day = t.rig.app->system->localDate();
    char dated[64];
    std::snprintf(dated, sizeof dated, "Cells %04d-%02d-%02d.jpg", day.year, day.month, day.day);
    EXPECT_EQ(end->albumFileName(), dated);
    const std::filesystem::path inAlbum = t.album / dated;
    ASSERT_TRUE(std::filesystem::exists(inAlbum));
    EXPECT_FALSE(std::filesystem::exists(t.album / "savedPuzzle.jpg"));
    {
        Pixels full(inAlbum.string());
        ASSERT_NE(full.s, nullptr);
        EXPECT_NEAR(full.s->w, 1000, 1);
        EXPECT_NEAR(full.s->h, 560, 1);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                const auto want = cellColour(i, j);
                const auto got = full.at(i * 200 + 100, j * 140 + 70);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[std::size_t(k)], want[std::size_t(k)], 16) << i << "," << j;
            }
    }
    ASSERT_EQ(t.rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(t.rig.harness->pendingAlerts()[0].message, t.text("SavePuzzle_PuzzleSavedIn") + "\n" + t.album.string());
    EXPECT_EQ(t.rig.harness->pendingAlerts()[0].buttons, std::vector<std::string>{t.text("General_OK")});
    t.rig.harness->answer(1);
    // a second save the same day keeps the first
    save(1);
    t.rig.harness->answer(1);
    EXPECT_TRUE(std::filesystem::exists(inAlbum));
    EXPECT_TRUE(std::filesystem::exists(t.album / (std::string(dated).substr(0, std::strlen(dated) - 4) + "-1.jpg")));

    // the picture: the frame's size, every cell showing its own colour at its centre
    {
        Pixels px(saved);
        ASSERT_NE(px.s, nullptr);
        EXPECT_NEAR(px.s->w, frame.width(), 1.5);
        EXPECT_NEAR(px.s->h, frame.height(), 1.5);
        const float left = (frame.width() - g->imageWidth()) / 2, top = (frame.height() - g->imageHeight()) / 2;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                const auto want = cellColour(i, j);
                const auto got = px.at(int(left + (i + 0.5f) * g->pieceSizeX()), int(top + (j + 0.5f) * g->pieceSizeY()));
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[std::size_t(k)], want[std::size_t(k)], 16) << i << "," << j;
            }
        // up to its edges: no empty margin around the frame
        const int midY = int(top + 0.5f * g->pieceSizeY());
        for (auto [x, i] : {std::pair{2, 0}, {px.s->w - 3, 4}}) {
            const auto got = px.at(x, midY), want = cellColour(i, 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[std::size_t(k)], want[std::size_t(k)], 24) << "edge " << x;
        }
    }

    // e-mail, then the two ways it can fail: the player hears of each
    save(2);
    ASSERT_EQ(t.mailer->composed.size(), 1u);
    const engine::MailMessage& m = t.mailer->composed[0];
    EXPECT_TRUE(m.to.empty());
    EXPECT_EQ(m.subject, t.text("General_Puzzle"));
    EXPECT_EQ(m.body, t.text("SavePuzzle_EmailContent"));
    EXPECT_EQ(m.attachment, saved);
    EXPECT_EQ(m.attachmentType, "jpg");
    EXPECT_TRUE(t.rig.harness->pendingAlerts().empty());

    t.mailer->available = false;
    save(2);
    ASSERT_EQ(t.rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(t.rig.harness->pendingAlerts()[0].message, t.text("SavePuzzle_NoEmail"));
    t.rig.harness->answer(1);

    // the mail tool is there but finds no mail program (it ends with status 3, as
    // xdg-email does): the player hears of it once it has ended
    {
        std::ofstream tool(t.bin / "xdg-email");
        tool << "#!/bin/sh\nexit 3\n";
    }
    std::filesystem::permissions(t.bin / "xdg-email", std::filesystem::perms::owner_all);
    t.rig.app->native.mailer = std::make_unique<engine::DesktopMailer>(t.bin.string());
    t.mailer = nullptr;
    save(2);
    for (int i = 0; i < 500 && t.rig.harness->pendingAlerts().empty(); ++i) {
        t.rig.harness->advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(t.rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(t.rig.harness->pendingAlerts()[0].message, t.text("SavePuzzle_NoEmail"));
    t.rig.harness->answer(1);

    t.useAlbum(saved);  // a file, not a folder: the album refuses
    save(1);
    ASSERT_EQ(t.rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(t.rig.harness->pendingAlerts()[0].message, t.text("SavePuzzle_PuzzleNotSaved"));
    t.rig.harness->answer(1);
    EXPECT_EQ(t.rig.events("SavePuzzle").size(), 6u);
    EXPECT_EQ(t.scenes().overlay(), end);
}

// The picture saved at the end of a quarter-turned game comes out upright. On a screen that
// turns, the game is read with the device held turned and the picture is saved turned a
// quarter clockwise; on the desktop the game itself shows the picture upright, and so does the
// picture saved. A half turn lays the game out as usual and it is saved as the board shows it.
TEST(EndScore, SavedPictureOfATurnedGameIsUpright) {
    struct Case {
        int rotation;
        const char* model;
        bool vertical, upright;
    };
    for (const Case c : {Case{90, kTurningModel, true, false}, Case{180, kTurningModel, false, false},
                         Case{90, engine::kDesktopModel, false, true}}) {
        SCOPED_TRACE(std::to_string(c.rotation) + " " + c.model);
        EndRig t(480, 320, 0, 0, "en", c.model);
        writeCellPicture(t.rig.harness->documentsDir(), "Mine");
        t.rig.app->settings->set("customRotation", "Mine_rotation", c.rotation);
        EndScoreScene* end = t.finishGame("Mine", "documents");
        ASSERT_NE(end, nullptr);
        GameScene* g = t.game;
        ASSERT_EQ(g->isVertical(), c.vertical);
        ASSERT_EQ(g->isShownUpright(), c.upright);
        const engine::Bounds frame = g->getBoard()->border()->contentBounds();
        t.rig.harness->advance(3000);
        t.rig.tapCentre(*end->saveButton());
        t.frames(230);
        Pixels px(end->savedPicturePath());
        ASSERT_NE(px.s, nullptr);
        const bool across = c.vertical || c.upright;  // the upright picture is taller than wide
        EXPECT_NEAR(px.s->w, c.vertical ? frame.height() : frame.width(), 1.5);
        EXPECT_NEAR(px.s->h, c.vertical ? frame.width() : frame.height(), 1.5);
        EXPECT_EQ(px.s->w < px.s->h, across);
        // cell (i, j) of the stored picture lies where its quarter turn carries it when turned
        const float sx = c.upright ? g->imageHeight() / 5 : g->pieceSizeX();
        const float sy = c.upright ? g->imageWidth() / 4 : g->pieceSizeY();
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                const float x = (float(i) + 0.5f) * sx, y = (float(j) + 0.5f) * sy;
                const float along = c.vertical ? frame.height() : frame.width();
                const auto got = across ? px.at(int(along - y), int(x)) : px.at(int(x), int(y));
                const auto want = cellColour(i, j);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[std::size_t(k)], want[std::size_t(k)], 16) << i << "," << j;
            }
    }
}

// The album gets the whole picture from its file, not the board as the screen draws it: a
// patch of one-pixel stripes keeps its columns (a capture of the board, whose texture holds
// only the pixels the screen shows, blurs them grey), and a quarter-turned game's picture
// comes out upright as it was played, both where the screen turns and where it does not.
TEST(EndScore, AlbumGetsTheWholePictureInItsFineDetailUpright) {
    struct Case {
        int rotation;
        const char* model;
    };
    for (const Case c : {Case{0, engine::kDesktopModel}, Case{90, kTurningModel}, Case{90, engine::kDesktopModel}}) {
        SCOPED_TRACE(std::to_string(c.rotation) + " " + c.model);
        EndRig t(480, 320, 0, 0, "en", c.model);
        writeCellPicture(t.rig.harness->documentsDir(), "Mine", true);
        t.rig.app->settings->set("customRotation", "Mine_rotation", c.rotation);
        EndScoreScene* end = t.finishGame("Mine", "documents");
        ASSERT_NE(end, nullptr);
        t.rig.harness->advance(3000);
        t.rig.tapCentre(*end->saveButton());
        t.frames(230);
        t.rig.harness->answer(1);
        t.frames(150);
        Pixels px((t.album / end->albumFileName()).string());
        ASSERT_NE(px.s, nullptr);
        // stored pixel (x, y) of the 1000 x 560 picture, where the saved picture has it
        const bool turned = c.rotation == 90;
        auto at = [&](int x, int y) { return turned ? px.at(559 - y, x) : px.at(x, y); };
        EXPECT_EQ(px.s->w, turned ? 560 : 1000);
        EXPECT_EQ(px.s->h, turned ? 1000 : 560);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                const auto got = at(i * 200 + 100, j * 140 + 70), want = cellColour(i, j);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[std::size_t(k)], want[std::size_t(k)], 16) << i << "," << j;
            }
        for (int x = kStripes.x + 8; x < kStripes.x + kStripes.size - 8; x += 2) {
            const int y = kStripes.y + kStripes.size / 2;
            EXPECT_LT(brightness(at(x, y)), 150) << x;
            EXPECT_GT(brightness(at(x + 1, y)), 615) << x;
        }
    }
}
