/*
 * Offers one bundle for download and fetches its first five pictures, each with an "@2x" twin.
 * Entering the scene flies the tile's picture into place and then fades in a preview; the button
 * leads through download(), one network probe and fetch() to batchDone(), which opens the picker
 * when all five are whole. running_ counts the runs under way and drives the waiting text, the bar
 * and the activity indicator, so each run must end in one endRun(). Callbacks can outlive the
 * scene: they hold a weak copy of alive_ and touch the scene only while it has not expired.
 */
#include "catalogue/game-download-bundle.hpp"

#include <fstream>

#include "app/app.hpp"
#include "catalogue/content-names.hpp"
#include "catalogue/content-refresh.hpp"
#include "engine/render/scaled-decode.hpp"
#include "i18n/library-translator.hpp"
#include "net/library-network.hpp"
#include "engine/system/regular-file.hpp"

namespace tilsora {

namespace {

// Tells only that the file opens; whether it holds a complete picture is for opensAsImage to say.
bool bundleFileExists(const std::string& path) { return engine::regularFileOpens(path); }

}  // namespace

// Gives a null value when the category is not in the list, which download() tests for. The list
// goes through usableBundles again here, so a caller may rely on at least five pictures with
// string titles.
nlohmann::json findBundle(App& app, const std::string& category) {
    nlohmann::json list = app.settings->get(kDownloadablesGroup);
    if (!list.is_array() || list.empty()) {
        // With nothing usable in memory the list is loaded for this one search, and the group is
        // freed again straight after.
        list = app.settings->load(kDownloadablesGroup, true);
        app.settings->free(kDownloadablesGroup);
    }
    for (const nlohmann::json& bundle : usableBundles(list))
        if (bundle["category"] == category) return bundle;
    return nullptr;
}

// Only looks at the file, whereas keepIfWholePicture also removes one that fails the check.
bool opensAsImage(const std::string& path) { return engine::checkPictureFile(path) == engine::PictureCheck::Whole; }

// True only for a complete picture. A missing file gives false without a message, as there is
// nothing to remove; a file that fails in another way is reported and deleted, so that a later
// check for its presence does not take it for a finished download.
bool keepIfWholePicture(const std::string& path, const Print& print) {
    const engine::PictureCheck check = engine::checkPictureFile(path);
    if (check == engine::PictureCheck::Whole) return true;
    if (check == engine::PictureCheck::Missing) return false;
    static const char* const kWhy[] = {"", "", "not a picture", "more pixels than a picture may have", "cut short"};
    // The reason is picked by the enum's number, so the order of kWhy has to follow the order of
    // PictureCheck.
    print("download: removed a picture that is", kWhy[int(check)], path);
    // With an error code the removal does not throw; if it fails, the answer is still false.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
}

// Works on its own copy of the parameters, so the caller's stay as they were. The directory list
// runs parallel to the file names, one "documents" for each, and an empty group takes the place of
// the tile that was tapped.
engine::SceneParams pickerParams(engine::SceneParams params, const std::string& category,
                                 const nlohmann::json& fileNames) {
    params.values["imageCategory"] = category;
    params.values["imageList"] = fileNames;
    nlohmann::json dirs = nlohmann::json::array();
    for (std::size_t i = 0; i < fileNames.size(); ++i) dirs.push_back("documents");
    params.values["imageSystemDirectory"] = dirs;
    params.objects["imageCategoryClicked"] = std::make_shared<engine::Group>();
    return params;
}

// One press of the download button: its own count of plain pictures.
struct DownloadBundleScene::Batch {
    // Copied at the press: enter() may change category_ later, while this run still has to store
    // its result under the category it began with.
    std::string category;
    nlohmann::json images;     // the five picture records
    nlohmann::json fileNames;  // title + ".jpg", in list order
    int ended = 0;
    int whole = 0;  // plain pictures that arrived whole
};

// The key listener holds a bare pointer to the scene, so it must not outlive it.
DownloadBundleScene::~DownloadBundleScene() { stopListening(); }

// Fits a picture into 60% of the width by 65% of the height without distorting it, then takes 80%
// of that. On a 1000 by 500 screen a 400 by 400 picture is bound by its height: 325 / 400 * 0.8 =
// 0.65, so it shows 260 high. One of 1200 by 400 is bound by its width: 600 / 1200 * 0.8 = 0.4. An
// empty size gives 1, which avoids a division by zero.
float DownloadBundleScene::fitScale(float width, float height) const {
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    if (width <= 0 || height <= 0) return 1;
    if (width / (0.6f * W) > height / (0.65f * H)) return 0.6f * W / width * 0.8f;
    return 0.65f * H / height * 0.8f;
}

void DownloadBundleScene::create(engine::Group& view, const engine::SceneParams&) {
    engine::Display* display = app_.runtime.display();
    if (!display) return;
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    UiKit kit(*display, app_.runtime.transitions(), app_.runtime.touches(), W, H, app_.resourcePath("images"));
    backButton_ = kit.createButtomQALT("back-button-gray", std::string("buttom-back-off.png"),
                                       [this](const ButtonEvent& e) -> std::optional<bool> {
                                           if (!active_) return std::nullopt;
                                           if (e.phase == "release") back();
                                           return true;
                                       });
    backButton_->name = "backButton";
    backButton_->x = 0.05f * W;
    // on the screen's bottom-left corner, and kept there when the window changes shape
    backButton_->y = float(app_.globals.BOTTOM_Y) - 0.07f * H;
    backButton_->pins = engine::PinLeft | engine::PinBottom;
    // Multiplied, not assigned, so that a scale the kit has already given the button is kept.
    backButton_->xScale *= 0.8f;
    backButton_->yScale *= 0.8f;
    view.insert(backButton_);
}

void DownloadBundleScene::willShow(const engine::SceneParams& params) {
    active_ = true;
    // Removes a listener left from an earlier showing, so that one press of the key is not
    // answered twice.
    stopListening();
    keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& key) {
        // an open alert (the leave question) answers first
        if (!active_ || key.keyName != "back" || app_.runtime.alerts().any()) return false;
        // The scene leaves on the release only, but both phases return true while it is active and
        // no alert is open.
        if (key.phase == engine::KeyPhase::Up) back();
        return true;
    });
    enter(params);
}

