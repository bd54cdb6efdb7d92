#pragma once
// The end-of-game overlay above the finished game: on a half-transparent panel it reveals
// line by line how the score was made up, the total, whether the picture's best score was
// beaten and the stars earned; it offers to play the same picture again, to save the
// finished picture (album or e-mail) and to go back to the menu. It stores nothing: the
// runner wrote the scores and stars before the overlay was shown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/display-object.hpp"
#include "engine/input/runtime-listeners.hpp"
#include "engine/scene/scene.hpp"

namespace tilsora {

struct App;
class Button;
class StarsDisplay;

inline constexpr const char* kSavedPuzzleFile = "savedPuzzle.jpg";
inline constexpr const char* kPickPuzzleSceneName = "game-pickPuzzle";

// One line of the score panel: its text, its row and size in line units, its colour.
struct ScoreLine {
    std::string text;
    float row = 0;
    float size = 1;
    engine::Color color;
};

// The eight or nine lines for a result record, in order; text(key) looks a string key up.
std::vector<ScoreLine> endScoreLines(const nlohmann::json& result,
                                     const std::function<std::string(const char* key)>& text);

// A number as a plain decimal: whole numbers without a fraction ("4", "2.5").
std::string plainNumber(double value);

class EndScoreScene : public engine::Scene {
public:
    static constexpr double kFirstLineMs = 500, kLineStepMs = 200;
    static constexpr double kStarsDelayMs = 2500, kStarsStepMs = 200;
    static constexpr double kRatingDelayMs = 3400;
    static constexpr double kCaptureDelayMs = 100, kReturnBoardMs = 100, kAskWhereMs = 120, kSavedAlertMs = 100;

    explicit EndScoreScene(App& app);
    ~EndScoreScene() override;

    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    // The three buttons' actions.
    void replay();
    void toMenu();
    void savePicture();

    bool active() const { return active_; }
    bool saving() const { return borrowed_ != nullptr; }
    std::string savedPicturePath() const;
    // The name the finished picture goes to the album under: the picture's title and the
    // day ("Animals01 2027-01-02.jpg").
    std::string albumFileName() const;
    const std::vector<std::shared_ptr<engine::Text>>& lines() const { return lines_; }
    const std::shared_ptr<engine::Group>& panel() const { return panel_; }
    const std::shared_ptr<engine::Rect>& panelBackground() const { return background_; }
    const std::shared_ptr<StarsDisplay>& stars() const { return stars_; }
    const std::shared_ptr<Button>& replayButton() const { return replay_; }
    const std::shared_ptr<Button>& saveButton() const { return save_; }
    const std::shared_ptr<Button>& forwardButton() const { return forward_; }

private:
    std::string text(const char* key) const;
    void logEvent(const std::string& name, const nlohmann::json& params);
    void sendFinished();
    void reload(const std::string& name, const std::string& sys);
    void playRandomPicture();
    bool onKey(const engine::KeyEvent& key);
    void stop();
    void writeSavedPicture();
    void returnBoard();
    void askWhereToSave();
    void saveToAlbum();
    // The whole picture at its own resolution, upright as it was played, written to the
    // temporary directory under albumFileName; empty when it could not be.
    std::string writeFullPicture();
    void sendByMail();
    // A message with an OK button, its text looked up by key.
    void showNotice(const char* key);

    App& app_;
    nlohmann::json result_;
    std::string image_, sys_;
    int total_ = 0, timeBonus_ = 0, difficulty_ = 0, starsEarned_ = 0;
    bool vertical_ = false, active_ = false, leaving_ = false;
    std::vector<std::shared_ptr<engine::Text>> lines_;
    std::shared_ptr<engine::Text> totalShadow_;
    std::shared_ptr<engine::Group> panel_;
    std::shared_ptr<engine::Rect> background_;
    std::shared_ptr<StarsDisplay> stars_;
    std::shared_ptr<Button> replay_, save_, forward_;
    engine::RuntimeListeners::Id keyListener_ = 0, screenListener_ = 0;
    // The game's board while it is lent to this view for the picture, and where it goes back.
    engine::ObjectPtr borrowed_;
    std::weak_ptr<engine::Group> boardHome_;
    int boardIndex_ = 0;
    // Guards callbacks (alerts) that may outlive the scene.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tilsora
