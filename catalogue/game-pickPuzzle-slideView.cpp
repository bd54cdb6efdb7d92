/*
 * Runs the screen where a player browses one category's pictures in a sliding row, picks a level
 * and starts, deletes or re-downloads a picture. create reads the handed-over list into slides_
 * and turns the clicked pile into content coordinates, then willShow builds the row, after a
 * question if the download was left unfinished, and sets a timer for the buttons. Row and slides_
 * are matched by position: row numbers start at 1, so slide k is slides_[k - 1]. The flags
 * leaving_, busy_ and starting_ keep taps, keys and late callbacks from overlapping, and goBack
 * flies the pile back to where it came from.
 */
#include "catalogue/game-pickPuzzle-slideView.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "game/library-keptGame.hpp"
#include "catalogue/game-download-bundle.hpp"
#include "catalogue/game-pickPuzzle-download.hpp"
#include "catalogue/game-pickPuzzle.hpp"
#include "game/library-stars.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

namespace picker_layout {

constexpr double kButtonsAfterMs = 200;
// Shared by several steps that must stay in time: goBack's flight and fades last this long, the
// switch to sharp pictures waits 20 ms more than this, and a picture fading in takes half of it.
constexpr double kFlightMs = 400;
constexpr double kStartAfterMs = 50;
constexpr double kFrameMs = 16;
constexpr int kNearSlides = 2;  // slides this close to the current one get their own picture
constexpr int kShownNeighbours = 1;  // neighbours of the current slide on the screen at rest
// goBack draws its landing positions from this set and hands the same number to the menu, so both
// sides must use one value.
constexpr int kHandBackSet = 2;
constexpr float kTitleGap = 20;
constexpr const engine::Color kBarGrey{150, 150, 150, 204};
constexpr const engine::Color kButtonGrey{150, 150, 150, 255};
constexpr const engine::Color kButtonLight{200, 200, 200, 255};
constexpr const char* kButtonBack = "back-button-gray";

// Reads a setting that may be absent or of another type: anything but a number gives 0, and a
// fraction is cut off, so 2.9 gives 2.
int wholeNumber(const json& v) { return v.is_number() ? int(v.get<double>()) : 0; }

// Cuts the last four characters, so "cat.jpg" becomes "cat"; a name of four characters or fewer
// comes back whole. The title is also the key for rotation, stars and scores.
std::string titleOf(const std::string& file) { return file.size() > 4 ? file.substr(0, file.size() - 4) : file; }

}  // namespace picker_layout

using namespace picker_layout;
using nlohmann::json;

PickSlideViewScene::PickSlideViewScene(App& app) : app_(app), files_(QaltFs::forApp(app)) {}

// The key listener captures this scene, so it must not outlive it; the id is 0 when willHide has
// already taken it out.
PickSlideViewScene::~PickSlideViewScene() {
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
}

// Without analytics the event is simply dropped, so callers need no check of their own.
void PickSlideViewScene::log(const std::string& event, const json& params) {
    if (app_.analytics) app_.analytics->logEvent(event, params);
}

// Returns false with nothing changed when the scene is not registered, so callers can undo what
// they prepared. leaving_ is raised before the switch, which makes row building, picture loading
// and launching stop at their first check.
bool PickSlideViewScene::go(const std::string& scene, engine::SceneOptions options) {
    if (!manager().isRegistered(scene)) {
        // Not built into this game yet: the picker stays as it is.
        app_.print("picker: no scene named " + scene + "; staying on the picker");
        return false;
    }
    leaving_ = true;
    return manager().gotoScene(scene, std::move(options));
}

