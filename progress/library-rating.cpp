#include "progress/library-rating.hpp"

#include <algorithm>

#include "app/library-settings.hpp"
#include "i18n/library-translator.hpp"

namespace tilsora {

namespace {

// A count as stored; anything that is not a number reads as 0, as a missing key does, and a
// number far out of range is held at the edge rather than converted wildly.
int ratingNumber(const json& value) {
    if (!value.is_number()) return 0;
    const double v = value.get<double>();
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

std::string ratingText(const Translator* translator, const char* key) {
    return translator ? translator->getString(key) : std::string(key);
}

}  // namespace

Rating::Rating(Settings& settings, const Translator* translator, RatingHooks hooks)
    : shared_(std::make_shared<const Shared>(Shared{settings, translator, std::move(hooks)})) {}

std::string Rating::text(const char* key) const { return ratingText(shared_->translator, key); }

void Rating::askRank() {
    Settings& store = shared_->settings;
    const int count = ratingNumber(store.get("settings", kRatingCountKey));
    if (count < kRatingThreshold) {
        // a stray negative count starts the walk again rather than never reaching 3
        store.set("settings", kRatingCountKey, count < 0 ? 1 : count + 1);
    } else if (count == kRatingThreshold && shared_->hooks.showAlert) {
        // The count stays at 3 until an answer, so an unanswered prompt comes back next time.
        std::shared_ptr<const Shared> s = shared_;
        shared_->hooks.showAlert(shared_->hooks.gameName, text("Rate_Popup"),
                                 {text("Rate_Now"), text("Rate_Later"), text("Rate_No")},
                                 [s](int button) { answer(*s, button); });
    }
    store.set("settings", kTotalCountKey, ratingNumber(store.get("settings", kTotalCountKey)) + 1);
}

void Rating::answer(const Shared& s, int button) {
    auto log = [&](const std::string& event, const json& params) {
        if (s.hooks.logEvent) s.hooks.logEvent(event, params);
    };
    switch (button) {
        case Now:
            if (s.hooks.openUrl && !s.hooks.storeLink.empty()) s.hooks.openUrl(s.hooks.storeLink);
            s.settings.set("settings", kRatingCountKey, kRatingDone);
            log("rating", {{"type", "ok"}});
            log("rated", nullptr);
            break;
        case Later:
            s.settings.set("settings", kRatingCountKey, 0);
            log("rating", {{"type", "notNow"}});
            break;
        case No:
            s.settings.set("settings", kRatingCountKey, kRatingDone);
            log("rating", {{"type", "never"}});
            log("did not rate", nullptr);
            break;
        default:  // closed without a choice: still due
            break;
    }
}

}  // namespace tilsora
