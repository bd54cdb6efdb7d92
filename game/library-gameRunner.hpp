#pragma once
// The two live displays of a game and the scoring behind them: the clock, counting the
// playing time in whole seconds, and the score, which awards every placed piece, shows it
// with floating texts and a counting total, and at the last piece works out and stores the
// game's outcome before handing it to the game view.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/timers.hpp"
#include "engine/anim/transitions.hpp"
#include "engine/display/display-object.hpp"

namespace engine {
class Runtime;
class Audio;
}  // namespace engine

namespace tilsora {

struct App;
class DifficultyLevels;
class Settings;
class Stars;
class Translator;

using nlohmann::json;

inline constexpr double kLapLengthMs = 6000;
inline constexpr const char* kNewPointsSound = "audio/newPoints.wav";

// What the score needs from the game view it lives in.
struct ScoreHost {
    virtual ~ScoreHost() = default;
    // The last piece is placed: the result record (p_score_* and p_savedParameters).
    virtual void endGame(const json& result) = 0;
    // Whether placements are heard ("settings"/"sound" not false).
    virtual bool soundOn() const = 0;
};

// The services the clock and the score use (each display keeps a copy). The runtime, the
// timer scope and the services must outlive both displays; the scene passes its own scope so that clearing it stops every timer here.
struct GameRunnerContext {
    engine::Runtime& runtime;
    engine::TimerScope& timers;
    Settings& settings;
    const DifficultyLevels& levels;
    const Translator* translator = nullptr;  // null: string keys are shown as they are
    Stars* stars = nullptr;                  // null: settings.stars, else a private one
    engine::Audio* audio = nullptr;          // null: silent
    std::string soundPath;                   // full path of "audio/newPoints.wav"
    bool isIPad = false;

    // Everything from the App context (sound path under its resources directory).
    static GameRunnerContext of(App& app, engine::TimerScope& timers, engine::Audio* audio);
};

// "00:00", "07:05", "123:09": minutes are not limited to two digits.
std::string formatClock(double elapsedMs);

class GameClock : public engine::Group {
public:
    GameClock(const GameRunnerContext& context, double levelTimeMs, double lapLengthMs);
    ~GameClock() override;

    // Starts the whole-second tick; a clock already running is left as it is.
    void timerOn();
    void stop();
    bool running() const { return static_cast<bool>(tick_); }

    double getMasterTimer() const { return elapsed_; }
    double getRemainingMasterTimer() const;
    double getMiniPercentage() const;
    void loopMini() { lap_ = 0; }
    double lapTime() const { return lap_; }
    double lapLength() const { return lapLength_; }
    double levelTime() const { return levelTime_; }

    const std::string& text() const;
    void describe(json& out) const override;

    // A game kept from an earlier sitting goes on from its time and lap.
    void restore(double elapsedMs, double lapMs);
    // Called after every tick (the game keeps its time).
    std::function<void()> onSecond;

private:
    void onTick();
    void showElapsed();
    GameRunnerContext context_;
    double levelTime_, lapLength_;
    double elapsed_ = 0, lap_ = 0;
    engine::Timer tick_;
    std::shared_ptr<engine::Text> shadow_, label_;
};

// The outcome of a finished game, worked out and stored: the score list, the picture's
// record, the level's star sum and the unlock flag. Returns p_savedParameters.
json saveGameOutcome(Settings& settings, Stars& stars, const DifficultyLevels& levels, int total,
                     double elapsedMs, double epochSeconds);

class GameScore : public engine::Group {
public:
    GameScore(const GameRunnerContext& context, ScoreHost& host, std::shared_ptr<GameClock> clock, int columns, int rows);
    ~GameScore() override;

    // A piece came to rest at (x, y) in content units, in its place.
    void saveNewPieceScore(float x, float y, const engine::DisplayObject* piece = nullptr);
    // Shows the current total.
    void start();
    // Cancels the counting in progress (the shown value stays where it was).
    void stop();

    // A game kept from an earlier sitting goes on from its placements and points.
    void restore(int placed, int piecePoints, int fastBonus);

    int piecesPlaced() const { return placed_; }
    int piecePoints() const { return piecePoints_; }
    int fastBonus() const { return fastBonus_; }
    int timeBonus() const { return timeBonus_; }
    int total() const { return total_; }
    bool finished() const { return placed_ >= columns_ * rows_; }
    bool counting() const;
    const std::string& text() const;
    const json& result() const { return result_; }

    void describe(json& out) const override;

private:
    void showFloating(const std::string& text, float x, float y, engine::TextStyle style,
                      std::optional<engine::TextStyle> shadow, float shadowDx, float shadowDy, float startScale);
    void countUp(int from, int gained);
    void showValue(int value);
    float turned() const;
    Stars& stars();

    GameRunnerContext context_;
    ScoreHost& host_;
    std::shared_ptr<GameClock> clock_;
    int columns_, rows_;
    int placed_ = 0, piecePoints_ = 0, fastBonus_ = 0, timeBonus_ = 0, total_ = 0;
    int countFrom_ = 0;
    engine::Timer counter_;
    int countStep_ = 0;
    std::unique_ptr<Stars> ownStars_;
    std::shared_ptr<engine::Text> shadow_, label_;
    std::vector<std::weak_ptr<engine::DisplayObject>> floating_;
    json result_;
};

std::shared_ptr<GameClock> newTimer(const GameRunnerContext& context, double levelTimeMs, double lapLengthMs = kLapLengthMs);
std::shared_ptr<GameScore> newScore(const GameRunnerContext& context, ScoreHost& host, std::shared_ptr<GameClock> clock,
                                    int columns, int rows);

}  // namespace tilsora