// Builds everything that depends on the category. Later steps cope with a category_ that is empty:
// no lock image, no preview, and a download that ends at once as not found.
void DownloadBundleScene::enter(const engine::SceneParams& params) {
    received_ = params;
    engine::Display* display = app_.runtime.display();
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    const float u = 18 * H / 500;
    const float left = float(app_.globals.LEFT_X);
    engine::Group& view = this->view();

    // The tile the player tapped, or an empty one; its name is the category's.
    tile_ = std::dynamic_pointer_cast<engine::Group>(params.object("imageCategoryClicked"));
    if (!tile_) tile_ = std::make_shared<engine::Group>();
    // The tile's name wins over the "imageCategory" parameter, which counts only when the tile has
    // no name.
    category_ = !tile_->name.empty() ? tile_->name : params.getString("imageCategory");
    // Stays null when the caller gave none; back() then leaves the value out of the menu's
    // parameters.
    currentScreen_ = params.values.contains("currentScreen") ? params.values["currentScreen"] : nlohmann::json();
    // The name becomes part of file paths below and in the preview, so an unusable one is cleared
    // before the first path is built.
    if (!isSafeContentName(category_)) {
        app_.print("download bundle: unusable category name");
        category_.clear();
    }

    // The tile's picture, or the bundle's lock image.
    picture_ = tile_->numChildren() > 0 ? tile_->child(0) : nullptr;
    bool fromLock = false;
    if (!picture_ && display && !category_.empty()) {
        const std::string lock = std::string(kDownloadablesFolder) + category_ + "_lock.png";
        std::string path = app_.documentPath(lock);
        // A lock image in the documents directory comes before the one among the game's resources.
        if (!bundleFileExists(path)) path = app_.resourcePath(lock);
        if (bundleFileExists(path)) {
            auto image = display->newImage(path);
            image->x = 0.35f * W;
            image->y = 0.5f * H;
            tile_->insert(image);
            picture_ = image;
            fromLock = true;
        }
    }
    view.insert(tile_);
    if (picture_) {
        // The tile may come from a view that was moved: its picture keeps its place on screen.
        const engine::Vec2 target = tile_->contentToLocal(0.35f * W, 0.5f * H);
        // The scale is worked out from the picture's own size, not from the size at which the tile
        // shows it.
        const engine::Bounds own = picture_->localBounds();
        const float scale = own.xMax > own.xMin ? fitScale(own.xMax - own.xMin, own.yMax - own.yMin) : 1.f;
        if (fromLock) picture_->xScale = picture_->yScale = 0.9f * scale;  // the lock image grows into place
        engine::TransitionParams move;
        move.x = target.x;
        move.y = target.y;
        move.rotation = 0;
        move.xScale = move.yScale = scale;
        move.time = kFlightMs;
        move.delay = 1;
        // destroy() resets alive_, so a flight that ends after that finds the pointer expired and
        // does not touch the scene.
        std::weak_ptr<Alive> alive = alive_;
        move.onComplete = [this, alive] {
            if (!alive.expired()) previewStep();
        };
        app_.runtime.transitions().to(picture_, move);
    }
    if (!display) return;

    // The top bar slides down to the screen's top edge, with the title over its black shadow;
    // both keep to that edge when the window changes shape.
    const float top = float(app_.globals.TOP_Y);
    auto bar = display->newRect(float(app_.globals.SCREEN_WIDTH), 0.15f * H, {150, 150, 150, 204});
    bar->name = "topBar";
    bar->pins = engine::PinAcross | engine::PinTop;
    bar->anchorX = bar->anchorY = 0;
    bar->x = left;
    // Starts exactly its own height above the screen's top edge, out of sight, and slides down
    // from there.
    bar->y = top - 0.15f * H;
    view.insert(bar);
    engine::TransitionParams down;
    down.y = top;
    down.time = 300;
    app_.runtime.transitions().to(bar, down);
    bar_ = bar;
    engine::TextStyle titleStyle;
    titleStyle.bold = true;
    titleStyle.size = 28 * H / 500;
    titleStyle.color = {0, 0, 0, 255};
    const std::string titleText = app_.translator->getString("Download_Title") + ": " +
                                  app_.translator->getString("Cat_", category_);
    // Set one unit up and left of the title, and inserted before it so that the title is drawn on
    // top.
    auto shadow = display->newText(titleText, titleStyle);
    shadow->anchorX = shadow->anchorY = 0;
    shadow->x = 0.05f * W - 1;
    shadow->y = top + 0.05f * H - 1;
    shadow->pins = engine::PinLeft | engine::PinTop;
    shadow->name = "titleShadow";
    view.insert(shadow);
    titleShadow_ = shadow;
    titleStyle.color = {255, 255, 255, 255};
    auto title = display->newText(titleText, titleStyle);
    title->anchorX = title->anchorY = 0;
    title->x = 0.05f * W;
    title->y = top + 0.05f * H;
    title->pins = engine::PinLeft | engine::PinTop;
    title->name = "title";
    view.insert(title);
    title_ = title;

    // The offer and the download button under it.
    const float column = (app_.device.isTall ? 0.65f : 0.6f) * W;
    engine::TextStyle offerStyle;
    offerStyle.bold = true;
    offerStyle.size = 1.1f * u;
    offerStyle.wrapWidth = 0.3f * W;
    auto offer = display->newText(app_.translator->getString("DownloadBundle_unlocked"), offerStyle);
    offer->anchorX = offer->anchorY = 0;
    offer->x = column;
    offer->y = 0.4f * H;
    offer->name = "offer";
    view.insert(offer);
    offer_ = offer;
    engine::TextButtonOptions bo;
    bo.label = app_.translator->getString("Download_Title");
    bo.labelStyle.size = u;
    bo.width = 0.3f * W;
    bo.height = 0.1f * H;
    bo.fill = {50, 150, 50, 255};
    bo.overFill = {10, 100, 10, 255};
    bo.outline = {200, 250, 200, 255};
    bo.outlineWidth = 2;
    std::weak_ptr<Alive> alive = alive_;
    // The button is not blocked during a run: another press starts a second run with its own
    // Batch. download() checks active_ again, because the scene may be hidden during the delay.
    bo.onRelease = [this, alive](const engine::TouchEvent&) {
        if (alive.expired() || !active_) return;
        timers().performWithDelay(kStartDelayMs, [this] { download(); });
    };
    downloadButton_ = engine::TextButton::create(app_.runtime.widgets(), bo);
    downloadButton_->name = "downloadButton";
    downloadButton_->x = column + 0.15f * W;
    // The button is placed by its centre: its top edge is at 0.73 H and half its height is 0.05 H.
    // With H = 500 that gives 365 + 25 = 390.
    downloadButton_->y = 0.73f * H + 0.05f * H;
    view.insert(downloadButton_);

    engine::TextStyle waitStyle;
    waitStyle.bold = true;
    waitStyle.size = 2 * u;
    waitStyle.align = engine::TextAlign::Center;
    auto waiting = display->newText(app_.translator->getString("Download_downloading"), waitStyle);
    waiting->x = 0.5f * W;
    waiting->y = 0.85f * H;
    waiting->isVisible = false;
    waiting->name = "waitingText";
    view.insert(waiting);
    waiting_ = waiting;

    // How far the download is: pictures done of all, and a bar, under the waiting text.
    engine::ProgressBarOptions po;
    po.width = 0.3f * W;
    po.height = 0.025f * H;
    po.back = {40, 40, 40, 160};
    po.fill = {90, 200, 90, 255};
    progressBar_ = engine::ProgressBar::create(po);
    progressBar_->name = "downloadProgress";
    progressBar_->x = 0.5f * W;
    progressBar_->y = 0.93f * H;
    progressBar_->isVisible = false;
    view.insert(progressBar_);
    engine::TextStyle countStyle;
    countStyle.bold = true;
    countStyle.size = u;
    countStyle.align = engine::TextAlign::Left;
    auto count = display->newText("0 / 5", countStyle);
    count->anchorX = 0;
    // Starts just right of the bar: the bar's centre, half its width and a small gap. With W =
    // 1000 and H = 500, u is 18 and x is 500 + 150 + 9 = 659.
    count->x = 0.5f * W + 0.15f * W + 0.5f * u;
    count->y = 0.93f * H;
    count->isVisible = false;
    count->name = "downloadCount";
    view.insert(count);
    count_ = count;

    // Why the button came back, when a download could not be made.
    engine::TextStyle failStyle;
    failStyle.bold = true;
    failStyle.size = 0.8f * u;
    failStyle.wrapWidth = 0.34f * W;
    failStyle.align = engine::TextAlign::Center;
    failStyle.color = {255, 235, 200, 255};
    auto failed = display->newText(app_.translator->getString("Download_failed"), failStyle);
    failed->anchorY = 0;
    failed->x = downloadButton_->x;
    failed->y = 0.73f * H + 0.1f * H + 0.02f * H;  // just under the button's bottom edge
    failed->isVisible = false;
    failed->name = "downloadFailed";
    view.insert(failed);
    failed_ = failed;

    // The menu is built again when the player returns to it.
    const std::string previous = manager().previousName();
    // The comparison with name() keeps the scene from removing itself when it was also the
    // previous one.
    if (!previous.empty() && previous != name()) manager().removeScene(previous);
}

