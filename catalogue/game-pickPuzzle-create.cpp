#include "catalogue/game-pickPuzzle-create.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "app/app.hpp"
#include "catalogue/game-pickPuzzle.hpp"
#include "catalogue/library-qalt-image.hpp"
#include "engine/scene/scene-manager.hpp"
#include "game/board-fit.hpp"
#include "game/game-initialize.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

namespace fs = std::filesystem;

// Named rather than anonymous: the unity build puts this file in one unit with others.
namespace create_scene {

constexpr const char* kGrayBack = "back-button-gray";
constexpr float kButtonScale = 0.8f;
constexpr float kTileFill = 0.8f;
// The photo keeps the pixels of its largest place: this scene's box (0.9 W by 0.65 H) or
// the game's board (0.77 W by 0.765 H), whichever asks more, upright or turned.
constexpr float kKeepBoxWidth = 0.9f, kKeepBoxHeight = 0.765f;

// An object's scale and turn as seen on screen, from its transform into content units.
struct OnScreen {
    engine::Vec2 centre;
    float scale = 1, rotation = 0;
};

// Maps the centre of the object's own bounds through its full transform, so scales and turns of
// parent groups are included. Scale and angle come from the transformed x axis alone: a = 0 and b
// = 2 give scale 2 and 90 degrees. The result describes an evenly scaled object.
OnScreen onScreen(const engine::DisplayObject& object) {
    const engine::Affine t = object.contentTransform();
    const engine::Bounds local = object.localBounds();
    const engine::Vec2 mid = local.empty() ? engine::Vec2{0, 0}
                                           : engine::Vec2{(local.xMin + local.xMax) / 2, (local.yMin + local.yMax) / 2};
    OnScreen s;
    s.centre = t.apply(mid);
    s.scale = std::sqrt(t.a * t.a + t.b * t.b);
    s.rotation = float(std::atan2(t.b, t.a) * 180.0 / M_PI);
    return s;
}

}  // namespace create_scene

using namespace create_scene;

// The title carries the counter plus one, with at least two digits: counter 1 gives 02 and counter
// 9 gives 10.
std::string customPuzzleTitle(long long counter) {
    const long long number = counter + 1;
    std::string digits = std::to_string(number);
    if (number >= 0 && number < 10) digits = "0" + digits;
    return std::string(kCustomPuzzlesName) + digits;
}

CreateScene::CreateScene(App& app) : app_(app) {}

// The key and drop listeners capture this, so they must be gone before the object is.
CreateScene::~CreateScene() { removeListeners(); }

// Without a translator the key itself is shown.
std::string CreateScene::text(const char* key) const {
    return app_.translator ? app_.translator->getString(key) : std::string(key);
}

void CreateScene::logEvent(const std::string& name, const nlohmann::json& params) {
    if (app_.analytics) app_.analytics->logEvent(name, params);
}

