/*
 * Takes JPEG photos from a webcam, either blind after a settling time or from a live view.
 * openCamera picks a device and fixes the frame layout, readFrame fetches single frames and
 * saveCameraFrame writes one out. DesktopCamera does the reading on one worker thread at a time,
 * which leaves its outcome under a mutex. The event thread has to keep calling pump(), which
 * collects that outcome, joins the worker and then runs the result callback. Workers hold plain
 * pointers into their Shot or Live object, so they are joined before that object is destroyed.
 */
#include "engine/native/camera.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/select.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

namespace engine {

// file-local helpers, named apart from those of the other files of the same unity unit
namespace camera_impl {

// libv4l2 is loaded when a photo is first taken: the game does not carry it otherwise.
struct V4l2 {
    decltype(&::v4l2_open) open = nullptr;
    decltype(&::v4l2_close) close = nullptr;
    decltype(&::v4l2_ioctl) ioctl = nullptr;
    decltype(&::v4l2_read) read = nullptr;
    std::string error;

    static const V4l2& get() {
        static const V4l2 api = load();  // loaded once; never changes afterwards
        return api;
    }
    static V4l2 load() {
        V4l2 api;
        // The handle is never closed, because the function pointers taken from it stay in a static
        // for the rest of the process.
        void* lib = ::dlopen("libv4l2.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = ::dlerror();
            api.error = why ? why : "libv4l2.so.0 cannot be loaded";
            return api;
        }
        api.open = reinterpret_cast<decltype(api.open)>(::dlsym(lib, "v4l2_open"));
        api.close = reinterpret_cast<decltype(api.close)>(::dlsym(lib, "v4l2_close"));
        api.ioctl = reinterpret_cast<decltype(api.ioctl)>(::dlsym(lib, "v4l2_ioctl"));
        api.read = reinterpret_cast<decltype(api.read)>(::dlsym(lib, "v4l2_read"));
        // One missing function fails the whole load: openCamera tests only `error` before it calls
        // through these pointers.
        if (!api.open || !api.close || !api.ioctl || !api.read) api.error = "libv4l2 lacks its functions";
        return api;
    }
};

// A signal can interrupt an ioctl before it has done its work; the same request is then issued
// again, so callers see only real failures.
int retryIoctl(const V4l2& v4l2, int fd, unsigned long request, void* arg) {
    int r;
    do r = v4l2.ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// The device's video* entries in name order (video0 before video1).
std::vector<std::string> videoDevices(const std::string& directory) {
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable directory from throwing; the list then
    // simply ends early or stays empty. The sort below compares characters, so video10 comes
    // before video2.
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("video", 0) == 0) found.push_back(it->path().string());
    std::sort(found.begin(), found.end());
    return found;
}

PhotoResult cameraResult(PhotoStatus status, std::string detail = {}) { return {status, std::move(detail)}; }

// The first capture device below the directory that gives RGB frames, opened and set up.
struct OpenCamera {
    int fd = -1;
    int width = 0, height = 0, pitch = 0;
    std::size_t frameBytes = 0;
    OpenCamera() = default;
    OpenCamera(const OpenCamera&) = delete;
    OpenCamera& operator=(const OpenCamera&) = delete;
    // Only a successful openCamera sets fd, so a close here implies that libv4l2 was loaded.
    // Copying is deleted because two owners would close the same descriptor twice.
    ~OpenCamera() {
        if (fd >= 0) V4l2::get().close(fd);
    }
};

// Tries the devices in order, leaving out those in `skip`. Delivered here means opened, with the
// device path as detail, which captureCameraFrame uses to skip that device later. When none fits,
// the detail is the reason of the last device tried. A rejected device is closed by hand, since
// `out` owns a descriptor only after success.
PhotoResult openCamera(const std::string& deviceDirectory, OpenCamera& out, const std::vector<std::string>& skip = {}) {
    const std::vector<std::string> devices = videoDevices(deviceDirectory);
    if (devices.empty()) return cameraResult(PhotoStatus::Unavailable, "no video device in " + deviceDirectory);
    const V4l2& v4l2 = V4l2::get();
    if (!v4l2.error.empty()) return cameraResult(PhotoStatus::Unavailable, v4l2.error);
    std::string why = "no capture device in " + deviceDirectory;
    for (const std::string& device : devices) {
        if (std::find(skip.begin(), skip.end(), device) != skip.end()) continue;
        // Nonblocking, so that a read with no frame ready returns EAGAIN and the wait stays
        // bounded by the select in readFrame.
        const int fd = v4l2.open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            why = device + ": " + std::strerror(errno);
            continue;
        }
        v4l2_capability cap{};
        if (retryIoctl(v4l2, fd, VIDIOC_QUERYCAP, &cap) < 0) {
            why = device + ": not a video device";
            v4l2.close(fd);
            continue;
        }
        // `capabilities` describes the whole physical device, `device_caps` just this node. A
        // webcam's metadata node would otherwise pass for a capture node.
        const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
            why = device + ": captures no video";
            v4l2.close(fd);
            continue;
        }
        // RGB at a usual webcam size; libv4l2 converts whatever the camera sends.
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = 1280;
        format.fmt.pix.height = 720;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        // A driver may answer VIDIOC_S_FMT with success and yet change the size or the pixel
        // format, so the returned values are checked and used from here on, not the requested
        // ones.
        if (retryIoctl(v4l2, fd, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
            format.fmt.pix.width == 0 || format.fmt.pix.height == 0) {
            why = device + ": gives no RGB frames";
            v4l2.close(fd);
            continue;
        }
        out.fd = fd;
        out.width = int(format.fmt.pix.width);
        out.height = int(format.fmt.pix.height);
        // Guards against a driver that reports too small a row or image size. At 1280x720 the row
        // is at least 1280 * 3 = 3840 bytes and the frame at least 3840 * 720 = 2764800 bytes.
        out.pitch = std::max(int(format.fmt.pix.bytesperline), out.width * 3);
        out.frameBytes = std::max<std::size_t>(format.fmt.pix.sizeimage, std::size_t(out.pitch) * out.height);
        return cameraResult(PhotoStatus::Delivered, device);
    }
    return cameraResult(PhotoStatus::Failed, why);
}

// Reads the next whole frame into `frame`: 1 when one came, 0 when none came within the
// wait (or a partial one), -1 when the device failed.
int readFrame(const OpenCamera& cam, std::vector<unsigned char>& frame, int waitMs) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(cam.fd, &ready);
    // The wait is given wholly in microseconds (200 ms becomes 200000), so waitMs has to stay
    // below 1000, the limit of that field.
    timeval wait{0, waitMs * 1000};
    const int r = ::select(cam.fd + 1, &ready, nullptr, nullptr, &wait);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    // Callers swap this buffer with the one that holds their last frame, so it may come back empty
    // or of another size.
    frame.resize(cam.frameBytes);
    const ssize_t n = V4l2::get().read(cam.fd, frame.data(), frame.size());
    if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
    // A short read would leave the lower rows stale or black, so it counts as no frame.
    return n < ssize_t(std::size_t(cam.pitch) * cam.height) ? 0 : 1;
}

}  // namespace camera_impl

