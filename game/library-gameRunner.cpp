/*
 * Counts a game's playing time, awards points for placed pieces and stores the outcome after the
 * last one. The clock's tick advances two counters, elapsed and lap time. GameScore reads the lap
 * to decide the fast bonus, restarts it at each counted placement, and at the last piece turns the
 * remaining time into points, stops the clock, has saveGameOutcome update the stored records and
 * passes the result to the host. Both displays put their timers on the context's scope and give
 * the callbacks weak pointers, so they must be owned by a shared_ptr before a timer starts.
 */
#include "game/library-gameRunner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app.hpp"
#include "app/library-settings.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "game/data-difficultyLevels.hpp"
#include "game/library-stars.hpp"
#include "i18n/library-translator.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

namespace {

// Both the timer's period and the amount added per tick, so the playing time is a count of ticks,
// not a measured duration.
constexpr double kTickMs = 1000;
constexpr int kPiecePoints = 50;
constexpr int kFastPoints = 50;
constexpr int kCountSteps = 50;
// The life equals fade-in plus fade-out (500 + 1500 = 2000 ms), so a floating text is removed as
// it becomes invisible; change the three together.
constexpr double kFloatInMs = 500, kFloatOutMs = 1500, kFloatLifeMs = 2000;
constexpr double kGrowMs = 500;
// The timer of an empty record, in milliseconds. It is about 2 h 46 min, so a first game shorter
// than that beats it and becomes the best time.
constexpr int kNoRecordTimer = 10000000;
constexpr int kUnlockStars = 10;

const engine::Color kWhite{255, 255, 255, 255};
const engine::Color kBlack{0, 0, 0, 255};
const engine::Color kFastYellow{255, 246, 0, 255};
const engine::Color kFastGrey{100, 100, 100, 255};

std::shared_ptr<engine::Text> makeText(engine::Runtime& runtime, const std::string& text,
                                       const engine::TextStyle& style) {
    // Without a display the text is built directly on the runtime's metrics, so callers get a
    // measurable text either way.
    if (auto* display = runtime.display()) return display->newText(text, style);
    return std::make_shared<engine::Text>(text, style, runtime.textMetrics());
}

// A white text over a black copy 1 unit up and left: the look of the clock and the score.
void addShadowedLabel(engine::Runtime& runtime, engine::Group& group, const std::string& text,
                      std::shared_ptr<engine::Text>& shadow, std::shared_ptr<engine::Text>& label) {
    engine::TextStyle style;
    style.bold = true;
    style.size = 0.1f * runtime.contentHeight();
    style.color = kBlack;
    style.align = engine::TextAlign::Center;
    shadow = makeText(runtime, text, style);
    shadow->x = -1;
    shadow->y = -1;
    style.color = kWhite;
    label = makeText(runtime, text, style);
    // The shadow goes in first so that the white label is drawn over it.
    group.insert(shadow);
    group.insert(label);
}

// Level ids and star counts as stored: a value outside its field's range is damaged and
// reads as the fallback, as a missing one does.
constexpr long long kMaxLevelId = 1000000;
constexpr long long kMaxStarSum = 1000000000;

// The result is narrowed to int, so the bounds passed in must fit one. With bounds 0 to 3, a
// stored 7 gives the fallback.
int wholeNumber(const json& value, int fallback, long long lo = 0, long long hi = kMaxLevelId) {
    return int(storedWhole(value, lo, hi).value_or(fallback));
}

json emptyScoreRecord() { return json{{"score", 0}, {"timer", kNoRecordTimer}}; }

// A record read from disk is trusted only field by field: a damaged one must not throw
// out of the end of a game, nor block later records.
json sanePictureRecord(json record) {
    // After this, both sub-records are objects with numeric score and timer, which lets
    // saveGameOutcome read them as doubles without a type error. The star count is checked here
    // for being a number; its range is checked where it is read.
    if (!record.is_object()) record = json::object();
    if (!record.contains("stars") || !record["stars"].is_number()) record["stars"] = 0;
    for (const char* key : {"maxScore", "minTiming"}) {
        // Indexing creates a null entry for a missing key, which the next test then replaces like
        // any other non-object.
        json& entry = record[key];
        if (!entry.is_object()) entry = emptyScoreRecord();
        if (!entry.contains("score") || !entry["score"].is_number()) entry["score"] = 0;
        if (!entry.contains("timer") || !entry["timer"].is_number()) entry["timer"] = kNoRecordTimer;
    }
    return record;
}

}  // namespace