void CreateScene::create(engine::Group& view, const engine::SceneParams&) {
    engine::Runtime& rt = app_.runtime;
    W = rt.contentWidth();
    H = rt.contentHeight();
    engine::Display* display = rt.display();
    if (!display) return;
    const auto& g = app_.globals;

    tiles_ = std::make_shared<engine::Group>();
    tiles_->name = "tiles";
    labels_ = std::make_shared<engine::Group>();
    labels_->name = "labels";
    view.insert(tiles_);
    view.insert(labels_);

    // The header: a grey bar with the title, which slides in from above; the back button
    // and the message line belong to it too.
    header_ = std::make_shared<engine::Group>();
    header_->name = "header";
    headerBar_ = std::make_shared<engine::Group>();
    headerBar_->name = "headerBar";
    auto bar = display->newRect(float(std::max<double>(g.SCREEN_WIDTH, W)), 0.15f * H, {150, 150, 150, 255});
    bar->alpha = 0.8f;
    bar->pins = engine::PinAcross;
    bar->x = float(g.SCREEN_WIDTH > 0 ? g.CENTER_X : W / 2);
    bar->y = 0.075f * H;
    headerBar_->insert(bar);
    engine::TextStyle titleStyle;
    titleStyle.bold = true;
    titleStyle.size = H * 0.056f;
    titleStyle.color = {0, 0, 0, 255};
    auto shadow = display->newText(text("Cat_CreateMyOwnPuzzle"), titleStyle);
    titleStyle.color = {255, 255, 255, 255};
    auto title = display->newText(text("Cat_CreateMyOwnPuzzle"), titleStyle);
    for (auto& t : {shadow, title}) t->setReferencePoint(engine::ReferencePoint::TopLeft);
    title->name = "title";
    title->x = 0.02f * W;
    title->y = 0.05f * H;
    shadow->x = title->x - 1;
    shadow->y = title->y - 1;
    headerBar_->insert(shadow);
    headerBar_->insert(title);
    header_->insert(headerBar_);

    UiKit kit(*display, rt.transitions(), rt.touches(), W, H, app_.resourcePath("images"));
    auto makeButton = [&](const char* name, const char* icon, void (CreateScene::*action)(), bool fit, float x) {
        ButtonPtr b = kit.createButtomQALT(create_scene::kGrayBack, std::string(icon),
                                           [this, action](const ButtonEvent& e) -> std::optional<bool> {
                                               if (!enabled_) return false;
                                               if (e.phase == "release") (this->*action)();
                                               return true;
                                           },
                                           fit);
        b->xScale *= kButtonScale;
        b->yScale *= kButtonScale;
        b->name = name;
        b->x = x;
        b->y = 0.93f * H;
        return b;
    };
    back_ = makeButton("back", "buttom-back-off.png", &CreateScene::goBack, false, 0.05f * W);
    header_->insert(back_);
    engine::TextStyle messageStyle;
    messageStyle.size = 16;
    messageStyle.wrapWidth = 0.9f * W;
    messageStyle.align = engine::TextAlign::Center;
    message_ = display->newText(" ", messageStyle);
    message_->name = "message";
    message_->x = 0.5f * W;
    message_->y = 0.8f * H;
    message_->isVisible = false;
    header_->insert(message_);
    view.insert(header_);

    // Shown with a photo only; the delete button lies over the back button.
    imageButtons_ = std::make_shared<engine::Group>();
    imageButtons_->name = "imageButtons";
    delete_ = makeButton("delete", "buttom-delete-off.png", &CreateScene::goBack, false, 0.05f * W);
    turn_ = makeButton("turn", "buttom-counterclockwise-off.png", &CreateScene::turnPhoto, false, 0.5f * W);
    play_ = makeButton("play", "buttom-play-off.png", &CreateScene::makePuzzle, true, 0.95f * W);
    imageButtons_->insert(delete_);
    imageButtons_->insert(turn_);
    imageButtons_->insert(play_);
    imageButtons_->isVisible = false;
    view.insert(imageButtons_);
}