// Builds the slide list, the pile and the header, but not the row or the buttons, which willShow
// starts. It appends to slides_, so a second run needs reset first.
void PickSlideViewScene::create(engine::Group& view, const engine::SceneParams& params) {
    engine::Runtime& rt = app_.runtime;
    // Kept whole because reDownload passes the same values on to the download scene.
    received_ = params;
    const float W = rt.contentWidth(), H = rt.contentHeight();
    SW_ = float(app_.globals.SCREEN_WIDTH > 0 ? app_.globals.SCREEN_WIDTH : W);
    SH_ = float(app_.globals.SCREEN_HEIGHT > 0 ? app_.globals.SCREEN_HEIGHT : H);
    // The origin is taken from the globals only when the matching screen size is set there too, so
    // size and corner come from the same source.
    left_ = float(app_.globals.SCREEN_WIDTH > 0 ? app_.globals.LEFT_X : 0);
    top_ = float(app_.globals.SCREEN_HEIGHT > 0 ? app_.globals.TOP_Y : 0);
    images_ = std::make_unique<QaltImage>(rt.display(), files_, W, H, [this] { return app_.system->epochSeconds(); });
    images_->New(H, W, 0, 0.2f * H, 0.2f * W, 0.6f * H, 0.6f * W);

    category_ = params.getString("imageCategory");
    isMyCustomPuzzles_ = params.values.value("isMyCustomPuzzles", false);
    original_.screen = int(params.getNumber("currentScreen"));
    original_.number = int(params.getNumber("categoryNumber"));
    original_.name = category_;

    const json list = params.values.value("imageList", json::array());
    const json dirs = params.values.value("imageSystemDirectory", json::array());
    for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
        if (!list[i].is_string()) continue;
        Slide s;
        s.file = list[i].get<std::string>();
        s.title = titleOf(s.file);
        // Directories pair with files by their index in the incoming list, so a skipped entry does
        // not shift the ones after it. A missing or unknown directory falls back to Resources.
        const std::string dir = dirs.is_array() && i < dirs.size() && dirs[i].is_string() ? dirs[i].get<std::string>() : "";
        s.dir = files_.directoryKindFrom(dir).value_or(DirectoryKind::Resources);
        const json turn = app_.settings->get("customRotation", s.title + "_rotation");
        s.rotation = turn.is_number() ? turn.get<float>() : 0.f;
        slides_.push_back(std::move(s));
    }

    // 1. The pile comes into this scene: its outlines stay behind, its pictures fly out.
    pile_ = std::dynamic_pointer_cast<engine::Group>(params.object("imageCategoryClicked"));
    if (pile_) {
        // The pile's own touch handler belongs to the menu it came from and must not fire here.
        pile_->onTouch = nullptr;
        // Counts down because removing a child moves the later ones to lower indexes.
        for (std::size_t i = pile_->numChildren(); i-- > 0;) {
            const engine::ObjectPtr c = pile_->child(i);
            if (!dynamic_cast<engine::Image*>(c.get())) c->removeSelf();
        }
        // The pile shows the first pictures of the list, the top one last: anything else
        // in it (a bundle's empty group aside) would not match the row.
        const std::size_t n = std::min(pile_->numChildren(), slides_.size());
        while (pile_->numChildren() > n) pile_->child(0)->removeSelf();
        // From here on numChildren is how many slides at the front of the row came from the pile;
        // deleting one of them lowers it, and goBack uses it to tell who flies home.
        original_.numChildren = int(n);
        // Each picture starts its flight where it showed in the menu.
        std::vector<engine::Vec2> shown;
        // The centres must be read while the pile still hangs in the menu with its own position
        // and scale; after removeSelf the bounds would no longer tell where the pictures showed.
        for (const auto& c : pile_->children()) {
            const engine::Bounds b = c->contentBounds();
            shown.push_back({(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
        }
        if (n > 0) {
            // The top picture's centre stands for the place of the whole pile, and is where goBack
            // sends the row.
            original_.x = shown.back().x;
            original_.y = shown.back().y;
        }
        pile_->removeSelf();
        // With the group at the origin and unscaled, a child's local position equals its content
        // position, so the centres measured above can be written straight into the children.
        pile_->x = pile_->y = 0;
        pile_->xScale = pile_->yScale = 1;
        for (std::size_t i = 0; i < n; ++i) {
            pile_->child(i)->x = shown[i].x;
            pile_->child(i)->y = shown[i].y;
        }
    }
    if (!pile_ || original_.numChildren == 0) {
        // Nothing handed over: the pictures come back to the middle of the screen.
        original_.x = left_ + SW_ / 2;
        original_.y = top_ + SH_ / 2;
    }

    engine::Display* display = rt.display();
    // Without a display the slides and the hand-over are still read, but nothing is drawn; the
    // later methods check for missing objects for this reason.
    if (!display) return;
    // The header: the grey bar, the title and the stars of the current picture.
    header_ = display->newGroup();
    header_->name = "pickerHeader";
    bar_ = display->newRect(SW_, 0.15f * SH_, kBarGrey);
    bar_->name = "pickerBar";
    bar_->pins = engine::PinAcross;
    bar_->setReferencePoint(engine::ReferencePoint::TopLeft);
    bar_->x = left_;
    bar_->y = top_;
    header_->insert(bar_);
    stars_ = app_.stars->new3StarsDisplay(rt, left_ + 0.5f * SW_, top_ + 0.08f * SH_, SH_ * 0.056f, 100, 0);
    stars_->name = "pickerStars";
    header_->insert(stars_);
    std::string text = "Category";
    if (!category_.empty()) text = app_.translator ? app_.translator->getString("Cat_", category_) : category_;
    engine::TextStyle st;
    st.size = 14;
    st.bold = true;  // a face without a bold weight is emboldened by the renderer
    st.color = {255, 255, 255, 255};
    title_ = display->newText(text, st);
    title_->name = "pickerTitle";
    title_->setReferencePoint(engine::ReferencePoint::TopLeft);
    title_->x = left_ + 0.05f * SW_;
    title_->pins = engine::PinLeft;
    title_->y = top_ + 0.05f * SH_;
    header_->insert(title_);
    // Needs both the title and the stars in place, since it measures one against the other.
    fitTitle();
    bottom_ = display->newGroup();
    bottom_->name = "pickerButtons";
    // Insertion order is drawing order: the header lies over the buttons, and buildSlideRow later
    // puts the row at index 0, beneath both.
    view.insert(bottom_);
    view.insert(header_);
}

void PickSlideViewScene::fitTitle() {
    if (!title_ || !stars_) return;
    // The title gives way to the stars: it shrinks, keeping its top-left corner.
    const float starsLeft = stars_->contentBounds().xMin;
    const float x = title_->x, y = title_->y;
    // Takes one point off per round until the title ends 20 units before the stars or reaches size
    // 6. Starting from 14 that is eight rounds at most, so a very long title may still reach the
    // stars.
    while (title_->style().size > 6 && title_->contentBounds().xMax > starsLeft - kTitleGap) {
        engine::TextStyle st = title_->style();
        st.size -= 1;
        title_->setStyle(st);
        title_->x = x;
        title_->y = y;
    }
}

// Empties the scene so that create can run on it again. The timers go first, because their
// callbacks would otherwise act on the old row or put buttons into the new one too early; the key
// listener stays, as it is not tied to the content.
void PickSlideViewScene::reset() {
    for (engine::Timer* t : {&buttonTimer_, &sharpTimer_, &nextTimer_})
        if (*t) timers().cancel(*t), *t = {};
    if (slideView_) {
        slideView_->removeListeners();
        slideView_.reset();
    }
    view().removeAll();
    slides_.clear();
    original_ = {};
    pile_ = header_ = bottom_ = reDownload_ = nullptr;
    bar_ = nullptr;
    title_ = levelLabel_ = nullptr;
    stars_ = nullptr;
    back_ = delete_ = play_ = nullptr;
    toggle_ = nullptr;
    buttomsOn_ = false;
}

void PickSlideViewScene::willShow(const engine::SceneParams& params) {
    // Kept while another scene showed (one that does not purge it): a new hand-over
    // builds the picker afresh.
    if (shownBefore_ && params.has("imageList")) {
        reset();
        create(view(), params);
    }
    shownBefore_ = true;
    // A scene that is entered again may still carry the flags from when it was left, and they
    // would block the buttons and the loading.
    leaving_ = busy_ = starting_ = false;
    // The check keeps a second willShow without a willHide between from registering two listeners,
    // which would act twice on one key.
    if (!keyListener_)
        keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& k) { return onKey(k); });
    // The buttons come a moment after the pictures start their flight.
    buttonTimer_ = timers().performWithDelay(kButtonsAfterMs, [this] {
        buttonTimer_ = {};
        makeButtons();
        buttomsOn_ = true;
        updateHeader();
    });
    if (slideView_) return;  // entered again: the row is there
    // A value of 1 marks a bundle that was started and not finished; with no category there is
    // nothing to look up, and 0 leads straight to the row.
    const json downloads = category_.empty() ? json(0) : app_.settings->get("downloads", category_);
    if (downloads == 1) {
        // The bundle did not finish: offer to fetch the rest, or browse what arrived.
        const std::string cancel = app_.translator ? app_.translator->getString("General_Cancel") : "Cancel";
        const std::string text = app_.translator ? app_.translator->getString("Download_Error") : "Download_Error";
        app_.runtime.alerts().show(app_.globals.gameName, text, {"Ok", cancel}, [this](int button) {
            // Button 1 is Ok. The other answers, and an Ok whose scene is not registered, fall
            // through to the row, so the player is not left with an empty screen.
            if (button == 1) {
                log("Try Download Again", {{"cat", category_}});
                engine::SceneOptions o;
                o.params.values = {{"download", category_}};
                if (go(kPickDownloadSceneName, std::move(o))) return;
            }
            buildSlideRow();
        }, owner(), 2);
        return;
    }
    buildSlideRow();
}