// The settings are dereferenced here, so the App must already have them; translator and stars may
// still be null.
GameRunnerContext GameRunnerContext::of(App& app, engine::TimerScope& timers, engine::Audio* audio) {
    return GameRunnerContext{app.runtime,           timers, *app.settings,
                             app.levels,            app.translator.get(),
                             app.settings->stars,   audio,
                             app.resourcePath(kNewPointsSound), app.device.is_iPad};
}

std::string formatClock(double elapsedMs) {
    // Part seconds are cut off and negative times read as zero: 425900 ms gives 425 s, then 7
    // minutes and 5 seconds, shown as "07:05".
    const long long s = elapsedMs > 0 ? (long long)(elapsedMs / 1000) : 0;
    const long long m = s / 60, r = s - 60 * m;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", m, r);
    return buffer;
}

// --- the clock --------------------------------------------------------------------------

GameClock::GameClock(const GameRunnerContext& context, double levelTimeMs, double lapLengthMs)
    : context_(context), levelTime_(levelTimeMs), lapLength_(lapLengthMs > 0 ? lapLengthMs : kLapLengthMs) {
    name = "gameClock";
    addShadowedLabel(context_.runtime, *this, formatClock(0), shadow_, label_);
    // The texts hang from their right end: past 99 minutes the clock grows to the left,
    // so the corner it was placed by stays where it was put.
    for (auto* t : {shadow_.get(), label_.get()}) {
        // The shift uses the old anchor, so it has to come before the anchor changes. With an
        // anchor of 0.5 and a width of 80, x moves 40 to the right and the text stays where it
        // was.
        t->x += (1 - t->anchorX) * t->width;
        t->anchorX = 1;
    }
}

GameClock::~GameClock() { stop(); }

// A set handle does not prove that a tick is live, because the scope can be cleared from outside;
// hence the question to the timers as well. The elapsed and lap times are left alone, so a stopped
// clock goes on from where it was.
void GameClock::timerOn() {
    // A second tick would make the clock run at double speed.
    if (tick_ && context_.timers.timers().isPending(tick_)) return;
    std::weak_ptr<DisplayObject> weak = weak_from_this();
    tick_ = context_.timers.performWithDelay(
        kTickMs,
        [weak] {
            if (auto self = weak.lock()) static_cast<GameClock&>(*self).onTick();
        },
        0);
}

// Emptying the handle is what makes running() false.
void GameClock::stop() {
    if (tick_) context_.timers.cancel(tick_);
    tick_ = {};
}

// Counters and text change before onSecond is called, so a callback that stores the time gets the
// new second.
void GameClock::onTick() {
    lap_ += kTickMs;
    elapsed_ += kTickMs;
    showElapsed();
    if (onSecond) onSecond();
}

void GameClock::showElapsed() {
    const std::string shown = formatClock(elapsed_);
    shadow_->setText(shown);
    label_->setText(shown);
}

// Sets the times and the text but starts no tick; that takes timerOn().
void GameClock::restore(double elapsedMs, double lapMs) {
    elapsed_ = elapsedMs;
    lap_ = lapMs;
    showElapsed();
}

// Stops at zero once the level time is used up, which keeps the time bonus from going negative.
double GameClock::getRemainingMasterTimer() const { return std::max(0.0, levelTime_ - elapsed_); }

// The share of the lap used, at most 1: 3000 ms of a 6000 ms lap gives 0.5. The constructor
// replaces a lap length of zero or less, so the division is always by a positive number.
double GameClock::getMiniPercentage() const { return std::min(1.0, lap_ / lapLength_); }

const std::string& GameClock::text() const { return label_->text(); }

void GameClock::describe(json& out) const {
    out["elapsed"] = elapsed_;
    out["lap"] = lap_;
    out["text"] = text();
    out["running"] = running();
}

std::shared_ptr<GameClock> newTimer(const GameRunnerContext& context, double levelTimeMs, double lapLengthMs) {
    return std::make_shared<GameClock>(context, levelTimeMs, lapLengthMs);
}

// --- the outcome ------------------------------------------------------------------------