void CreateScene::willShow(const engine::SceneParams& params) {
    engine::Runtime& rt = app_.runtime;
    enabled_ = true;
    state_ = State::Choosing;
    removeListeners();
    keyListener_ = rt.listeners().addKeyListener([this](const engine::KeyEvent& k) { return onKey(k); });
    dropListener_ = rt.listeners().addDropListener([this](const std::string& path) { return takeDroppedFile(path); });
    if (!tiles_) return;  // nothing is drawn in this run

    // The header slides in from above.
    headerBar_->y = -0.15f * H;
    header_->alpha = 1;
    engine::TransitionParams slide;
    slide.y = 0.0f;
    slide.time = kHeaderMs;
    rt.transitions().to(headerBar_, slide);

    // The menu's pile: its pictures are taken over where they lie on screen and fly out
    // to become the tiles. The menu draws them decoded at thumbnail size, so each is
    // replaced by its file at full size, in the same place and at the same size on screen.
    pile_ = params.object("imageCategoryClicked");
    categoryNumber_ = params.getNumber("categoryNumber", 0);
    tiles_->removeAll();
    labels_->removeAll();
    cameraTile_.reset();
    albumTile_.reset();
    fromMenu_ = false;
    if (auto pile = std::dynamic_pointer_cast<engine::Group>(pile_)) {
        pileName_ = pile->name;
        std::vector<std::shared_ptr<engine::Image>> pictures;
        for (const auto& child : pile->children())
            if (auto image = std::dynamic_pointer_cast<engine::Image>(child)) pictures.push_back(image);
        // drawn last to first: the menu's picture 1 (camera) lies on top, last
        std::shared_ptr<engine::Image> camera, album;
        for (const auto& p : pictures) {
            const std::string file = fs::path(p->requestedPath.empty() ? p->path : p->requestedPath).filename().string();
            if (file == kCameraTileFile) camera = p;
            else if (file == kAlbumTileFile) album = p;
        }
        if (!camera && pictures.size() >= 1) camera = pictures.back();
        if (!album && pictures.size() >= 2) album = pictures[pictures.size() - 2];
        if (camera && album) {
            const OnScreen top = onScreen(*camera);
            originalX_ = top.centre.x;
            originalY_ = top.centre.y;
            const OnScreen side = onScreen(*album);
            albumOriginX_ = side.centre.x;
            albumOriginY_ = side.centre.y;
            for (auto& [image, tile] : {std::pair{album, &albumTile_}, std::pair{camera, &cameraTile_}}) {
                const OnScreen s = onScreen(*image);
                auto whole = rt.display()->newImage(image->requestedPath.empty() ? image->path : image->requestedPath);
                image->removeSelf();
                whole->x = s.centre.x;
                whole->y = s.centre.y;
                whole->xScale = whole->yScale = image->width * s.scale / float(std::max(1, whole->naturalWidth));
                whole->rotation = s.rotation;
                tiles_->insert(whole);
                *tile = whole;
            }
            fromMenu_ = true;
        }
        pile->removeSelf();
    }
    if (!fromMenu_) {
        engine::Display* display = rt.display();
        albumTile_ = display->newImage(app_.resourcePath(std::string("images/puzzleImages/") + kAlbumTileFile));
        cameraTile_ = display->newImage(app_.resourcePath(std::string("images/puzzleImages/") + kCameraTileFile));
        tiles_->insert(albumTile_);
        tiles_->insert(cameraTile_);
    }
    cameraTile_->name = "cameraTile";
    albumTile_->name = "albumTile";
    const float w = float(std::max(1, cameraTile_->naturalWidth)), h = float(std::max(1, cameraTile_->naturalHeight));
    // Wide tiles on a wide screen would overlap at their places 0.45 W apart: each keeps
    // within 0.4 W, so a gap stays between them.
    tileScale_ = std::min(kTileFill * std::min(0.6f * W / w, 0.65f * H / h), 0.4f * W / w);
    cameraTile_->onTouch = [this](engine::TouchEvent& e) {
        if (!enabled_ || state_ != State::Choosing || !tiles_->isVisible) return false;
        if (e.phase == engine::TouchPhase::Ended) openCamera();
        return true;
    };
    albumTile_->onTouch = [this](engine::TouchEvent& e) {
        if (!enabled_ || state_ != State::Choosing || !tiles_->isVisible) return false;
        if (e.phase == engine::TouchPhase::Ended) openAlbum();
        return true;
    };
    placeTiles(fromMenu_);
    tiles_->isVisible = true;
    tiles_->alpha = 1;
    labels_->alpha = 1;
    imageButtons_->alpha = 1;
    // a picture file brought from outside the scene (dropped on the menu, named when the
    // game started) is taken as a dropped one
    if (const std::string file = params.getString(kPictureFileParam); !file.empty()) takeDroppedFile(file);
}

// Puts the camera at 0.3 W and the album at 0.75 W, both at half height. With fly they travel
// there from wherever they lie; otherwise they are set in place at once and the labels follow
// immediately.
void CreateScene::placeTiles(bool fly) {
    engine::Transitions& tr = app_.runtime.transitions();
    struct Place {
        std::shared_ptr<engine::Image> tile;
        float x;
    };
    for (const Place& p : {Place{cameraTile_, 0.3f * W}, Place{albumTile_, 0.75f * W}}) {
        // An earlier flight still running would go on moving the tile away from its new target.
        tr.cancelAll(p.tile.get());
        if (!fly) {
            p.tile->x = p.x;
            p.tile->y = 0.5f * H;
            p.tile->rotation = 0;
            p.tile->xScale = p.tile->yScale = tileScale_;
            continue;
        }
        engine::TransitionParams to;
        to.x = p.x;
        to.y = 0.5f * H;
        to.xScale = to.yScale = tileScale_;
        to.rotation = 0.0f;
        to.time = kFlightMs;
        to.delay = 1;
        // the labels come once the album tile has arrived
        if (p.tile == albumTile_) {
            // The flight can end after the scene is gone, so the callback tests alive before it
            // uses this. The camera tile gets no callback, which means the labels are made once.
            std::weak_ptr<int> alive = alive_;
            to.onComplete = [this, alive] {
                if (!alive.expired()) makeLabels();
            };
        }
        tr.to(p.tile, to);
    }
    if (!fly) makeLabels();
}

