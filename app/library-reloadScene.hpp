#pragma once
// A scene with nothing of its own: entering it unloads the scene it names and, half a
// second later, opens that scene again, so its create step runs with fresh state.
//
// Parameters: "sceneName" (text) and "reloadOptions" ({effect, time, params}); display
// objects handed in the parameters travel on to the target unchanged.
#include "engine/scene/scene.hpp"

namespace tilsora {

inline constexpr const char* kReloadSceneName = "library-reloadScene";

class ReloadScene : public engine::Scene {
public:
    static constexpr double kDelayMs = 500;
    void willShow(const engine::SceneParams& params) override;
    void describe(nlohmann::json& out) const override;

private:
    std::string target_;
};

}  // namespace tilsora
