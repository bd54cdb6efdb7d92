#include "engine/native/photo-import.hpp"

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "engine/render/scaled-decode.hpp"

namespace fs = std::filesystem;

namespace engine {

// file-local helpers, named apart from those of the other files of the same unity unit
namespace photo_import_impl {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using PhotoSurface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The picture as it is meant to be seen: EXIF orientations 2 to 8 mirror and turn the
// stored pixels; 5 to 8 swap width and height. A 32-bit surface in, a new one out.
PhotoSurface uprightSurface(PhotoSurface stored, int orientation) {
    if (orientation < 2 || orientation > 8) return stored;
    const int w = stored->w, h = stored->h;
    const bool swap = orientation >= 5;
    PhotoSurface out(SDL_CreateRGBSurfaceWithFormat(0, swap ? h : w, swap ? w : h, 32, stored->format->format));
    if (!out) return nullptr;
    const auto* src = static_cast<const Uint8*>(stored->pixels);
    auto* dst = static_cast<Uint8*>(out->pixels);
    const int ow = out->w, oh = out->h;
    for (int y = 0; y < oh; ++y) {
        auto* row = reinterpret_cast<Uint32*>(dst + std::ptrdiff_t(y) * out->pitch);
        for (int x = 0; x < ow; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y, sy = x; break;
                case 6: sx = y, sy = h - 1 - x; break;
                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                case 8: sx = w - 1 - y, sy = x; break;
            }
            row[x] = reinterpret_cast<const Uint32*>(src + std::ptrdiff_t(sy) * stored->pitch)[sx];
        }
    }
    return out;
}

PhotoResult photoResult(PhotoStatus status, std::string detail = {}) { return {status, std::move(detail)}; }

std::atomic<unsigned> photoPartCounter{0};

}  // namespace photo_import_impl

using namespace photo_import_impl;

double photoKeepScale(int width, int height, int boxWidth, int boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return 1;
    const double upright = std::min(double(boxWidth) / width, double(boxHeight) / height);
    const double turned = std::min(double(boxWidth) / height, double(boxHeight) / width);
    return std::min(1.0, std::max(upright, turned));
}

PhotoResult importPhoto(const std::string& source, const PhotoRequest& request, long long maxPixels) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return photoResult(PhotoStatus::NotAPicture, "not a file: " + source);
    const auto bytes = fs::file_size(source, ec);
    if (bytes == 0 || ec) return photoResult(PhotoStatus::NotAPicture, "empty file: " + source);
    // more than any photo's file, however many pixels it holds: never read into memory
    if (bytes > kPhotoMaxFileBytes) return photoResult(PhotoStatus::TooLarge, "file too large: " + source);
    const std::optional<PictureHeader> header = readPictureHeader(source);
    if (!header) return photoResult(PhotoStatus::NotAPicture, "not a picture: " + source);
    if (static_cast<long long>(header->width) * header->height > maxPixels)
        return photoResult(PhotoStatus::TooLarge, std::to_string(header->width) + "x" +
                                                      std::to_string(header->height) + ": " + source);
    {
        unsigned char head[3] = {};
        std::ifstream probe(source, std::ios::binary);
        probe.read(reinterpret_cast<char*>(head), 3);
        if (head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff && !jpegIsComplete(source))
            return photoResult(PhotoStatus::NotAPicture, "cut short: " + source);
    }
    // Decoded no larger than its place in the box needs (turned or not, the box is the same
    // for the picture as stored and as it is seen).
    int minW = 0, minH = 0;
    if (request.boxWidth > 0 && request.boxHeight > 0) {
        const double keep = photoKeepScale(header->width, header->height, request.boxWidth, request.boxHeight);
        minW = int(std::ceil(header->width * keep));
        minH = int(std::ceil(header->height * keep));
    }
    PhotoSurface stored(decodePictureScaled(source, minW, minH, maxPixels));
    if (!stored) return photoResult(PhotoStatus::NotAPicture, "cannot decode: " + source);
    if (SDL_BYTESPERPIXEL(stored->format->format) != 4) {
        stored.reset(SDL_ConvertSurfaceFormat(stored.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!stored) return photoResult(PhotoStatus::Failed, "cannot convert " + source);
    }
    PhotoSurface upright = uprightSurface(std::move(stored), header->orientation);
    if (!upright) return photoResult(PhotoStatus::Failed, "out of memory turning " + source);

    // Written beside the destination and renamed over it: the file is whole or absent.
    const std::string part = request.destination + ".part-" + std::to_string(::getpid()) + "-" +
                             std::to_string(photoPartCounter.fetch_add(1));
    if (IMG_SaveJPG(upright.get(), part.c_str(), 90) != 0) {
        fs::remove(part, ec);
        return photoResult(PhotoStatus::Failed, "cannot write " + request.destination + ": " + IMG_GetError());
    }
    upright.reset();
    fs::rename(part, request.destination, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return photoResult(PhotoStatus::Failed, "cannot write " + request.destination + ": " + ec.message());
    }
    return photoResult(PhotoStatus::Delivered);
}

