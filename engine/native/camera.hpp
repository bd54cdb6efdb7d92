#pragma once
// The camera. On the desktop it is a Video4Linux2 capture device, read through libv4l2
// (which converts the camera's own formats): the camera is started, left to settle its
// exposure, and one frame is taken, on a worker, and delivered as the photo.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/native/photo-import.hpp"
#include "engine/system/diagnostic.hpp"

namespace engine {

class Camera {
public:
    virtual ~Camera() = default;
    virtual bool hasCamera() const = 0;
    // Takes a photo into request.destination; the callback tells whether one arrived.
    // Never called before capture() returns.
    virtual void capture(const PhotoRequest& request, PhotoCallback callback) = 0;
    virtual bool pump() = 0;
    // A photo is being taken: pump() is worth calling every frame.
    virtual bool busy() const { return false; }
};

// How long the camera runs before its frame is kept: long enough for its automatic
// exposure and white balance to settle.
struct CameraSettling {
    int frames = 15;
    int milliseconds = 1000;
};

class DesktopCamera : public Camera {
public:
    explicit DesktopCamera(std::string deviceDirectory = "/dev", DiagnosticSink diagnostic = {},
                           CameraSettling settling = {});
    ~DesktopCamera() override;  // a capture still running is stopped and waited for
    bool hasCamera() const override;  // some deviceDirectory/video* exists
    void capture(const PhotoRequest& request, PhotoCallback callback) override;
    bool pump() override;
    bool busy() const override { return !shots_.empty(); }

private:
    struct Shot;
    std::string deviceDirectory_;
    DiagnosticSink diagnostic_;
    CameraSettling settling_;
    std::vector<std::shared_ptr<Shot>> shots_;
};

// Takes one settled frame from the first capture device below deviceDirectory into
// request.destination (JPEG). Blocks; `stop` ends it early with Cancelled.
PhotoResult captureCameraFrame(const std::string& deviceDirectory, const PhotoRequest& request,
                               const CameraSettling& settling, const std::atomic<bool>& stop);

} // namespace engine