// Runs when the flight has ended. A preview already in the documents directory is shown after a
// short delay; otherwise it is fetched and shown as soon as it has arrived whole.
void DownloadBundleScene::previewStep() {
    if (category_.empty()) return;
    const std::string local = std::string(kDownloadablesFolder) + category_ + ".png";
    if (bundleFileExists(app_.documentPath(local))) {
        showPreview(kPreviewDelayMs);
        return;
    }
    std::weak_ptr<Alive> alive = alive_;
    App& app = app_;
    app_.network->Download(serverFileName(category_ + ".png"), local, "",
                           [this, alive, &app, local](const NetDownloadResult& r) {
                               // Checked before looking at alive, and through app instead of a
                               // member, so a damaged file is removed even when the scene has
                               // gone.
                               const bool whole = keepIfWholePicture(app.documentPath(local), app.print);
                               if (alive.expired() || !active_ || r.isError || !whole) return;
                               showPreview(0);
                           });
}

void DownloadBundleScene::showPreview(double delayMs) {
    engine::Display* display = app_.runtime.display();
    // One preview is enough: when preview_ is set, a further call changes nothing.
    if (!display || preview_) return;
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    const std::string path = app_.documentPath(std::string(kDownloadablesFolder) + category_ + ".png");
    // A file that opens but does not load as an image leaves the tile's picture on show.
    if (!display->imageSize(path).loaded) return;
    auto preview = display->newImage(path);
    preview->name = "preview";
    preview->x = 0.3f * W;
    preview->y = 0.5f * H;
    preview->alpha = 0;
    const float scale = fitScale(preview->width, preview->height);
    // Starts from the fitted scale divided by 0.9, about a ninth larger: a fitted 0.65 becomes
    // 0.72.
    preview->xScale = preview->yScale = scale / 0.9f;
    // above the tile, below the bar and the texts
    view().insert(tile_ ? std::size_t(view().indexOf(tile_.get()) + 1) : 0, preview);
    preview_ = preview;
    engine::TransitionParams in;
    in.alpha = 1;
    in.time = kFadeMs;
    in.delay = delayMs;
    app_.runtime.transitions().to(preview, in);
    // The old picture fades out with the same delay and time as the preview fades in, so the two
    // cross.
    if (picture_) {
        engine::TransitionParams out;
        out.alpha = 0;
        out.time = kFadeMs;
        out.delay = delayMs;
        app_.runtime.transitions().to(picture_, out);
    }
}