json saveGameOutcome(Settings& settings, Stars& stars, const DifficultyLevels& levels, int total, double elapsedMs,
                     double epochSeconds) {
    // The picture, mode and level come from the running game's entry in the settings. If that is
    // not an object, an empty one takes its place and the defaults below apply.
    json game = settings.get("temp", "currentGame");
    if (!game.is_object()) game = json::object();
    const auto text = [&game](const char* key, const char* fallback) {
        const auto it = game.find(key);
        return it != game.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
    };
    const std::string mode = text("mode", "single");
    const std::string image = text("image", "");
    // The difficulty setting stands in only when the game has no "diff" at all; a value that is
    // present but out of range becomes 0.
    const int diff = wholeNumber(game.value("diff", settings.get("settings", "difficulty")), 0);

    const Level* level = levels.byId(diff);
    // Finishing a picture always earns a star, even on a level the table does not know.
    const int gameStars = level ? starsFor(*level, total) : 1;

    // One record serves three places: the score list, and the picture's best score and best time
    // if this game beats them.
    const json scoreRecord{{"mode", mode},
                           {"image", image},
                           {"score", total},
                           {"timer", elapsedMs},
                           {"date", (long long)std::floor(epochSeconds)}};
    const std::string response = settings.score(scoreRecord);

    json record = sanePictureRecord(stars.getRecord(image, diff));
    json tops{{"score", false}, {"timer", false}};

    const int bestStars = wholeNumber(record["stars"], 0, 0, 3);
    if (gameStars > bestStars) {
        const std::string sumKey = "diff" + std::to_string(diff);
        // Only the improvement is added, so replaying a picture cannot collect the same stars
        // twice: going from 1 star to 3 adds 2.
        const int starSum = int(saturatingAdd(wholeNumber(settings.get("starSum", sumKey), 0, 0, kMaxStarSum),
                                              gameStars - bestStars, 0, kMaxStarSum));
        settings.set("starSum", sumKey, starSum);
        record["stars"] = gameStars;
        const int highest = wholeNumber(settings.get("settings", "currentDifficultyLevel"), 0);
        const int lastRank = int(levels.levelsOrderedByDifficulty().size());
        // The flag needs a known level that is the highest one reached and not the last in the
        // order, with at least kUnlockStars stars on it. It is tested only when this game brought
        // new stars.
        if (level && highest == diff && level->ascendentDifficultyOrderID < lastRank && starSum >= kUnlockStars)
            settings.set("tutorial", "newDifficulty", 1);
    }
    // The comparison is strict, so an equal score leaves the earlier record standing; the same
    // holds for the time below.
    if (total > record["maxScore"]["score"].get<double>()) {
        record["maxScore"] = scoreRecord;
        tops["score"] = true;
    }
    // Read after the possible replacement, so it already includes this game.
    tops["scoreMax"] = record["maxScore"]["score"];
    if (elapsedMs < record["minTiming"]["timer"].get<double>()) {
        record["minTiming"] = scoreRecord;
        tops["timer"] = true;
    }
    // Written back even when nothing was beaten, which also stores the repairs made by
    // sanePictureRecord.
    stars.setImageScore(record, image, diff);

    return json{{"response", response}, {"stars", gameStars}, {"score", scoreRecord}, {"tops", tops}};
}

// --- the score --------------------------------------------------------------------------

GameScore::GameScore(const GameRunnerContext& context, ScoreHost& host, std::shared_ptr<GameClock> clock, int columns,
                     int rows)
    : context_(context), host_(host), clock_(std::move(clock)), columns_(std::max(0, columns)), rows_(std::max(0, rows)) {
    // Negative sizes have been raised to zero. A grid without cells counts as finished from the
    // start, and saveNewPieceScore then ignores placements.
    name = "gameScore";
    addShadowedLabel(context_.runtime, *this, "0", shadow_, label_);
    // loaded once the device has opened, after the game's first frame
    if (context_.audio && !context_.soundPath.empty()) context_.audio->loadWhenOpen(context_.soundPath);
}

GameScore::~GameScore() {
    stop();
    // Floating texts live on the top layer, outside the game view: take them along.
    for (auto& weak : floating_) {
        if (auto text = weak.lock()) {
            context_.runtime.transitions().cancelSubtree(text.get());
            text->removeSelf();
        }
    }
}

// The context's stars come first, then those of the settings; a private instance is built on first
// need and kept for later calls.
Stars& GameScore::stars() {
    if (context_.stars) return *context_.stars;
    if (context_.settings.stars) return *context_.settings.stars;
    if (!ownStars_) ownStars_ = std::make_unique<Stars>(context_.settings);
    return *ownStars_;
}