using namespace camera_impl;

bool saveCameraFrame(const CameraFrame& frame, const std::string& destination, std::string* why) {
    // Also catches a default CameraFrame, which is what the shutter passes when no frame has been
    // shown yet.
    if (frame.width <= 0 || frame.height <= 0 || frame.rgb.size() < std::size_t(frame.pitch) * frame.height) {
        if (why) *why = "no frame to keep";
        return false;
    }
    // The surface borrows the frame's pixels without copying them, so the frame must outlive it;
    // SDL_FreeSurface leaves them alone.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(frame.rgb.data()), frame.width,
                                                           frame.height, 24, frame.pitch, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // Written beside the destination and then renamed, so a reader finds the old file or the
    // complete new one, never half a JPEG. With process id 4242, photo.jpg is first written as
    // photo.jpg.part-4242.
    const std::string part = destination + ".part-" + std::to_string(::getpid());
    const bool saved = IMG_SaveJPG(shot, part.c_str(), 90) == 0;
    SDL_FreeSurface(shot);
    std::error_code ec;
    if (saved) std::filesystem::rename(part, destination, ec);
    if (!saved || ec) {
        std::filesystem::remove(part, ec);
        if (why) *why = "cannot write " + destination;
        return false;
    }
    return true;
}

// Each attempt opens a device and reads until it has settled. A device that sends nothing is put
// on the skip list and the next attempt takes another one; `cam` lives inside the loop, so the
// silent device is closed first.
PhotoResult captureCameraFrame(const std::string& deviceDirectory, const PhotoRequest& request,
                               const CameraSettling& settling, const std::atomic<bool>& stop) {
    std::vector<std::string> skip;
    std::string why;
    for (int attempt = 0; attempt < 16; ++attempt) {
        OpenCamera cam;
        const PhotoResult opened = openCamera(deviceDirectory, cam, skip);
        // Once every device is skipped, openCamera can only say that it found none. The reason
        // kept from an earlier attempt, such as a camera that sent no frame, tells more.
        if (!opened.delivered()) return why.empty() || opened.status == PhotoStatus::Unavailable
                                             ? opened : cameraResult(PhotoStatus::Failed, why);
        // Frames are read until the camera has settled; the last one is the photo.
        CameraFrame shot{cam.width, cam.height, cam.pitch, {}};
        std::vector<unsigned char> frame;
        const auto start = std::chrono::steady_clock::now();
        int got = 0;
        while (!stop) {
            // After ten seconds the last frame received is used even if the camera has not
            // settled; only a device without a single frame is given up.
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) break;
            const int r = readFrame(cam, frame, 200);  // short, so a stop is heard soon
            if (r < 0) break;
            if (r == 0) continue;
            ++got;
            // The swap keeps the newest frame in `shot` and hands the older buffer back to
            // readFrame for reuse.
            shot.rgb.swap(frame);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // Both limits must be met. With 15 frames and 1000 ms, a 30 fps camera has its 15
            // frames after about half a second and runs on to the full second, while a 5 fps
            // camera needs about three seconds.
            if (got >= settling.frames && ms.count() >= settling.milliseconds) break;
        }
        // Tested before saving, so a stopped capture writes no file even if it already has frames.
        if (stop) return cameraResult(PhotoStatus::Cancelled, "camera stopped");
        if (got == 0) {
            why = opened.detail + ": sent no frame";
            skip.push_back(opened.detail);
            continue;
        }
        std::string failure;
        if (!saveCameraFrame(shot, request.destination, &failure)) return cameraResult(PhotoStatus::Failed, failure);
        return cameraResult(PhotoStatus::Delivered);
    }
    return cameraResult(PhotoStatus::Failed, why);
}

