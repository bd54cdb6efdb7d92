#pragma once
// A runtime on a manual clock with no renderer, for tests of logic that draws nothing.
#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/testing/input-player.hpp"

namespace engine::testrig {

inline RuntimeOptions manualOptions(const std::shared_ptr<ManualClock>& clock, float w = 480, float h = 320) {
    RuntimeOptions o;
    o.contentWidth = w;
    o.contentHeight = h;
    o.clock = clock;
    return o;
}

struct Rig {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Runtime rt{manualOptions(clock)};
    InputPlayer input{rt, *clock};
};

// A rectangle that records the touches it hears.
inline std::shared_ptr<Rect> touchRect(float x, float y, float w, float h, std::string name) {
    auto r = std::make_shared<Rect>(w, h);
    r->x = x;
    r->y = y;
    r->name = std::move(name);
    return r;
}

}  // namespace engine::testrig
