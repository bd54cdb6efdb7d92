/*
 * Keeps timers in a map by id and fires those due when update() runs. A paused entry holds the
 * time it had left, which resume() turns back into a due time counted from the current clock.
 * TimerScope records the handles it creates so that it can cancel them together.
 */
#include "engine/anim/timers.hpp"

#include <algorithm>

namespace engine {

Timer Timers::performWithDelay(double delayMs, std::function<void()> fn, int iterations, Owner owner) {
    Entry e;
    e.owner = std::move(owner);
    e.delay = std::max(0.0, delayMs);
    e.due = clock_.now() + e.delay;
    e.remaining = std::max(0, iterations);
    e.seq = nextId_;
    e.fn = std::move(fn);
    const std::uint64_t id = nextId_++;
    entries_.emplace(id, std::move(e));
    return Timer{id};
}

bool Timers::cancel(Timer timer) { return entries_.erase(timer.id) != 0; }

bool Timers::pause(Timer timer) {
    auto it = entries_.find(timer.id);
    if (it == entries_.end() || it->second.paused) return false;
    it->second.paused = true;
    // An overdue timer keeps 0 ms, so it is due at the first update() after resume().
    it->second.leftWhenPaused = std::max(0.0, it->second.due - clock_.now());
    return true;
}

bool Timers::resume(Timer timer) {
    auto it = entries_.find(timer.id);
    if (it == entries_.end() || !it->second.paused) return false;
    it->second.paused = false;
    it->second.due = clock_.now() + it->second.leftWhenPaused;
    return true;
}

int Timers::update() {
    const double now = clock_.now();
    struct Due { double due; std::uint64_t seq, id; };
    // Ids are gathered first because callbacks may add or erase entries; a timer made in a
    // callback waits for the next update().
    std::vector<Due> due;
    std::erase_if(entries_, [](const auto& kv) { return ownerGone(kv.second.owner); });
    for (const auto& [id, e] : entries_)
        if (!e.paused && e.due <= now) due.push_back({e.due, e.seq, id});
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    int fired = 0;
    for (const Due& d : due) {
        auto it = entries_.find(d.id);
        // An earlier callback may have cancelled or paused this one.
        if (it == entries_.end() || it->second.paused) continue;
        if (ownerGone(it->second.owner)) {  // an earlier callback unloaded its owner
            entries_.erase(it);
            continue;
        }
        Entry& e = it->second;
        std::function<void()> fn;
        // The last run erases the entry first, so inside its own callback the timer is no longer
        // pending.
        if (e.remaining == 1) {
            fn = std::move(e.fn);
            entries_.erase(it);
        } else {
            // A count of 0 is left alone and so repeats until cancelled. With delay 100, due 1000
            // and now 1030 the next due is 1100; at now 1250 it is 1250.
            if (e.remaining > 1) --e.remaining;
            // Keep the cadence; after a long frame the next firing waits for the next frame.
            e.due = std::max(e.due + e.delay, now);
            fn = e.fn;  // a copy: the callback may cancel its own timer
        }
        ++fired;
        if (fn) fn();
    }
    return fired;
}

// Paused timers are skipped, as their due time is stale.
std::optional<double> Timers::nextDue() const {
    std::optional<double> best;
    for (const auto& [id, e] : entries_)
        if (!e.paused && (!best || e.due < *best)) best = e.due;
    return best;
}

Timer TimerScope::performWithDelay(double delayMs, std::function<void()> fn, int iterations) {
    // Forget handles of timers that already finished so the list stays short.
    std::erase_if(owned_, [&](Timer t) { return !timers_.isPending(t); });
    const Timer t = timers_.performWithDelay(delayMs, std::move(fn), iterations);
    owned_.push_back(t);
    return t;
}

void TimerScope::cancelAll() {
    // Handles of timers that already finished are harmless here: the erase finds nothing.
    for (Timer t : owned_) timers_.cancel(t);
    owned_.clear();
}

}  // namespace engine
