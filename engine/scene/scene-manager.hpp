#pragma once
// Scenes by name, the effects between them, overlays, and unloading.
//
// Requests (gotoScene, showOverlay, hideOverlay, removeScene, removeHidden) are queued and
// carried out at the frame boundary, in the order made, each once the effect before it has
// finished; so a scene may leave or unload itself from inside its own callbacks. While an
// effect runs, new touches are blocked (the runtime asks blocksInput()).
//
// Going to another scene: an overlay on show is hidden first (willHide, didHide, destroyed);
// then old.willHide, new.create (unless loaded), new.willShow, the effect, old.didHide,
// new.didShow. Going to the scene already on show does nothing. Overlays are made afresh
// each time and destroyed when hidden.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/clock.hpp"
#include "engine/anim/timers.hpp"
#include "engine/anim/transitions.hpp"
#include "engine/scene/scene.hpp"
#include "engine/system/diagnostic.hpp"

namespace engine {

using SceneFactory = std::function<std::unique_ptr<Scene>()>;

class SceneManager {
public:
    SceneManager(Group& scenesLayer, Group& overlaysLayer, Timers& timers, Transitions& transitions,
                 const Clock& clock, float contentWidth, float contentHeight);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void setDiagnostics(DiagnosticSink sink) { diag_ = std::move(sink); }
    // Called with the view of a hidden scene as a goto shows it again, before its first frame.
    void setShowingAgain(std::function<void(const Group& view)> f) { showingAgain_ = std::move(f); }
    void registerScene(const std::string& name, SceneFactory factory);
    bool isRegistered(const std::string& name) const { return factories_.count(name) != 0; }

    // false (and nothing queued) for a name with no factory.
    bool gotoScene(const std::string& name, SceneOptions options = {});
    bool showOverlay(const std::string& name, SceneOptions options = {});
    void hideOverlay(const std::string& effect = "", double time = 500);
    // Builds a scene without showing it (create runs now; its view stays hidden).
    bool loadScene(const std::string& name, const SceneParams& params = {});
    // Unloads a hidden scene; its next goto builds it again. The scene on show stays.
    void removeScene(const std::string& name);
    // Unloads every scene but the one on show (and the overlay on show).
    void removeHidden();

    const std::string& currentName() const { return current_; }
    const std::string& previousName() const { return previous_; }
    std::string overlayName() const { return overlay_ ? overlay_->name() : std::string(); }
    Scene* current() const { return find(current_); }
    Scene* overlay() const { return overlay_.get(); }
    Scene* find(const std::string& name) const;
    bool isLoaded(const std::string& name) const { return find(name) != nullptr; }
    std::vector<std::string> loadedNames() const;

    // Scenes hidden by another or unloaded so far (an overlay that hid included): their
    // pictures are shown no more.
    long long leftCount() const { return left_; }

    bool blocksInput() const { return effect_.active; }
    // Whether requests wait or an effect runs (the loop keeps stepping frames).
    bool busy() const { return effect_.active || !requests_.empty(); }

    // Advances a running effect to the clock's now; returns whether one ran.
    bool updateEffects();
    // Carries out the queued requests (those made before the call); returns whether any ran.
    bool applyRequests();

private:
    enum class EffectKind { None, Fade, CrossFade, ZoomInOut, SlideLeft, SlideRight, SlideUp, SlideDown };
    struct Request {
        enum Kind { Goto, ShowOverlay, HideOverlay, Remove, RemoveHidden } kind;
        std::string name;
        SceneOptions options;
    };
    struct Effect {
        bool active = false;
        EffectKind kind = EffectKind::None;
        double start = 0, time = 0;
        std::shared_ptr<SceneView> in, out;
        std::function<void()> done;
    };

    EffectKind parseEffect(const std::string& name);
    std::unique_ptr<Scene> make(const std::string& name, Group& layer, bool overlay);
    void discard(std::unique_ptr<Scene> scene);
    void doGoto(const Request& r);
    void doShowOverlay(const Request& r);
    void doHideOverlay(const Request& r);
    void doRemove(const std::string& name);
    void dropOverlayNow();
    void startEffect(EffectKind kind, double time, std::shared_ptr<SceneView> in, std::shared_ptr<SceneView> out,
                     std::function<void()> done);
    void applyEffect(double p);
    void finishEffect();

    Group& scenesLayer_;
    Group& overlaysLayer_;
    Timers& timers_;
    Transitions& transitions_;
    const Clock& clock_;
    float width_, height_;
    DiagnosticSink diag_;
    std::map<std::string, SceneFactory> factories_;
    std::map<std::string, std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> overlay_;
    std::string current_, previous_;
    long long left_ = 0;
    std::function<void(const Group&)> showingAgain_;
    std::deque<Request> requests_;
    Effect effect_;
};

}  // namespace engine
