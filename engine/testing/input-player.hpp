#pragma once
// Plays input into a runtime on a manual clock, the way a player would: each action is an
// event on the runtime's input queue (the same queue SDL feeds) followed by one frame.
#include <string>

#include "engine/anim/clock.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

class InputPlayer {
public:
    static constexpr double kFrameMs = 16;

    InputPlayer(Runtime& runtime, ManualClock& clock) : runtime_(runtime), clock_(clock) {}

    void frame(double ms = kFrameMs);  // advances the clock, then runs one frame
    void advance(double ms);           // frames of 16 ms (the last one shorter) until ms passed
    void press(float x, float y, int id = 0);
    void move(float x, float y, int id = 0);
    void release(float x, float y, int id = 0);
    void tap(float x, float y, int id = 0);
    // Press at the start, `steps` moves along the line (the last at the end), release there.
    void drag(float x1, float y1, float x2, float y2, int steps = 10, int id = 0);
    void key(const std::string& name);  // down and up, a frame each, the pointer where the last touch or turn left it
    // The wheel turned `dy` steps (positive: away from the user) with the pointer at x, y.
    void wheel(float x, float y, float dy, float dx = 0);
    void suspend();
    void resume();
    void lowMemory();
    void resize(int pixelWidth, int pixelHeight);  // the window resized, as a player drags its edge
    void drop(const std::string& path);  // a file dropped on the window
    // Frames until no scene change waits or runs, at most `maxFrames`.
    void settleScenes(int maxFrames = 2000);

private:
    void touch(TouchPhase phase, float x, float y, int id);
    Runtime& runtime_;
    ManualClock& clock_;
    Vec2 pointer_{};
    bool hasPointer_ = false;
};

}  // namespace engine
