#include "catalogue/content-refresh.hpp"

#include <fstream>

#include "app/app.hpp"
#include "catalogue/content-names.hpp"
#include "catalogue/game-download-bundle.hpp"
#include "catalogue/library-qalt-image.hpp"
#include "i18n/library-translator.hpp"
#include "net/library-network.hpp"
#include "engine/system/regular-file.hpp"

namespace tilsora {

namespace {

bool readableFile(const std::string& path) { return engine::regularFileOpens(path); }

}  // namespace

const nlohmann::json& seasonalCredits() {
    static const nlohmann::json credits = {
        {{"title", "Christmas01"}, {"description", "Silent Night by Tilsora Studio"}},
        {{"title", "Christmas02"}, {"description", "Village Lights by Tilsora Studio"}},
        {{"title", "Christmas03"}, {"description", "Frosty Evening by Tilsora Studio"}},
        {{"title", "Christmas04"}, {"description", "Starry Eve by Tilsora Studio"}},
        {{"title", "Christmas05"}, {"description", "Snowfall by Tilsora Studio"}},
    };
    return credits;
}

// Reads the whole group, adds to that copy and writes the group back. The element is pushed as one
// entry: an array such as seasonalCredits() becomes a single nested element of the list and is not
// spread out.
void appendToListGroup(App& app, const std::string& group, const nlohmann::json& element) {
    nlohmann::json list = app.settings->get(group);
    if (!list.is_array()) list = nlohmann::json::array();
    list.push_back(element);
    app.settings->setGroup(group, std::move(list));
}

std::shared_ptr<ContentRefresh> ContentRefresh::start(App& app, RefreshHost host) {
    auto refresh = std::make_shared<ContentRefresh>(app);
    refresh->run(std::move(host));
    return refresh;
}

void ContentRefresh::run(RefreshHost host) {
    host_ = std::move(host);
    if (app_.contentServer.empty() || !app_.network) return;  // no server known: offline
    Network& net = *app_.network;
    net.New(app_.globals.gameName, {app_.contentServer}, nullptr, true);
    // The seasonal bundle holds the hand-over from now on: the probe's answer may come after
    // the splash would have gone.
    const bool seasonalDue = app_.settings->get("settings", "hasRunOn2014") == 0;
    if (seasonalDue && host_.setCanGoToNextScreen) host_.setCanGoToNextScreen(false);
    probing_ = true;
    // The refresh stays alive for the probe's answer, which may come after the opening has gone.
    auto self = shared_from_this();
    net.whenReachable([self, seasonalDue](bool reached) {
        self->probing_ = false;
        if (!reached) {
            self->app_.print("content refresh: no network, the stored list stays");
            if (seasonalDue && self->host_.setCanGoToNextScreen) self->host_.setCanGoToNextScreen(true);
            return;
        }
        self->online_ = true;
        // with the opening gone, the seasonal bundle waits for the next start
        if (seasonalDue && self->host_.timers) self->startSeasonal();
        self->requestList();
    });
}

void ContentRefresh::detachHost() {
    host_.layer = nullptr;
    host_.timers = nullptr;
    host_.setCanGoToNextScreen = nullptr;
    bar_.reset();
    text_.reset();
}

void ContentRefresh::startSeasonal() {
    if (host_.setCanGoToNextScreen) host_.setCanGoToNextScreen(false);
    seasonalStep_ = 1;
    auto* display = app_.runtime.display();
    if (host_.layer && display) {
        const engine::Bounds& logo = host_.logo;
        const bool known = logo.xMax > logo.xMin;
        const float width = known ? logo.xMax - logo.xMin : 0.5f * float(app_.globals.SCREEN_WIDTH);
        const float logoBottom = known ? logo.yMax : 0.6f * float(app_.globals.SCREEN_HEIGHT);
        engine::ProgressBarOptions po;
        po.width = width;
        po.height = 12;
        bar_ = engine::ProgressBar::create(po);
        bar_->name = "updatingBar";
        bar_->x = float(app_.globals.CENTER_X);
        bar_->y = logoBottom + 15 + po.height / 2;
        host_.layer->insert(bar_);
        engine::TextStyle style;
        style.size = 16;
        style.color = {255, 255, 255, 255};
        style.align = engine::TextAlign::Center;
        auto text = display->newText(app_.translator ? app_.translator->getString("Updating") : "Updating", style);
        text->name = "updatingText";
        text->x = float(app_.globals.CENTER_X);
        text->y = bar_->y + po.height / 2 + 15 + style.size / 2;
        host_.layer->insert(text);
        text_ = text;
    }
    // The credits and the flag are written now, whatever the downloads bring: the bundle
    // is offered once.
    appendToListGroup(app_, kDownloadCreditsGroup, seasonalCredits());
    app_.settings->set("settings", "hasRunOn2014", 1);
    if (!host_.timers) {
        endSeasonal();
        return;
    }
    std::weak_ptr<ContentRefresh> self = weak_from_this();
    host_.timers->performWithDelay(kSeasonalStartMs, [self] {
        if (auto s = self.lock()) s->startSeasonalDownloads();
    });
}

// The ten files at once, each step of the bar one file that ended, whatever it brought.
void ContentRefresh::startSeasonalDownloads() {
    seasonalStep_ = 1;
    std::weak_ptr<ContentRefresh> self = weak_from_this();
    for (int i = 1; i <= 5; ++i) {
        const std::string title = std::string(kSeasonalCategory) + pictureNumber(i);
        for (const std::string& file : {title + ".jpg", title + "@2x.jpg"}) {
            app_.network->Download(
                file, kPicturesFolder + file, "",
                [self, app = &app_, file](const NetDownloadResult&) {
                    // kept only whole, whether or not the refresh is still there to count it
                    keepIfWholePicture(app->documentPath(kPicturesFolder + file), app->print);
                    auto s = self.lock();
                    if (!s) return;
                    ++s->seasonalEnded_;
                    if (s->bar_) s->bar_->setProgress(0.1f * float(s->seasonalEnded_));
                    if (s->seasonalEnded_ < 10 || !s->host_.timers) return;
                    // the full bar is seen for a moment before it goes
                    s->host_.timers->performWithDelay(kSeasonalPauseMs, [self] {
                        if (auto t = self.lock()) t->endSeasonal();
                    });
                },
                1, /*skipProbe=*/true);
        }
    }
}

void ContentRefresh::endSeasonal() {
    seasonalStep_ = 0;
    if (bar_) bar_->removeSelf();
    if (text_) text_->removeSelf();
    if (host_.setCanGoToNextScreen) host_.setCanGoToNextScreen(true);
}

void ContentRefresh::requestList() {
    // The answer may come after the opening scene has gone: the refresh stays alive with it.
    auto self = shared_from_this();
    app_.network->getJSON(
        kListFile, {},
        [self](bool ok, const nlohmann::json& answer) {
            // Set for a failed request too: it tells that an answer came, not that the list was
            // replaced.
            self->listAnswered_ = true;
            if (ok) self->listArrived(answer);
        },
        "GET", true);
}

void ContentRefresh::listArrived(const nlohmann::json& answer) {
    if (!answer.is_array()) {
        app_.print("content refresh: the list is not an array, the stored list stays");
        return;
    }
    // Names become file names below: bundles whose names could leave the pictures folders
    // are left out of the stored list too, so no later reader builds a path from them.
    const nlohmann::json list =
        usableBundles(answer, [this](const std::string& why) { app_.print("content refresh:", why); });
    app_.settings->setGroup(kDownloadablesGroup, list);
    for (const nlohmann::json& bundle : list) {
        const std::string category = bundle["category"];
        const std::string lock = std::string(kDownloadablesFolder) + category + "_lock.png";
        if (readableFile(app_.documentPath(lock)) || readableFile(app_.resourcePath(lock))) continue;
        ++locksPending_;
        auto self = shared_from_this();
        app_.network->Download(
            serverFileName(category + "_lock.png"), lock, "",
            [self, lock](const NetDownloadResult&) {
                keepIfWholePicture(self->app_.documentPath(lock), self->app_.print);
                self->lockArrived();
            },
            1, /*skipProbe=*/true);
    }
    if (locksPending_ == 0 && host_.contentChanged) host_.contentChanged();
}

void ContentRefresh::lockArrived() {
    if (--locksPending_ == 0 && host_.contentChanged) host_.contentChanged();
}

}  // namespace tilsora
