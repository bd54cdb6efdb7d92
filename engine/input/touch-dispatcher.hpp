#pragma once
// Topmost-first touch dispatch over the display tree, with per-touch focus.
//
// A touch goes to the topmost object under the point (children in reverse draw order,
// deepest first) whose hitTest accepts it, then bubbles to that object's ancestors; the
// next object below is tried only when nobody consumed it (listener returned true).
// Objects that are invisible and not isHitTestable are skipped with their subtree.
// While an object holds the focus of a touch, every later phase of that touch goes to it
// alone, wherever the finger is.
#include <map>
#include <memory>

#include "engine/display/display-object.hpp"
#include "engine/input/touch-event.hpp"

namespace engine {

class TouchDispatcher {
public:
    explicit TouchDispatcher(const ObjectPtr& root) : root_(root) {}

    // Delivers one touch phase; returns whether a listener consumed it.
    bool dispatch(TouchPhase phase, int id, float x, float y, double time);

    // Sends the rest of touch `id` to `object` only; nullptr releases the focus.
    void setFocus(DisplayObject* object, int id);
    DisplayObject* focus(int id) const;
    // Hands an ongoing touch to `object` as if it had gone down on it: the previous holder
    // of the focus gets a cancelled phase, `object` gets the focus and a began phase at the
    // current point. Used by scrolling areas taking a drag over from a child.
    bool handOver(DisplayObject* object, const TouchEvent& event);

    // Delivers a wheel turn to the wheel listeners under the pointer, topmost first;
    // returns whether one consumed it.
    bool dispatchWheel(float x, float y, float dx, float dy, double time);

    // Touches in progress (began, not yet ended).
    bool touching() const { return !starts_.empty(); }
    // Cancels every touch in progress (the holders of focus hear a cancelled phase).
    void cancelAll(double time);

private:
    bool deliver(DisplayObject& target, const std::function<bool(TouchEvent&)>& fn, TouchEvent ev);
    std::weak_ptr<DisplayObject> root_;
    std::map<int, std::weak_ptr<DisplayObject>> focus_;
    std::map<int, Vec2> starts_;
};

}  // namespace engine
