// Costs of the frame loop's own work, without drawing: an idle frame, a touch dispatched
// through a crowded tree, a frame of many running transitions.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/runtime.hpp"

namespace {

// The runtime reads the same clock object the benchmark holds, so time moves only when the
// benchmark advances it.
engine::RuntimeOptions options(const std::shared_ptr<engine::ManualClock>& clock) {
    engine::RuntimeOptions o;
    o.clock = clock;
    return o;
}

void BM_IdleFrame(benchmark::State& state) {
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Runtime rt(options(clock));
    for (auto _ : state) {
        // The clock moves before the step, so every measured frame has 16 ms to account for
        // instead of none.
        clock->advance(16);
        benchmark::DoNotOptimize(rt.step());
    }
}
BENCHMARK(BM_IdleFrame);

// A touch through `range` listening rectangles in 10 groups, none consuming it.
void BM_TouchDispatch(benchmark::State& state) {
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Runtime rt(options(clock));
    const int n = int(state.range(0));
    for (int g = 0; g < 10; ++g) {
        auto group = std::make_shared<engine::Group>();
        group->x = float(g * 5);
        // Whole-number division: 100 gives 10 rectangles a group and 1000 gives 100; a range that
        // is no multiple of 10 would lose its remainder.
        for (int i = 0; i < n / 10; ++i) {
            auto r = std::make_shared<engine::Rect>(60, 60);
            // The multipliers scatter the rectangles over 480 x 320: i = 7 lands at x 259, y 51
            // (371 - 320), before the group's own shift.
            r->x = float((i * 37) % 480);
            r->y = float((i * 53) % 320);
            r->rotation = float(i % 4) * 90;
            r->onTouch = [](engine::TouchEvent&) { return false; };
            group->insert(r);
        }
        rt.scenesLayer().insert(group);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(rt.touches().dispatch(engine::TouchPhase::Began, 0, 240, 160, 0));
        // Ends touch 0 so that the next iteration begins it afresh; both phases fall inside the
        // measured time.
        rt.touches().dispatch(engine::TouchPhase::Ended, 0, 240, 160, 0);
    }
}
BENCHMARK(BM_TouchDispatch)->Arg(100)->Arg(1000);

void BM_TransitionsFrame(benchmark::State& state) {
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Runtime rt(options(clock));
    std::vector<engine::ObjectPtr> objects;
    for (int i = 0; i < state.range(0); ++i) {
        auto r = std::make_shared<engine::Rect>(10, 10);
        rt.scenesLayer().insert(r);
        objects.push_back(r);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& o : objects) {
            engine::TransitionParams p;
            p.x = 100;
            p.alpha = 0.5f;
            // So long beside a 16 ms step that no transition finishes within the measured frame.
            p.time = 1e9;
            rt.transitions().to(o, p);
        }
        state.ResumeTiming();
        clock->advance(16);
        rt.step();
        state.PauseTiming();
        // Cancelled untimed, so the next iteration's set does not join this one.
        for (auto& o : objects) rt.transitions().cancelAll(o.get());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TransitionsFrame)->Arg(100);

}  // namespace
