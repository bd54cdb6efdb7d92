/*
 * Changes between named scenes, with at most one overlay above them, by queuing requests and
 * carrying them out between frames. applyRequests hands each request it takes to a handler, which
 * runs the lifecycle callbacks and gives startEffect a closure with the closing steps. Without an
 * effect that closure runs at once; otherwise updateEffects runs it when the time is up. effect_
 * is the shared gate: while it is active, no request is taken. scenes_ and overlay_ own the live
 * scenes, which are unloaded through discard. loadScene bypasses the queue and builds its scene
 * immediately.
 */
#include "engine/scene/scene-manager.hpp"

#include <algorithm>

#include "engine/anim/easing.hpp"

namespace engine {

SceneManager::SceneManager(Group& scenesLayer, Group& overlaysLayer, Timers& timers, Transitions& transitions,
                           const Clock& clock, float contentWidth, float contentHeight)
    : scenesLayer_(scenesLayer), overlaysLayer_(overlaysLayer), timers_(timers), transitions_(transitions),
      clock_(clock), width_(contentWidth), height_(contentHeight) {}

SceneManager::~SceneManager() {
    // Clearing the effect first drops its closure unrun, so no didShow or didHide is called during
    // teardown.
    effect_ = {};
    if (overlay_) discard(std::move(overlay_));
    // The map is moved to a local so that a destroy() calling back into the manager cannot change
    // the map being walked.
    auto scenes = std::move(scenes_);
    for (auto& [name, scene] : scenes) discard(std::move(scene));
}

void SceneManager::registerScene(const std::string& name, SceneFactory factory) {
    factories_[name] = std::move(factory);
}

Scene* SceneManager::find(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.get();
}

std::vector<std::string> SceneManager::loadedNames() const {
    std::vector<std::string> names;
    for (const auto& kv : scenes_) names.push_back(kv.first);
    return names;
}

bool SceneManager::gotoScene(const std::string& name, SceneOptions options) {
    if (!isRegistered(name) && !isLoaded(name)) {
        diagnose(diag_, "scene manager: no scene named " + name);
        return false;
    }
    // A true result means queued, not shown: the factory runs later, in doGoto, and may still make
    // nothing.
    requests_.push_back({Request::Goto, name, std::move(options)});
    return true;
}

bool SceneManager::showOverlay(const std::string& name, SceneOptions options) {
    if (!isRegistered(name)) {
        diagnose(diag_, "scene manager: no overlay named " + name);
        return false;
    }
    requests_.push_back({Request::ShowOverlay, name, std::move(options)});
    return true;
}

void SceneManager::hideOverlay(const std::string& effect, double time) {
    SceneOptions o;
    o.effect = effect;
    o.time = time;
    requests_.push_back({Request::HideOverlay, "", std::move(o)});
}

void SceneManager::removeScene(const std::string& name) { requests_.push_back({Request::Remove, name, {}}); }

void SceneManager::removeHidden() { requests_.push_back({Request::RemoveHidden, "", {}}); }

bool SceneManager::loadScene(const std::string& name, const SceneParams& params) {
    // A scene already loaded keeps its old parameters; the ones passed here are dropped and create
    // does not run again.
    if (isLoaded(name)) return true;
    auto scene = make(name, scenesLayer_, false);
    if (!scene) return false;
    Scene* s = scene.get();
    // The scene enters the map before create runs, so find and isLoaded already answer for it
    // inside its own create.
    scenes_[name] = std::move(scene);
    s->params_ = params;
    s->create(*s->view_, s->params_);
    return true;
}

SceneManager::EffectKind SceneManager::parseEffect(const std::string& name) {
    static constexpr std::pair<const char*, EffectKind> table[] = {
        {"fade", EffectKind::Fade},           {"crossFade", EffectKind::CrossFade},
        {"zoomInOut", EffectKind::ZoomInOut}, {"slideLeft", EffectKind::SlideLeft},
        {"slideRight", EffectKind::SlideRight}, {"slideUp", EffectKind::SlideUp},
        {"slideDown", EffectKind::SlideDown},
    };
    if (name.empty()) return EffectKind::None;
    for (const auto& [n, k] : table)
        if (name == n) return k;
    diagnose(diag_, "scene manager: unknown effect " + name + ", changing without one");
    return EffectKind::None;
}

// Gives the scene all that its accessors dereference (view, timers, manager) before any callback
// can run. The caller must store the result and call create. Returns null, with a diagnostic, when
// there is no usable factory or it made nothing.
std::unique_ptr<Scene> SceneManager::make(const std::string& name, Group& layer, bool overlay) {
    auto f = factories_.find(name);
    if (f == factories_.end() || !f->second) {
        diagnose(diag_, "scene manager: no scene named " + name);
        return nullptr;
    }
    std::unique_ptr<Scene> scene = f->second();
    if (!scene) {
        diagnose(diag_, "scene manager: the factory of " + name + " made nothing");
        return nullptr;
    }
    scene->name_ = name;
    scene->manager_ = this;
    scene->overlay_ = overlay;
    scene->timers_ = std::make_unique<TimerScope>(timers_);
    scene->view_ = std::make_shared<SceneView>();
    scene->view_->scene = scene.get();
    scene->view_->name = name;
    scene->view_->isVisible = false;
    layer.insert(scene->view_);
    return scene;
}

void SceneManager::discard(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    // destroy runs while the view, the timers and the owner still work. Only then is the lifetime
    // ended and the rest cancelled, so whatever destroy itself starts under that owner is dropped
    // too.
    scene->destroy();
    scene->lifetime_.end();  // alerts, timers and transitions it owns are dropped unrun
    scene->timers_->cancelAll();
    transitions_.cancelSubtree(scene->view_.get());
    scene->view_->scene = nullptr;  // the view may outlive the scene in someone's hands
    scene->view_->removeSelf();
    ++left_;
}

void SceneManager::dropOverlayNow() {
    if (!overlay_) return;
    // overlay_ is emptied before the callbacks, so overlay() is already null inside willHide and
    // didHide here. doHideOverlay differs: there it stays set until the effect is over.
    auto o = std::move(overlay_);
    o->willHide();
    o->view_->isVisible = false;
    o->didHide();
    discard(std::move(o));
}

bool SceneManager::applyRequests() {
    bool ran = false;
    // Only what was asked before this call: requests made by the callbacks below wait
    // for the next frame, so two scenes that go to each other cannot lock a frame up.
    std::size_t n = requests_.size();
    // With three requests queued, a goto with a 500 ms fade ends the loop after the first and
    // leaves two for later calls. If none of them starts an effect, all three run in this call.
    while (n-- > 0 && !requests_.empty() && !effect_.active) {
        Request r = std::move(requests_.front());
        requests_.pop_front();
        ran = true;
        switch (r.kind) {
            case Request::Goto: doGoto(r); break;
            case Request::ShowOverlay: doShowOverlay(r); break;
            case Request::HideOverlay: doHideOverlay(r); break;
            case Request::Remove: doRemove(r.name); break;
            case Request::RemoveHidden:
                // loadedNames returns a copy, so doRemove can erase from scenes_ during the loop.
                for (const auto& name : loadedNames())
                    if (name != current_) doRemove(name);
                break;
        }
    }
    return ran;
}

void SceneManager::doGoto(const Request& r) {
    // The new parameters are not applied in this case, and neither willShow nor didShow runs; only
    // an overlay is dropped.
    if (r.name == current_) {
        dropOverlayNow();
        return;
    }
    Scene* next = find(r.name);
    std::unique_ptr<Scene> made;
    if (!next) {
        // The scene is made before anything else changes, so a failing factory leaves the overlay,
        // current_ and the old scene as they were.
        made = make(r.name, scenesLayer_, false);
        if (!made) return;
        next = made.get();
    }
    dropOverlayNow();
    Scene* old = current();
    // Both names change before old->willHide, so in that callback currentName() is already the new
    // scene and previousName() the one being left.
    previous_ = current_;
    current_ = r.name;
    if (old) old->willHide();
    next->params_ = r.options.params;
    if (made) {
        scenes_[r.name] = std::move(made);
        next->create(*next->view_, next->params_);
    }
    if (!made && showingAgain_) showingAgain_(*next->view_);
    next->view_->isVisible = true;
    next->view_->toFront();
    next->willShow(next->params_);
    // The closure may run many frames later, so it keeps names and looks the scenes up again
    // instead of holding raw scene pointers.
    const std::string oldName = old ? old->name_ : std::string(), newName = r.name;
    startEffect(parseEffect(r.options.effect), r.options.time, next->view_, old ? old->view_ : nullptr,
                [this, oldName, newName] {
                    if (Scene* o = find(oldName); o && oldName != current_) {
                        o->view_->isVisible = false;
                        ++left_;
                        o->didHide();
                    }
                    if (Scene* n = find(newName)) n->didShow(n->params_);
                });
}

void SceneManager::doShowOverlay(const Request& r) {
    // The overlay on show goes first, so if make then fails no overlay is left.
    dropOverlayNow();
    auto scene = make(r.name, overlaysLayer_, true);
    if (!scene) return;
    Scene* s = scene.get();
    overlay_ = std::move(scene);
    s->params_ = r.options.params;
    if (r.options.isModal) {
        // An invisible sheet under the overlay's own objects takes every touch.
        auto sheet = std::make_shared<Rect>(width_, height_);
        sheet->setReferencePoint(ReferencePoint::TopLeft);
        sheet->isVisible = false;
        sheet->isHitTestable = true;
        sheet->name = "modalSheet";
        sheet->onTouch = [](TouchEvent&) { return true; };
        // The sheet has to go in before create runs, so that the objects create adds lie above it
        // and get touches first.
        s->view_->insert(sheet);
    }
    s->create(*s->view_, s->params_);
    s->view_->isVisible = true;
    s->willShow(s->params_);
    startEffect(parseEffect(r.options.effect), r.options.time, s->view_, nullptr, [this] {
        if (overlay_) overlay_->didShow(overlay_->params_);
    });
}

void SceneManager::doHideOverlay(const Request& r) {
    if (!overlay_) return;
    overlay_->willHide();
    // Only an outgoing view is passed, so the effect spends its whole time on the overlay.
    // overlay_ keeps owning the scene until the closure moves it out and discards it.
    startEffect(parseEffect(r.options.effect), r.options.time, nullptr, overlay_->view_, [this] {
        if (!overlay_) return;
        auto o = std::move(overlay_);
        o->view_->isVisible = false;
        o->didHide();
        discard(std::move(o));
    });
}

void SceneManager::doRemove(const std::string& name) {
    if (name == current_) {
        diagnose(diag_, "scene manager: " + name + " is on show and stays loaded");
        return;
    }
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return;
    // The scene leaves the map before discard, so during its destroy() the name already counts as
    // not loaded.
    auto scene = std::move(it->second);
    scenes_.erase(it);
    discard(std::move(scene));
}

namespace {
// Restores each property that applyEffect may change. A position, scale or alpha that a scene set
// on its own view is therefore overwritten whenever an effect starts, steps or ends.
void resetView(SceneView* v) {
    if (!v) return;
    v->x = v->y = 0;
    v->xScale = v->yScale = 1;
    v->alpha = 1;
}
}  // namespace

void SceneManager::startEffect(EffectKind kind, double time, std::shared_ptr<SceneView> in,
                               std::shared_ptr<SceneView> out, std::function<void()> done) {
    effect_ = {};
    resetView(in.get());
    resetView(out.get());
    // Handling a time of zero or less here also keeps updateEffects from dividing by zero.
    if (kind == EffectKind::None || time <= 0) {
        if (done) done();
        return;
    }
    effect_.active = true;
    effect_.kind = kind;
    effect_.start = clock_.now();
    effect_.time = time;
    effect_.in = std::move(in);
    effect_.out = std::move(out);
    effect_.done = std::move(done);
    // Places the views for the first frame at once; otherwise the incoming view would stand at its
    // final position until the next update.
    applyEffect(0);
}

bool SceneManager::updateEffects() {
    if (!effect_.active) return false;
    // With start 1000, time 500 and now 1125, p is 0.25.
    const double p = (clock_.now() - effect_.start) / effect_.time;
    if (p >= 1) finishEffect();
    else applyEffect(p);
    return true;
}

void SceneManager::finishEffect() {
    resetView(effect_.in.get());
    resetView(effect_.out.get());
    // The closure is moved out and effect_ cleared before it is called, so callbacks in it see
    // blocksInput() as false.
    auto done = std::move(effect_.done);
    effect_ = {};
    if (done) done();
}

void SceneManager::applyEffect(double progress) {
    SceneView* in = effect_.in.get();
    SceneView* out = effect_.out.get();
    // Each effect sets only some properties, so every step starts from the resting state.
    resetView(in);
    resetView(out);
    const float p = float(std::clamp(progress, 0.0, 1.0));
    const float w = width_, h = height_;
    auto zoom = [&](SceneView* v, float s) {
        if (!v) return;
        s = std::max(s, 0.001f);  // a zero scale has no inverse for hit tests
        v->xScale = v->yScale = s;
        // The offset keeps the scaling centred: with w 320 and s 0.5, x is 80 and the content
        // covers 80 to 240.
        v->x = w / 2 * (1 - s);
        v->y = h / 2 * (1 - s);
    };
    // Two-phase effects: the old scene goes in the first half, the new one comes in the
    // second; with only one scene (overlays) it takes the whole time.
    const bool both = in && out;
    // With both views, p 0.25 gives first 0.5 and second 0, and p 0.75 gives first 1 and second
    // 0.5. With one view, both equal p.
    const float first = both ? std::min(1.0f, 2 * p) : p, second = both ? std::max(0.0f, 2 * p - 1) : p;
    const float e = easing::inOutQuad(p);
    switch (effect_.kind) {
        case EffectKind::Fade:
            if (out) out->alpha = 1 - first;
            if (in) in->alpha = both && p < 0.5f ? 0 : second;
            break;
        case EffectKind::CrossFade:
            if (out) out->alpha = 1 - p;
            if (in) in->alpha = p;
            break;
        case EffectKind::ZoomInOut:
            if (out) {
                zoom(out, 1 - first);
                // The scale stops at 0.001 rather than zero, so alpha hides the speck that would
                // remain during the other view's half.
                if (both && p >= 0.5f) out->alpha = 0;
            }
            if (in) {
                zoom(in, second);
                if (both && p < 0.5f) in->alpha = 0;
            }
            break;
        // Both views use the same e, so their edges stay together: with w 320 and e 0.5, in is at
        // 160 and out at -160.
        case EffectKind::SlideLeft:
            if (in) in->x = w * (1 - e);
            if (out) out->x = -w * e;
            break;
        case EffectKind::SlideRight:
            if (in) in->x = -w * (1 - e);
            if (out) out->x = w * e;
            break;
        case EffectKind::SlideUp:
            if (in) in->y = h * (1 - e);
            if (out) out->y = -h * e;
            break;
        case EffectKind::SlideDown:
            if (in) in->y = -h * (1 - e);
            if (out) out->y = h * e;
            break;
        case EffectKind::None: break;
    }
}

}  // namespace engine
