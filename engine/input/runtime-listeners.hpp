#pragma once
// Listeners on the runtime as a whole: device keys, system events, the low-memory warning.
// The newest key listener hears a key first; the first to return true handles it.
// Listeners added or removed during a call take effect with the next event.
#include <cstdint>
#include <functional>
#include <map>

#include "engine/display/geometry.hpp"
#include "engine/input/input-queue.hpp"

namespace engine {

class RuntimeListeners {
public:
    using Id = std::uint64_t;
    Id addKeyListener(std::function<bool(const KeyEvent&)> fn);
    Id addSystemListener(std::function<void(SystemEventType)> fn);
    Id addLowMemoryListener(std::function<void()> fn);
    // A file dropped on the window; the newest listener hears it first.
    Id addDropListener(std::function<bool(const std::string& path)> fn);
    // The screen (content units) changed shape with the window; it hears the new screen.
    Id addScreenListener(std::function<void(const Bounds& screen)> fn);
    // Removes a listener of any kind; removing twice is harmless.
    bool remove(Id id);

    bool dispatchKey(const KeyEvent& key);  // whether a listener handled it
    void dispatchSystem(SystemEventType type);
    void dispatchLowMemory();
    bool dispatchDrop(const std::string& path);
    void dispatchScreen(const Bounds& screen);

private:
    Id nextId_ = 1;
    std::map<Id, std::function<bool(const KeyEvent&)>> keys_;
    std::map<Id, std::function<void(SystemEventType)>> system_;
    std::map<Id, std::function<void()>> lowMemory_;
    std::map<Id, std::function<bool(const std::string&)>> drops_;
    std::map<Id, std::function<void(const Bounds&)>> screens_;
};

}  // namespace engine