struct DesktopCamera::Shot {
    PhotoRequest request;
    PhotoCallback callback;
    std::atomic<bool> stop{false};
    // Guards `done` and `result` while the worker runs; `request` is set before the thread starts
    // and is not changed after that.
    std::mutex mutex;
    bool done = false;
    PhotoResult result;
    std::thread worker;
};

DesktopCamera::DesktopCamera(std::string deviceDirectory, DiagnosticSink diagnostic, CameraSettling settling)
    : deviceDirectory_(std::move(deviceDirectory)), diagnostic_(std::move(diagnostic)), settling_(settling) {}

// Stops and joins whatever is still running. No callbacks run from here, so an unfinished photo or
// view ends without an answer.
DesktopCamera::~DesktopCamera() {
    if (live_) endLive();
    for (auto& shot : shots_) {
        shot->stop = true;
        if (shot->worker.joinable()) shot->worker.join();
    }
}

// Goes by file names alone and opens nothing, so a capture can still fail when this is true.
bool DesktopCamera::hasCamera() const { return !videoDevices(deviceDirectory_).empty(); }

void DesktopCamera::capture(const PhotoRequest& request, PhotoCallback callback) {
    auto shot = std::make_shared<Shot>();
    shot->request = request;
    shot->callback = std::move(callback);
    if (!shots_.empty() || live_) {
        // one camera, one photo at a time
        shot->result = cameraResult(PhotoStatus::Failed, "the camera is taking a photo already");
        // The refused shot has no worker but is queued like the others, so its callback hears the
        // failure from pump() and not from inside capture().
        shot->done = true;
    } else {
        Shot* s = shot.get();  // joined before the shot goes (pump, destructor)
        shot->worker = std::thread([s, dir = deviceDirectory_, settling = settling_] {
            PhotoResult r = captureCameraFrame(dir, s->request, settling, s->stop);
            SDL_TLSCleanup();  // SDL's per-thread error text goes with the thread
            std::lock_guard lock(s->mutex);
            s->result = std::move(r);
            s->done = true;
        });
    }
    shots_.push_back(std::move(shot));
}

bool DesktopCamera::pump() {
    const bool live = pumpLive();
    std::vector<std::shared_ptr<Shot>> finished;
    for (auto it = shots_.begin(); it != shots_.end();) {
        bool done;
        {
            std::lock_guard lock((*it)->mutex);
            done = (*it)->done;
        }
        if (!done) {
            ++it;
            continue;
        }
        if ((*it)->worker.joinable()) (*it)->worker.join();
        // Finished shots leave shots_ before any callback runs, so a callback may call capture()
        // again: the list is not being walked, and the finished photo no longer counts as one in
        // progress.
        finished.push_back(std::move(*it));
        it = shots_.erase(it);
    }
    for (auto& shot : finished) {
        if (!shot->result.delivered()) diagnose(diagnostic_, "camera: " + shot->result.detail);
        if (shot->callback) shot->callback(shot->result);
    }
    return live || !finished.empty();
}

