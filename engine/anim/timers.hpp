#pragma once
// Timers on the engine clock: performWithDelay(ms, fn, iterations), cancel, pause/resume.
// Due timers fire in due order (ties in the order they were made), each at most once
// per frame, so a repeating timer never starves the frame it runs in.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/anim/clock.hpp"
#include "engine/system/lifetime.hpp"

namespace engine {

// A handle that stays valid forever: cancelling it twice, or after the timer finished,
// does nothing.
struct Timer {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Timer&) const = default;
};

class Timers {
public:
    explicit Timers(const Clock& clock) : clock_(clock) {}
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Runs fn after delayMs, `iterations` times in all (0 = until cancelled), delayMs apart.
    // With an owner the timer is dropped, unrun, once the owner has gone.
    Timer performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1, Owner owner = {});
    bool cancel(Timer timer);  // true when it was still pending
    bool pause(Timer timer);
    bool resume(Timer timer);
    bool isPending(Timer timer) const { return entries_.count(timer.id) != 0; }

    // Fires what is due at the clock's now; returns how many fired.
    int update();
    // When the next running timer falls due (clock time), if any.
    std::optional<double> nextDue() const;
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        double due = 0, delay = 0;
        int remaining = 1;  // 0: forever
        bool paused = false;
        double leftWhenPaused = 0;
        std::uint64_t seq = 0;
        std::function<void()> fn;
        Owner owner;
    };
    const Clock& clock_;
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t nextId_ = 1;
};

// Timers owned by one owner (a scene, a widget): all cancelled when the scope is cleared
// or destroyed, so nothing fires into an object that has gone.
class TimerScope {
public:
    explicit TimerScope(Timers& timers) : timers_(timers) {}
    ~TimerScope() { cancelAll(); }
    TimerScope(const TimerScope&) = delete;
    TimerScope& operator=(const TimerScope&) = delete;

    Timer performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1);
    bool cancel(Timer timer) { return timers_.cancel(timer); }
    void cancelAll();
    Timers& timers() { return timers_; }

private:
    Timers& timers_;
    std::vector<Timer> owned_;
};

}  // namespace engine
