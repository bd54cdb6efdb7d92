#pragma once
// What the game knows of the content server, refreshed once per run while the splash
// shows: the network client is set up, the list of downloadable bundles replaces the
// stored one, missing lock images are fetched in the background, and players who
// installed the game before the seasonal bundle existed get its five pictures, with a
// progress bar, before the menu opens.
//
// Nothing here waits on the network: the probe (once for the whole refresh), the list and
// every file arrive through the HTTP client's pump while frames go on. The list answer and
// the lock images may arrive after the opening scene has gone; they still update the
// stored list and the pictures folder. The seasonal download runs on the opening scene's
// timers and holds its hand-over until its ten files have ended.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/timers.hpp"
#include "engine/display/display-object.hpp"
#include "engine/widget/progress-bar.hpp"

namespace tilsora {

struct App;

inline constexpr const char* kListFile = "imagelist.txt";
inline constexpr const char* kDownloadablesGroup = "downloadables";
inline constexpr const char* kDownloadsGroup = "downloads";
inline constexpr const char* kDownloadCreditsGroup = "downloadCredits";
inline constexpr const char* kSeasonalCategory = "Christmas";
inline constexpr const char* kPicturesFolder = "images/puzzleImages/";
inline constexpr const char* kDownloadablesFolder = "images/downloadables/";

// The five credit records of the seasonal bundle, as the list gives them.
const nlohmann::json& seasonalCredits();

// Appends one element to a list group ("downloadCredits"); a missing or malformed group
// starts as an empty list.
void appendToListGroup(App& app, const std::string& group, const nlohmann::json& element);

// Where the opening scene lets the refresh show itself.
struct RefreshHost {
    engine::Group* layer = nullptr;  // the progress bar and its text go here; null: none shown
    engine::Bounds logo;             // the splash logo's content bounds
    engine::TimerScope* timers = nullptr;
    std::function<void(bool)> setCanGoToNextScreen;
    // The stored list has been replaced and the lock images it needs are in (or failed):
    // whatever shows the bundles lays them out again. It may run after the host has gone.
    std::function<void()> contentChanged;
};

class ContentRefresh : public std::enable_shared_from_this<ContentRefresh> {
public:
    static constexpr double kSeasonalStartMs = 1000;
    static constexpr double kSeasonalPauseMs = 150;

    // Runs the refresh for this start of the game. With no content server configured, or
    // no network, it ends at once and nothing changes.
    static std::shared_ptr<ContentRefresh> start(App& app, RefreshHost host);

    explicit ContentRefresh(App& app) : app_(app) {}
    bool online() const { return online_; }
    // The reachability probe is on its way (it never holds the event thread).
    bool probing() const { return probing_; }
    bool seasonalRunning() const { return seasonalStep_ > 0; }
    bool listAnswered() const { return listAnswered_; }
    // Lock images still on their way.
    int lockImagesPending() const { return locksPending_; }
    const std::shared_ptr<engine::ProgressBar>& bar() const { return bar_; }
    // The opening scene is going: its layer, timers and hand-over are no longer used.
    void detachHost();

private:
    void run(RefreshHost host);
    void startSeasonal();
    void startSeasonalDownloads();
    void endSeasonal();
    void requestList();
    void listArrived(const nlohmann::json& list);
    void lockArrived();

    App& app_;
    RefreshHost host_;
    bool online_ = false;
    bool listAnswered_ = false;
    int seasonalStep_ = 0;
    int seasonalEnded_ = 0;
    bool probing_ = false;
    int locksPending_ = 0;
    std::shared_ptr<engine::ProgressBar> bar_;
    engine::ObjectPtr text_;
};

}  // namespace tilsora
