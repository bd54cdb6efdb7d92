#pragma once
// One-time explanations: each has a name, a flag in the "tutorial" group that says it is
// due, and a builder that fills the explanation window. The congratulation that unlocks
// the next level on the ladder is one of them.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/display/display-object.hpp"

namespace tilsora {

class Settings;
class Translator;
class DifficultyLevels;
struct Level;

inline constexpr const char* kTutorialGroup = "tutorial";
inline constexpr const char* kTutNewDifficulty = "newDifficulty";
inline constexpr const char* kTutFirstDifficulty = "firstDifficulty";

class Tutorial {
public:
    struct Hooks {
        // Where a window goes: the view of the scene on show.
        std::function<engine::Group*()> host;
        // Absolute path of a packaged file ("images/...").
        std::function<std::string(const std::string&)> resourcePath;
    };
    Tutorial(Settings& settings, const DifficultyLevels& levels, const Translator* translator, engine::Runtime& runtime,
             Hooks hooks);

    // Shows the named explanation when its flag reads 1, then clears the flag.
    void displayTut(const std::string& name);

    // Builders, given the window to draw into.
    // Unlocks the next level (unless keepLevels) and draws its congratulation.
    void newDifficulty(engine::Group& window, bool keepLevels = false);
    // The congratulation for the first level on the ladder; no stored level changes.
    void firstDifficulty(engine::Group& window);

    // The window on show, if any (removed when a touch ends anywhere).
    engine::GroupPtr window() const {
        auto w = window_.lock();
        return w && w->parent() ? w : nullptr;
    }

private:
    engine::GroupPtr makeWindow(engine::Group& host);
    void drawCongratulation(engine::Group& window, const Level& level);
    std::string text(const std::string& key) const;

    Settings& settings_;
    const DifficultyLevels& levels_;
    const Translator* translator_;
    engine::Runtime& rt_;
    Hooks hooks_;
    std::weak_ptr<engine::Group> window_;
};

}  // namespace tilsora