engine::ImageRequest PickSlideViewScene::requestFor(const Slide& s) {
    engine::Display* display = app_.runtime.display();
    engine::ImageRequest r;
    r.path = files_.absolutePath(kPuzzleImagesFolder + s.title + ".jpg", s.dir);
    const engine::ImageInfo info = display->imageSize(r.path);
    // Used when the file's size cannot be read, so that the slide still has a size and a place in
    // the row.
    float w = 480, h = 270;
    if (info.loaded && info.width > 0 && info.height > 0) {
        w = float(info.width);
        h = float(info.height);
    }
    // Made at the size the row shows it, so the file is decoded no larger than the screen.
    const float aw = 0.6f * SW_, ah = 0.65f * SH_;
    // Any quarter turn, such as 90, 270 or -90, leaves 90 here, and then the picture's width has
    // to fit the area's height. On a 480 by 320 screen the area is 288 by 208: a 1600 by 900
    // picture gets 288 by 162 upright, but 208 by 117 when turned.
    const float turned = std::fabs(std::fmod(s.rotation, 180.f));
    const float f = turned == 90 ? std::min(ah / w, aw / h) : std::min(aw / w, ah / h);
    r.width = std::max(1.f, std::round(w * f));
    r.height = std::max(1.f, std::round(h * f));
    return r;
}

engine::ObjectPtr PickSlideViewScene::pictureFor(const Slide& s) {
    const engine::ImageRequest r = requestFor(s);
    auto img = app_.runtime.display()->newImageRect(r.path, r.width, r.height);
    img->name = s.file;
    img->rotation = s.rotation;
    return img;
}