// Reads the tiles' final positions, so it must run after they have arrived. Clearing the group
// first lets it run again without doubling the labels.
void CreateScene::makeLabels() {
    engine::Display* display = app_.runtime.display();
    if (!display) return;
    labels_->removeAll();
    engine::TextStyle style;
    style.size = H / 31.25f;
    style.align = engine::TextAlign::Center;
    for (auto& [tile, key, name] : {std::tuple{cameraTile_, "Create_UseCamera", "cameraLabel"},
                                    std::tuple{albumTile_, "Create_UseAlbum", "albumLabel"}}) {
        auto label = display->newText(text(key), style);
        label->name = name;
        label->setReferencePoint(engine::ReferencePoint::TopCenter);
        label->x = tile->x;
        // Half the scaled tile height below its centre, plus a gap of 5: a tile 300 high at scale
        // 0.5 centred on y = 300 puts the label at 380.
        label->y = tile->y + 0.5f * float(tile->naturalHeight) * tileScale_ + 5;
        labels_->insert(label);
    }
    // A tile can be tapped while still flying. The tiles are then hidden when the flight ends, and
    // the new labels must stay hidden with them.
    labels_->isVisible = tiles_->isVisible;
}

// Leaves the message line alone, so an error shown just before stays readable above the tiles.
void CreateScene::showChoosing() {
    state_ = State::Choosing;
    tiles_->isVisible = true;
    labels_->isVisible = true;
    imageButtons_->isVisible = false;
}

void CreateScene::hideMessage() {
    if (message_) message_->isVisible = false;
}

void CreateScene::showMessage(const char* key) {
    if (!message_) return;
    message_->setText(text(key));
    message_->y = 0.8f * H;
    message_->isVisible = true;
}

void CreateScene::showMissingSource(bool camera) {
    showMessage("Create_CameraNotFound");
    // where the window takes dropped files, that is the other way to bring a picture
    if (!camera && message_ && app_.system->takesDroppedFiles()) {
        const float oneLine = message_->height;
        message_->setText(text("Create_CameraNotFound") + "\n" + text("Create_DropHint"));
        // its first line where a one-line message stands, clear of the tiles' labels above
        message_->y = 0.8f * H + 0.5f * (message_->height - oneLine);
    }
}

std::string CreateScene::nextPhotoFile() {
    // "camerashot" and the clock's seconds: a second opening within the same second takes
    // the next number, so a new photo never meets an older one's file (or its texture).
    long long second = app_.system->epochSeconds();
    // Two openings in second 1000 give the numbers 1000 and 1001. A clock that has been set back
    // also continues from the last number used.
    if (second <= lastPhotoSecond_) second = lastPhotoSecond_ + 1;
    lastPhotoSecond_ = second;
    return app_.system->cachesDirectory() + "/camerashot" + std::to_string(second) + ".jpg";
}

engine::PhotoRequest CreateScene::photoRequest() {
    // Enough pixels for the photo on this screen and for the board of the game made from
    // it; a camera's 12 megapixels are never decoded whole.
    const engine::Renderer* renderer = app_.runtime.renderer();
    // Turns content units into screen pixels; without a renderer one unit counts as one pixel.
    const float px = renderer ? renderer->view().scale : 1;
    engine::PhotoRequest r;
    // Takes the current photoFile_, so nextPhotoFile must have run before the request is built.
    r.destination = photoFile_;
    // With W = 1000, H = 600 and 2 pixels per unit the box is about 1800 by 918 pixels.
    r.boxWidth = int(std::ceil(kKeepBoxWidth * W * px));
    r.boxHeight = int(std::ceil(kKeepBoxHeight * H * px));
    return r;
}

void CreateScene::openCamera() { openSource(true); }
void CreateScene::openAlbum() { openSource(false); }

void CreateScene::openSource(bool camera) {
    if (!enabled_ || state_ != State::Choosing) return;
    engine::Runtime& rt = app_.runtime;
    message_->isVisible = false;
    tiles_->isVisible = false;
    labels_->isVisible = false;
    photoFile_ = nextPhotoFile();
    engine::Camera* cam = app_.native.camera.get();
    engine::PhotoLibrary* album = app_.native.photos.get();
    const bool present = camera ? cam && cam->hasCamera() : album && album->hasAlbum();
    if (!present) {
        showMissingSource(camera);
        showChoosing();
        return;
    }
    state_ = State::SourceOpen;
    app_.settings->set("settings", "openingMedia", 1);
    // room for the camera or the chooser: every other scene goes (the menu is built again)
    manager().removeHidden();
    std::weak_ptr<int> alive = alive_;
    auto done = [this, alive, camera, shot = photoFile_](const engine::PhotoResult& result) {
        if (!alive.expired()) return sourceDone(result, camera, shot);
        std::error_code ec;
        fs::remove(shot, ec);  // it arrived after the scene had gone
    };
    if (camera) {
        // a camera with a live view shows what it sees until the shutter; one without takes
        // its photo blind, under the spinner
        const std::string cancel = app_.translator ? app_.translator->getString("General_Cancel") : "Cancel";
        liveView_ = CameraLiveView::open(rt, *cam, view(), photoRequest(), cancel, done);
        if (!liveView_) {
            rt.indicators().showSpinner(0.5f * W, 0.5f * H, 50);
            cam->capture(photoRequest(), done);
        }
    } else {
        album->pickPhoto(photoRequest(), done);
    }
}

