/*
 * Typed lookups into the parameters handed to a scene, with a fallback or null for an absent key,
 * and the dump of a scene's view.
 */
#include "engine/scene/scene.hpp"

namespace engine {

std::string SceneParams::getString(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    // A value of another type comes back as its JSON text, so the number 5 gives "5" and true
    // gives "true".
    return it->dump();
}

double SceneParams::getNumber(const std::string& key, double fallback) const {
    auto it = values.find(key);
    if (it == values.end() || !it->is_number()) return fallback;
    return it->get<double>();
}

ObjectPtr SceneParams::object(const std::string& key) const {
    auto it = objects.find(key);
    return it == objects.end() ? nullptr : it->second;
}

void SceneView::describe(nlohmann::json& out) const {
    if (!scene) return;
    out["scene"] = scene->name();
    nlohmann::json state = nlohmann::json::object();
    scene->describe(state);
    if (!state.empty()) out["state"] = std::move(state);
}

}  // namespace engine