void PickSlideViewScene::buildSlideRow() {
    engine::Runtime& rt = app_.runtime;
    engine::Display* display = rt.display();
    if (!display || slideView_ || leaving_) return;
    SlideView::Screen screen;
    screen.width = SW_;
    screen.height = SH_;
    screen.centerX = float(app_.globals.CENTER_X > 0 ? app_.globals.CENTER_X : rt.contentWidth() / 2);
    screen.centerY = float(app_.globals.CENTER_Y > 0 ? app_.globals.CENTER_Y : rt.contentHeight() / 2);
    screen.isAndroid = app_.globals.flags.isAndroid != 0;
    SlideView::Area area{0.6f * SW_, 0.65f * SH_};
    slideView_ = SlideView::New(
        rt, screen, pile_, area, 0.5f, [this](SlideView&) { startGame(); },
        [this](SlideView&) {
            updateHeader();
            loadNear(!sharpTimer_);
        });
    view().insert(0, slideView_);
    // The pile was trimmed to the number of slides in create, so k - 1 stays inside slides_ here.
    const int pileCount = original_.numChildren;
    for (int k = 1; k <= pileCount; ++k) {
        const Slide& s = slides_[std::size_t(k - 1)];
        slideView_->configLoadedImage(k, kPuzzleImagesFolder, directoryKindName(s.dir), s.title);
    }
    // The rest of the list: stand-ins of the pictures' size. Those near the screen get
    // their pictures when the flight is over; the ones the row shows at rest are decoded
    // meanwhile on the workers, so no frame waits for a decode, and the others near it right
    // after, off the screen (not beside the flight's frames); the rest when the player comes
    // near them.
    std::vector<engine::ImageRequest> ahead;
    for (std::size_t i = 0; i < slides_.size(); ++i) {
        Slide& s = slides_[i];
        const int k = int(i) + 1;
        const bool shownAtRest = k <= 1 + kShownNeighbours;
        const engine::ImageRequest r = shownAtRest || k > pileCount ? requestFor(s) : engine::ImageRequest{};
        if (shownAtRest) ahead.push_back(r);
        if (k <= pileCount) continue;
        SlideView::ImageRecord rec{kPuzzleImagesFolder, directoryKindName(s.dir), s.title, s.rotation};
        auto stand = display->newRect(r.width, r.height, {0, 0, 0, 0});
        stand->name = s.file;
        stand->rotation = s.rotation;
        // Slides stand half a screen width apart from the centre: on a 480 wide screen slide 4
        // starts 720 units to the right of it.
        stand->x = screen.centerX + float(k - 1) * 0.5f * SW_;
        stand->y = screen.centerY;
        stand->xScale = stand->yScale = 0.6f;
        stand->alpha = 0;
        slideView_->addImage(stand, rec);
    }
    display->prefetch(ahead);
    // Once the pile has flown out, its pictures (decoded at their thumbnail size) and their
    // neighbours are drawn from their own files at the row's size.
    sharpTimer_ = timers().performWithDelay(kFlightMs + 20, [this] {
        sharpTimer_ = {};
        loadNear(true);
    });
    // Row and buttons can come in either order, since an alert may hold the row back. updateHeader
    // needs both, so it is called at the end of each, and the later call does the work.
    if (buttomsOn_) updateHeader();
}

// Finds an object's row number by comparing pointers; 0 means it is not in the row, or that there
// is no row.
int PickSlideViewScene::slideIndexOf(const engine::DisplayObject* o) const {
    if (!slideView_) return 0;
    for (int k = 1; k <= slideView_->getImageTotal(); ++k)
        if (slideView_->getImage(k).get() == o) return k;
    return 0;
}

void PickSlideViewScene::loadNear(bool pileToo) {
    // busy_ covers a deletion from the question to the end of the removal, when row numbers and
    // slides_ may not agree.
    if (!slideView_ || leaving_ || busy_) return;
    const int current = slideView_->getImageNumber();
    const int n = std::min<int>(slideView_->getImageTotal(), int(slides_.size()));
    // the current picture first, then outwards; one picture a frame, so that no frame
    // takes in several new textures at once
    for (int d = 0; d <= kNearSlides; ++d)
        for (int k : {current - d, current + d}) {
            // With slide 4 current the order is 4, 3, 5, 2, 6; numbers beyond the ends of the row
            // are passed over.
            if (k < 1 || k > n || (d == 0 && k != current)) continue;
            Slide& s = slides_[std::size_t(k - 1)];
            const bool standIn = !dynamic_cast<engine::Image*>(slideView_->getImage(k).get());
            if (s.sharp || (!standIn && !pileToo)) continue;
            // Marks the slide as done, so later passes skip it and the chain can end.
            s.sharp = true;
            const engine::ObjectPtr picture = pictureFor(s);
            // a stand-in still moving hands its move to the picture; one at rest fades in
            if (!slideView_->replaceImage(k, picture) && standIn) {
                picture->alpha = 0;
                engine::TransitionParams tp;
                tp.alpha = 1;
                tp.time = kFlightMs / 2;
                app_.runtime.transitions().to(picture, tp);
            }
            // A pending timer already carries the chain on; a second one would load two pictures
            // close together.
            if (!nextTimer_)
                nextTimer_ = timers().performWithDelay(kFrameMs, [this, pileToo] {
                    nextTimer_ = {};
                    loadNear(pileToo);
                });
            return;
        }
}

// Lists the levels by difficulty up to and including the highest one unlocked. If that setting
// names no known level, only the first is offered. makeButtons and nextDifficulty both call it, so
// a toggle position means the same level in both.
std::vector<const Level*> PickSlideViewScene::offeredLevels() const {
    std::vector<const Level*> out;
    const Level* highest = app_.levels.byId(wholeNumber(app_.settings->get("settings", "currentDifficultyLevel")));
    for (const Level* l : app_.levels.levelsOrderedByDifficulty()) {
        out.push_back(l);
        if (!highest || l == highest) break;
    }
    return out;
}

