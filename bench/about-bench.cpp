// Building the about and settings scenes at 1280 x 720, from the request to go there until
// their first frame is drawn: the about scene with no bundle downloaded and with twenty
// (a hundred more credit lines), again and again (its pictures and texts already known to
// the renderer), and on the first visit of a run (nothing of it decoded or laid out yet).
#include <benchmark/benchmark.h>

#include "bench/started-app.hpp"
#include "progress/game-about.hpp"
#include "progress/game-config.hpp"

using namespace tilsora;

namespace {

class Blank : public engine::Scene {};

void untilFirstFrame(benchmark::State& state, const char* sceneName, int bundles) {
    StartedApp s;
    auto& scenes = s.app->runtime.scenes();
    scenes.registerScene("bench-blank", [] { return std::make_unique<Blank>(); });
    nlohmann::json downloads = nlohmann::json::array();
    for (int b = 0; b < bundles; ++b) {
        nlohmann::json pictures = nlohmann::json::array();
        for (int i = 1; i <= 5; ++i)
            pictures.push_back({{"title", "Bundle" + std::to_string(b) + "0" + std::to_string(i)},
                                {"description", "Picture " + std::to_string(i) + " by Someone"}});
        downloads.push_back(pictures);
    }
    s.app->settings->setGroup("downloadCredits", downloads);
    for (auto _ : state) {
        state.PauseTiming();
        scenes.gotoScene("bench-blank");
        s.harness->input().settleScenes();
        scenes.removeScene(sceneName);
        s.harness->advance(20);
        state.ResumeTiming();
        scenes.gotoScene(sceneName);
        s.harness->step();  // create, show and draw
    }
    if (scenes.currentName() != sceneName) state.SkipWithError("the scene did not open");
}

void BM_AboutSceneUntilFirstFrame(benchmark::State& state) { untilFirstFrame(state, kAboutSceneName, int(state.range(0))); }
BENCHMARK(BM_AboutSceneUntilFirstFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

// A fresh program each time: the scene's pictures are decoded and its texts rendered anew.
// The fonts are loaded first, as the menu that leads there has loaded them by then.
void BM_AboutSceneFirstVisit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<StartedApp>();
        auto& scenes = s->app->runtime.scenes();
        {
            auto word = s->app->runtime.display()->newText("menu", engine::TextStyle{});
            s->app->runtime.top().insert(word);
            s->harness->step();
            word->removeSelf();
            s->harness->step();
        }
        state.ResumeTiming();
        scenes.gotoScene(kAboutSceneName);
        s->harness->step();
        state.PauseTiming();
        if (scenes.currentName() != kAboutSceneName) state.SkipWithError("the scene did not open");
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AboutSceneFirstVisit)->Iterations(20)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ConfigSceneUntilFirstFrame(benchmark::State& state) { untilFirstFrame(state, kConfigSceneName, 0); }
BENCHMARK(BM_ConfigSceneUntilFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
