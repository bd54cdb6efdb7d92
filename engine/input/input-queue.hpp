#pragma once
// Every input the engine reacts to, in arrival order: SDL events and the script driver
// both feed this one queue, so a scripted game plays exactly like a real one.
#include <deque>
#include <string>
#include <utility>

#include "engine/input/touch-event.hpp"

namespace engine {

enum class InputType { Touch, Key, System, LowMemory, Window, Wheel, Drop };
enum class KeyPhase { Down, Up };
enum class SystemEventType { Suspend, Resume, Exit };
enum class WindowEventType { Resized, Exposed };

const char* keyPhaseName(KeyPhase phase);              // "down", "up"
const char* systemEventName(SystemEventType type);     // "applicationSuspend", ...

// What a key listener receives; `keyName` is "back", "menu" or the key's own name.
struct KeyEvent {
    std::string keyName;
    KeyPhase phase = KeyPhase::Down;
    // Where the pointer was, in content coordinates, when it is known (a mouse over the
    // window): keys may act on what lies under it.
    bool hasPointer = false;
    float pointerX = 0, pointerY = 0;
};

struct InputEvent {
    InputType type = InputType::Touch;
    // Touch: phase, touch id and content coordinates.
    TouchPhase touchPhase = TouchPhase::Began;
    int touchId = 0;
    float x = 0, y = 0;
    // Key
    KeyEvent key;
    // System
    SystemEventType system = SystemEventType::Suspend;
    // Wheel: the pointer at (x, y) and the steps turned.
    float wheelX = 0, wheelY = 0;
    // Window: the new pixel size when resized.
    WindowEventType window = WindowEventType::Exposed;
    int width = 0, height = 0;
    // Drop: the file dropped on the window.
    std::string path;

    static InputEvent touch(TouchPhase phase, int id, float x, float y);
    static InputEvent keyEvent(std::string name, KeyPhase phase);
    static InputEvent systemEvent(SystemEventType type);
    static InputEvent lowMemory();
    static InputEvent wheel(float x, float y, float dx, float dy);
    static InputEvent windowEvent(WindowEventType type, int width = 0, int height = 0);
    static InputEvent fileDrop(std::string path);
};

class InputQueue {
public:
    void push(InputEvent e) { events_.push_back(std::move(e)); }
    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    // Takes everything queued so far; events pushed while these are handled wait a frame.
    std::deque<InputEvent> takeAll() { return std::exchange(events_, {}); }

private:
    std::deque<InputEvent> events_;
};

}  // namespace engine