// Visibility comes from running_ and not from the arguments, so callers must change running_
// first, as download() and endRun() do. The bar takes a fraction: 3 of 5 gives 0.6, and a total of
// zero gives an empty bar.
void DownloadBundleScene::showProgress(int done, int all) {
    if (progressBar_) {
        progressBar_->isVisible = running_ > 0;
        progressBar_->setProgress(all > 0 ? float(done) / float(all) : 0.f);
    }
    if (auto text = std::dynamic_pointer_cast<engine::Text>(count_)) {
        text->isVisible = running_ > 0;
        text->setText(std::to_string(done) + " / " + std::to_string(all));
    }
}

// Begins one run. From the increment of running_ on, each way out while the scene lives has to
// reach endRun() once, or the waiting text and the bar would stay.
void DownloadBundleScene::download() {
    if (!active_) return;
    ++running_;
    app_.runtime.indicators().setActivityIndicator(true);
    if (waiting_) waiting_->isVisible = true;
    if (failed_) failed_->isVisible = false;
    showProgress(0, 5);
    // State 1 is written at the press, before the bundle is even looked up; 2 replaces it once all
    // five pictures are whole. An empty category is filed under "?".
    app_.settings->set(kDownloadsGroup, category_.empty() ? "?" : category_, 1);
    app_.print("trying to find category: " + category_);
    const nlohmann::json bundle = category_.empty() ? nlohmann::json() : findBundle(app_, category_);
    if (bundle.is_null()) {
        app_.print("category not found");
        endRun(false);
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->category = category_;
    // Takes the first five pictures even when the bundle lists more. findBundle() lets no shorter
    // list through, so these indexes exist.
    for (std::size_t i = 0; i < 5; ++i) {
        batch->images.push_back(bundle["images"][i]);
        batch->fileNames.push_back(bundle["images"][i]["title"].get<std::string>() + ".jpg");
    }
    // One probe for the ten files, off the event thread's waiting; the files follow it.
    std::weak_ptr<Alive> alive = alive_;
    App& app = app_;
    app_.network->whenReachable([this, alive, batch, &app](bool reached) {
        if (!reached) {
            // Without a connection there is nothing to store; a scene that has gone has no run to
            // end either.
            if (!alive.expired()) {
                app_.print("download bundle: no network for", batch->category);
                endRun(false);
            }
            return;
        }
        fetch(app, this, alive, batch);
    });
}

// The scene may have gone before the probe answered or while the files come: `scene` is
// used only while `alive` holds.
void DownloadBundleScene::fetch(App& app, DownloadBundleScene* scene, const std::weak_ptr<Alive>& alive,
                                const std::shared_ptr<Batch>& batch) {
    // The server's name and the local one differ: for the title "Old Town01" the request is for
    // "Old_Town01.jpg", while the file is saved as "Old Town01.jpg", the name that later steps
    // look for.
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string title = batch->images[i]["title"];
        const std::string file = kPicturesFolder + title + ".jpg";
        // Each ending of a plain picture counts, whatever it brought; the twins do not.
        app.network->Download(
            serverFileName(title + ".jpg"), file, "",
            [scene, alive, batch, &app, file](const NetDownloadResult&) {
                // The file is judged before ended goes up, so that whole is final when the fifth
                // ending is handled.
                if (keepIfWholePicture(app.documentPath(file), app.print)) ++batch->whole;
                ++batch->ended;
                if (alive.expired()) {
                    // The player left meanwhile: the state is written all the same.
                    if (batch->ended < 5) return;
                    // This mirrors batchDone() without a scene: the credits are added once all
                    // five have ended, and state 2 is set only if all five came whole.
                    appendToListGroup(app, kDownloadCreditsGroup, batch->images);
                    if (batch->whole == 5) app.settings->set(kDownloadsGroup, batch->category, 2);
                    return;
                }
                scene->showProgress(batch->ended, 5);
                // ended grows by one with each plain picture, so only the last of the five meets
                // this test, and the batch is finished once.
                if (batch->ended == 5) scene->batchDone(batch);
            },
            1, /*skipProbe=*/true);
        const std::string twin = kPicturesFolder + title + "@2x.jpg";
        app.network->Download(
            serverFileName(title + "@2x.jpg"), twin, "",
            [&app, twin](const NetDownloadResult&) {
                // not waited for (a desktop has no cloud backup to keep it out of), but kept only whole
                keepIfWholePicture(app.documentPath(twin), app.print);
            },
            1, /*skipProbe=*/true);
    }
}