void PickSlideViewScene::makeButtons() {
    engine::Runtime& rt = app_.runtime;
    engine::Display* display = rt.display();
    // back_ doubles as the sign that the buttons exist, so entering the scene again does not make
    // a second set.
    if (!display || back_) return;
    const float W = rt.contentWidth(), H = rt.contentHeight();
    UiKit kit(*display, rt.transitions(), rt.touches(), W, H, app_.resourcePath("images"));
    auto place = [&](const std::shared_ptr<Button>& b, const char* name, float fx) {
        b->name = name;
        b->x = left_ + fx * SW_;
        b->y = top_ + 0.93f * SH_;
        // each keeps to the nearer side and the bottom of the screen
        b->pins = std::uint8_t((fx < 0.5f ? engine::PinLeft : fx > 0.5f ? engine::PinRight : 0) | engine::PinBottom);
        b->xScale *= 0.8f;
        b->yScale *= 0.8f;
        bottom_->insert(b);
    };
    auto onRelease = [this](void (PickSlideViewScene::*act)()) {
        return [this, act](const ButtonEvent& e) -> std::optional<bool> {
            // Only the release acts, and only when ready() agrees; the event counts as handled
            // either way.
            if (e.phase == "release" && ready()) (this->*act)();
            return true;
        };
    };
    back_ = kit.createButtomQALT(kButtonBack, std::string("buttom-back-off.png"), onRelease(&PickSlideViewScene::goBack));
    place(back_, "pickerBack", 0.05f);
    delete_ = kit.createButtomQALT(kButtonBack, std::string("buttom-delete-off.png"),
                                   onRelease(&PickSlideViewScene::askDelete));
    place(delete_, "pickerDelete", 0.15f);
    delete_->isVisible = isMyCustomPuzzles_;
    play_ = kit.createButtomQALT(kButtonBack, std::string("buttom-play-off.png"), onRelease(&PickSlideViewScene::startGame));
    place(play_, "pickerPlay", 0.95f);

    // The level toggle over the unlocked levels, from the one selected.
    difficulty_ = wholeNumber(app_.settings->get("settings", "difficulty"));
    // Zero means nothing usable was stored. The defaults have to be written before offeredLevels
    // runs, because it reads currentDifficultyLevel to know where to stop.
    if (difficulty_ == 0) {
        difficulty_ = 2;
        app_.settings->set("settings", "difficulty", 2);
        app_.settings->set("settings", "currentDifficultyLevel", 5);
    }
    const auto levels = offeredLevels();
    std::vector<std::string> icons;
    // Toggle positions start at 1, so 0 is left to mean that the stored level is not among those
    // offered.
    int selected = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        icons.push_back(levels[i]->iconFilename);
        if (levels[i]->id == difficulty_) selected = int(i) + 1;
    }
    if (selected == 0 && !levels.empty()) {
        // A level above the unlocked ones would be played under another level's icon: the
        // toggle's first level is the one played.
        selected = 1;
        difficulty_ = levels.front()->id;
        app_.settings->set("settings", "difficulty", difficulty_);
    }
    toggle_ = kit.createToggleQALTcomplete(kButtonBack, onRelease(&PickSlideViewScene::nextDifficulty), icons, selected);
    place(toggle_, "pickerDifficulty", 0.82f);
    engine::TextStyle st;
    st.size = 12;
    st.color = {255, 255, 255, 255};
    levelLabel_ = display->newText("", st);
    levelLabel_->name = "pickerLevelLabel";
    bottom_->insert(levelLabel_);
    placeLevelLabel();

    // Download again: a plain grey button in the header, for downloaded pictures.
    reDownload_ = display->newGroup();
    reDownload_->name = "pickerReDownload";
    const float bw = 0.25f * SW_, bh = 0.07f * SH_;
    auto box = display->newRect(bw, bh, kButtonGrey);
    box->name = "pickerReDownloadBox";
    box->stroke = kButtonLight;
    box->strokeWidth = 1;
    box->setReferencePoint(engine::ReferencePoint::TopLeft);
    reDownload_->insert(box);
    engine::TextStyle ls;
    ls.size = 12;
    ls.color = {255, 255, 255, 255};
    auto label = display->newText(app_.translator ? app_.translator->getString("ReDownload") : "ReDownload", ls);
    label->name = "pickerReDownloadLabel";
    label->x = bw / 2;
    label->y = bh / 2;
    // Shrinks a long translation to leave 3 units on both sides: in a box 120 wide, a label of 150
    // is scaled by 114 / 150 = 0.76.
    if (label->width > bw - 6) label->xScale = label->yScale = (bw - 6) / label->width;
    reDownload_->insert(label);
    reDownload_->x = left_ + 0.7f * SW_;
    reDownload_->pins = engine::PinRight;
    reDownload_->y = top_ + 0.03f * SH_;
    // Stays hidden until updateHeader knows which picture is current and where it is stored.
    reDownload_->isVisible = false;
    // The handler is stored in the box itself, so capturing the shared pointer would make the box
    // own itself and never be freed.
    std::weak_ptr<engine::Rect> weakBox = box;
    box->onTouch = [this, weakBox](engine::TouchEvent& e) {
        auto b = weakBox.lock();
        if (!b || !reDownload_ || !reDownload_->isVisible) return false;
        auto& touches = app_.runtime.touches();
        const engine::Bounds r = b->contentBounds();
        const bool inside = e.x >= r.xMin && e.x <= r.xMax && e.y >= r.yMin && e.y <= r.yMax;
        switch (e.phase) {
            case engine::TouchPhase::Began:
                // Takes the focus for this touch, and both ways of ending give it back; without
                // the release, later touches with this id would stay bound to the box.
                touches.setFocus(b.get(), e.id);
                b->fill = kButtonLight;
                return true;
            case engine::TouchPhase::Moved:
                b->fill = inside ? kButtonLight : kButtonGrey;
                return true;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Cancelled:
                touches.setFocus(nullptr, e.id);
                b->fill = kButtonGrey;
                // Lifting the finger outside the box or having the touch cancelled only restores
                // the colour, so a player can slide off to change their mind.
                if (e.phase == engine::TouchPhase::Ended && inside && ready()) reDownload();
                return true;
        }
        return false;
    };
    header_->insert(reDownload_);
}

