#pragma once
// Asks the player, once every few finished games, to rate the game in the device's
// application store. A player who rates or refuses is never asked again; one who
// postpones is asked again four finished games later.
//
// Settings ("settings" group): "ratingCount" walks 0, 1, 2, 3 (3: the prompt is due and
// stays due until answered; 100: never ask again); "totalCount" counts every call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tilsora {

class Settings;
class Translator;

inline constexpr const char* kRatingCountKey = "ratingCount";
inline constexpr const char* kTotalCountKey = "totalCount";
inline constexpr int kRatingThreshold = 3;
inline constexpr int kRatingDone = 100;

// What the prompt needs from the world above it.
struct RatingHooks {
    // A native alert; the callback hears the 1-based button, or 0 when it was closed
    // without a choice.
    std::function<void(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                       std::function<void(int)> onAnswer)>
        showAlert;
    std::function<void(const std::string& event, const nlohmann::json& params)> logEvent;
    // Opens the address in the device's store application.
    std::function<bool(const std::string& url)> openUrl;
    std::string storeLink;
    std::string gameName = "Tilsora";
};

class Rating {
public:
    // The settings store and the translator must outlive every prompt shown.
    Rating(Settings& settings, const Translator* translator, RatingHooks hooks);

    // Counts one finished game and shows the prompt when it is due.
    void askRank();

    // The prompt's buttons, in order (1-based in the alert's answer).
    enum Answer { Dismissed = 0, Now = 1, Later = 2, No = 3 };

private:
    struct Shared {
        Settings& settings;
        const Translator* translator;
        RatingHooks hooks;
    };
    static void answer(const Shared& s, int button);
    std::string text(const char* key) const;

    // Shared with the alert's callback, which may run after this object is gone.
    std::shared_ptr<const Shared> shared_;
};

}  // namespace tilsora
