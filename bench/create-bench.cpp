// A 12-megapixel photo chosen in the creation scene until it is shown: the desktop album's
// own delivery (checked, decoded scaled down on a worker, turned upright, written as the
// photo file) and the scene's first frame with it, offscreen at 1280 x 720.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "bench/started-app.hpp"
#include "catalogue/game-pickPuzzle-create.hpp"
#include "engine/native/photo-library.hpp"

namespace {

// A camera-like 4000 x 3000 JPEG: smooth gradients with grain, so it compresses and decodes
// like a photo rather than like a flat colour.
std::string cameraPhoto(const std::filesystem::path& dir) {
    const std::string path = (dir / "DSC0001.jpg").string();
    if (std::filesystem::exists(path)) return path;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4000, 3000, 24, SDL_PIXELFORMAT_RGB24);
    unsigned seed = 12345;
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = int(seed >> 27) - 16;
            row[3 * x] = Uint8(std::clamp(x * 255 / s->w + grain, 0, 255));
            row[3 * x + 1] = Uint8(std::clamp(y * 255 / s->h + grain, 0, 255));
            row[3 * x + 2] = Uint8(std::clamp(128 + ((x / 200 + y / 150) % 2) * 60 + grain, 0, 255));
        }
    }
    IMG_SaveJPG(s, path.c_str(), 90);
    SDL_FreeSurface(s);
    return path;
}

void BM_Choose4000x3000PhotoUntilShown(benchmark::State& state) {
    tilsora::StartedApp started;
    auto& h = *started.harness;
    engine::DesktopPhotoConfig config;
    config.busAddress = "none";
    config.searchPath = "/nonexistent";
    started.app->native.photos = std::make_unique<engine::DesktopPhotoLibrary>(config);
    const std::string photo = cameraPhoto(h.temporaryDir());
    started.app->runtime.scenes().gotoScene(tilsora::kCreateSceneName);
    h.advance(600);
    auto* scene = dynamic_cast<tilsora::CreateScene*>(started.app->runtime.scenes().find(tilsora::kCreateSceneName));
    for (auto _ : state) {
        // handed over as the chooser hands its choice over
        scene->takeDroppedFile(photo);
        while (scene->state() != tilsora::CreateScene::State::PhotoShown) h.runtime().step();
        h.advance(1);  // the frame that shows it
        state.PauseTiming();
        h.key("back");
        h.answer(1);
        h.advance(20);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Choose4000x3000PhotoUntilShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion alone, as the worker does it for the 1280 x 720 screen's box.
void BM_Convert4000x3000Photo(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tilsora-create-bench";
    std::filesystem::create_directories(dir);
    const std::string photo = cameraPhoto(dir);
    const engine::PhotoRequest request{(dir / "camerashot1.jpg").string(), 1152, 551};
    for (auto _ : state) benchmark::DoNotOptimize(engine::importPhoto(photo, request));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Convert4000x3000Photo)->Unit(benchmark::kMillisecond);

}  // namespace
