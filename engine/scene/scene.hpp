#pragma once
// A screen of the game. The scene manager makes it by name, calls its lifecycle in this
// order and owns its view:
//   create(view, params)     once, when first shown or loaded; build the view here
//   willShow(params)         every time it is about to come on screen (effect not run yet)
//   didShow(params)          once the effect has finished
//   willHide() / didHide()   the same when another scene replaces it
//   destroy()                before the view is discarded (removeScene, removeHidden)
// Timers made through timers() are cancelled when the scene is destroyed, and every
// transition on its view's objects is cancelled with the view. Anything else the scene
// starts that calls back later (an alert, a transition of an object elsewhere, a request)
// takes owner() or a guard()ed callback: once the scene is unloaded it is dropped unrun.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/timers.hpp"
#include "engine/display/display-object.hpp"
#include "engine/system/lifetime.hpp"

namespace engine {

class SceneManager;
class Scene;

// Parameters handed to a scene: JSON values and display objects (a pile handed over).
struct SceneParams {
    nlohmann::json values = nlohmann::json::object();
    std::map<std::string, ObjectPtr> objects;

    bool has(const std::string& key) const { return values.contains(key) || objects.count(key); }
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    double getNumber(const std::string& key, double fallback = 0) const;
    ObjectPtr object(const std::string& key) const;
};

struct SceneOptions {
    std::string effect;   // "", "fade", "crossFade", "zoomInOut", "slideLeft", "slideRight", "slideUp", "slideDown"
    double time = 500;    // ms, when there is an effect
    SceneParams params;
    bool isModal = false; // overlays: block touches to the scene below
};

// A scene's view: a group that adds its scene's state to dumps of the tree.
class SceneView : public Group {
public:
    const Scene* scene = nullptr;
    void describe(nlohmann::json& out) const override;
};

class Scene {
public:
    virtual ~Scene() = default;

    virtual void create(Group& view, const SceneParams& params) { (void)view, (void)params; }
    virtual void willShow(const SceneParams& params) { (void)params; }
    virtual void didShow(const SceneParams& params) { (void)params; }
    virtual void willHide() {}
    virtual void didHide() {}
    virtual void destroy() {}
    // Game data the scene wants in the script driver's dump (added to its view's node).
    virtual void describe(nlohmann::json& out) const { (void)out; }

    const std::string& name() const { return name_; }
    Group& view() { return *view_; }
    const std::shared_ptr<SceneView>& viewPtr() const { return view_; }
    TimerScope& timers() { return *timers_; }
    SceneManager& manager() { return *manager_; }
    bool isOverlay() const { return overlay_; }
    // Ends when the scene is unloaded (after destroy()).
    Owner owner() const { return lifetime_.owner(); }
    template <typename F>
    auto guard(F fn) const { return lifetime_.guard(std::move(fn)); }

private:
    friend class SceneManager;
    std::string name_;
    std::shared_ptr<SceneView> view_;
    std::unique_ptr<TimerScope> timers_;
    SceneManager* manager_ = nullptr;
    SceneParams params_;
    bool overlay_ = false;
    Lifetime lifetime_;
};

}  // namespace engine
