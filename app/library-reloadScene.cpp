/*
 * Collects the reopening options from the parameters, removes the target scene and leaves its
 * reopening to a timer. Option fields that are absent or of the wrong type keep their defaults.
 */
#include "app/library-reloadScene.hpp"

#include "engine/scene/scene-manager.hpp"

namespace tilsora {

void ReloadScene::willShow(const engine::SceneParams& params) {
    target_ = params.getString("sceneName");
    // Naming this scene itself would remove the scene that is running this code.
    if (target_.empty() || target_ == name()) return;

    engine::SceneOptions options;
    const auto& values = params.values;
    if (values.contains("reloadOptions") && values["reloadOptions"].is_object()) {
        const auto& ro = values["reloadOptions"];
        if (ro.contains("effect") && ro["effect"].is_string()) options.effect = ro["effect"].get<std::string>();
        if (ro.contains("time") && ro["time"].is_number()) options.time = ro["time"].get<double>();
        if (ro.contains("params") && ro["params"].is_object()) options.params.values = ro["params"];
    }
    options.params.objects = params.objects;

    manager().removeScene(target_);
    const std::string target = target_;
    // The timer fires after this call has returned, so it holds its own copies; target_ may name
    // another scene by then.
    timers().performWithDelay(kDelayMs, [this, target, options] { manager().gotoScene(target, options); });
}

void ReloadScene::describe(nlohmann::json& out) const { out["reloadTarget"] = target_; }

}  // namespace tilsora
