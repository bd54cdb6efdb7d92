#pragma once
// Value transitions of display objects on the engine clock. A transition holds its object
// weakly: when the object is gone the transition ends quietly, without its onComplete.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/clock.hpp"
#include "engine/anim/easing.hpp"
#include "engine/display/display-object.hpp"
#include "engine/system/lifetime.hpp"

namespace engine {

struct TransitionParams {
    std::optional<float> x, y, xScale, yScale, rotation, alpha;
    double time = 500;  // ms
    double delay = 0;   // ms before the values start to move
    EasingFn easing = easing::linear;
    std::function<void()> onComplete;  // may start new transitions, even on the same object
    Owner owner;  // when given: the transition ends quietly once its owner has gone
};

struct Transition {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Transitions {
public:
    explicit Transitions(const Clock& clock) : clock_(clock) {}
    Transitions(const Transitions&) = delete;
    Transitions& operator=(const Transitions&) = delete;

    Transition to(const ObjectPtr& object, TransitionParams params);
    bool cancel(Transition t);  // true when it was still running; its onComplete is not called
    int cancelAll(const DisplayObject* object);
    // Every transition on the object or anything below it (a scene's view being torn down).
    int cancelSubtree(const DisplayObject* root);
    // The object was moved from outside (it follows the screen's edges): its running moves
    // keep their course relative to it, start and end shifted alike.
    void shift(const DisplayObject* object, float dx, float dy);

    // Moves every running transition to the clock's now; returns whether any ran.
    bool update();
    bool active() const { return !running_.empty(); }
    std::size_t size() const { return running_.size(); }
    bool isRunning(Transition t) const { return running_.count(t.id) != 0; }

private:
    struct Channel {
        float* field(DisplayObject& o) const;
        int which = 0;
        float from = 0, to = 0;
    };
    struct Running {
        std::weak_ptr<DisplayObject> object;
        const DisplayObject* raw = nullptr;  // identity for cancelAll, never dereferenced
        TransitionParams params;
        double start = 0;
        bool started = false;
        // one per value that moves, at most one per field: started without an allocation
        std::array<Channel, 6> channels{};
        int channelCount = 0;
    };
    const Clock& clock_;
    std::map<std::uint64_t, Running> running_;
    std::uint64_t nextId_ = 1;
    std::vector<std::uint64_t> order_;  // update()'s list of the running, kept for the next frame
};

// Called once per frame with the clock time, after timers and transitions.
class FrameListeners {
public:
    using Id = std::uint64_t;
    Id add(std::function<void(double now)> fn);
    bool remove(Id id);
    // Listeners added during the call wait for the next frame; removed ones are skipped.
    void call(double now);
    bool empty() const { return listeners_.empty(); }

private:
    std::map<Id, std::function<void(double)>> listeners_;
    Id nextId_ = 1;
};

}  // namespace engine
