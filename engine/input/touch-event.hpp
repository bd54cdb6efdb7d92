#pragma once
// The record a touch listener receives.
#include <memory>

namespace engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

const char* touchPhaseName(TouchPhase phase);  // "began", "moved", "ended", "cancelled"

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    int id = 0;                    // touch id; the mouse is 0
    float x = 0, y = 0;            // content coordinates of the point now
    float xStart = 0, yStart = 0;  // where this touch began
    double time = 0;               // clock time of the event, ms
    DisplayObject* target = nullptr;  // the object whose listener is being called
};

// A turn of the mouse wheel or a two-finger scroll on a touchpad, at the pointer.
struct WheelEvent {
    float x = 0, y = 0;    // content coordinates of the pointer
    float dx = 0, dy = 0;  // wheel steps (fractions from touchpads); dy > 0: away from the user
    double time = 0;
    DisplayObject* target = nullptr;
};

}  // namespace engine
