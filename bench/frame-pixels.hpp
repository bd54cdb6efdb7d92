#pragma once
// What the frames of a benchmark drew: the pixels their drawing wrote (overdraw included)
// and the pixels of the areas they made again, per frame drawn, as benchmark counters.
#include <benchmark/benchmark.h>

#include "engine/core/runtime.hpp"
#include "engine/render/sdl-renderer.hpp"

namespace tilsora {

class FramePixels {
public:
    explicit FramePixels(engine::Runtime& runtime) : runtime_(runtime), drawnBefore_(runtime.framesDrawn()) {}
    // After each step: the last frame's figures, when a frame was drawn since the last call.
    void add() {
        const long long drawn = runtime_.framesDrawn();
        auto* sdl = dynamic_cast<engine::SdlRenderer*>(runtime_.renderer());
        if (drawn == drawnBefore_ || !sdl) return;
        drawnBefore_ = drawn;
        ++frames_;
        pixels_ += sdl->pixelsLastFrame();
        for (const engine::PixelRect& r : sdl->damageLastFrame()) repainted_ += r.area();
    }
    void report(benchmark::State& state) const {
        const double n = frames_ > 0 ? double(frames_) : 1;
        state.counters["px_drawn/frame"] = double(pixels_) / n;
        state.counters["px_repainted/frame"] = double(repainted_) / n;
    }

private:
    engine::Runtime& runtime_;
    long long drawnBefore_ = 0, frames_ = 0, pixels_ = 0, repainted_ = 0;
};

}  // namespace tilsora
