#pragma once
// The OS-backed device services one app uses, made together and pumped together from
// the frame loop.
#include <memory>

#include "engine/native/camera.hpp"
#include "engine/native/mailer.hpp"
#include "engine/native/photo-library.hpp"
#include "engine/native/url-opener.hpp"

namespace engine {

struct NativeServices {
    std::unique_ptr<Mailer> mailer;
    std::unique_ptr<PhotoLibrary> photos;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<UrlOpener> urls;

    // Delivers every finished completion; true when any callback ran or a helper ended.
    bool pump();
    // A photo is on its way from a worker: pump at frame rate rather than every 100 ms.
    bool busy() const;
};

struct DesktopNativeConfig {
    std::string searchPath = defaultSearchPath();
    std::string homeDirectory;      // empty: $HOME
    std::string picturesDirectory;  // empty: the XDG pictures folder
    std::string deviceDirectory = "/dev";
    std::string chooserTitle = "Choose a photo";
    std::string busAddress;  // the desktop portal's session bus; empty: the environment's
    DiagnosticSink diagnostic;
};

NativeServices makeDesktopNativeServices(const DesktopNativeConfig& config = {});

} // namespace engine