namespace photo_import_impl {

// Written beside the destination and renamed over it: the file is whole or absent.
PhotoResult writeJpegOver(SDL_Surface* picture, const std::string& destination, int quality) {
    std::error_code ec;
    const std::string part = destination + ".part-" + std::to_string(::getpid()) + "-" +
                             std::to_string(photoPartCounter.fetch_add(1));
    if (IMG_SaveJPG(picture, part.c_str(), quality) != 0) {
        fs::remove(part, ec);
        return photoResult(PhotoStatus::Failed, "cannot write " + destination + ": " + IMG_GetError());
    }
    fs::rename(part, destination, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return photoResult(PhotoStatus::Failed, "cannot write " + destination + ": " + ec.message());
    }
    return photoResult(PhotoStatus::Delivered);
}

}  // namespace photo_import_impl

PhotoResult turnPictureFile(const std::string& source, const std::string& destination, int quarterTurns,
                            long long maxPixels) {
    PhotoSurface stored(decodePictureScaled(source, 0, 0, maxPixels));
    if (!stored) return photoResult(PhotoStatus::NotAPicture, "cannot decode: " + source);
    if (SDL_BYTESPERPIXEL(stored->format->format) != 4) {
        stored.reset(SDL_ConvertSurfaceFormat(stored.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!stored) return photoResult(PhotoStatus::Failed, "cannot convert " + source);
    }
    // the EXIF orientations that turn clockwise by one, two and three quarters
    constexpr int kTurnOrientation[4] = {1, 6, 3, 8};
    PhotoSurface turned = uprightSurface(std::move(stored), kTurnOrientation[((quarterTurns % 4) + 4) % 4]);
    if (!turned) return photoResult(PhotoStatus::Failed, "out of memory turning " + source);
    // a copy for showing: kept close to the stored picture
    return writeJpegOver(turned.get(), destination, 95);
}

struct PhotoImports::Job {
    std::string source;
    PhotoRequest request;
    PhotoCallback callback;
    std::thread worker;
    std::mutex mutex;
    bool done = false;
    PhotoResult result;
};

PhotoImports::~PhotoImports() {
    for (auto& job : jobs_)
        if (job->worker.joinable()) job->worker.join();
}

void PhotoImports::start(std::string source, PhotoRequest request, PhotoCallback callback) {
    auto job = std::make_shared<Job>();
    job->source = std::move(source);
    job->request = std::move(request);
    job->callback = std::move(callback);
    if (!runInPump_) {
        Job* j = job.get();  // the job outlives its worker: the destructor and pump() join first
        job->worker = std::thread([j] {
            PhotoResult r = importPhoto(j->source, j->request);
            // SDL's per-thread error text goes with the thread (SDL only frees its own threads')
            SDL_TLSCleanup();
            std::lock_guard lock(j->mutex);
            j->result = std::move(r);
            j->done = true;
        });
    }
    jobs_.push_back(std::move(job));
}

bool PhotoImports::pump() {
    std::vector<std::shared_ptr<Job>> finished;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        Job& job = **it;
        bool done = false;
        if (runInPump_) {
            job.result = importPhoto(job.source, job.request);
            done = true;
        } else {
            std::lock_guard lock(job.mutex);
            done = job.done;
        }
        if (!done) {
            ++it;
            continue;
        }
        if (job.worker.joinable()) job.worker.join();
        finished.push_back(std::move(*it));
        it = jobs_.erase(it);
    }
    // Callbacks last: one may start another import.
    for (auto& job : finished)
        if (job->callback) job->callback(job->result);
    return !finished.empty();
}

} // namespace engine