bool CreateScene::takeDroppedFile(const std::string& path) {
    if (!enabled_ || (state_ != State::Choosing && state_ != State::PhotoShown)) return false;
    engine::PhotoLibrary* album = app_.native.photos.get();
    if (!album) return false;
    // A photo on show stays until the new one has arrived: a bad file changes nothing.
    keptPhotoFile_ = state_ == State::PhotoShown ? photoFile_ : std::string();
    imageButtons_->isVisible = false;
    message_->isVisible = false;
    tiles_->isVisible = false;
    labels_->isVisible = false;
    photoFile_ = nextPhotoFile();
    state_ = State::SourceOpen;
    // the spinner turns while the picture is converted
    app_.runtime.indicators().showSpinner(0.5f * W, 0.5f * H, 50);
    std::weak_ptr<int> alive = alive_;
    album->importPhoto(path, photoRequest(), [this, alive, shot = photoFile_](const engine::PhotoResult& result) {
        if (!alive.expired()) return sourceDone(result, false, shot);
        std::error_code ec;
        fs::remove(shot, ec);  // it arrived after the scene had gone
    });
    return true;
}

void CreateScene::sourceDone(const engine::PhotoResult& result, bool camera, const std::string& shot) {
    app_.runtime.indicators().hideSpinner();
    if (liveView_) {
        liveView_->close();
        liveView_.reset();
    }
    app_.settings->set("settings", "openingMedia", 0);
    if (state_ != State::SourceOpen || shot != photoFile_) {  // the scene was left meanwhile
        std::error_code ec;
        fs::remove(shot, ec);
        return;
    }
    using engine::PhotoStatus;
    const std::string kept = std::exchange(keptPhotoFile_, std::string());
    if (result.delivered()) {
        if (photo_) {
            const std::string fresh = photoFile_;
            photoFile_ = kept;
            discardPhoto();
            photoFile_ = fresh;
        }
        showPhoto();
        return;
    }
    if (!result.detail.empty()) app_.print("create scene: no photo:", result.detail);
    if (photo_) {
        // the photo shown before stays, as it was
        photoFile_ = kept;
        imageButtons_->isVisible = true;
        state_ = State::PhotoShown;
    }
    switch (result.status) {
        case PhotoStatus::Unavailable: showMissingSource(camera); break;
        case PhotoStatus::NotAPicture: showMessage("Create_NotAPicture"); break;
        case PhotoStatus::TooLarge: showMessage("Create_PictureTooLarge"); break;
        case PhotoStatus::Failed: showMessage(camera ? "Create_CameraFailed" : "Create_NotAPicture"); break;
        default: break;  // cancelled: simply back to choosing
    }
    if (!photo_) showChoosing();
}

void CreateScene::showPhoto() {
    engine::Display* display = app_.runtime.display();
    if (!display) return showChoosing();
    auto photo = display->newImage(photoFile_);
    // Stored lying flat, the photo is played level or, shown upright, turned: one of the two
    // must give pieces that can be played, or it is not a picture for a puzzle.
    const float longSide = float(std::max(photo->naturalWidth, photo->naturalHeight));
    const float shortSide = float(std::min(photo->naturalWidth, photo->naturalHeight));
    if (!photo->loaded || photo->naturalWidth <= 0 || photo->naturalHeight <= 0 ||
        (!playableOnBoard(app_.levels, W, H, longSide, shortSide, false) &&
         !playableOnBoard(app_.levels, W, H, longSide, shortSide, true))) {
        app_.print("create scene: no puzzle can be made of", std::to_string(photo->naturalWidth) + "x" +
                                                                   std::to_string(photo->naturalHeight));
        std::error_code ec;
        fs::remove(photoFile_, ec);
        showMessage("Create_NotAPicture");
        return showChoosing();
    }
    photo_ = photo;
    photo_->name = "photo";
    photo_->rotation = 0;
    photoBorder_ = display->newRect(1, 1, {250, 250, 245, 255});
    photoBorder_->name = "photoBorder";
    fitPhoto();
    photo_->onTouch = [this](engine::TouchEvent& e) {
        if (!enabled_ || state_ != State::PhotoShown) return false;
        if (e.phase == engine::TouchPhase::Ended) makePuzzle();
        return true;
    };
    // under the header and the buttons
    view().insert(0, photo_);
    view().insert(0, photoBorder_);
    imageButtons_->isVisible = true;
    state_ = State::PhotoShown;
}