void PickSlideViewScene::placeLevelLabel() {
    if (!levelLabel_ || !toggle_) return;
    const Level* level = app_.levels.byId(difficulty_);
    const std::string text = level ? (app_.translator ? app_.translator->getString(level->label) : level->label) : "";
    engine::TextStyle st = levelLabel_->style();
    st.bold = false;
    levelLabel_->setStyle(st);
    levelLabel_->setText(text);
    levelLabel_->setReferencePoint(engine::ReferencePoint::BottomCenter);
    levelLabel_->x = toggle_->x;
    // The label hangs from the toggle, so the toggle must already have its final place and scale.
    levelLabel_->y = toggle_->contentBounds().yMin - 10;
    // a long name stays on the screen
    const engine::Bounds b = levelLabel_->contentBounds();
    const float right = left_ + SW_ - 4;
    // Moves the label left by exactly the overhang: if the limit is 476 and the label ends at 490,
    // it shifts by 14.
    if (b.xMax > right) levelLabel_->x -= b.xMax - right;
}

void PickSlideViewScene::updateHeader() {
    if (!slideView_ || !back_) return;
    const int k = slideView_->getImageNumber();
    const bool any = k >= 1 && k <= int(slides_.size()) && slideView_->getImageTotal() > 0;
    if (stars_) {
        if (any)
            stars_->displayStars(slides_[std::size_t(k - 1)].title, true);
        else
            stars_->displayStars(0);
    }
    if (reDownload_)
        reDownload_->isVisible = any && !isMyCustomPuzzles_ && slides_[std::size_t(k - 1)].dir == DirectoryKind::Documents;
}

void PickSlideViewScene::nextDifficulty() {
    if (!toggle_) return;
    const auto levels = offeredLevels();
    const int at = toggle_->toggle();
    // toggle() gives the new position counted from 1; one outside the offered levels is ignored
    // and the stored difficulty stays.
    if (at < 1 || at > int(levels.size())) return;
    difficulty_ = levels[std::size_t(at - 1)]->id;
    app_.settings->set("settings", "difficulty", difficulty_);
    updateHeader();
    placeLevelLabel();
}

// Starts the current picture, first explaining rotation if the level uses it and the player has
// not turned the message off.
void PickSlideViewScene::startGame() {
    if (!ready() || starting_ || slideView_->getImageTotal() == 0) return;
    const Level* level = app_.levels.byId(difficulty_);
    if (level && level->hasRotation && app_.settings->get("settings", "notShowRotateMessage") == 0) {
        // Raised before the alert opens, so a second tap or key press cannot open another alert or
        // launch twice.
        starting_ = true;
        const std::string text = app_.translator ? app_.translator->getString("tapToRotate") : "tapToRotate";
        const std::string never =
            app_.translator ? app_.translator->getString("General_DontShowAgain") : "General_DontShowAgain";
        app_.runtime.alerts().show(app_.globals.gameName, text, {"Ok", never}, [this](int button) {
            // The second button stores the choice and still starts the game; only closing the
            // alert without an answer stays here.
            if (button == 2) app_.settings->set("settings", "notShowRotateMessage", 1);
            if (button == 0) {
                starting_ = false;  // closed without an answer: stay
                return;
            }
            launch();
        }, owner());
        return;
    }
    starting_ = true;
    launch();
}

void PickSlideViewScene::launch() {
    if (!slideView_ || leaving_) return;
    const int k = slideView_->getImageNumber();
    if (k < 1 || k > int(slides_.size())) {
        starting_ = false;
        return;
    }
    // A copy, because the delayed callback uses it after this method has returned, when a
    // reference into slides_ might no longer hold.
    const Slide s = slides_[std::size_t(k - 1)];
    log("Game started", {{"img", s.title}, {"diff", difficulty_}});
    app_.runtime.indicators().setActivityIndicator(true);
    timers().performWithDelay(kStartAfterMs, [this, s] {
        engine::SceneOptions o;
        o.effect = "zoomInOut";
        o.time = 500;
        o.params.values = {{"name", s.title}, {"sys", directoryKindName(s.dir)}};
        // the same picture at the same level goes on with the game kept of it
        if (KeptGame(app_).matches(s.title, directoryKindName(s.dir), difficulty_)) o.params.values[kKeptGameParam] = true;
        if (!go("game-initialize", std::move(o))) {
            // The game scene could not be entered, so the indicator and the flag are taken back
            // and the player can try again.
            app_.runtime.indicators().setActivityIndicator(false);
            starting_ = false;
        }
    });
}