// The counterpart of the increment in download(). With two runs going, the first to end takes
// running_ from 2 to 1: the waiting text stays and a failure is not shown yet. Only the run that
// brings it to 0 resets the bar and may show the failure text.
void DownloadBundleScene::endRun(bool succeeded) {
    --running_;
    if (waiting_) waiting_->isVisible = running_ > 0;
    if (running_ == 0) showProgress(0, 5);
    if (failed_) failed_->isVisible = !succeeded && running_ == 0;
    std::weak_ptr<Alive> alive = alive_;
    // running_ is read again after the delay, so a run started within those 100 ms keeps its
    // indicator.
    timers().performWithDelay(100, [this, alive] {
        if (!alive.expired() && running_ == 0) app_.runtime.indicators().setActivityIndicator(false);
    });
}

void DownloadBundleScene::batchDone(const std::shared_ptr<Batch>& batch) {
    // Goes by the files now on disk, not by the batch's own count, because the picker is about to
    // be given exactly these names.
    bool all = true;
    for (const auto& file : batch->fileNames)
        all = opensAsImage(app_.documentPath(kPicturesFolder + file.get<std::string>())) && all;
    appendToListGroup(app_, kDownloadCreditsGroup, batch->images);
    // Ends the run before the outcome is acted on, so a failed batch shows its message and leaves
    // the button ready for another try.
    endRun(all);
    if (!all) {
        app_.print("download bundle: not every picture of", batch->category, "arrived whole; the button stays");
        return;
    }
    app_.settings->set(kDownloadsGroup, batch->category, 2);
    // The result is stored by now. A hidden scene stops here, as it must not pull the player out
    // of the scene that followed.
    if (!active_) return;
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = 500;
    o.params = pickerParams(received_, batch->category, batch->fileNames);
    manager().gotoScene(bundle_scenes::kPicker, std::move(o));
}

