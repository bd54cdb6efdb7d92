#pragma once
// The player's own photos for the catalogue benchmarks: one 4000 x 3000 JPEG with detail in
// every block (a flat one would decode unusually fast), written once per process and copied
// under the player's picture names.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogue/library-qalt-image.hpp"

namespace tilsora::bench_photos {

inline std::filesystem::path fixtureDir() {
    return std::filesystem::temp_directory_path() / ("player-photos-bench-" + std::to_string(::getpid()));
}

inline const std::filesystem::path& photoFixture() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path dir = fixtureDir();
        std::filesystem::create_directories(dir);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4000, 3000, 24, SDL_PIXELFORMAT_RGB24);
        auto* px = static_cast<unsigned char*>(s->pixels);
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x) {
                unsigned char* p = px + y * s->pitch + x * 3;
                p[0] = static_cast<unsigned char>((x * 7 + y * 3) ^ (x >> 3));
                p[1] = static_cast<unsigned char>((y * 5) ^ (x * y >> 9));
                p[2] = static_cast<unsigned char>(x + (y >> 2));
            }
        const std::filesystem::path file = dir / "photo.jpg";
        IMG_SaveJPG(s, file.string().c_str(), 85);
        SDL_FreeSurface(s);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(fixtureDir(), ec);
        });
        return file;
    }();
    return path;
}

// "My Custom Puzzles" + first .. first + count - 1 in the documents' pictures folder.
inline void storePlayerPhotos(const std::filesystem::path& docs, int first, int count) {
    const std::filesystem::path dir = docs / "images/puzzleImages";
    std::filesystem::create_directories(dir);
    for (int n = first; n < first + count; ++n)
        std::filesystem::copy_file(photoFixture(), dir / ("My Custom Puzzles" + pictureNumber(n) + ".jpg"),
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace tilsora::bench_photos
