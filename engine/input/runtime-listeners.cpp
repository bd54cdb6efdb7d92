/*
 * Keeps five maps of callbacks, for keys, system events, low memory, dropped files and screen
 * changes, and calls them when the matching dispatch runs. All five draw their ids from one
 * counter, so an id names one listener whatever its kind. Each dispatch walks a copy of its map,
 * which lets a callback add or remove listeners without breaking the loop.
 */
#include "engine/input/runtime-listeners.hpp"

namespace engine {

RuntimeListeners::Id RuntimeListeners::addKeyListener(std::function<bool(const KeyEvent&)> fn) {
    keys_.emplace(nextId_, std::move(fn));
    return nextId_++;
}

RuntimeListeners::Id RuntimeListeners::addSystemListener(std::function<void(SystemEventType)> fn) {
    system_.emplace(nextId_, std::move(fn));
    return nextId_++;
}

RuntimeListeners::Id RuntimeListeners::addLowMemoryListener(std::function<void()> fn) {
    lowMemory_.emplace(nextId_, std::move(fn));
    return nextId_++;
}

RuntimeListeners::Id RuntimeListeners::addDropListener(std::function<bool(const std::string&)> fn) {
    drops_.emplace(nextId_, std::move(fn));
    return nextId_++;
}

RuntimeListeners::Id RuntimeListeners::addScreenListener(std::function<void(const Bounds&)> fn) {
    screens_.emplace(nextId_, std::move(fn));
    return nextId_++;
}

bool RuntimeListeners::remove(Id id) {
    // The sum runs all five erases, where || would stop at the first hit; ids are unique across
    // the maps, so it is 0 or 1.
    return keys_.erase(id) + system_.erase(id) + lowMemory_.erase(id) + drops_.erase(id) + screens_.erase(id) != 0;
}

void RuntimeListeners::dispatchScreen(const Bounds& screen) {
    const auto snapshot = screens_;
    for (const auto& [id, fn] : snapshot)
        if (fn) fn(screen);
}

bool RuntimeListeners::dispatchKey(const KeyEvent& key) {
    const auto snapshot = keys_;
    // Ids grow, so walking the map backwards goes from newest to oldest. An empty function is
    // skipped, since calling it would throw.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (it->second && it->second(key)) return true;
    return false;
}

void RuntimeListeners::dispatchSystem(SystemEventType type) {
    const auto snapshot = system_;
    for (const auto& [id, fn] : snapshot)
        if (fn) fn(type);
}

bool RuntimeListeners::dispatchDrop(const std::string& path) {
    const auto snapshot = drops_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (it->second && it->second(path)) return true;
    return false;
}

void RuntimeListeners::dispatchLowMemory() {
    const auto snapshot = lowMemory_;
    for (const auto& [id, fn] : snapshot)
        if (fn) fn();
}

}  // namespace engine
