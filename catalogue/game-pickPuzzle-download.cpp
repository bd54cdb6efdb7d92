/*
 * Shows a dimmed screen with a progress bar while the missing pictures of one five-picture bundle
 * are fetched, then moves on to the picker or back to the menu. Each fresh showing looks up the
 * bundle named in the scene parameters, checks which pictures already open from disk and requests
 * the rest without blocking. Download callbacks count the endings, and the last one leads to the
 * closing step, which looks at the disk again rather than trusting the download results. Callbacks
 * that use the scene first test a weak pointer that expires when the scene is destroyed.
 */
#include "catalogue/game-pickPuzzle-download.hpp"

#include <fstream>

#include "app/app.hpp"
#include "catalogue/content-names.hpp"
#include "catalogue/content-refresh.hpp"
#include "catalogue/game-download-bundle.hpp"
#include "i18n/library-translator.hpp"
#include "net/library-network.hpp"

namespace tilsora {

PickDownloadScene::~PickDownloadScene() { stopListening(); }

void PickDownloadScene::create(engine::Group& view, const engine::SceneParams&) {
    engine::Display* display = app_.runtime.display();
    if (!display) return;
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    // Text size follows the content height: at H = 500, u is 18 and the text is 36.
    const float u = 18 * H / 500;
    auto shade = display->newRect(float(app_.globals.SCREEN_WIDTH), float(app_.globals.SCREEN_HEIGHT), {0, 0, 0, 120});
    shade->x = float(app_.globals.CENTER_X);
    shade->y = float(app_.globals.CENTER_Y);
    shade->pins = engine::PinAll;
    view.insert(shade);
    engine::TextStyle style;
    style.bold = true;
    style.size = 2 * u;
    style.align = engine::TextAlign::Center;
    auto text = display->newText(app_.translator->getString("Download_downloading"), style);
    text->name = "downloadingText";
    text->x = 0.5f * W;
    text->y = 0.42f * H;
    view.insert(text);
    text_ = text;
    engine::ProgressBarOptions po;
    po.width = 0.5f * W;
    po.height = 14;
    bar_ = engine::ProgressBar::create(po);
    bar_->name = "downloadBar";
    bar_->x = 0.5f * W;
    bar_->y = 0.55f * H;
    view.insert(bar_);
}

void PickDownloadScene::willShow(const engine::SceneParams& params) {
    // Drops a listener left from an earlier showing, so one key press is not handled twice.
    stopListening();
    keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& key) {
        if (key.keyName != "back" || app_.runtime.alerts().any()) return false;
        // The pictures still on their way are stored all the same.
        if (key.phase == engine::KeyPhase::Up) leave(bundle_scenes::kMenu, {});
        return true;
    });
    if (!finished_ && missing_ > 0) return;  // shown again: the download is already under way
    finished_ = false;
    missing_ = ended_ = 0;
    if (bar_) bar_->setProgress(0);
    category_ = params.getString("download");
    // An unsafe name never reaches the lookup; it becomes null and takes the same way out as an
    // unknown bundle.
    bundle_ = isSafeContentName(category_) ? findBundle(app_, category_) : nlohmann::json();
    if (bundle_.is_null()) {
        app_.print("pick download: no bundle named", category_);
        finished_ = true;
        leave(bundle_scenes::kMenu, {});
        return;
    }
    fetch();
}

// Needs five entries in "images", each with a string title. Only the plain pictures are counted
// and waited for; if none is missing, the scene finishes at once and requests no "@2x" twins.
void PickDownloadScene::fetch() {
    std::vector<std::string> plain, twins;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string title = bundle_["images"][i]["title"];
        if (!opensAsImage(app_.documentPath(kPicturesFolder + title + ".jpg"))) plain.push_back(title);
        if (!opensAsImage(app_.documentPath(kPicturesFolder + title + "@2x.jpg"))) twins.push_back(title);
    }
    missing_ = int(plain.size());
    if (missing_ == 0) {
        finish();
        return;
    }
    // One probe for the batch, then the files; nothing waits on this thread.
    std::weak_ptr<Alive> alive = alive_;
    app_.network->whenReachable([this, alive, plain, twins](bool reached) {
        if (alive.expired()) return;
        if (!reached) {
            // With no connection every picture counts as ended, and whatever is already on disk
            // decides where to go.
            ended_ = missing_;
            finish();
            return;
        }
        for (const std::string& title : plain) {
            const std::string file = kPicturesFolder + title + ".jpg";
            app_.network->Download(
                serverFileName(title + ".jpg"), file, "",
                [this, alive, file](const NetDownloadResult&) {
                    if (alive.expired()) return;
                    keepIfWholePicture(app_.documentPath(file), app_.print);
                    // Failed downloads count too, otherwise the total would never be reached. With
                    // 4 missing, the first ending sets the bar to 0.25; missing_ is above zero
                    // here, so the division is sound.
                    ++ended_;
                    if (bar_) bar_->setProgress(float(ended_) / float(missing_));
                    if (ended_ == missing_) finish();
                },
                1, /*skipProbe=*/true);
        }
        // The twins' callbacks hold the app instead of the scene, so they can still check their
        // files after the scene is destroyed.
        App& app = app_;
        for (const std::string& title : twins) {
            const std::string twin = kPicturesFolder + title + "@2x.jpg";
            app_.network->Download(
                serverFileName(title + "@2x.jpg"), twin, "",
                [&app, twin](const NetDownloadResult&) { keepIfWholePicture(app.documentPath(twin), app.print); }, 1,
                /*skipProbe=*/true);
        }
    });
}

// Five readable pictures record the bundle in the settings and open the picker; one to four open
// it with just those; none leads back to the menu.
void PickDownloadScene::finish() {
    finished_ = true;
    nlohmann::json present = nlohmann::json::array();
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string file = bundle_["images"][i]["title"].get<std::string>() + ".jpg";
        if (opensAsImage(app_.documentPath(kPicturesFolder + file))) present.push_back(file);
    }
    if (present.size() == 5) app_.settings->set(kDownloadsGroup, category_, 2);
    if (present.empty()) {
        leave(bundle_scenes::kMenu, {});
        return;
    }
    leave(bundle_scenes::kPicker, pickerParams({}, category_, present));
}

void PickDownloadScene::leave(const std::string& scene, engine::SceneParams params) {
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = 500;
    o.params = std::move(params);
    manager().gotoScene(scene, std::move(o));
}

// Zero means no listener, so repeated calls from hiding, destroying and the destructor do nothing
// more.
void PickDownloadScene::stopListening() {
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    keyListener_ = 0;
}

void PickDownloadScene::willHide() { stopListening(); }

void PickDownloadScene::destroy() {
    stopListening();
    // Expires the weak pointers held by pending callbacks, which then return before touching this
    // scene.
    alive_.reset();
}

void PickDownloadScene::describe(nlohmann::json& out) const {
    out["category"] = category_;
    out["missing"] = missing_;
    // Counts ended downloads, failed ones included, not pictures actually stored.
    out["arrived"] = ended_;
    out["finished"] = finished_;
}

}  // namespace tilsora
