/*
 * Runs timed changes of display object values, and calls per-frame listeners, from maps keyed by
 * rising ids. to() only records a transition; update() reads its start values once the delay has
 * passed, then writes interpolated values into the object on each call until the time is up. Both
 * update() and FrameListeners::call() walk a list of ids taken beforehand and look each one up
 * again, so callbacks may add or remove entries while the walk goes on.
 */
#include "engine/anim/transitions.hpp"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
// The order must match the targets table in update(), which is indexed by these values, with
// FAlpha last as the loop's bound.
enum Field { FX, FY, FXScale, FYScale, FRotation, FAlpha };
}

float* Transitions::Channel::field(DisplayObject& o) const {
    switch (which) {
        case FX: return &o.x;
        case FY: return &o.y;
        case FXScale: return &o.xScale;
        case FYScale: return &o.yScale;
        case FRotation: return &o.rotation;
        default: return &o.alpha;
    }
}

// A null object yields id 0, which tests false; real ids start at 1.
Transition Transitions::to(const ObjectPtr& object, TransitionParams params) {
    if (!object) return {};
    Running r;
    r.object = object;
    r.raw = object.get();
    // Read the delay before params is moved from below. A negative delay counts as none.
    r.start = clock_.now() + std::max(0.0, params.delay);
    r.params = std::move(params);
    const std::uint64_t id = nextId_++;
    running_.emplace(id, std::move(r));
    return Transition{id};
}

bool Transitions::cancel(Transition t) { return running_.erase(t.id) != 0; }

int Transitions::cancelAll(const DisplayObject* object) {
    return int(std::erase_if(running_, [&](const auto& kv) { return kv.second.raw == object; }));
}

void Transitions::shift(const DisplayObject* object, float dx, float dy) {
    for (auto& [id, r] : running_) {
        if (r.raw != object) continue;
        if (!r.started) {
            // its start values are read from the object, already moved, when the delay ends
            if (r.params.x) *r.params.x += dx;
            if (r.params.y) *r.params.y += dy;
            continue;
        }
        for (int i = 0; i < r.channelCount; ++i) {
            Channel& c = r.channels[i];
            // Only position channels move: with dx 5, an x course from 10 to 30 becomes 15 to 35,
            // while scale, rotation and alpha get 0.
            const float d = c.which == FX ? dx : c.which == FY ? dy : 0;
            c.from += d;
            c.to += d;
        }
    }
}

int Transitions::cancelSubtree(const DisplayObject* root) {
    return int(std::erase_if(running_, [&](const auto& kv) {
        auto obj = kv.second.object.lock();
        if (!obj) return true;  // gone anyway
        for (const DisplayObject* o = obj.get(); o; o = o->parent())
            if (o == root) return true;
        return false;
    }));
}

bool Transitions::update() {
    if (running_.empty()) return false;
    const double now = clock_.now();
    // the list of a frame before is reused (an onComplete that updates again makes its own)
    std::vector<std::uint64_t> ids = std::move(order_);
    ids.clear();
    for (const auto& kv : running_) ids.push_back(kv.first);
    bool ran = false;
    // Transitions started by an onComplete are not in ids, so this pass leaves them alone.
    for (std::uint64_t id : ids) {
        auto it = running_.find(id);
        if (it == running_.end()) continue;  // cancelled by an earlier onComplete
        Running& r = it->second;
        auto obj = r.object.lock();
        if (!obj || ownerGone(r.params.owner)) {
            running_.erase(it);
            continue;
        }
        // Set before the delay check, so a transition still waiting also counts as run.
        ran = true;
        if (now < r.start) continue;
        if (!r.started) {
            // Start values are read when the delay ends, so chained transitions compose.
            r.started = true;
            const std::optional<float>* targets[] = {&r.params.x,      &r.params.y,        &r.params.xScale,
                                                     &r.params.yScale, &r.params.rotation, &r.params.alpha};
            for (int f = FX; f <= FAlpha; ++f) {
                if (!*targets[f]) continue;
                Channel& c = r.channels[r.channelCount++];
                c.which = f;
                c.from = *c.field(*obj);
                c.to = **targets[f];
            }
        }
        const double span = r.params.time;
        // For start 1000 and time 500, now 1250 gives t 0.5, so a linear 10 to 30 stands at 20. A
        // time of zero or less goes straight to the end.
        const float t = span <= 0 ? 1.0f : float(std::clamp((now - r.start) / span, 0.0, 1.0));
        // The last step bypasses the easing, so the value lands on its target whatever the curve
        // returns at 1.
        const float e = t >= 1 ? 1.0f : (r.params.easing ? r.params.easing(t) : t);
        for (int i = 0; i < r.channelCount; ++i) {
            const Channel& c = r.channels[i];
            *c.field(*obj) = c.from + (c.to - c.from) * e;
        }
        if (t >= 1) {
            // Taken out before the erase, which destroys r; the callback then finds this
            // transition no longer running.
            auto done = std::move(r.params.onComplete);
            running_.erase(it);
            if (done) done();
        }
    }
    order_ = std::move(ids);
    return ran;
}

FrameListeners::Id FrameListeners::add(std::function<void(double)> fn) {
    const Id id = nextId_++;
    listeners_.emplace(id, std::move(fn));
    return id;
}

bool FrameListeners::remove(Id id) { return listeners_.erase(id) != 0; }

void FrameListeners::call(double now) {
    std::vector<Id> ids;
    for (const auto& kv : listeners_) ids.push_back(kv.first);
    for (Id id : ids) {
        auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        auto fn = it->second;  // a copy: the listener may remove itself
        if (fn) fn(now);
    }
}

}  // namespace engine
