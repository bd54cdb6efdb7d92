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

// An opaque picture (a JPEG, a PNG without alpha) decodes to 24-bit pixels that making
// its texture would convert on the main thread (some 20 ms for a double-resolution
// background); decoding workers convert it to the texture's format instead, so only the
// upload is left there. Other pictures come back as they are; so does the surface when
// the conversion fails.
SDL_Surface* inTextureFormat(SDL_Surface* decoded, std::uint32_t format);

class ImageDecodes {
public:
    ImageDecodes() = default;
    ~ImageDecodes();
    ImageDecodes(const ImageDecodes&) = delete;
    ImageDecodes& operator=(const ImageDecodes&) = delete;

    // Starts decoding a file (once per path; nothing when no thread can be had). Opaque
    // pictures are brought to 32-bit XRGB, the first opaque format every SDL renderer
    // offers; the renderer converts again should its own differ.
    void start(const std::string& path);
    // The decoding of a file, handed over once; empty when it was never started.
    std::optional<std::future<SDL_Surface*>> take(const std::string& path);

    int pending() const { return int(running_.size()); }

private:
    std::map<std::string, std::future<SDL_Surface*>> running_;
};

}  // namespace engine
