#pragma once
// Turning a photo of the player's into a puzzle. The menu's "Create My Own Puzzle" pile
// flies apart into two large tiles: the left one opens the camera, the right one the photo
// album (a picture file dropped on the window counts as chosen from the album). The photo
// is shown fitted, may be turned in quarter turns, and the play button stores it, lying
// flat, as the next picture of "My Custom Puzzles" and starts a game on it.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/display-object.hpp"
#include "engine/input/runtime-listeners.hpp"
#include "engine/native/photo-import.hpp"
#include "catalogue/camera-live-view.hpp"
#include "engine/scene/scene.hpp"

namespace tilsora {

struct App;
class Button;

inline constexpr const char* kCreateSceneName = "game-pickPuzzle-create";
// The scene parameter naming a picture file to take as if dropped on the scene.
inline constexpr const char* kPictureFileParam = "pictureFile";
inline constexpr const char* kCameraTileFile = "Create My Own Puzzle01.png";
inline constexpr const char* kAlbumTileFile = "Create My Own Puzzle02.png";
inline constexpr const char* kCustomPuzzlesName = "My Custom Puzzles";

// "My Custom Puzzles" + the number (at least two digits) that follows counter.
std::string customPuzzleTitle(long long counter);

class CreateScene : public engine::Scene {
public:
    enum class State { Choosing, SourceOpen, PhotoShown, Saving, Leaving };
    static constexpr double kFlightMs = 400, kHeaderMs = 300, kSaveDelayMs = 50, kStartDelayMs = 50;

    explicit CreateScene(App& app);
    ~CreateScene() override;

    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    // The actions of the tiles and buttons.
    void openCamera();
    void openAlbum();
    void turnPhoto();
    void makePuzzle();
    void goBack();
    // A picture file handed over from outside (dropped on the window).
    bool takeDroppedFile(const std::string& path);

    State state() const { return state_; }
    const std::shared_ptr<engine::Image>& photo() const { return photo_; }
    const std::shared_ptr<engine::Image>& cameraTile() const { return cameraTile_; }
    const std::shared_ptr<engine::Image>& albumTile() const { return albumTile_; }
    const std::shared_ptr<engine::Group>& imageButtons() const { return imageButtons_; }
    const std::shared_ptr<engine::Text>& message() const { return message_; }
    const std::string& photoFile() const { return photoFile_; }
    const std::shared_ptr<CameraLiveView>& liveView() const { return liveView_; }

private:
    std::string text(const char* key) const;
    void logEvent(const std::string& name, const nlohmann::json& params);
    void placeTiles(bool fly);
    void makeLabels();
    void showChoosing();
    void showMessage(const char* key);
    // The chosen source is missing: says so (and, for the album, how else a picture comes).
    void showMissingSource(bool camera);
    void hideMessage();
    void openSource(bool camera);
    // `shot`: the file the photo was asked into, removed when no one is left to show it.
    void sourceDone(const engine::PhotoResult& result, bool camera, const std::string& shot);
    // The photo files this scene made, gone with it: a shot is never kept once it is left.
    void removePhotoFiles();
    void showPhoto();
    void fitPhoto();
    void discardPhoto();
    void savePuzzle(const std::string& title, int turn);
    void flyBackToMenu();
    void leaveToMenu();
    bool onKey(const engine::KeyEvent& key);
    void removeListeners();
    engine::PhotoRequest photoRequest();
    std::string nextPhotoFile();

    App& app_;
    State state_ = State::Choosing;
    std::shared_ptr<CameraLiveView> liveView_;  // the camera's live view while it is open
    bool enabled_ = false;
    bool fromMenu_ = false;
    float W = 0, H = 0;
    // The menu's pile (its two pictures become the tiles) and where its top picture lay.
    engine::ObjectPtr pile_;
    std::string pileName_;
    double categoryNumber_ = 0;
    float originalX_ = 0, originalY_ = 0;
    float albumOriginX_ = 0, albumOriginY_ = 0;  // where the album card lay in the menu
    std::shared_ptr<engine::Group> tiles_, labels_, header_, headerBar_, imageButtons_;
    std::shared_ptr<engine::Image> cameraTile_, albumTile_, photo_;
    std::shared_ptr<engine::Rect> photoBorder_;
    std::shared_ptr<engine::Text> message_;
    std::shared_ptr<Button> back_, delete_, turn_, play_;
    float tileScale_ = 1;
    std::string photoFile_;
    std::string keptPhotoFile_;  // the photo on show while a dropped file is converted
    long long lastPhotoSecond_ = -1;
    engine::RuntimeListeners::Id keyListener_ = 0, dropListener_ = 0;
    // Guards callbacks (alerts, photo sources, timers) that may outlive the scene.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tilsora
