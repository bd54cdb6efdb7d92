#pragma once
// The opening scene: the splash fades in, the catalogue's knowledge of downloadable
// content is refreshed, the menu is built behind it, and the logo glides to its place in
// the menu as the splash slides away.
#include <functional>
#include <memory>

#include "engine/scene/scene.hpp"

namespace tilsora {

struct App;
class ContentRefresh;

inline constexpr const char* kOpeningSceneName = "game-opening";
// The splash picture, in the resources directory.
inline constexpr const char* kSplashImage = "images/init.png";
inline constexpr const char* kSplashLogo = "images/init_logo_3.png";
inline constexpr const char* kSplashByLine = "images/byQALT.png";

class OpeningScene : public engine::Scene {
public:
    static constexpr double kFadeInMs = 800;
    static constexpr double kPollMs = 200;
    static constexpr double kLeavingMs = 1700;
    // how often the leaving animation looks whether the background has slid off the screen
    static constexpr double kSlidOffPollMs = 50;

    explicit OpeningScene(App& app) : app_(app) {}
    void create(engine::Group& view, const engine::SceneParams& params) override;
    void didShow(const engine::SceneParams& params) override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    // Work that must finish before the hand-over (a download the player waits for) holds
    // the hand-over with false and lets it go with true.
    void setCanGoToNextScreen(bool can) { canGoToNextScreen_ = can; }
    bool canGoToNextScreen() const { return canGoToNextScreen_; }
    bool leaving() const { return leaving_; }

private:
    void entered();
    // The content refresh starts here, once, after the splash has faded in.
    void startContentRefresh();
    void startLeaving();

    App& app_;
    engine::GroupPtr splash_;
    engine::ObjectPtr background_, logo_, byLine_;
    bool canGoToNextScreen_ = false;
    bool leaving_ = false;
    engine::Timer poll_, splashGone_;
    std::shared_ptr<ContentRefresh> refresh_;
};

}  // namespace tilsora
