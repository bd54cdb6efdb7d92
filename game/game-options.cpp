#include "game/game-options.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/app.hpp"
#include "app/library-reloadScene.hpp"
#include "catalogue/library-qalt-fs.hpp"
#include "engine/scene/scene-manager.hpp"
#include "game/game-initialize.hpp"
#include "game/library-keptGame.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"

namespace tilsora {

namespace fs = std::filesystem;

// Named rather than anonymous: the unity build puts this file in one unit with others.
namespace pause_screen {

constexpr const char* kGrayBack = "back-button-gray";
constexpr float kButtonScale = 0.8f;
constexpr float kPictureFill = 0.8f;
constexpr const char* kPickPuzzle = "game-pickPuzzle";
constexpr const char* kOpening = "game-opening";

// The picture's path comes back from the game scene; still, it must stay below its
// directory before it is read.
bool safeRelativePath(const std::string& path) { return isPathBelowDirectory(path); }

}  // namespace pause_screen

engine::Vec2 pausePictureSize(float W, float H, float pictureWidth, float pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return {0, 0};
    const float scale = pause_screen::kPictureFill * std::min(H / pictureHeight, W / pictureWidth);
    return {scale * pictureWidth, scale * pictureHeight};
}

engine::Vec2 gamePictureDecodeSize(float W, float H, float pictureWidth, float pictureHeight, float boardWidth,
                                   float boardHeight) {
    const engine::Vec2 paused = pausePictureSize(W, H, pictureWidth, pictureHeight);
    return {std::max(boardWidth, paused.x), std::max(boardHeight, paused.y)};
}

OptionsScene::~OptionsScene() { removeListener(); }

std::string OptionsScene::pictureDirectory(const std::string& sys) const {
    const QaltFs files = QaltFs::forApp(app_);
    const auto kind = files.directoryKindFrom(sys);
    if (kind != DirectoryKind::Resources && kind != DirectoryKind::Documents) return {};
    return files.directoryPath(*kind);
}

ButtonPtr OptionsScene::makeButton(const UiKit& kit, const char* icon, void (OptionsScene::*action)()) {
    ButtonPtr b = kit.createButtomQALT(pause_screen::kGrayBack, std::string(icon), [this, action](const ButtonEvent& e) -> std::optional<bool> {
        if (!inputOn_) return false;
        if (e.phase == "release") (this->*action)();
        return true;
    });
    b->xScale *= pause_screen::kButtonScale;
    b->yScale *= pause_screen::kButtonScale;
    return b;
}

void OptionsScene::create(engine::Group& view, const engine::SceneParams& params) {
    engine::Runtime& rt = app_.runtime;
    const float W = rt.contentWidth(), H = rt.contentHeight();
    imageTitle_ = params.getString("imageTitle");
    sys_ = params.getString("sys");
    const auto& v = params.values;
    vertical_ = v.contains("isVertical") && v["isVertical"].is_boolean() && v["isVertical"].get<bool>();
    engine::Display* display = rt.display();
    if (!display) return;

    // The whole picture, never turned, filling most of the screen.
    const std::string imagePath = params.getString("imagePath");
    const std::string dir = pictureDirectory(sys_);
    if (!dir.empty() && pause_screen::safeRelativePath(imagePath)) {
        // decoded for the size the game asked for, so it shares the game's texture; on its
        // own (no game said), for its size on screen
        const std::string file = (fs::path(dir) / imagePath).string();
        const engine::ImageInfo size = display->imageSize(file);
        if (size.loaded && size.width > 0 && size.height > 0) {
            // A picture the game shows upright (a quarter-turned one on a screen that does not
            // turn) is shown upright here too.
            const int turns =
                v.contains("uprightTurns") ? int(storedWhole(v["uprightTurns"], 0, 3).value_or(0)) : 0;
            const bool across = turns % 2 == 1;
            const float shownW = float(across ? size.height : size.width), shownH = float(across ? size.width : size.height);
            const engine::Vec2 shown = pausePictureSize(W, H, shownW, shownH);
            const float w = across ? shown.y : shown.x, h = across ? shown.x : shown.y;
            const auto number = [&v](const char* key) {
                return v.contains(key) && v[key].is_number() ? v[key].get<float>() : 0.0f;
            };
            const float dw = number("pictureDecodeWidth"), dh = number("pictureDecodeHeight");
            picture_ = dw > 0 && dh > 0 && std::isfinite(dw) && std::isfinite(dh)
                           ? display->newImageRect(file, w, h, dw, dh)
                           : display->newImageRect(file, w, h);
            picture_->rotation = 90.0f * float(turns);
            picture_->x = 0.5f * W;
            picture_->y = vertical_ ? 0.5f * H : 0.45f * H;
            picture_->name = "picture";
            view.insert(picture_);
        } else {
            app_.print("pause scene: picture cannot be read:", imagePath);
            picture_.reset();
        }
    }

    // Leave, restart, resume from left to right; turned a quarter in the vertical layout
    // so that resume is at the top.
    UiKit kit(*display, rt.transitions(), rt.touches(), W, H, app_.resourcePath("images"));
    resume_ = makeButton(kit, "buttom-play-off.png", &OptionsScene::resume);
    restart_ = makeButton(kit, "buttom-replay-off.png", &OptionsScene::restart);
    leave_ = makeButton(kit, "buttom-exit-off.png", &OptionsScene::leave);
    resume_->name = "resume";
    restart_->name = "restart";
    leave_->name = "leave";
    resume_->x = 0.1f * W;
    leave_->x = -0.1f * W;
    row_ = std::make_shared<engine::Group>();
    row_->name = "buttonRow";
    row_->insert(leave_);
    row_->insert(restart_);
    row_->insert(resume_);
    if (vertical_) {
        row_->rotation = -90;
        row_->x = 0.9f * W;
        row_->y = 0.5f * H;
    } else {
        row_->x = 0.5f * W;
        row_->y = 0.93f * H;
    }
    view.insert(row_);
}

void OptionsScene::willShow(const engine::SceneParams&) {
    inputOn_ = true;
    removeListener();
    keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& k) { return onKey(k); });
}