void CreateScene::fitPhoto() {
    // Fitted as it is shown: a photo turned a quarter is measured turned, so it never
    // reaches over the header or the buttons.
    const float w = float(photo_->naturalWidth), h = float(photo_->naturalHeight);
    // Brings any turn into 0 to 360 and rounds it: makePuzzle can leave -90, which becomes 270 and
    // counts as a quarter turn.
    const int r = int(std::lround(std::fmod(std::fmod(photo_->rotation, 360.0f) + 360, 360.0f)));
    const bool quarter = r == 90 || r == 270;
    const float shownW = quarter ? h : w, shownH = quarter ? w : h;
    // The limit of 1 keeps small photos from being enlarged. With W = 1000 and H = 600, a 4000 by
    // 3000 photo gets min(1, 0.225, 0.13) = 0.13; turned a quarter it gets min(1, 0.3, 0.0975) =
    // 0.0975.
    const float scale = std::min({1.0f, 0.9f * W / shownW, 0.65f * H / shownH});
    // The scale was worked out from the file's own size, so the photo must have exactly that size
    // before scaling.
    photo_->width = w;
    photo_->height = h;
    photo_->xScale = photo_->yScale = scale;
    photo_->x = 0.5f * W;
    photo_->y = 0.5f * H;
    // a white print border around it
    if (photoBorder_) {
        // The border itself is not scaled, so its size includes the photo's scale, plus 3 units on
        // each side.
        photoBorder_->width = w * scale + 6;
        photoBorder_->height = h * scale + 6;
        photoBorder_->rotation = photo_->rotation;
        photoBorder_->x = photo_->x;
        photoBorder_->y = photo_->y;
    }
}

void CreateScene::turnPhoto() {
    if (state_ != State::PhotoShown || !photo_) return;
    hideMessage();
    // Turns counterclockwise and stays within 0 to 359: 0, 270, 180, 90 and back to 0. The photo
    // has to be fitted again because its shown width and height change places.
    photo_->rotation = std::fmod(photo_->rotation - 90 + 360, 360.0f);
    fitPhoto();
}

// Takes the photo and its border off the screen and deletes the file photoFile_ names. The error
// code keeps a failed removal from throwing. The state is left to the caller.
void CreateScene::discardPhoto() {
    if (photo_) photo_->removeSelf();
    if (photoBorder_) photoBorder_->removeSelf();
    photo_.reset();
    photoBorder_.reset();
    std::error_code ec;
    if (!photoFile_.empty()) fs::remove(photoFile_, ec);
    imageButtons_->isVisible = false;
}

void CreateScene::makePuzzle() {
    if (!enabled_ || state_ != State::PhotoShown || !photo_) return;
    {
        // Turned the way that gives no pieces to play, the photo stays on show for a turn.
        const int r = int(std::lround(std::fmod(photo_->rotation + 360, 360.0f)));
        const bool straight = r == 0 || r == 180 || r == 360;
        const bool upright = straight ? photo_->naturalWidth < photo_->naturalHeight
                                      : photo_->naturalHeight < photo_->naturalWidth;  // shown taller than wide
        const float longSide = float(std::max(photo_->naturalWidth, photo_->naturalHeight));
        const float shortSide = float(std::min(photo_->naturalWidth, photo_->naturalHeight));
        if (!playableOnBoard(app_.levels, W, H, longSide, shortSide, upright)) {
            showMessage("Create_NotAPicture");
            return;
        }
    }
    engine::Runtime& rt = app_.runtime;
    state_ = State::Saving;
    rt.indicators().setActivityIndicator(true);
    Settings& store = *app_.settings;
    const nlohmann::json stored = store.get("settings", "customPuzzlesCreated");
    const long long counter = (stored.is_number_integer() ? stored.get<long long>() : 0) + 1;
    store.set("settings", "customPuzzlesCreated", counter);
    const std::string title = customPuzzleTitle(counter);
    imageButtons_->isVisible = false;
    labels_->isVisible = false;
    tiles_->isVisible = false;
    message_->isVisible = false;  // the photo's touches do nothing from now on (state)

    // An upright photo is turned a further quarter to lie flat; its stored turn shows it
    // upright again.
    const int r = int(std::lround(std::fmod(photo_->rotation + 360, 360.0f)));
    const bool straight = r == 0 || r == 180 || r == 360;
    const float shownW = straight ? float(photo_->naturalWidth) : float(photo_->naturalHeight);
    const float shownH = straight ? float(photo_->naturalHeight) : float(photo_->naturalWidth);
    int turn = 0;
    if (shownW < shownH) {
        photo_->rotation -= 90;
        fitPhoto();
        turn = 90;
    }
    logEvent("Created puzzle", {{"total", title}});
    logEvent("Game started", {{"img", title + ".jpg"}});
    std::weak_ptr<int> alive = alive_;
    timers().performWithDelay(kSaveDelayMs, [this, alive, title, turn] {
        if (!alive.expired()) savePuzzle(title, turn);
    });
}

