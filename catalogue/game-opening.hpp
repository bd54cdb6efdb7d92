#pragma once
// The opening scene: the splash picture while the game gets ready.
#include <memory>

#include "engine/scene/scene.hpp"

namespace tilsora {

struct App;
class ContentRefresh;

inline constexpr const char* kOpeningSceneName = "game-opening";
// The splash picture, in the resources directory.
inline constexpr const char* kSplashImage = "images/init.png";

class OpeningScene : public engine::Scene {
public:
    explicit OpeningScene(App& app) : app_(app) {}
    void create(engine::Group& view, const engine::SceneParams& params) override;
    void didShow(const engine::SceneParams& params) override;

    bool canGoToNextScreen() const { return canGoToNextScreen_; }

private:
    // The content refresh starts here, once.
    void startContentRefresh();

    App& app_;
    bool canGoToNextScreen_ = true;
    std::shared_ptr<ContentRefresh> refresh_;
};

}  // namespace tilsora