// The live view: a worker reads frames as the camera sends them and keeps the newest; the
// event thread takes it in pump() and shows it. The shutter keeps the frame on show.
struct DesktopCamera::Live {
    PhotoRequest request;
    std::function<void(const CameraFrame&)> frames;
    PhotoCallback done;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    CameraFrame newest;       // guarded by mutex
    bool fresh = false;       // guarded by mutex
    bool ended = false;       // guarded by mutex: the worker stopped on its own
    PhotoResult failure;      // guarded by mutex
    CameraFrame shown;        // event thread only: the frame last offered
    std::optional<PhotoResult> result;  // event thread: how the view ended, told in pump
    std::thread worker;
};

bool DesktopCamera::startLiveView(const PhotoRequest& request, std::function<void(const CameraFrame&)> frames,
                                  PhotoCallback done) {
    // An ended view still counts until pump() has told its result, so a new one cannot start
    // between shutter() and that pump.
    if (live_ || !shots_.empty()) return false;
    live_ = std::make_unique<Live>();
    live_->request = request;
    live_->frames = std::move(frames);
    live_->done = std::move(done);
    Live* l = live_.get();  // joined before it goes (endLive, destructor)
    live_->worker = std::thread([l, dir = deviceDirectory_] {
        OpenCamera cam;
        PhotoResult opened = openCamera(dir, cam);
        std::vector<unsigned char> frame;
        int failures = 0;
        const auto start = std::chrono::steady_clock::now();
        bool any = false;
        while (opened.delivered() && !l->stop) {
            const int r = readFrame(cam, frame, 100);
            // A single failed read is tolerated; the twenty-first in one view ends it.
            if (r < 0 && ++failures > 20) {
                opened = cameraResult(PhotoStatus::Failed, "the camera stopped sending frames");
                break;
            }
            if (r <= 0) {
                // The ten seconds apply only until the first frame. Later pauses are waited out
                // until the view is stopped.
                if (!any && std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
                    opened = cameraResult(PhotoStatus::Failed, "the camera sent no frame");
                    break;
                }
                continue;
            }
            any = true;
            // The lock is held for the swap alone, not during the read, so pump() never waits for
            // the camera. A frame not yet collected is replaced by the newer one.
            std::lock_guard lock(l->mutex);
            l->newest.width = cam.width;
            l->newest.height = cam.height;
            l->newest.pitch = cam.pitch;
            l->newest.rgb.swap(frame);
            l->fresh = true;
        }
        SDL_TLSCleanup();
        std::lock_guard lock(l->mutex);
        // A requested stop leaves `opened` as delivered, so `ended` is set only when the camera
        // itself failed to open or gave up.
        if (!opened.delivered()) {
            l->failure = opened;
            l->ended = true;
        }
    });
    return true;
}

bool DesktopCamera::liveViewOpen() const { return live_ && !live_->result; }

void DesktopCamera::shutter() {
    if (!live_ || live_->result) return;
    // The worker is joined first, then the frame last offered is saved. The result is only stored
    // here; `done` hears it in the next pump, or in the current one when called from the `frames`
    // callback.
    endLive();
    std::string why;
    if (saveCameraFrame(live_->shown, live_->request.destination, &why)) live_->result = cameraResult(PhotoStatus::Delivered);
    else live_->result = cameraResult(PhotoStatus::Failed, why);
}

void DesktopCamera::cancelLiveView() {
    if (!live_ || live_->result) return;
    endLive();
    live_->result = cameraResult(PhotoStatus::Cancelled, "the live view was closed");
}

// The worker looks at `stop` between reads that wait at most 100 ms for a frame. A second call
// does nothing more, as the thread is no longer joinable.
void DesktopCamera::endLive() {
    live_->stop = true;
    if (live_->worker.joinable()) live_->worker.join();
}

bool DesktopCamera::pumpLive() {
    if (!live_) return false;
    if (!live_->result) {
        bool fresh = false;
        {
            std::lock_guard lock(live_->mutex);
            if (live_->ended) live_->result = live_->failure;
            if (live_->fresh) {
                // Swapping avoids copying a whole frame under the lock, and the old buffer goes
                // back to the worker.
                live_->shown.rgb.swap(live_->newest.rgb);
                live_->shown.width = live_->newest.width;
                live_->shown.height = live_->newest.height;
                live_->shown.pitch = live_->newest.pitch;
                live_->fresh = false;
                fresh = true;
            }
        }
        if (live_->result) endLive();
        else if (fresh && live_->frames) live_->frames(live_->shown);
        // Tested again because the `frames` callback may have called shutter() or
        // cancelLiveView(), which set the result; the view then ends in this same pump.
        if (!live_->result) return fresh;
    }
    // live_ is emptied before `done` runs, so that callback can start a new live view or a
    // capture.
    auto ended = std::move(live_);
    if (!ended->result->delivered()) diagnose(diagnostic_, "camera: " + ended->result->detail);
    if (ended->done) ended->done(*ended->result);
    return true;
}

} // namespace engine