// Captures the photo into the documents directory, then records its turn and opens the game. On
// failure the photo stays on show with its buttons, ready for another try.
void CreateScene::savePuzzle(const std::string& title, int turn) {
    engine::Runtime& rt = app_.runtime;
    engine::Renderer* renderer = rt.renderer();
    const std::string folder = app_.documentPath("images/puzzleImages");
    std::error_code ec;
    // A failure here is not checked by itself; the capture into the folder then fails and takes
    // the error path below.
    fs::create_directories(folder, ec);
    const std::string file = title + ".jpg";
    bool saved = false;
    if (renderer && photo_) {
        // Saved turned as shown, with as many of the photo's pixels as the game's board can
        // show (the screen's box alone would leave the puzzle blurred on a larger board).
        const float px = renderer->view().scale > 0 ? renderer->view().scale : 1;
        const float keep = float(engine::photoKeepScale(photo_->naturalWidth, photo_->naturalHeight,
                                                        int(kKeepBoxWidth * W * px), int(kKeepBoxHeight * H * px)));
        const float shownScale = photo_->xScale;
        // keep is in screen pixels, so dividing by px gives content units. With a shown scale of
        // 0.13, keep 0.3 and px 2, the photo is saved at 0.15; a larger shown scale would win.
        const float saveScale = std::max(shownScale, keep / px);
        photo_->xScale = photo_->yScale = saveScale;
        // The bounds are read after the scale change, so they cover the photo at the size being
        // saved.
        saved = renderer->capture(*photo_, folder + "/" + file, photo_->contentBounds());
        // Restored right after the capture, so the photo keeps its fitted size on screen.
        photo_->xScale = photo_->yScale = shownScale;
    }
    if (!saved) {
        app_.print("create scene: the puzzle could not be saved:", file);
        rt.indicators().setActivityIndicator(false);
        // Removes whatever a failed capture may have left under this title.
        fs::remove(folder + "/" + file, ec);
        showMessage("Create_PuzzleNotSaved");
        if (photo_) photo_->rotation = float(int(std::lround(photo_->rotation)) % 360);
        imageButtons_->isVisible = true;
        state_ = State::PhotoShown;
        return;
    }
    // Keyed by the title without its extension: 90 for a photo that was laid flat, 0 for the rest.
    app_.settings->set("customRotation", title + "_rotation", turn);
    fs::remove(photoFile_, ec);  // the puzzle holds the photo now
    std::weak_ptr<int> alive = alive_;
    timers().performWithDelay(kStartDelayMs, [this, alive, file] {
        if (alive.expired()) return;
        app_.runtime.indicators().setActivityIndicator(false);
        engine::SceneOptions o;
        o.effect = "zoomInOut";
        o.time = 400;
        // The game gets the file name alone, with "documents" naming the directory that holds it.
        o.params.values = {{"name", file}, {"sys", "documents"}};
        manager().gotoScene(kGameSceneName, o);
    });
}

void CreateScene::goBack() {
    if (!enabled_) return;
    if (state_ == State::PhotoShown) {
        std::weak_ptr<int> alive = alive_;
        app_.runtime.alerts().show(app_.globals.gameName, text("Create_Destroy"), {"Ok", text("General_Cancel")},
                                   [this, alive](int button) {
                                       if (alive.expired() || button != 1 || state_ != State::PhotoShown) return;
                                       discardPhoto();
                                       showChoosing();
                                   },
                                   owner());
        return;
    }
    if (state_ != State::Choosing) return;
    if (fromMenu_ && tiles_) flyBackToMenu();
    else leaveToMenu();
}

