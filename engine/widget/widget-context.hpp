#pragma once
// What widgets need from the runtime: touch focus, per-frame updates, the clock, fonts.
#include <memory>

#include "engine/anim/clock.hpp"
#include "engine/anim/transitions.hpp"
#include "engine/display/display-object.hpp"
#include "engine/input/touch-dispatcher.hpp"

namespace engine {

struct WidgetContext {
    TouchDispatcher& touches;
    FrameListeners& frames;
    const Clock& clock;
    std::shared_ptr<const TextMetrics> metrics;  // may be null: texts then have no size
};

}  // namespace engine