void PickSlideViewScene::askDelete() {
    if (!isMyCustomPuzzles_ || slideView_->getImageTotal() == 0) return;
    const auto text = [this](const char* key) { return app_.translator ? app_.translator->getString(key) : key; };
    // Stops picture loading while the question is open. Yes keeps it raised until the removal has
    // finished; the other answers lower it at once.
    busy_ = true;
    app_.runtime.alerts().show(app_.globals.gameName, text("SlideView_Destroy"),
                               {text("General_Yes"), text("General_Cancel")}, [this](int button) {
                                   if (button == 1) return deleteCurrent();
                                   busy_ = false;
                               }, owner(), 2);
}

// Drops the slide from slides_ at once, then has the row remove its image; the file and the
// records are dealt with in the row's callback.
void PickSlideViewScene::deleteCurrent() {
    const int k = slideView_->getImageNumber();
    if (k < 1 || k > int(slides_.size())) {
        busy_ = false;
        return;
    }
    // Copied before the erase, since the callback still needs the title and directory.
    const Slide s = slides_[std::size_t(k - 1)];
    slides_.erase(slides_.begin() + (k - 1));
    // The menu lists the folder again when it is next shown.
    manager().removeScene(kPickPuzzleScene);
    slideView_->removeImage(
        [this, s, k] {
            // Must be lowered before loadNear below, which returns at once while it is set.
            busy_ = false;
            const std::string path = files_.absolutePath(kPuzzleImagesFolder + s.title + ".jpg", s.dir);
            const bool removed = QaltFs::RemoveFile(path);
            // A picture that came with the pile no longer flies back: with three in the pile,
            // deleting slide 2 leaves two, while deleting slide 5 changes nothing.
            if (k <= original_.numChildren) --original_.numChildren;
            if (removed) {
                const json file = {{"filename", s.title + ".jpg"}};
                log("Custom Puzzle Deleted", file);
                // its records at every level, and no other picture's
                for (const Level* l : app_.levels.levelsOrderedByID())
                    app_.settings->set(kStarsGroup, s.title + "_" + std::to_string(l->id));
                log("Removed Stars from Deleted Puzzle", file);
                app_.settings->removeScores(s.title);
                log("Removed Scores from Deleted Puzzle", file);
            } else {
                // The slide is gone from the row even so, but its stars and scores are kept, as
                // the file is still there.
                app_.print("picker: could not remove " + path);
            }
            if (slideView_ && slideView_->getImageTotal() == 0) {
                updateHeader();
                goBack();
                return;
            }
            loadNear(!sharpTimer_);
        },
        k);
}

void PickSlideViewScene::reDownload() {
    // Checked before anything is taken down: go only prints its message in this case, and the row
    // must still be there afterwards.
    if (!manager().isRegistered(kDownloadBundleSceneName)) {
        go(kDownloadBundleSceneName, {});
        return;
    }
    engine::SceneOptions o;
    o.params = received_;
    o.params.objects.clear();
    // The pile was used up by this scene, so the hand-over carries an empty group in its place,
    // along with the values received at the start.
    o.params.objects["imageCategoryClicked"] = app_.runtime.display() ? app_.runtime.display()->newGroup() : nullptr;
    if (slideView_) {
        slideView_->removeListeners();
        slideView_->removeSelf();
        slideView_.reset();
    }
    go(kDownloadBundleSceneName, std::move(o));
}