void CreateScene::flyBackToMenu() {
    engine::Runtime& rt = app_.runtime;
    engine::Transitions& tr = rt.transitions();
    state_ = State::Leaving;
    // the hidden menu's pictures are decoded again while the cards fly back
    decodeMenuAhead(app_);
    // Back to the places the cards came from, side by side in the menu's tile, at the size
    // the menu shows them.
    QaltImage images(rt.display(), QaltFs::forApp(app_), W, H, [this] { return app_.system->epochSeconds(); });
    images.New(H, W, 0, 0.2f * H, 0.2f * W, 0.6f * H, 0.6f * W);
    const float cameraX = originalX_, cameraY = originalY_;
    const float albumX = albumOriginX_, albumY = albumOriginY_;
    cameraTile_->onTouch = nullptr;
    albumTile_->onTouch = nullptr;
    message_->isVisible = false;
    auto pending = std::make_shared<int>(0);
    std::weak_ptr<int> alive = alive_;
    auto oneDone = [this, alive, pending] {
        if (alive.expired() || --*pending > 0) return;
        leaveToMenu();
    };
    auto fly = [&](const std::shared_ptr<engine::Image>& tile, float x, float y) {
        const float k = kCreateCardShare * images.GetScaleFactor(float(tile->naturalWidth), float(tile->naturalHeight), 0,
                                                                 QaltImage::Box::Thumbnail).first;
        tr.cancelAll(tile.get());
        engine::TransitionParams to;
        to.x = x;
        to.y = y;
        to.xScale = to.yScale = k;
        to.time = kFlightMs;
        to.delay = 1;
        tr.to(tile, to);
    };
    fly(albumTile_, albumX, albumY);
    fly(cameraTile_, cameraX, cameraY);
    for (const auto& group : {labels_, imageButtons_, header_}) {
        ++*pending;
        engine::TransitionParams fade;
        fade.alpha = 0.0f;
        fade.time = kFlightMs;
        fade.delay = 1;
        fade.onComplete = oneDone;
        tr.to(group, fade);
    }
}

void CreateScene::leaveToMenu() {
    engine::SceneOptions o;
    if (fromMenu_) {
        // No effect is set, since the tiles already lie where the menu draws its pile. The pile's
        // name and category number came in with willShow and go back unchanged.
        o.params.values = {{"randomSequenceToUse", 2},
                           {"categoryToUseRandomSequence", pileName_},
                           {"categoryNumber", categoryNumber_}};
    } else {
        o.effect = "slideLeft";
        o.time = 500;
    }
    // A false result means the scene did not change. willShow then runs without parameters, so the
    // tiles come from the resources and are placed without a flight.
    if (manager().gotoScene(kPickPuzzleScene, o)) return;
    // No menu to go to: the tiles come back and the scene stays usable.
    willShow({});
}

bool CreateScene::onKey(const engine::KeyEvent& key) {
    // an alert on top answers the key itself
    if (!enabled_ || key.keyName != "back" || app_.runtime.alerts().any()) return false;
    if (key.phase != engine::KeyPhase::Up) return true;
    // back from the live view closes the camera, as its cancel button does
    if (liveView_ && !liveView_->shutterPressed()) liveView_->cancel();
    else if (!liveView_) goBack();
    return true;
}

// An id of 0 means no listener. Resetting both ids makes repeated calls harmless, as willHide,
// destroy and the destructor may follow one another.
void CreateScene::removeListeners() {
    auto& listeners = app_.runtime.listeners();
    if (keyListener_) listeners.remove(keyListener_);
    if (dropListener_) listeners.remove(dropListener_);
    keyListener_ = dropListener_ = 0;
}

void CreateScene::removePhotoFiles() {
    std::error_code ec;
    for (const std::string* file : {&photoFile_, &keptPhotoFile_})
        if (!file->empty()) fs::remove(*file, ec);
    photoFile_.clear();
    keptPhotoFile_.clear();
}

void CreateScene::willHide() {
    enabled_ = false;
    removeListeners();
    // The photo on show keeps its texture for the way out; its file goes now, and a photo
    // still on its way is removed when it arrives.
    removePhotoFiles();
    if (state_ == State::SourceOpen) state_ = State::Leaving;
}

void CreateScene::destroy() {
    enabled_ = false;
    removeListeners();
    liveView_.reset();  // a camera still running is stopped
    removePhotoFiles();
    app_.runtime.indicators().hideSpinner();
}

void CreateScene::describe(nlohmann::json& out) const {
    // Indexed by the numeric value of State, so the order must follow that enum; a new state needs
    // a name here.
    static const char* names[] = {"choosing", "sourceOpen", "photoShown", "saving", "leaving"};
    out["state"] = names[int(state_)];
    out["fromMenu"] = fromMenu_;
    out["photoFile"] = photoFile_;
    if (photo_) out["photoRotation"] = photo_->rotation;
}

}  // namespace tilsora