void OptionsScene::willHide() {
    inputOn_ = false;
    removeListener();
}

void OptionsScene::destroy() {
    inputOn_ = false;
    removeListener();
}

void OptionsScene::removeListener() {
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    keyListener_ = 0;
}

bool OptionsScene::onKey(const engine::KeyEvent& key) {
    // an alert on top (restart or leave being asked) answers first
    if (!inputOn_ || key.keyName != "back" || app_.runtime.alerts().any()) return false;
    if (key.phase == engine::KeyPhase::Up) resume();
    return true;
}

void OptionsScene::resume() {
    // The game scene is entered again as it was left and starts its clock once more.
    if (manager().isLoaded(kGameSceneName)) {
        manager().gotoScene(kGameSceneName);
        return;
    }
    // The game was unloaded meanwhile (a low-memory warning): it goes on from what it kept.
    if (const auto kept = KeptGame(app_).load(); kept && kept->image == imageTitle_) {
        engine::SceneOptions o;
        o.params.values = {{"name", kept->image}, {"sys", kept->sys}, {kKeptGameParam, true}, {"paused", false}};
        manager().gotoScene(kGameSceneName, std::move(o));
        return;
    }
    // Nothing to go back to: the pictures are next best.
    if (!manager().gotoScene(pause_screen::kPickPuzzle)) manager().gotoScene(pause_screen::kOpening);
}

void OptionsScene::restart() {
    const Translator* tr = app_.translator.get();
    const std::string text = tr ? tr->getString("Game_Restart") : "Game_Restart";
    const std::string yes = tr ? tr->getString("General_Yes") : "Yes";
    const std::string cancel = tr ? tr->getString("General_Cancel") : "Cancel";
    inputOn_ = false;  // the alert is modal; nothing here acts until it is answered
    std::weak_ptr<int> alive = alive_;
    app_.runtime.alerts().show(app_.globals.gameName, text, {yes, cancel}, [this, alive](int button) {
        if (alive.expired()) return;
        if (button != 1) {
            inputOn_ = true;
            return;
        }
        if (app_.analytics) app_.analytics->logEvent("Replay", {{"img", imageTitle_}, {"type", "midOfGame"}});
        KeptGame(app_).discard("the player restarted the game");
        app_.runtime.indicators().setActivityIndicator(true);
        engine::SceneOptions o;
        o.params.values["sceneName"] = kGameSceneName;
        o.params.values["reloadOptions"] = {
            {"effect", "zoomInOut"}, {"time", 500}, {"params", {{"name", imageTitle_}, {"sys", sys_}}}};
        manager().gotoScene(kReloadSceneName, o);
    }, owner(), 2);  // the back key cancels it
}

void OptionsScene::leave() {
    if (auto* game = dynamic_cast<GameScene*>(manager().find(kGameSceneName))) {
        game->leaveSoon("pause");
        return;
    }
    if (!manager().gotoScene(pause_screen::kPickPuzzle)) manager().gotoScene(pause_screen::kOpening);
}

void OptionsScene::describe(nlohmann::json& out) const {
    out["buttonsOn"] = inputOn_;
    out["imageTitle"] = imageTitle_;
    out["isVertical"] = vertical_;
    out["pictureShown"] = picture_ != nullptr;
}

}  // namespace tilsora
