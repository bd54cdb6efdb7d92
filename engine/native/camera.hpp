#pragma once
// The camera. A desktop can tell whether a video device exists but has no way here to
// take a still picture, so a capture there always ends in failure (on the next pump, like
// every other completion).
#include <functional>
#include <string>
#include <vector>

#include "engine/system/diagnostic.hpp"

namespace engine {

using PhotoCallback = std::function<void(bool delivered)>;

class Camera {
public:
    virtual ~Camera() = default;
    virtual bool hasCamera() const = 0;
    // Takes a photo into destinationFile; the callback tells whether one arrived. Never
    // called before capture() returns.
    virtual void capture(const std::string& destinationFile, PhotoCallback callback) = 0;
    virtual bool pump() = 0;
};

class DesktopCamera : public Camera {
public:
    explicit DesktopCamera(std::string deviceDirectory = "/dev", DiagnosticSink diagnostic = {});
    bool hasCamera() const override;  // some deviceDirectory/video* exists
    void capture(const std::string& destinationFile, PhotoCallback callback) override;
    bool pump() override;

private:
    std::string deviceDirectory_;
    DiagnosticSink diagnostic_;
    std::vector<PhotoCallback> pending_;
};

} // namespace engine
