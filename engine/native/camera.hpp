#pragma once
// The camera. On the desktop it is a Video4Linux2 capture device, read through libv4l2
// (which converts the camera's own formats), on a worker: either a live view that shows the
// frames as they come until the shutter keeps the one on show, or, blind, the camera is left
// to settle its exposure and one frame is taken and delivered as the photo.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/native/photo-import.hpp"
#include "engine/system/diagnostic.hpp"

namespace engine {

// One frame of a camera's live view: RGB, three bytes a pixel, rows `pitch` bytes apart.
struct CameraFrame {
    int width = 0, height = 0, pitch = 0;
    std::vector<unsigned char> rgb;
};

// Writes a frame as a JPEG file (replaced whole); false and the reason when it cannot.
bool saveCameraFrame(const CameraFrame& frame, const std::string& destination, std::string* why = nullptr);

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

    // The live view: the camera runs and offers each new frame to `frames` (from pump, on
    // the event thread) until shutter() or cancelLiveView(). The shutter keeps the frame last
    // offered, the one on show, as the photo in request.destination; `done` then hears
    // Delivered (Cancelled after cancelLiveView, Failed when the camera gives up), from pump.
    // False when this camera has no live view: capture() takes the photo instead.
    virtual bool startLiveView(const PhotoRequest& request, std::function<void(const CameraFrame&)> frames,
                               PhotoCallback done) {
        (void)request;
        (void)frames;
        (void)done;
        return false;
    }
    virtual void shutter() {}
    virtual void cancelLiveView() {}
    virtual bool liveViewOpen() const { return false; }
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
    bool busy() const override { return !shots_.empty() || live_; }
    bool startLiveView(const PhotoRequest& request, std::function<void(const CameraFrame&)> frames,
                       PhotoCallback done) override;
    void shutter() override;
    void cancelLiveView() override;
    bool liveViewOpen() const override;

private:
    struct Shot;
    struct Live;
    void endLive();
    bool pumpLive();
    std::unique_ptr<Live> live_;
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