// Sums the rotation of this group and its ancestors. Floating texts sit on the top layer, outside
// those ancestors, and need the whole angle themselves.
float GameScore::turned() const {
    float rotation = this->rotation;
    for (const engine::Group* p = parent(); p; p = p->parent()) rotation += p->rotation;
    return rotation;
}

void GameScore::showValue(int value) {
    const std::string shown = addComma(value);
    shadow_->setText(shown);
    label_->setText(shown);
}

void GameScore::start() { showValue(total_); }

// The time bonus is awarded with the last piece, so a game that goes on has none yet and the total
// is the other two sums.
void GameScore::restore(int placed, int piecePoints, int fastBonus) {
    placed_ = placed;
    piecePoints_ = piecePoints;
    fastBonus_ = fastBonus;
    timeBonus_ = 0;
    total_ = piecePoints_ + fastBonus_;
    showValue(total_);
}

void GameScore::stop() {
    if (counter_) context_.timers.cancel(counter_);
    counter_ = {};
}

// The handle stays set after the last step, so the timers are asked whether it is still pending.
bool GameScore::counting() const { return counter_ && context_.timers.timers().isPending(counter_); }

void GameScore::countUp(int from, int gained) {
    // A count still running is cancelled first, or two timers would write different values to the
    // same label.
    stop();
    countFrom_ = from;
    countStep_ = 0;
    // Bigger gains count more slowly: 100 points give 4 ms per step, 500 or more give 20 ms, and
    // the call below keeps at least 1 ms.
    const double interval = std::min(std::floor(0.04 * gained), 20.0);
    std::weak_ptr<DisplayObject> weak = weak_from_this();
    counter_ = context_.timers.performWithDelay(
        std::max(interval, 1.0),
        [weak, gained] {
            auto self = weak.lock();
            if (!self) return;
            auto& score = static_cast<GameScore&>(*self);
            ++score.countStep_;
            // Counting from 200 with 100 gained, step 10 shows 220 and step 50 shows 300. The
            // extra step 51 shows total_ itself, read at that moment.
            if (score.countStep_ <= kCountSteps)
                score.showValue(int(std::floor(score.countFrom_ + score.countStep_ * (gained / double(kCountSteps)))));
            else
                score.showValue(score.total_);
        },
        kCountSteps + 1);
}

void GameScore::showFloating(const std::string& text, float x, float y, engine::TextStyle style,
                             std::optional<engine::TextStyle> shadowStyle, float shadowDx, float shadowDy,
                             float startScale) {
    auto& runtime = context_.runtime;
    auto group = std::make_shared<engine::Group>();
    group->name = "floatingPoints";
    if (shadowStyle) {
        auto shadow = makeText(runtime, text, *shadowStyle);
        shadow->x = shadowDx;
        shadow->y = shadowDy;
        group->insert(shadow);
    }
    group->insert(makeText(runtime, text, style));
    group->x = x;
    group->y = y;
    group->rotation = turned();
    group->alpha = 0;
    group->xScale = group->yScale = startScale;
    runtime.top().insert(group);

    // The callbacks hold the group weakly and do not capture the score, so they do nothing once
    // the group is gone.
    std::weak_ptr<engine::Group> weak = group;
    engine::Transitions* transitions = &runtime.transitions();
    engine::TransitionParams fadeIn;
    fadeIn.alpha = 1;
    fadeIn.time = kFloatInMs;
    fadeIn.onComplete = [weak, transitions] {
        auto g = weak.lock();
        if (!g) return;
        engine::TransitionParams fadeOut;
        fadeOut.alpha = 0;
        fadeOut.time = kFloatOutMs;
        transitions->to(g, fadeOut);
    };
    transitions->to(group, fadeIn);
    if (startScale != 1) {
        engine::TransitionParams grow;
        grow.xScale = grow.yScale = 1;
        grow.time = kGrowMs;
        transitions->to(group, grow);
    }
    // Removal has its own timer and cancels what is left of the transitions first.
    context_.timers.performWithDelay(kFloatLifeMs, [weak, transitions] {
        if (auto g = weak.lock()) {
            transitions->cancelAll(g.get());
            g->removeSelf();
        }
    });
    // Entries of removed texts are dropped whenever a new one is added, so the list does not grow
    // with the game.
    floating_.erase(std::remove_if(floating_.begin(), floating_.end(), [](auto& w) { return w.expired(); }),
                    floating_.end());
    floating_.push_back(group);
}

