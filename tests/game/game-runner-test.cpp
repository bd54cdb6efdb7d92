// The clock and the score of a game, driven by the harness's manual clock, over a real
// settings store in the harness's documents directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "app/library-settings.hpp"
#include "engine/audio/audio.hpp"
#include "engine/testing/harness.hpp"
#include "game/data-difficultyLevels.hpp"
#include "game/library-gameRunner.hpp"
#include "game/library-stars.hpp"
#include "../app/temp-dir.hpp"

using namespace tilsora;
using tilsora::testing_support::TempDir;

namespace {

constexpr int kEasy = 1, kMedium = 2, kHard = 3, kImpossible = 4, kMediumHard = 5;

struct RecordingHost : ScoreHost {
    std::vector<json> ended;
    bool sound = true;
    void endGame(const json& result) override { ended.push_back(result); }
    bool soundOn() const override { return sound; }
};

// 16-bit mono PCM, short: enough for the audio service to accept and count it.
void writeWav(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t samples = 200;
    out << "RIFF";
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
    out << "data";
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) u16(std::uint16_t(i * 300));
}

engine::AudioOptions silent() {
    engine::AudioOptions options;
    options.openDevice = false;
    return options;
}

struct GameRunnerTest : ::testing::Test {
    engine::Harness harness{engine::HarnessOptions{850, 500, 0, 0, false}};
    TempDir res;
    Settings settings{harness.documentsDir(), res.path};
    DifficultyLevels levels;
    Stars stars{settings};
    engine::TimerScope scope{harness.runtime().timers()};
    engine::Audio audio{silent()};
    RecordingHost host;
    std::string soundPath = (res.path / kNewPointsSound).string();

    GameRunnerTest() { writeWav(soundPath); }

    GameRunnerContext context() {
        return GameRunnerContext{harness.runtime(), scope, settings, levels, nullptr, &stars, &audio, soundPath, false};
    }

    // The game scene's record of the game on, and the level ladder as a player has it.
    void beginGame(int diff, const std::string& image = "Animals01", int highest = kMediumHard) {
        settings.set("settings", "difficulty", diff);
        settings.set("settings", "currentDifficultyLevel", highest);
        settings.set("temp", "currentGame",
                     json{{"mode", "single"}, {"image", image}, {"timer", 0}, {"diff", diff}, {"typeImage", "game"}});
    }

    struct Game {
        std::shared_ptr<GameClock> clock;
        std::shared_ptr<GameScore> score;
    };
    Game newGame(int diff, int columns, int rows) {
        Game g;
        g.clock = newTimer(context(), levels.byId(diff)->gameTimerLength, kLapLengthMs);
        g.score = newScore(context(), host, g.clock, columns, rows);
        g.clock->timerOn();
        g.score->start();
        return g;
    }

    // Places every piece of the game, `gapMs` after the previous one.
    void playAll(Game& g, double gapMs) {
        while (!g.score->finished()) {
            harness.advance(gapMs);
            g.score->saveNewPieceScore(200, 200);
        }
    }

    std::size_t floatingTexts() {
        std::size_t n = 0;
        for (const auto& child : harness.runtime().top().children()) n += child->name == "floatingPoints";
        return n;
    }
};

}  // namespace

