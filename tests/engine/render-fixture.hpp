#pragma once
// Shared by the renderer tests: an offscreen renderer, pixel read-back, and test pictures
// written into a fresh temporary directory.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"

namespace render_test {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tilsora-render-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Pixels {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
    Rgba at(int x, int y) const {
        const std::uint32_t p = argb[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        return {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)};
    }
    bool isBlack(int x, int y) const {
        const Rgba c = at(x, y);
        return c.r == 0 && c.g == 0 && c.b == 0;
    }
    int count(const std::function<bool(Rgba)>& pred) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
};

inline std::unique_ptr<engine::Renderer> offscreen(float cw, float ch, int pw, int ph) {
    return engine::Renderer::createOffscreen(engine::ViewTransform::fit(cw, ch, pw, ph));
}

inline Pixels read(engine::Renderer& r) {
    Pixels p;
    p.w = r.view().pixelWidth;
    p.h = r.view().pixelHeight;
    p.argb.resize(std::size_t(p.w) * std::size_t(p.h));
    SDL_RenderReadPixels(r.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, p.argb.data(), p.w * 4);
    return p;
}

// How many pixels differ in colour (alpha aside); -1 when the sizes differ.
inline int differing(const Pixels& a, const Pixels& b) {
    if (a.w != b.w || a.h != b.h) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.argb.size(); ++i) n += (a.argb[i] & 0xFFFFFF) != (b.argb[i] & 0xFFFFFF);
    return n;
}

inline Pixels load(const std::string& path) {
    Pixels p;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return p;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) return p;
    p.w = c->w;
    p.h = c->h;
    p.argb.resize(std::size_t(p.w) * std::size_t(p.h));
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.argb[std::size_t(y) * std::size_t(p.w)], static_cast<std::uint8_t*>(c->pixels) + y * c->pitch,
                    std::size_t(p.w) * 4);
    SDL_FreeSurface(c);
    return p;
}

// The colour of one pixel of an image file (all zero outside it or when it cannot be read).
inline SDL_Color pixelAt(const std::string& path, int x, int y) {
    const Pixels p = load(path);
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) return SDL_Color{0, 0, 0, 0};
    const std::uint32_t c = p.argb[std::size_t(y) * std::size_t(p.w) + std::size_t(x)];
    return SDL_Color{Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
}

// Writes a w x h picture whose pixel colour comes from `color(x, y)` (0xAARRGGBB).
inline bool writePicture(const std::string& path, int w, int h, const std::function<std::uint32_t(int, int)>& color) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = color(x, y);
    }
    const bool jpeg = path.size() > 4 && path.substr(path.size() - 4) == ".jpg";
    bool ok;
    if (jpeg) {
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        ok = rgb && IMG_SaveJPG(rgb, path.c_str(), 95) == 0;
        if (rgb) SDL_FreeSurface(rgb);
    } else {
        ok = IMG_SavePNG(s, path.c_str()) == 0;
    }
    SDL_FreeSurface(s);
    return ok;
}

inline bool writeSolid(const std::string& path, int w, int h, std::uint32_t argb) {
    return writePicture(path, w, h, [argb](int, int) { return argb; });
}

// The bytes of a file (empty when it cannot be read), and a file written from bytes.
inline std::vector<unsigned char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A copy of a small real JPEG whose baseline frame header claims w x h: a few kilobytes that
// would decode to gigabytes. Unchanged (and so not hostile) when it has no such header.
inline std::vector<unsigned char> jpegClaimingSize(std::vector<unsigned char> jpeg, int w, int h) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = std::uint8_t(h >> 8);
            jpeg[i + 6] = std::uint8_t(h);
            jpeg[i + 7] = std::uint8_t(w >> 8);
            jpeg[i + 8] = std::uint8_t(w);
            break;
        }
    }
    return jpeg;
}

}  // namespace render_test
