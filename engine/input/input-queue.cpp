/*
 * Builds the events the input queue carries, and names phases and system events as text. Each
 * builder sets the type and fills only the fields that type uses; the rest keep their defaults, so
 * a reader has to check the type before trusting a field such as the touch id, which is 0 in a key
 * event too.
 */
#include "engine/input/input-queue.hpp"

namespace engine {

const char* keyPhaseName(KeyPhase phase) { return phase == KeyPhase::Down ? "down" : "up"; }

const char* systemEventName(SystemEventType type) {
    switch (type) {
        case SystemEventType::Suspend: return "applicationSuspend";
        case SystemEventType::Resume: return "applicationResume";
        case SystemEventType::Exit: return "applicationExit";
    }
    return "?";
}

InputEvent InputEvent::touch(TouchPhase phase, int id, float x, float y) {
    InputEvent e;
    e.type = InputType::Touch;
    e.touchPhase = phase;
    e.touchId = id;
    e.x = x;
    e.y = y;
    return e;
}

InputEvent InputEvent::keyEvent(std::string name, KeyPhase phase) {
    InputEvent e;
    e.type = InputType::Key;
    e.key.keyName = std::move(name);
    e.key.phase = phase;
    return e;
}

InputEvent InputEvent::systemEvent(SystemEventType type) {
    InputEvent e;
    e.type = InputType::System;
    e.system = type;
    return e;
}

InputEvent InputEvent::lowMemory() {
    InputEvent e;
    e.type = InputType::LowMemory;
    return e;
}

InputEvent InputEvent::wheel(float x, float y, float dx, float dy) {
    InputEvent e;
    e.type = InputType::Wheel;
    // The pointer position shares x and y with touches; the steps turned have fields of their own.
    e.x = x;
    e.y = y;
    e.wheelX = dx;
    e.wheelY = dy;
    return e;
}

// Without a size, as for an exposed window, width and height are 0.
InputEvent InputEvent::windowEvent(WindowEventType type, int width, int height) {
    InputEvent e;
    e.type = InputType::Window;
    e.window = type;
    e.width = width;
    e.height = height;
    return e;
}

InputEvent InputEvent::fileDrop(std::string path) {
    InputEvent e;
    e.type = InputType::Drop;
    e.path = std::move(path);
    return e;
}

}  // namespace engine
