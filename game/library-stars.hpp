#pragma once
// The player's best record per picture and level (group "stars": stars, best score,
// fastest game) and the row of three stars the end-of-game scene and the picker show.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/transitions.hpp"
#include "engine/display/display-object.hpp"

namespace engine {
class Runtime;
}

namespace tilsora {

class Settings;

using nlohmann::json;

inline constexpr const char* kStarsGroup = "stars";
inline constexpr const char* kStarFullImage = "images/starFull.png";
inline constexpr const char* kStarEmptyImage = "images/starEmpty.png";

class StarsDisplay;

class Stars {
public:
    // Reads the "stars" group once when made.
    explicit Stars(Settings& settings);
    Stars(const Stars&) = delete;
    Stars& operator=(const Stars&) = delete;

    void load();

    // Stores the picture record under "<title>_<level>", the level being the one selected
    // in "settings"/"difficulty" now.
    void setImageScore(const json& record, const std::string& title);
    // The same under an explicit level id (the runner keys by the level actually played).
    void setImageScore(const json& record, const std::string& title, int levelId);
    // The stars of the picture at the selected level; 0 when it has no record.
    int getStars(const std::string& title);
    // The whole record at a level, or null when there is none.
    json getRecord(const std::string& title, int levelId);
    // Removes every record of the picture (a custom picture's records at every level).
    void removeStars(const std::string& title);

    // A row of three stars centred at (x, y), scaled by size / 41, showing no stars yet.
    // The runtime gives images, the clock and the transitions; it must outlive the row.
    std::shared_ptr<StarsDisplay> new3StarsDisplay(engine::Runtime& runtime, float x, float y, float size,
                                                   double firstDelay, double delayBetween);

    Settings& settings() { return settings_; }

private:
    int selectedLevel();
    Settings& settings_;
};

class StarsDisplay : public engine::Group {
public:
    StarsDisplay(engine::Runtime& runtime, Stars& stars, double firstDelay, double delayBetween);
    ~StarsDisplay() override;

    // Replaces the stars with `count` full ones from the left (clamped to 0..3); each fades
    // in again after firstDelay + (i - 1) * delayBetween.
    void displayStars(int count);
    // With fromRecord true: the stars of the picture at the selected level.
    void displayStars(const std::string& title, bool fromRecord);

    int shownCount() const { return count_; }
    void describe(json& out) const override;

private:
    engine::Runtime& runtime_;
    Stars& stars_;
    double firstDelay_, delayBetween_;
    int count_ = 0;
    std::vector<engine::Transition> fades_;
};

}  // namespace tilsora