TEST(GameRunner, ClockTextIsMinutesAndSeconds) {
    const struct { double ms; const char* shown; } cases[] = {
        {0, "00:00"}, {999, "00:00"}, {59000, "00:59"}, {425000, "07:05"}, {600000, "10:00"},
        {123 * 60000 + 9000, "123:09"}, {-5000, "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatClock(c.ms), c.shown) << c.ms;
}

TEST_F(GameRunnerTest, ClockCountsWholeSecondsAndLosesTheStartedSecondOnStop) {
    auto clock = newTimer(context(), 2500, 6000);
    EXPECT_EQ(clock->text(), "00:00");
    clock->timerOn();
    clock->timerOn();  // a second start must not make it run twice as fast
    harness.advance(2500);
    EXPECT_EQ(clock->getMasterTimer(), 2000);
    EXPECT_EQ(clock->text(), "00:02");
    EXPECT_DOUBLE_EQ(clock->getMiniPercentage(), 2000.0 / 6000);
    EXPECT_EQ(clock->getRemainingMasterTimer(), 500);

    clock->stop();  // the half second already run is lost
    harness.advance(5000);
    EXPECT_EQ(clock->getMasterTimer(), 2000);
    clock->timerOn();
    harness.advance(900);
    EXPECT_EQ(clock->getMasterTimer(), 2000);
    harness.advance(100);
    EXPECT_EQ(clock->getMasterTimer(), 3000);
    EXPECT_EQ(clock->getRemainingMasterTimer(), 0);  // past the level's time, never below 0

    harness.advance(5000);
    EXPECT_EQ(clock->getMiniPercentage(), 1);  // at most one lap
    clock->loopMini();
    EXPECT_EQ(clock->getMiniPercentage(), 0);
    EXPECT_EQ(clock->getMasterTimer(), 8000);

    // The scene's scope owns the tick: clearing it stops the clock.
    scope.cancelAll();
    harness.advance(3000);
    EXPECT_EQ(clock->getMasterTimer(), 8000);
}

TEST_F(GameRunnerTest, FastEasyGameScores3400WithThreeStarsAndStoresItsRecord) {
    beginGame(kEasy);
    Game g = newGame(kEasy, 5, 4);
    playAll(g, 5000);  // 20 placements, each within the lap: done at 100 s

    ASSERT_EQ(host.ended.size(), 1u);
    const json& result = host.ended[0];
    EXPECT_EQ(result["p_score_pieces"], 1000);
    EXPECT_EQ(result["p_score_fast"], 1000);
    EXPECT_EQ(result["p_score_finaltime"], 1400);
    EXPECT_EQ(result["p_score_total"], 3400);
    const json& saved = result["p_savedParameters"];
    EXPECT_EQ(saved["stars"], 3);
    EXPECT_EQ(saved["response"], "record");
    EXPECT_EQ(saved["tops"], (json{{"score", true}, {"scoreMax", 3400}, {"timer", true}}));
    const json scoreRecord{{"mode", "single"}, {"image", "Animals01"}, {"score", 3400}, {"timer", 100000},
                           {"date", (long long)(engine::kDefaultEpochSeconds + 100)}};
    EXPECT_EQ(saved["score"], scoreRecord);

    EXPECT_FALSE(g.clock->running());
    EXPECT_EQ(g.clock->text(), "01:40");
    EXPECT_EQ(stars.getStars("Animals01"), 3);
    EXPECT_EQ(stars.getRecord("Animals01", kEasy),
              (json{{"stars", 3}, {"maxScore", scoreRecord}, {"minTiming", scoreRecord}}));
    EXPECT_EQ(settings.get("starSum", "diff1"), 3);
    EXPECT_EQ(settings.get("scores"), json::array({scoreRecord}));
    EXPECT_EQ(settings.get("tutorial", "newDifficulty"), 0);  // Easy is not the highest level

    harness.advance(1500);  // the last count: 1500 points in steps of 20 ms
    EXPECT_EQ(g.score->text(), "3,400");
    EXPECT_FALSE(g.score->counting());

    // The game is over: a stray report changes nothing.
    g.score->saveNewPieceScore(10, 10);
    EXPECT_EQ(host.ended.size(), 1u);
    EXPECT_EQ(g.score->total(), 3400);
}

TEST_F(GameRunnerTest, GamePastTheLevelTimeEarnsNoTimeBonus) {
    beginGame(kEasy);
    Game g = newGame(kEasy, 5, 4);
    playAll(g, 13000);  // 260 s: slower than the lap and past Easy's 240 s
    ASSERT_EQ(host.ended.size(), 1u);
    EXPECT_EQ(host.ended[0]["p_score_fast"], 0);
    EXPECT_EQ(host.ended[0]["p_score_finaltime"], 0);
    EXPECT_EQ(host.ended[0]["p_score_total"], 1000);
    EXPECT_EQ(host.ended[0]["p_savedParameters"]["stars"], 1);
    EXPECT_EQ(g.clock->text(), "04:20");
}

TEST_F(GameRunnerTest, FastBonusOnlyWithinSixTicksWithItsFloatingText) {
    const struct { double afterMs; int fast; std::size_t texts; } cases[] = {
        {5999, 50, 2},  // five ticks: inside the lap
        {6000, 0, 1},   // the sixth tick ends it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.afterMs);
        beginGame(kEasy);
        Game g = newGame(kEasy, 2, 2);
        harness.advance(c.afterMs);
        g.score->saveNewPieceScore(300, 200);
        EXPECT_EQ(g.score->fastBonus(), c.fast);
        EXPECT_EQ(g.score->piecePoints(), 50);
        EXPECT_EQ(floatingTexts(), c.texts);
        EXPECT_EQ(g.clock->lapTime(), 0);  // each placement starts a new lap
        harness.advance(2100);  // floating texts go after 2000 ms
        EXPECT_EQ(floatingTexts(), 0u);
        g.clock->stop();
    }
}

TEST_F(GameRunnerTest, FloatingTextsFadeGrowAndTurnWithTheScore) {
    beginGame(kEasy);
    Game g = newGame(kEasy, 2, 2);
    auto view = std::make_shared<engine::Group>();
    view->insert(g.score);
    g.score->rotation = -90;  // the vertical layout
    g.score->saveNewPieceScore(300, 200);

    auto& top = harness.runtime().top();
    ASSERT_EQ(floatingTexts(), 2u);
    const auto fast = top.child(top.numChildren() - 2);
    const auto plus = top.child(top.numChildren() - 1);
    EXPECT_EQ(fast->x, 250);  // 50 units left of the piece when turned
    EXPECT_EQ(fast->y, 200);
    EXPECT_EQ(fast->rotation, -90);
    EXPECT_EQ(plus->rotation, -90);
    EXPECT_EQ(static_cast<engine::Text&>(*std::static_pointer_cast<engine::Group>(fast)->child(1)).text(),
              "Points_ExtraFast+50");
    const auto& plusText = static_cast<engine::Text&>(*std::static_pointer_cast<engine::Group>(plus)->child(0));
    EXPECT_EQ(plusText.text(), "+50");
    EXPECT_FLOAT_EQ(plusText.style().size, 0.05f * 850);
    EXPECT_LT(plus->xScale, 0.1f);
    EXPECT_EQ(plus->alpha, 0);

    harness.advance(500);
    EXPECT_NEAR(plus->alpha, 1, 0.05);
    EXPECT_NEAR(plus->xScale, 1, 0.05);
    harness.advance(1000);
    EXPECT_GT(plus->alpha, 0.2);
    EXPECT_LT(plus->alpha, 0.5);

    // Destroying the score mid-flight takes its texts off the top layer at once.
    g.score->removeSelf();
    g.score.reset();
    view.reset();
    EXPECT_EQ(floatingTexts(), 0u);
    harness.advance(1000);
}

TEST_F(GameRunnerTest, ScoreCountsUpInFiftyStepsAndStopHoldsIt) {
    beginGame(kEasy);
    Game g = newGame(kEasy, 2, 2);
    harness.advance(7000);
    g.score->saveNewPieceScore(300, 200);  // 50 points, no bonus
    EXPECT_TRUE(g.score->counting());
    harness.advance(16 * 20);  // one step a frame: 20 steps of 1 point
    const int shown = std::stoi(g.score->text());
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 50);
    g.score->stop();
    harness.advance(2000);
    EXPECT_EQ(g.score->text(), std::to_string(shown));
    g.score->start();  // shows the total at once
    EXPECT_EQ(g.score->text(), "50");

    g.score->saveNewPieceScore(300, 200);  // fast: 100 more, counted from 50
    harness.advance(16 * 52);
    EXPECT_EQ(g.score->text(), "150");
}

TEST_F(GameRunnerTest, SoundOnEveryPlacementButTheLastNeverWithSoundOff) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        engine::Audio counted{silent()};
        auto ctx = context();
        ctx.audio = &counted;
        host.sound = on;
        host.ended.clear();
        beginGame(kEasy, on ? "Animals01" : "Animals02");
        auto clock = newTimer(ctx, 240000);
        auto score = newScore(ctx, host, clock, 2, 2);
        for (int i = 0; i < 4; ++i) {
            score->saveNewPieceScore(100, 100);
            EXPECT_EQ(counted.playCount(soundPath), on ? std::min(i + 1, 3) : 0) << "placement " << i + 1;
        }
        EXPECT_EQ(host.ended.size(), 1u);
    }
}