void GameScore::saveNewPieceScore(float x, float y, const engine::DisplayObject* /*piece*/) {
    // A finished score never restarts; placements reported after the last are ignored.
    if (columns_ * rows_ == 0 || finished()) return;

    const int before = total_;
    ++placed_;
    piecePoints_ += kPiecePoints;
    int gained = kPiecePoints;
    // Asked after the counter went up, so it is true exactly for the placement that fills the
    // grid.
    const bool last = finished();
    if (last && clock_) {
        // One point per 100 ms left, in whole points: 45000 ms gives 450, and a game over its
        // level time gives 0.
        timeBonus_ = int(clock_->getRemainingMasterTimer()) / 100;
        gained += timeBonus_;
    }
    // Without a clock each piece counts as fast. The lap moves in whole ticks, so with 6000 ms a
    // piece placed after five ticks is fast and one after six is not.
    if (!clock_ || clock_->lapTime() < clock_->lapLength()) {
        fastBonus_ += kFastPoints;
        gained += kFastPoints;
        // fmod keeps the sign, so a quarter turn can appear as -90 or as 270. The label is then
        // moved 50 units left instead of up, which is above the "+50" as the turned text reads.
        const float r = std::fmod(turned(), 360.0f);
        const bool vertical = std::fabs(r + 90) < 1 || std::fabs(r - 270) < 1;
        const std::string label =
            (context_.translator ? context_.translator->getString("Points_ExtraFast") : std::string("Points_ExtraFast")) +
            "+50";
        engine::TextStyle style;
        style.bold = true;
        style.size = 20;
        style.color = kFastYellow;
        style.align = engine::TextAlign::Center;
        engine::TextStyle grey = style;
        grey.color = kFastGrey;
        showFloating(label, vertical ? x - 50 : x, vertical ? y : y - 50, style, grey, 3, 3, 1);
    }
    // The next piece's lap starts here, after this piece's lap has been read above.
    if (clock_) clock_->loopMini();

    engine::TextStyle plus;
    plus.bold = false;
    plus.size = float(context_.isIPad ? 0.03 : 0.05) * context_.runtime.contentWidth();
    plus.color = kWhite;
    plus.align = engine::TextAlign::Center;
    // Starting at 1/size makes the text about one unit high before it grows; a size of zero falls
    // back to full scale to avoid dividing by it.
    showFloating("+50", x, y, plus, std::nullopt, 0, 0, plus.size > 0 ? 1.0f / plus.size : 1.0f);

    countUp(before, gained);
    // Set after countUp has started from the old total, and before the outcome is stored from it.
    total_ = piecePoints_ + fastBonus_ + timeBonus_;

    if (last) {
        // Stopped before the time is read, so the stored time is final. The outcome is stored
        // before endGame, so the host can already rely on it.
        if (clock_) clock_->stop();
        const double elapsed = clock_ ? clock_->getMasterTimer() : 0;
        json saved = saveGameOutcome(context_.settings, stars(), context_.levels, total_, elapsed,
                                     context_.runtime.clock().epochSeconds());
        result_ = json{{"p_score_pieces", piecePoints_},
                       {"p_score_fast", fastBonus_},
                       {"p_score_finaltime", timeBonus_},
                       {"p_score_total", total_},
                       {"p_savedParameters", std::move(saved)}};
        host_.endGame(result_);
    } else if (host_.soundOn() && context_.audio && !context_.soundPath.empty()) {
        context_.audio->play(context_.soundPath);
    }
}

const std::string& GameScore::text() const { return label_->text(); }

// While a count runs, "text" can lag behind "total"; "total" holds the points already awarded.
void GameScore::describe(json& out) const {
    out["piecesPlaced"] = placed_;
    out["piecePoints"] = piecePoints_;
    out["fastBonus"] = fastBonus_;
    out["timeBonus"] = timeBonus_;
    out["total"] = total_;
    out["text"] = text();
    out["finished"] = finished();
}

std::shared_ptr<GameScore> newScore(const GameRunnerContext& context, ScoreHost& host, std::shared_ptr<GameClock> clock,
                                    int columns, int rows) {
    return std::make_shared<GameScore>(context, host, std::move(clock), columns, rows);
}

}  // namespace tilsora
