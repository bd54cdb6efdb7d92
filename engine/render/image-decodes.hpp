#pragma once
// Picture files decoded on worker threads before anything can draw them: the program
// starts decoding the files its first frame shows while the window and the renderer are
// still being set up, and the renderer takes the decoded pixels over when it first asks
// for those files. A decoding nobody takes over is freed with this object.
#include <future>
#include <map>
#include <optional>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace engine {

// A decoded picture in a pixel format the renderer takes as it is, so that making its
// texture is a plain copy on the main thread (converting a double-resolution background
// there costs some 20 ms). Opaque pictures (a JPEG, a PNG without alpha) go to
// `opaqueFormat`, pictures with alpha to `alphaFormat`; 0 leaves them as they are, and so
// does a failed conversion. Safe on any thread: it touches no renderer state.
SDL_Surface* inTextureFormat(SDL_Surface* decoded, std::uint32_t opaqueFormat, std::uint32_t alphaFormat);

// A decoded picture without transparency: no alpha channel, or one inTextureFormat added
// and marked unused by not blending the surface.
bool isOpaque(SDL_Surface* s);

class ImageDecodes {
public:
    ImageDecodes() = default;
    ~ImageDecodes();
    ImageDecodes(const ImageDecodes&) = delete;
    ImageDecodes& operator=(const ImageDecodes&) = delete;

    // Starts decoding a file at a decode scale (a JPEG at `eighths` of its size; once per
    // path and scale; nothing when no thread can be had). Pictures are brought to 32-bit
    // ARGB, the frame's format that every SDL renderer offers; the renderer converts again
    // should its own differ.
    void start(const std::string& path, int eighths = 8);
    // The decoding of a file at a scale, handed over once; empty when it was never started.
    std::optional<std::future<SDL_Surface*>> take(const std::string& path, int eighths = 8);

    int pending() const { return int(running_.size()); }
    // Whether a file's decoding at a scale was started and not yet taken.
    bool started(const std::string& path, int eighths = 8) const;

private:
    std::map<std::string, std::future<SDL_Surface*>> running_;
};

}  // namespace engine