TEST_F(GameRunnerTest, StarThresholdsAreStrictlyAbove) {
    // Easy: more than 2700 earns two, more than 2950 three.
    const struct { int total; int stars; } cases[] = {{1000, 1}, {2700, 1}, {2701, 2}, {2950, 2}, {2951, 3}};
    for (const auto& c : cases) {
        const std::string image = "Nature0" + std::to_string(c.total);
        beginGame(kEasy, image);
        const json saved = saveGameOutcome(settings, stars, levels, c.total, 90000, 0);
        EXPECT_EQ(saved["stars"], c.stars) << c.total;
        EXPECT_EQ(stars.getStars(image), c.stars) << c.total;
    }
}

TEST_F(GameRunnerTest, ReplayForLessLeavesStarsBestAndStarSum) {
    beginGame(kEasy);
    saveGameOutcome(settings, stars, levels, 3000, 120000, 0);
    const json first = stars.getRecord("Animals01", kEasy);

    const json worse = saveGameOutcome(settings, stars, levels, 1200, 200000, 0);
    EXPECT_EQ(worse["stars"], 1);
    EXPECT_EQ(worse["tops"], (json{{"score", false}, {"scoreMax", 3000}, {"timer", false}}));
    EXPECT_EQ(stars.getRecord("Animals01", kEasy), first);
    EXPECT_EQ(settings.get("starSum", "diff1"), 3);

    // A quicker but poorer game takes only the fastest time.
    const json quicker = saveGameOutcome(settings, stars, levels, 2000, 60000, 0);
    EXPECT_EQ(quicker["tops"]["timer"], true);
    const json record = stars.getRecord("Animals01", kEasy);
    EXPECT_EQ(record["minTiming"]["timer"], 60000);
    EXPECT_EQ(record["maxScore"], first["maxScore"]);
    EXPECT_EQ(record["stars"], 3);

    // Improving another picture from one star to three adds two.
    beginGame(kEasy, "Animals02");
    saveGameOutcome(settings, stars, levels, 1000, 90000, 0);
    saveGameOutcome(settings, stars, levels, 3000, 90000, 0);
    EXPECT_EQ(settings.get("starSum", "diff1"), 6);
}

