#include "engine/render/image-decodes.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <system_error>

namespace engine {

SDL_Surface* inTextureFormat(SDL_Surface* s, std::uint32_t format) {
    if (s && format != SDL_PIXELFORMAT_UNKNOWN && s->format->Amask == 0 && !s->format->palette &&
        s->format->BytesPerPixel == 3 && !SDL_HasColorKey(s)) {
        if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, format, 0)) {
            SDL_FreeSurface(s);
            s = converted;
        }
    }
    return s;
}

namespace {

// One spelling per file, so "res/a.png" started early is found as "/abs/res/a.png".
std::string keyOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

}  // namespace

ImageDecodes::~ImageDecodes() {
    for (auto& [path, decoding] : running_)
        if (SDL_Surface* s = decoding.get()) SDL_FreeSurface(s);
}

void ImageDecodes::start(const std::string& path) {
    if (path.empty() || running_.count(keyOf(path))) return;
    try {
        // IMG_Load reads and decodes one file with its own state; it needs no SDL subsystem.
        running_.emplace(keyOf(path), std::async(std::launch::async, [path] {
            return inTextureFormat(IMG_Load(path.c_str()), SDL_PIXELFORMAT_RGB888);
        }));
    } catch (const std::system_error&) {
        // no thread to spare: the renderer decodes it when it is drawn
    }
}

std::optional<std::future<SDL_Surface*>> ImageDecodes::take(const std::string& path) {
    const auto it = running_.find(keyOf(path));
    if (it == running_.end()) return std::nullopt;
    std::future<SDL_Surface*> f = std::move(it->second);
    running_.erase(it);
    return f;
}

}  // namespace engine
