#include "engine/render/image-decodes.hpp"
#include "engine/render/scaled-decode.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

SDL_Surface* inTextureFormat(SDL_Surface* s, std::uint32_t opaqueFormat, std::uint32_t alphaFormat) {
    if (!s || s->format->palette || SDL_HasColorKey(s)) return s;
    // a picture marked not to blend is opaque even in a format with alpha
    const bool alpha = !isOpaque(s);
    const std::uint32_t want = alpha ? alphaFormat : opaqueFormat;
    if (want == SDL_PIXELFORMAT_UNKNOWN || s->format->format == want) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, want, 0);
    if (!converted) return s;
    SDL_FreeSurface(s);
    // an opaque picture kept in a format with alpha says so by not blending
    if (!alpha) SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_NONE);
    return converted;
}

bool isOpaque(SDL_Surface* s) {
    if (s->format->palette || SDL_HasColorKey(s)) return false;
    if (s->format->Amask == 0) return true;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    return SDL_GetSurfaceBlendMode(s, &mode) == 0 && mode == SDL_BLENDMODE_NONE;
}

namespace {

// One spelling per file, so "res/a.png" started early is found as "/abs/res/a.png"; a
// scaled decode of it is another key.
std::string keyOf(const std::string& path, int eighths) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    std::string key = ec ? path : p.lexically_normal().string();
    if (eighths < 8) key += "\n" + std::to_string(eighths);
    return key;
}

}  // namespace

ImageDecodes::~ImageDecodes() {
    for (auto& [path, decoding] : running_)
        if (SDL_Surface* s = decoding.get()) SDL_FreeSurface(s);
}

void ImageDecodes::start(const std::string& path, int eighths) {
    eighths = std::clamp(eighths, 1, 8);
    if (path.empty() || running_.count(keyOf(path, eighths))) return;
    try {
        // A decode reads one file with its own state; it needs no SDL subsystem.
        running_.emplace(keyOf(path, eighths), std::async(std::launch::async, [path, eighths] {
            SDL_Surface* s = inTextureFormat(decodePictureAtEighths(path, eighths), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_PIXELFORMAT_ARGB8888);
            SDL_TLSCleanup();  // SDL's per-thread data (an error text) ends with this worker
            return s;
        }));
    } catch (const std::system_error&) {
        // no thread to spare: the renderer decodes it when it is drawn
    }
}

bool ImageDecodes::started(const std::string& path, int eighths) const {
    return running_.count(keyOf(path, std::clamp(eighths, 1, 8))) > 0;
}

std::optional<std::future<SDL_Surface*>> ImageDecodes::take(const std::string& path, int eighths) {
    const auto it = running_.find(keyOf(path, std::clamp(eighths, 1, 8)));
    if (it == running_.end()) return std::nullopt;
    std::future<SDL_Surface*> f = std::move(it->second);
    running_.erase(it);
    return f;
}

}  // namespace engine