void PickSlideViewScene::goBack() {
    if (leaving_) return;
    // Makes onKey ignore keys from here on, while the pictures are still flying.
    buttomsOn_ = false;
    auto& tr = app_.runtime.transitions();
    if (original_.numChildren <= 0 || !slideView_) {
        // no pile to fly back into (every picture of it is gone, or the picker came from a
        // download): the menu is built afresh, on the screen the category was on
        leaving_ = true;
        // Removing the kept menu scene first makes the next call build it anew, so deleted or
        // newly fetched pictures are reflected there.
        manager().removeScene(kPickPuzzleScene);
        engine::SceneOptions o;
        o.effect = "fade";
        o.time = 500;
        if (original_.screen > 0) o.params.values["currentScreen"] = original_.screen;
        manager().gotoScene(kPickPuzzleScene, std::move(o));
        return;
    }
    leaving_ = true;
    slideView_->removeListeners();
    // the hidden menu's pictures are decoded again while the pile flies back
    decodeMenuAhead(app_);
    const auto positions = images_->CreateRandomPositions(original_.x, original_.y, kHandBackSet);
    const engine::GroupPtr& row = slideView_->getImages();
    std::vector<engine::ObjectPtr> flying;  // taken first: the edges join the same group
    for (int k = 1; k <= slideView_->getImageTotal(); ++k) flying.push_back(slideView_->getImage(k));
    for (int k = 1; k <= int(flying.size()); ++k) {
        const engine::ObjectPtr& o = flying[std::size_t(k - 1)];
        // Ends fades and moves still running on the slide, which would otherwise pull against the
        // flight home.
        tr.cancelAll(o.get());
        engine::TransitionParams tp;
        tp.time = kFlightMs;
        tp.delay = 1;
        if (auto* sized = dynamic_cast<engine::SizedObject*>(o.get())) {
            const float f = images_->GetScaleFactor(*sized, QaltImage::Box::Thumbnail).first;
            tp.xScale = tp.yScale = f;
        }
        // The first three pile pictures land at their scattered places, and the others meet at the
        // pile's centre. The limit of 3 also bounds the index into positions.
        const engine::Vec2 to = k <= original_.numChildren && k <= 3 ? positions[std::size_t(k - 1)]
                                                                     : engine::Vec2{original_.x, original_.y};
        // Targets are content positions but slides are placed relative to the row: with the row
        // slid to -240, a target of 100 becomes 340.
        tp.x = to.x - row->x;
        tp.y = to.y - row->y;
        // Slides that never belonged to the pile fade out on the way, so only the pile is left to
        // see at the end.
        if (k > original_.numChildren) tp.alpha = 0;
        tr.to(o, tp);
        auto* sized = dynamic_cast<engine::SizedObject*>(o.get());
        if (k > original_.numChildren || !sized || !app_.runtime.display()) continue;
        // a white edge three of its own units wide, as the menu draws its piles
        auto edge = app_.runtime.display()->newRect(sized->width + 6, sized->height + 6, {255, 255, 255, 255});
        edge->name = "outline";
        edge->x = o->x;
        edge->y = o->y;
        edge->rotation = o->rotation;
        edge->xScale = o->xScale;
        edge->yScale = o->yScale;
        edge->alpha = o->alpha;
        // Inserting at the picture's own index puts the edge directly beneath it, so only the rim
        // shows.
        row->insert(std::size_t(std::max(0, row->indexOf(o.get()))), edge);
        // The same targets and timing as the picture keep the edge around it for the whole flight.
        tr.to(edge, tp);
    }
    if (slideView_->dots()) slideView_->dots()->isVisible = false;
    engine::TransitionParams fade;
    fade.alpha = 0;
    fade.time = kFlightMs;
    fade.delay = 1;
    tr.to(bottom_, fade);
    // Set after the buttons' fade was started, so only the header's fade completes into the scene
    // change. It has the flights' delay and length, so the menu is called when they end.
    fade.owner = owner();
    fade.onComplete = [this] {
        engine::SceneOptions o;
        o.params.values = {{"randomSequenceToUse", kHandBackSet},
                           {"categoryToUseRandomSequence", category_},
                           {"currentScreen", original_.screen},
                           {"categoryNumber", original_.number}};
        manager().gotoScene(kPickPuzzleScene, std::move(o));
    };
    tr.to(header_, fade);
}

// Returns true for the keys it knows even when it does nothing with them, so a press or a key that
// comes too early is not passed on; the action happens on the key's release.
bool PickSlideViewScene::onKey(const engine::KeyEvent& key) {
    // An open alert gets its keys first, and during the flight home there is nothing left to
    // steer.
    if (!buttomsOn_ || leaving_ || app_.runtime.alerts().any()) return false;
    const std::string& k = key.keyName;
    const bool known = k == "back" || k == "Left" || k == "Right" || k == "Return" || k == "Space" || k == "Up" ||
                       k == "Down" || k == "Delete";
    if (!known) return false;
    if (key.phase != engine::KeyPhase::Up || !ready()) return true;
    if (k == "back") goBack();
    else if (k == "Left") slideView_->slideTo(slideView_->getImageNumber() - 1);
    else if (k == "Right") slideView_->slideTo(slideView_->getImageNumber() + 1);
    else if (k == "Return" || k == "Space") startGame();
    else if (k == "Up" || k == "Down") nextDifficulty();
    else if (k == "Delete") askDelete();
    return true;
}

void PickSlideViewScene::willHide() {
    buttomsOn_ = false;
    if (slideView_) slideView_->removeListeners();
    if (buttonTimer_) timers().cancel(buttonTimer_);
    buttonTimer_ = {};
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    // Cleared so that the destructor does not remove the listener again and the next willShow
    // registers a new one.
    keyListener_ = 0;
}

void PickSlideViewScene::destroy() {
    // May run after willHide has already run: the timer and listener handles are cleared there, so
    // they are not released twice.
    willHide();
    if (slideView_) {
        slideView_->removeSelf();
        slideView_.reset();
    }
}

// Reports the scene's state as JSON. numChildren is the number of pile pictures still left, and a
// currentSlide of 0 means the row has not been built.
void PickSlideViewScene::describe(json& out) const {
    json slides = json::array();
    for (const Slide& s : slides_)
        slides.push_back({{"file", s.file}, {"dir", directoryKindName(s.dir)}, {"sharp", s.sharp}});
    out["slides"] = slides;
    out["category"] = category_;
    out["numChildren"] = original_.numChildren;
    out["buttomsOn"] = buttomsOn_;
    out["difficulty"] = difficulty_;
    out["currentSlide"] = slideView_ ? slideView_->getImageNumber() : 0;
}

}  // namespace tilsora
