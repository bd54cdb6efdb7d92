#pragma once
// A photo the player chose (from the album, dropped on the window, or taken with the
// camera) becomes the delivered JPEG: checked, decoded no larger than it will be shown,
// turned upright by its EXIF orientation and written whole into the destination file, so
// a 12-megapixel photo never sits in memory at full size. Bad files (not a picture, empty,
// cut short, enormous) are refused with a reason and leave the destination untouched.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/scaled-decode.hpp"

namespace engine {

enum class PhotoStatus {
    Delivered,
    Cancelled,    // the player backed out
    Unavailable,  // no chooser or camera to be had
    NotAPicture,  // empty, not an image, or damaged / cut short
    TooLarge,     // more pixels than a photo may have
    Failed,       // the picture could not be written, or the device failed
};

struct PhotoResult {
    PhotoStatus status = PhotoStatus::Failed;
    std::string detail;  // for the diagnostic line; never shown to the player
    bool delivered() const { return status == PhotoStatus::Delivered; }
};

using PhotoCallback = std::function<void(const PhotoResult&)>;

// Where the photo goes and how many pixels it must keep: enough to fill its place in a
// box of boxWidth x boxHeight pixels, upright or turned a quarter (as far as the original
// has them); 0, 0 keeps the photo whole.
struct PhotoRequest {
    std::string destination;
    int boxWidth = 0, boxHeight = 0;
};

// The scale (at most 1) at which a width x height picture still has a pixel for every
// pixel it covers fitted into the request's box, upright or turned a quarter.
double photoKeepScale(int width, int height, int boxWidth, int boxHeight);

// The photos' limits: pixels (width x height as stored) and the file's size.
inline constexpr long long kPhotoMaxPixels = kPictureMaxPixels;  // the game's one pixel limit
inline constexpr unsigned long long kPhotoMaxFileBytes = 200ULL * 1024 * 1024;

// Converts source into request.destination (JPEG). Safe on any thread.
PhotoResult importPhoto(const std::string& source, const PhotoRequest& request,
                        long long maxPixels = kPhotoMaxPixels);

// Writes source turned quarterTurns quarters clockwise (whole, at its own size) into
// destination as a JPEG, replacing it only once the picture is written. Safe on any thread.
PhotoResult turnPictureFile(const std::string& source, const std::string& destination, int quarterTurns,
                            long long maxPixels = kPhotoMaxPixels);

// Runs imports on worker threads; their callbacks run from pump(), on the caller's thread.
// With runInPump every import runs inside pump() instead (the test doubles: deterministic).
class PhotoImports {
public:
    explicit PhotoImports(bool runInPump = false) : runInPump_(runInPump) {}
    ~PhotoImports();  // waits for workers still converting (their callbacks never run)
    PhotoImports(const PhotoImports&) = delete;
    PhotoImports& operator=(const PhotoImports&) = delete;

    void start(std::string source, PhotoRequest request, PhotoCallback callback);
    bool pump();
    bool busy() const { return !jobs_.empty(); }

private:
    struct Job;
    bool runInPump_;
    std::vector<std::shared_ptr<Job>> jobs_;
};

} // namespace engine