// Leaves for the menu at once when nothing is running; otherwise it asks first. Leaving does not
// stop the files under way: their callbacks still store the result.
void DownloadBundleScene::back() {
    if (!active_) return;
    auto leave = [this] {
        engine::SceneOptions o;
        if (!currentScreen_.is_null()) o.params.values["currentScreen"] = currentScreen_;
        manager().gotoScene(bundle_scenes::kMenu, std::move(o));
    };
    if (running_ == 0) {
        leave();
        return;
    }
    std::weak_ptr<Alive> alive = alive_;
    app_.runtime.alerts().show(app_.globals.gameName, app_.translator->getString("Download_notFinished"),
                               {"Ok", app_.translator->getString("General_Cancel")},
                               [alive, leave](int button) {
                                   // Only button 1 leaves; with another answer the scene stays and
                                   // the download goes on.
                                   if (!alive.expired() && button == 1) leave();
                               },
                               owner());
}

// Zero stands for no listener, so this can be called repeatedly, as hiding, destroying and the
// destructor may follow one another.
void DownloadBundleScene::stopListening() {
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    keyListener_ = 0;
}

void DownloadBundleScene::willHide() {
    active_ = false;
    stopListening();
    // The download goes on behind the scene that follows, without holding its touches.
    if (running_ > 0) app_.runtime.indicators().setActivityIndicator(false);
}

void DownloadBundleScene::destroy() {
    active_ = false;
    stopListening();
    if (running_ > 0) app_.runtime.indicators().setActivityIndicator(false);
    // From here on the callbacks that hold a weak copy see it expired, and finish without using
    // the scene.
    alive_.reset();
}

void DownloadBundleScene::describe(nlohmann::json& out) const {
    out["category"] = category_;
    out["downloading"] = running_ > 0;
    // Reads as false before enter() has built the failure text, as failed_ is still null then.
    out["failedShown"] = failed_ && failed_->isVisible;
    out["active"] = active_;
}

}  // namespace tilsora
