/*
 * Takes a photo on a worker thread and hands the result back through pump(). capture() queues a
 * Shot and starts the worker, which runs captureCameraFrame(): it tries the video devices in turn,
 * reads frames until the picture has settled, and writes the last one as a JPEG. The worker stores
 * its result in the Shot under a mutex; pump() later joins it and runs the callback on the thread
 * that called pump(). The destructor raises each Shot's stop flag, which the frame loop checks
 * between waits, and joins the workers.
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
#include <system_error>

namespace engine {

// file-local helpers, named apart from those of the other files of the same unity unit
namespace camera_impl {

// libv4l2 is loaded when a photo is first taken: the game does not carry it otherwise.
struct V4l2 {
    // The types come from the libv4l2 header, but the functions are looked up at run time. They
    // may be called only while `error` is empty.
    decltype(&::v4l2_open) open = nullptr;
    decltype(&::v4l2_close) close = nullptr;
    decltype(&::v4l2_ioctl) ioctl = nullptr;
    decltype(&::v4l2_read) read = nullptr;
    std::string error;

    static const V4l2& get() {
        // Initialisation of a local static is thread-safe, so a worker may be the first to get
        // here. A failed load is kept too and is not tried again.
        static const V4l2 api = load();  // loaded once; never changes afterwards
        return api;
    }
    static V4l2 load() {
        V4l2 api;
        // The handle is never closed, since the function pointers stay in use until the process
        // ends.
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
        if (!api.open || !api.close || !api.ioctl || !api.read) api.error = "libv4l2 lacks its functions";
        return api;
    }
};

int retryIoctl(const V4l2& v4l2, int fd, unsigned long request, void* arg) {
    int r;
    // A signal can interrupt the call before it has done anything, so EINTR means asking again and
    // is no failure of the device.
    do r = v4l2.ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// The device's video* entries in name order (video0 before video1).
std::vector<std::string> videoDevices(const std::string& directory) {
    std::vector<std::string> found;
    std::error_code ec;
    // With an error_code, a missing or unreadable directory gives an empty list instead of an
    // exception.
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("video", 0) == 0) found.push_back(it->path().string());
    // This is plain text order, so video10 comes before video2.
    std::sort(found.begin(), found.end());
    return found;
}

PhotoResult cameraResult(PhotoStatus status, std::string detail = {}) { return {status, std::move(detail)}; }

}  // namespace camera_impl

using namespace camera_impl;

PhotoResult captureCameraFrame(const std::string& deviceDirectory, const PhotoRequest& request,
                               const CameraSettling& settling, const std::atomic<bool>& stop) {
    const std::vector<std::string> devices = videoDevices(deviceDirectory);
    if (devices.empty()) return cameraResult(PhotoStatus::Unavailable, "no video device in " + deviceDirectory);
    const V4l2& v4l2 = V4l2::get();
    if (!v4l2.error.empty()) return cameraResult(PhotoStatus::Unavailable, v4l2.error);

    // Overwritten by each device that fails, so the final message describes the last one tried.
    std::string why = "no capture device in " + deviceDirectory;
    for (const std::string& device : devices) {
        // Non-blocking, so a read with no frame ready returns EAGAIN and the loop gets back to its
        // stop check.
        const int fd = v4l2.open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            why = device + ": " + std::strerror(errno);
            continue;
        }
        // Closes the descriptor on every way out of this pass, whether a `continue` to the next
        // device or a return.
        struct Closer {
            const V4l2& api;
            int fd;
            ~Closer() { api.close(fd); }
        } closer{v4l2, fd};

        v4l2_capability cap{};
        if (retryIoctl(v4l2, fd, VIDIOC_QUERYCAP, &cap) < 0) {
            why = device + ": not a video device";
            continue;
        }
        // `capabilities` covers the whole physical device, while `device_caps` describes just the
        // node that was opened, so it is preferred when the driver fills it in.
        const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
            why = device + ": captures no video";
            continue;
        }
        // RGB at a usual webcam size; libv4l2 converts whatever the camera sends.
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = 1280;
        format.fmt.pix.height = 720;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        // The driver may adjust the requested values and still report success, so the format and
        // size it wrote back are what count from here on.
        if (retryIoctl(v4l2, fd, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
            format.fmt.pix.width == 0 || format.fmt.pix.height == 0) {
            why = device + ": gives no RGB frames";
            continue;
        }
        const int w = int(format.fmt.pix.width), h = int(format.fmt.pix.height);
        // A row may be padded, so it can be longer than w * 3. At 1280 by 720 without padding the
        // pitch is 3840 and a full frame is 2,764,800 bytes.
        const int pitch = std::max(int(format.fmt.pix.bytesperline), w * 3);
        std::vector<unsigned char> frame(std::max<std::size_t>(format.fmt.pix.sizeimage, std::size_t(pitch) * h));

        // Frames are read until the camera has settled; the last one is the photo.
        const auto start = std::chrono::steady_clock::now();
        int got = 0;
        while (!stop) {
            // select() overwrites the set, and on Linux the timeout as well, so both are built
            // anew on every turn.
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(fd, &ready);
            timeval wait{0, 200 * 1000};  // short, so a stop is heard soon
            const int r = ::select(fd + 1, &ready, nullptr, nullptr, &wait);
            if (r < 0 && errno != EINTR) break;
            // Tested before the readiness check, so a camera that sends nothing cannot hold the
            // loop. If full frames did arrive within ten seconds, the photo is still taken from
            // them.
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) break;
            if (r <= 0) continue;
            const ssize_t n = v4l2.read(fd, frame.data(), frame.size());
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                break;
            }
            if (n < ssize_t(std::size_t(pitch) * h)) continue;  // a partial frame
            ++got;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // Both limits must be met. With 15 frames and 1000 ms, a camera at 30 frames a second
            // has its 15 after about half a second but runs on to the full second.
            if (got >= settling.frames && ms.count() >= settling.milliseconds) break;
        }
        if (stop) return cameraResult(PhotoStatus::Cancelled, "camera stopped");
        if (got == 0) {
            why = device + ": sent no frame";
            continue;
        }
        // The surface uses the pixels in `frame` without copying them, so the vector must stay
        // unchanged until the surface is freed.
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), w, h, 24, pitch, SDL_PIXELFORMAT_RGB24);
        if (!shot) return cameraResult(PhotoStatus::Failed, SDL_GetError());
        // Written beside the destination and renamed once complete, so the final name never shows
        // a half-written JPEG. Being in the same directory keeps the rename within one file
        // system.
        const std::string part = request.destination + ".part-" + std::to_string(::getpid());
        const bool saved = IMG_SaveJPG(shot, part.c_str(), 90) == 0;
        SDL_FreeSurface(shot);
        std::error_code ec;
        if (saved) std::filesystem::rename(part, request.destination, ec);
        if (!saved || ec) {
            std::filesystem::remove(part, ec);
            // A failed write ends the search, since another camera would meet the same
            // destination.
            return cameraResult(PhotoStatus::Failed, "cannot write " + request.destination);
        }
        return cameraResult(PhotoStatus::Delivered);
    }
    return cameraResult(PhotoStatus::Failed, why);
}

// `request` and `callback` are set before the worker starts. `result` and `done` pass between
// threads under `mutex`, and `stop` is atomic so it can be raised without the lock.
struct DesktopCamera::Shot {
    PhotoRequest request;
    PhotoCallback callback;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    bool done = false;
    PhotoResult result;
    std::thread worker;
};

DesktopCamera::DesktopCamera(std::string deviceDirectory, DiagnosticSink diagnostic, CameraSettling settling)
    : deviceDirectory_(std::move(deviceDirectory)), diagnostic_(std::move(diagnostic)), settling_(settling) {}

DesktopCamera::~DesktopCamera() {
    // Photos still queued are dropped without running their callbacks.
    for (auto& shot : shots_) {
        shot->stop = true;
        if (shot->worker.joinable()) shot->worker.join();
    }
}

bool DesktopCamera::hasCamera() const { return !videoDevices(deviceDirectory_).empty(); }

void DesktopCamera::capture(const PhotoRequest& request, PhotoCallback callback) {
    auto shot = std::make_shared<Shot>();
    shot->request = request;
    shot->callback = std::move(callback);
    if (!shots_.empty()) {
        // one camera, one photo at a time
        shot->result = cameraResult(PhotoStatus::Failed, "the camera is taking a photo already");
        shot->done = true;
    } else {
        // A shared pointer in the worker could become the last owner, and the Shot would then be
        // destroyed on the very thread it has to join.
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
        // `done` is the last thing the worker sets, so this join is short.
        if ((*it)->worker.joinable()) (*it)->worker.join();
        finished.push_back(std::move(*it));
        it = shots_.erase(it);
    }
    // Callbacks run after the finished shots have left shots_, so one of them may call capture()
    // again without being refused for its own photo.
    for (auto& shot : finished) {
        if (!shot->result.delivered()) diagnose(diagnostic_, "camera: " + shot->result.detail);
        if (shot->callback) shot->callback(shot->result);
    }
    return !finished.empty();
}

} // namespace engine
