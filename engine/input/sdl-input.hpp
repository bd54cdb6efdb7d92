#pragma once
// SDL events -> engine input events. The mouse is touch id 0 (its motion counts only while
// a button is held); fingers get ids from 1. The wheel (and a touchpad's two-finger scroll)
// becomes a wheel event at the pointer. Escape and Backspace are the back key, F1 the
// menu key. Losing the window's focus or minimising it suspends; getting it back resumes.
#include <cstdint>
#include <map>
#include <vector>

#include <SDL.h>

#include "engine/input/input-queue.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class SdlInput {
public:
    // `pixelsPerWindowUnit`: renderer output pixels per window coordinate (high-DPI windows).
    std::vector<InputEvent> translate(const SDL_Event& e, const ViewTransform& view, float pixelsPerWindowUnit = 1);

private:
    bool mouseDown_ = false;
    bool suspended_ = false;
    std::map<std::int64_t, int> fingers_;
    int nextFinger_ = 1;
};

// Physical pixels -> content units through the view's letterbox fit.
Vec2 pixelToContent(const ViewTransform& view, float px, float py);

}  // namespace engine
