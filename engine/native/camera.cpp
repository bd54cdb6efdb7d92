#include "engine/native/camera.hpp"

#include <filesystem>
#include <system_error>

namespace engine {

DesktopCamera::DesktopCamera(std::string deviceDirectory, DiagnosticSink diagnostic)
    : deviceDirectory_(std::move(deviceDirectory)), diagnostic_(std::move(diagnostic)) {}

bool DesktopCamera::hasCamera() const {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(deviceDirectory_, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("video", 0) == 0) return true;
    return false;
}

void DesktopCamera::capture(const std::string&, PhotoCallback callback) {
    diagnose(diagnostic_, "camera: taking photos is not available on this desktop");
    pending_.push_back(std::move(callback));
}

bool DesktopCamera::pump() {
    if (pending_.empty()) return false;
    std::vector<PhotoCallback> due;
    due.swap(pending_);
    for (auto& callback : due)
        if (callback) callback(false);
    return true;
}

} // namespace engine
