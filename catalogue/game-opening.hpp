#pragma once
// The opening scene: the splash picture while the game gets ready.
#include "engine/scene/scene.hpp"

namespace tilsora {

struct App;

inline constexpr const char* kOpeningSceneName = "game-opening";
// The splash picture, in the resources directory.
inline constexpr const char* kSplashImage = "images/init.png";

class OpeningScene : public engine::Scene {
public:
    explicit OpeningScene(App& app) : app_(app) {}
    void create(engine::Group& view, const engine::SceneParams& params) override;

private:
    App& app_;
};

}  // namespace tilsora
