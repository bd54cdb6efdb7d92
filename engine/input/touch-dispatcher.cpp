/*
 * Routes touches and wheel steps to the listeners of display objects. A touch goes to the object
 * holding the focus for its id; without one, it goes to the objects under the point and their
 * parents until a listener returns true. Consuming a touch does not take the focus: that needs
 * setFocus() or handOver(). Focus is held weakly, so it keeps no object alive, and it ends with
 * the touch.
 */
#include "engine/input/touch-dispatcher.hpp"

#include <set>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Being hit-testable overrides being invisible or fully transparent.
bool skipped(const DisplayObject& o) { return (!o.isVisible || o.alpha <= 0) && !o.isHitTestable; }

// Topmost first: later children are drawn above earlier ones, children above their group.
void collectHits(const ObjectPtr& obj, Vec2 p, std::vector<ObjectPtr>& out) {
    // Tested before the children, so a skipped group takes its whole subtree with it.
    if (skipped(*obj)) return;
    if (obj->kind() == Kind::Group) {
        const auto& g = static_cast<const Group&>(*obj);
        // what a group cuts off can be neither seen nor touched
        if (g.clips() && g.clipsTouches && !g.contentTransform().mapBounds(g.clip).contains(p)) return;
        const auto& kids = g.children();
        // For a group holding A then B, the order is B, A, then the group itself.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectHits(*it, p, out);
    }
    if (obj->hitTest(p)) out.push_back(obj);
}

}  // namespace

// The event is taken by value, so one listener's changes to it do not reach the next.
bool TouchDispatcher::deliver(DisplayObject& target, const std::function<bool(TouchEvent&)>& fn, TouchEvent ev) {
    if (!fn) return false;
    ev.target = &target;
    return fn(ev);
}

bool TouchDispatcher::dispatch(TouchPhase phase, int id, float x, float y, double time) {
    if (phase == TouchPhase::Began) {
        starts_[id] = {x, y};
        focus_.erase(id);  // a stale focus from a touch whose end was lost
    }
    const auto s = starts_.find(id);
    // A touch whose beginning was not seen starts where it is now, so it shows no distance moved.
    const Vec2 start = s != starts_.end() ? s->second : Vec2{x, y};
    TouchEvent ev;
    ev.phase = phase;
    ev.id = id;
    ev.x = x;
    ev.y = y;
    ev.xStart = start.x;
    ev.yStart = start.y;
    ev.time = time;

    // Kept apart because a focus holder that returns false still ends the search: nothing else is
    // offered the touch.
    bool consumed = false, handled = false;
    if (auto f = focus_.find(id); f != focus_.end()) {
        if (auto holder = f->second.lock()) {
            auto fn = holder->onTouch;  // a copy: the listener may replace itself
            consumed = deliver(*holder, fn, ev);
            handled = true;
        } else {
            focus_.erase(f);  // the holder is gone: fall back to hit testing
        }
    }
    if (!handled) {
        if (auto root = root_.lock()) {
            // Snapshot targets and listeners first: changes made by listeners during this
            // dispatch take effect with the next one.
            std::vector<ObjectPtr> hits;
            collectHits(root, {x, y}, hits);
            std::vector<std::pair<ObjectPtr, std::function<bool(TouchEvent&)>>> calls;
            // Siblings share parents, and each object may be called only once. If B lies above A
            // in group G, the order is B, G, G's parents, then A, whose walk stops at G.
            std::set<const DisplayObject*> seen;
            for (const auto& hit : hits) {
                for (DisplayObject* o = hit.get(); o; o = o->parent()) {
                    if (!seen.insert(o).second) break;  // this chain was walked already
                    // Owning the object here keeps it alive even if an earlier listener removes it
                    // from the tree.
                    auto shared = o->weak_from_this().lock();
                    if (shared && shared->onTouch) calls.emplace_back(shared, shared->onTouch);
                }
            }
            for (auto& [obj, fn] : calls)
                if (deliver(*obj, fn, ev)) {
                    consumed = true;
                    break;
                }
        }
    }
    // Cleared after delivery, so the last listener can still query the focus, and a focus it sets
    // for this id does not outlive the touch.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        starts_.erase(id);
        focus_.erase(id);
    }
    return consumed;
}

// Wheel steps ignore the focus and use hit testing alone, in the same order as touches.
bool TouchDispatcher::dispatchWheel(float x, float y, float dx, float dy, double time) {
    auto root = root_.lock();
    if (!root) return false;
    std::vector<ObjectPtr> hits;
    collectHits(root, {x, y}, hits);
    std::vector<std::pair<ObjectPtr, std::function<bool(const WheelEvent&)>>> calls;
    std::set<const DisplayObject*> seen;
    for (const auto& hit : hits) {
        for (DisplayObject* o = hit.get(); o; o = o->parent()) {
            if (!seen.insert(o).second) break;
            auto shared = o->weak_from_this().lock();
            if (shared && shared->onWheel) calls.emplace_back(shared, shared->onWheel);
        }
    }
    WheelEvent ev{x, y, dx, dy, time, nullptr};
    for (auto& [obj, fn] : calls) {
        ev.target = obj.get();
        if (fn(ev)) return true;
    }
    return false;
}

void TouchDispatcher::setFocus(DisplayObject* object, int id) {
    if (!object) {
        focus_.erase(id);
        return;
    }
    focus_[id] = object->weak_from_this();
}

DisplayObject* TouchDispatcher::focus(int id) const {
    auto f = focus_.find(id);
    if (f == focus_.end()) return nullptr;
    // The caller gets a plain pointer that does not keep the object alive; null when the holder is
    // gone.
    return f->second.lock().get();
}

bool TouchDispatcher::handOver(DisplayObject* object, const TouchEvent& event) {
    if (!object) return false;
    auto taker = object->weak_from_this().lock();
    if (!taker) return false;
    if (auto f = focus_.find(event.id); f != focus_.end()) {
        auto old = f->second.lock();
        // The old holder is told its touch is over; an object taking over from itself gets no
        // cancel, only the new beginning.
        if (old && old != taker) {
            TouchEvent cancel = event;
            cancel.phase = TouchPhase::Cancelled;
            auto fn = old->onTouch;
            deliver(*old, fn, cancel);
        }
    }
    // Set after the cancel, so it overrides any focus the old holder chose, and before the
    // beginning, so the taker may still change it. It stays even if the taker returns false.
    focus_[event.id] = taker;
    TouchEvent began = event;
    began.phase = TouchPhase::Began;
    auto fn = taker->onTouch;
    return deliver(*taker, fn, began);
}

void TouchDispatcher::cancelAll(double time) {
    // A copy, because a listener may start or end touches while this walks.
    const auto starts = starts_;
    for (const auto& [id, start] : starts) {
        auto f = focus_.find(id);
        // A touch without focus has no single receiver, so it is dropped silently.
        if (f == focus_.end()) continue;
        if (auto holder = f->second.lock()) {
            TouchEvent ev;
            ev.phase = TouchPhase::Cancelled;
            ev.id = id;
            // The latest position is not stored, so the cancel reports the starting point.
            ev.x = ev.xStart = start.x;
            ev.y = ev.yStart = start.y;
            ev.time = time;
            auto fn = holder->onTouch;
            deliver(*holder, fn, ev);
        }
    }
    starts_.clear();
    focus_.clear();
}

}  // namespace engine
