#pragma once
// The one clock that drives timers, transitions and frame listeners. Only the outer loop
// reads wall time (RealClock); tests and the script driver step a ManualClock.
#include <chrono>

namespace engine {

// The epoch a manual clock starts at unless told otherwise: 2023-11-14 22:13:20 UTC.
inline constexpr double kDefaultEpochSeconds = 1700000000.0;

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the clock started, excluding time spent suspended.
    virtual double now() const = 0;
    // Wall time in milliseconds since 1970 (what dates are made from).
    virtual double epochMs() const = 0;
    double epochSeconds() const { return epochMs() / 1000.0; }
    // While suspended, now() stands still, so timers do not all fire at once on resume.
    virtual void suspend() {}
    virtual void resume() {}
};

class ManualClock : public Clock {
public:
    explicit ManualClock(double epochSeconds = kDefaultEpochSeconds) : epochMs_(epochSeconds * 1000.0) {}
    double now() const override { return now_; }
    double epochMs() const override { return epochMs_ + now_; }
    void advance(double ms) { if (ms > 0) now_ += ms; }

private:
    double epochMs_;
    double now_ = 0;
};

class RealClock : public Clock {
public:
    RealClock();
    double now() const override;
    double epochMs() const override;
    void suspend() override;
    void resume() override;

private:
    using Steady = std::chrono::steady_clock;
    Steady::time_point start_;
    Steady::time_point suspendedAt_{};
    double pausedMs_ = 0;
    bool suspended_ = false;
};

}  // namespace engine
