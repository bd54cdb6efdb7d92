#pragma once
// The three controls of a running game at the top left (pause, the config list with the
// sound and outline toggles, the cheat list with spot, grid and mirage), the cheats'
// effects and their counters, and the countdown that wiggles the cheat button when the
// player has been idle for a while.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/timers.hpp"
#include "engine/anim/transitions.hpp"
#include "engine/display/display-object.hpp"
#include "game/puzzle-game.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

class Settings;

inline constexpr double kShakeCountdownMs = 10000;
inline constexpr double kShakeStepMs = 50;
inline constexpr float kGridAlpha = 0.6f;
inline constexpr float kMirageAlpha = 0.3f;
// "settings"/"edgesFirst": the tray holds edge pieces above the inner ones. Off unless
// stored true (a new player's tray is as it always was).
inline constexpr const char* kEdgesFirstSetting = "edgesFirst";
bool edgesFirstOn(Settings& settings);

// What the controls need from the game they sit in.
struct ControlsHost {
    virtual ~ControlsHost() = default;
    virtual engine::Runtime& runtime() = 0;
    virtual engine::TimerScope& controlTimers() = 0;
    virtual Settings& settings() = 0;
    virtual bool buttonsOn() const = 0;
    virtual void pausegame() = 0;
    virtual Board* board() = 0;
    virtual SideMenu* sideMenu() = 0;
    virtual std::vector<PiecePtr>& PieceGroup() = 0;
    virtual engine::Random& random() = 0;
    // The analytics facade.
    virtual void logEvent(const std::string& name, const nlohmann::json& params) = 0;
    // The item ledger grants the cheat (and records it) before the effect runs.
    virtual void tryPurchaseVirtualItem_code(const std::string& code, const std::function<void(bool)>& onDone) = 0;
    // A cheat took effect or the tray was sorted: what the game keeps has changed.
    virtual void controlsChanged() {}
};

class GameControls {
public:
    // Builds groupButtoms with the kit; the host places the group in its view.
    GameControls(ControlsHost& host, const UiKit& kit);
    ~GameControls();
    GameControls(const GameControls&) = delete;
    GameControls& operator=(const GameControls&) = delete;

    const engine::GroupPtr& groupButtoms() const { return group_; }
    const ButtonPtr& pauseButton() const { return pause_; }
    const ListButtonPtr& configList() const { return config_; }
    const ListButtonPtr& cheatList() const { return cheats_; }

    // Closes both lists and restarts the countdown.
    void turnMenuOff();
    void startShakeCountdown();
    void stopShakeCountdown();
    bool shakeCountdownPending() const;
    int shakes() const { return shakes_; }

    // The menu key: closes the config list when open, otherwise opens it.
    void toggleConfigList();

    // Uses a cheat as its sub-button's release does.
    void useCheat(const std::string& code);

    int numCheatsSpotUsed = 0, numCheatsGridUsed = 0, numCheatsMirageUsed = 0, numCheatsTotalUsed = 0;

    void describe(nlohmann::json& out) const;

private:
    void onConfigOpened(const std::shared_ptr<engine::Group>& sub);
    void onToggle(ToggleButton& toggle);
    void cheatUsed(const std::string& code, int& counter);
    void spot();
    // The first piece not yet placed in the tray's shuffled list from `start` on, wrapping.
    PiecePtr nextLoosePiece(std::size_t start = 0) const;
    void grid();
    void mirage();
    void shake();
    void shakeStep(int n);

    ControlsHost& host_;
    engine::GroupPtr group_;
    ButtonPtr pause_;
    ListButtonPtr config_, cheats_;
    engine::Timer countdown_;
    engine::Transition wiggle_;
    bool wiggling_ = false;
    float restX_ = 0;
    int shakes_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tilsora
