/*
 * Measures milliseconds on a steady clock from construction, less the time spent suspended;
 * epochMs() reads the system clock and ignores suspension.
 */
#include "engine/anim/clock.hpp"

namespace engine {

RealClock::RealClock() : start_(Steady::now()) {}

double RealClock::now() const {
    const auto at = suspended_ ? suspendedAt_ : Steady::now();
    return std::chrono::duration<double, std::milli>(at - start_).count() - pausedMs_;
}

double RealClock::epochMs() const {
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void RealClock::suspend() {
    if (suspended_) return;
    suspended_ = true;
    suspendedAt_ = Steady::now();
}

void RealClock::resume() {
    if (!suspended_) return;
    suspended_ = false;
    // Run 5000 ms, suspended 2000, run 1000 more: now() gives 8000 - 2000 = 6000.
    pausedMs_ += std::chrono::duration<double, std::milli>(Steady::now() - suspendedAt_).count();
}

}  // namespace engine
