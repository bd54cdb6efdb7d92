#pragma once
// The pause screen of a game: the whole picture being assembled and three buttons,
// resume, restart and leave. The game scene stays loaded behind it, unchanged, with its
// clock stopped; resuming goes back to it and its clock goes on.
//
// Parameters (from the game scene's pausegame): "imagePath" (the picture file below its
// directory), "sys" (that directory: "resources", "documents" or the full path),
// "imageTitle" and "isVertical".
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/input/runtime-listeners.hpp"
#include "engine/scene/scene.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

struct App;

inline constexpr const char* kOptionsSceneName = "game-options";

// The size (content units) the pause screen shows a picture of pictureWidth x pictureHeight
// at on a content area of W x H: never turned, filling most of the screen.
engine::Vec2 pausePictureSize(float W, float H, float pictureWidth, float pictureHeight);
// The size a game's picture is decoded for, in content units as it is stored: the larger
// of the board's picture (boardWidth x boardHeight) and the pause screen's, so that the
// pieces, the faint picture and the pause screen share one decode holding a pixel for
// every screen pixel of each.
engine::Vec2 gamePictureDecodeSize(float W, float H, float pictureWidth, float pictureHeight, float boardWidth,
                                   float boardHeight);

class OptionsScene : public engine::Scene {
public:
    explicit OptionsScene(App& app) : app_(app) {}
    ~OptionsScene() override;

    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    // What the buttons do on release (and the back key, which resumes).
    void resume();
    void restart();
    void leave();

    bool inputOn() const { return inputOn_; }
    const engine::GroupPtr& buttonRow() const { return row_; }
    const ButtonPtr& resumeButton() const { return resume_; }
    const ButtonPtr& restartButton() const { return restart_; }
    const ButtonPtr& leaveButton() const { return leave_; }
    const std::shared_ptr<engine::Image>& picture() const { return picture_; }

private:
    std::string pictureDirectory(const std::string& sys) const;
    ButtonPtr makeButton(const UiKit& kit, const char* icon, void (OptionsScene::*action)());
    bool onKey(const engine::KeyEvent& key);
    void removeListener();

    App& app_;
    bool inputOn_ = false, vertical_ = false;
    std::string imageTitle_, sys_;
    std::shared_ptr<engine::Image> picture_;
    engine::GroupPtr row_;
    ButtonPtr resume_, restart_, leave_;
    engine::RuntimeListeners::Id keyListener_ = 0;
    // Guards the restart question's answer, which may come after this scene is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tilsora
