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

}  // namespace engine