TEST_F(GameRunnerTest, UnlockFlagOnlyOnTheHighestUnlockedLevelBelowTheLast) {
    const struct {
        const char* what;
        int highest, played, sumBefore, total;
        int flag;
    } cases[] = {
        {"three stars bring MediumHard to 10", kMediumHard, kMediumHard, 7, 6000, 1},
        {"two stars leave it at 9", kMediumHard, kMediumHard, 7, 4000, 0},
        {"a level below the highest", kHard, kMediumHard, 9, 6000, 0},
        {"the last level", kImpossible, kImpossible, 9, 8000, 0},
        {"Medium while Medium is the highest", kMedium, kMedium, 8, 3100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.set("tutorial", "newDifficulty", 0);
        beginGame(c.played, std::string("Travel_") + c.what, c.highest);
        settings.set("starSum", "diff" + std::to_string(c.played), c.sumBefore);
        saveGameOutcome(settings, stars, levels, c.total, 90000, 0);
        EXPECT_EQ(settings.get("tutorial", "newDifficulty"), c.flag);
    }

    // A replay that earns nothing new raises nothing, even over the threshold.
    settings.set("tutorial", "newDifficulty", 0);
    beginGame(kMediumHard, "Travel_three stars bring MediumHard to 10");
    const json sum = settings.get("starSum", "diff5");
    EXPECT_GE(sum, 10);
    saveGameOutcome(settings, stars, levels, 6000, 90000, 0);
    EXPECT_EQ(settings.get("tutorial", "newDifficulty"), 0);
    EXPECT_EQ(settings.get("starSum", "diff5"), sum);
}

TEST_F(GameRunnerTest, DamagedRecordOrMissingGameStillEndsTheGame) {
    // A hand-edited stars file: the record is not an object.
    beginGame(kEasy);
    settings.set(kStarsGroup, "Animals01_1", "three");
    json saved = saveGameOutcome(settings, stars, levels, 3000, 90000, 0);
    EXPECT_EQ(saved["stars"], 3);
    EXPECT_EQ(saved["tops"]["score"], true);
    EXPECT_EQ(stars.getStars("Animals01"), 3);

    // No current game record at all: the selected level scores it, nothing is keyed by "".
    settings.set("temp", "currentGame");
    saved = saveGameOutcome(settings, stars, levels, 3000, 90000, 0);
    EXPECT_EQ(saved["stars"], 3);
    EXPECT_EQ(saved["score"]["image"], "");
    EXPECT_FALSE(settings.get(kStarsGroup).contains("_1"));
}
