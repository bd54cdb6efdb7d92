/*
 * Turns player actions into queued input events and runs the frames that let the runtime react to
 * them. Each action ends in frame(), so its effects are there when the call returns. Touches and
 * wheel turns also record the pointer position, which key() later copies into its events. Time
 * comes from the manual clock, except that drop() also waits in real time.
 */
#include "engine/testing/input-player.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

// The clock moves first, so the step already sees the new time.
void InputPlayer::frame(double ms) {
    clock_.advance(ms);
    runtime_.step();
}

void InputPlayer::advance(double ms) {
    // 40 ms runs as frames of 16, 16 and 8; zero or less runs none.
    while (ms > 0) {
        const double d = std::min(ms, kFrameMs);
        frame(d);
        ms -= d;
    }
}

void InputPlayer::touch(TouchPhase phase, float x, float y, int id) {
    pointer_ = {x, y};
    hasPointer_ = true;
    runtime_.input().push(InputEvent::touch(phase, id, x, y));
    frame();
}

void InputPlayer::press(float x, float y, int id) { touch(TouchPhase::Began, x, y, id); }
void InputPlayer::move(float x, float y, int id) { touch(TouchPhase::Moved, x, y, id); }
void InputPlayer::release(float x, float y, int id) { touch(TouchPhase::Ended, x, y, id); }

void InputPlayer::tap(float x, float y, int id) {
    press(x, y, id);
    release(x, y, id);
}

void InputPlayer::drag(float x1, float y1, float x2, float y2, int steps, int id) {
    // At least one move is made, which also keeps the division below from being by zero. Ten steps
    // take 12 frames with the press and release, 192 ms in all.
    steps = std::max(1, steps);
    press(x1, y1, id);
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        // From 0 to 100 in 4 steps the moves land on 25, 50, 75 and 100.
        move(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, id);
    }
    release(x2, y2, id);
}

void InputPlayer::key(const std::string& name) {
    // the pointer stays where the last touch or wheel turn left it
    for (KeyPhase phase : {KeyPhase::Down, KeyPhase::Up}) {
        InputEvent e = InputEvent::keyEvent(name, phase);
        e.key.hasPointer = hasPointer_;
        e.key.pointerX = pointer_.x;
        e.key.pointerY = pointer_.y;
        runtime_.input().push(std::move(e));
        frame();
    }
}

void InputPlayer::wheel(float x, float y, float dy, float dx) {
    pointer_ = {x, y};
    hasPointer_ = true;
    runtime_.input().push(InputEvent::wheel(x, y, dx, dy));
    frame();
}

void InputPlayer::suspend() {
    runtime_.input().push(InputEvent::systemEvent(SystemEventType::Suspend));
    frame();
}

void InputPlayer::resume() {
    runtime_.input().push(InputEvent::systemEvent(SystemEventType::Resume));
    frame();
}

void InputPlayer::lowMemory() {
    runtime_.input().push(InputEvent::lowMemory());
    frame();
}

void InputPlayer::resize(int pixelWidth, int pixelHeight) {
    runtime_.input().push(InputEvent::windowEvent(WindowEventType::Resized, pixelWidth, pixelHeight));
    frame();
}

void InputPlayer::drop(const std::string& path) {
    runtime_.input().push(InputEvent::fileDrop(path));
    frame();
    // A dropped picture is converted on a worker, in real time: the manual clock waits for
    // it (10 s at most), so whatever comes after the drop sees what it brought.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (runtime_.pumpsBusy() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Steps without advancing the clock, so the wait does not show in game time.
        runtime_.step();
    }
    frame();
}

void InputPlayer::settleScenes(int maxFrames) {
    // Tested before each frame, so nothing runs when the scenes are already idle.
    for (int i = 0; i < maxFrames && runtime_.scenes().busy(); ++i) frame();
}

}  // namespace engine
