// One frame of a game in progress: a full-screen background and 60 pieces, each drawing
// the one shared 2048x1152 picture through its own jigsaw outline of about 110 vertices.
// Offscreen 1280x720 pixels: content 640x360 at scale 2, the software renderer.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/render/display.hpp"
#include "engine/render/sdl-renderer.hpp"

using namespace engine;

namespace {

constexpr int kColumns = 10, kRows = 6;
constexpr float kCellW = 65, kCellH = 60;  // content units: 130 x 120 pixels at scale 2

std::string writePicture(const std::filesystem::path& dir, const char* name, int w, int h, int seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const int r = (x * 255 / w + seed) & 255, g = (y * 255 / h) & 255;
            const int b = int(127 + 120 * std::sin(x * 0.05 + seed) * std::cos(y * 0.03));
            row[x] = 0xFF000000u | Uint32(r) << 16 | Uint32(g) << 8 | Uint32(b & 255);
        }
    }
    // pictures ship as JPEG: opaque, so they draw without blending
    const std::string path = (dir / name).string();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    IMG_SaveJPG(rgb, path.c_str(), 90);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(s);
    return path;
}

// Side value of the edge between two cells: +1 bulges out of the first cell, -1 into it.
int edgeSign(int a, int b) { return ((a * 7919 + b * 104729) >> 3) & 1 ? 1 : -1; }

// A jigsaw-like outline in the 180x180 square of a piece (cell = the central 100x100).
std::vector<Vec2> pieceOutline(int i, int j) {
    const int top = j == 0 ? 0 : -edgeSign(i, 100 + j - 1);
    const int bottom = j == kRows - 1 ? 0 : edgeSign(i, 100 + j);
    const int left = i == 0 ? 0 : -edgeSign(200 + i - 1, j);
    const int right = i == kColumns - 1 ? 0 : edgeSign(200 + i, j);
    std::vector<Vec2> out;
    const Vec2 corners[4] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    const int signs[4] = {top, right, bottom, left};
    constexpr int kPerSide = 27;
    for (int side = 0; side < 4; ++side) {
        const Vec2 a = corners[side], b = corners[(side + 1) % 4];
        const float nx = (b.y - a.y) / 100, ny = -(b.x - a.x) / 100;  // outward normal
        const int n = signs[side] == 0 ? 1 : kPerSide;
        for (int k = 0; k < n; ++k) {
            const float t = float(k) / float(n);
            const float bump = signs[side] * 32 * std::exp(-std::pow((t - 0.5f) / 0.13f, 2.0f)) *
                               (1 + 0.25f * std::sin(t * 6.283f * 2));
            out.push_back({a.x + (b.x - a.x) * t + nx * bump, a.y + (b.y - a.y) * t + ny * bump});
        }
    }
    return out;
}

struct Scene {
    std::filesystem::path dir;
    std::unique_ptr<Renderer> renderer;
    std::shared_ptr<Group> stage;
    int vertices = 0;

    Scene() {
        dir = std::filesystem::temp_directory_path() / ("tilsora-render-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string picture = writePicture(dir, "picture.jpg", 2048, 1152, 3);
        const std::string wood = writePicture(dir, "wood.jpg", 1280, 720, 90);
        renderer = Renderer::createOffscreen(ViewTransform::fit(640, 360, 1280, 720));
        Display display(*renderer);
        stage = display.newGroup();
        auto bg = display.newImageRect(wood, 640, 360);
        bg->x = 320;
        bg->y = 180;
        stage->insert(bg);
        const float pictureW = kColumns * kCellW, pictureH = kRows * kCellH;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                auto piece = display.newGroup();
                // loose pieces lie scattered and a little turned, as during play
                piece->x = kCellW / 2 + float(i) * kCellW - 5 + float((i * 37 + j * 11) % 10);
                piece->y = kCellH / 2 + float(j) * kCellH - 4 + float((i * 13 + j * 29) % 8);
                piece->rotation = float((i + j) % 3) * 2.5f;
                auto img = display.newImageRect(picture, pictureW, pictureH);
                img->x = ((kColumns - 1) / 2.0f - float(i)) * kCellW;
                img->y = ((kRows - 1) / 2.0f - float(j)) * kCellH;
                auto outline = pieceOutline(i, j);
                vertices += int(outline.size());
                img->mask = Mask::fromPolygon(std::move(outline), 180, 180);
                img->maskX = -img->x;  // the mask sits on the piece's origin
                img->maskY = -img->y;
                img->maskScaleX = kCellW * 1.8f / 180;
                img->maskScaleY = kCellH * 1.8f / 180;
                piece->insert(img);
                stage->insert(piece);
            }
    }
    ~Scene() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_RenderFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.renderer->draw(*scene.stage);
    state.counters["triangles"] = double(scene.renderer->trianglesLastFrame());
    state.counters["vertices/piece"] = scene.vertices / double(kColumns * kRows);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The engine's share of a frame: walking the tree and building the vertex arrays.
void BM_BuildVertexArrays(benchmark::State& state) {
    Scene scene;
    auto* sdl = dynamic_cast<SdlRenderer*>(scene.renderer.get());
    if (!sdl) {
        state.SkipWithError("not the SDL renderer");
        return;
    }
    scene.renderer->draw(*scene.stage);  // textures loaded once
    long long triangles = 0;
    for (auto _ : state) benchmark::DoNotOptimize(triangles = sdl->buildOnly(*scene.stage));
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_BuildVertexArrays)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
