/*
 * Builds the desktop services from one config and pumps them in turn on the caller's thread,
 * skipping a service that is null.
 */
#include "engine/native/native-services.hpp"

namespace engine {

bool NativeServices::pump() {
    bool any = false;
    // Each is pumped even when an earlier one delivered something.
    if (mailer) any = mailer->pump() || any;
    // The call stands left of ||, since a true value there would short-circuit and skip the pump.
    if (photos) any = photos->pump() || any;
    if (camera) any = camera->pump() || any;
    if (urls) any = urls->pump() || any;
    return any;
}

// A null service counts as idle; mail and links are not asked.
bool NativeServices::busy() const { return (photos && photos->busy()) || (camera && camera->busy()); }

NativeServices makeDesktopNativeServices(const DesktopNativeConfig& config) {
    NativeServices services;
    services.mailer = std::make_unique<DesktopMailer>(config.searchPath, config.diagnostic);
    DesktopPhotoConfig photos;
    photos.searchPath = config.searchPath;
    photos.homeDirectory = config.homeDirectory;
    photos.picturesDirectory = config.picturesDirectory;
    photos.chooserTitle = config.chooserTitle;
    photos.busAddress = config.busAddress;
    photos.diagnostic = config.diagnostic;
    // The config is moved in, so photos must not be read after this.
    services.photos = std::make_unique<DesktopPhotoLibrary>(std::move(photos));
    services.camera = std::make_unique<DesktopCamera>(config.deviceDirectory, config.diagnostic);
    services.urls = std::make_unique<DesktopUrlOpener>(config.searchPath, config.diagnostic);
    return services;
}

} // namespace engine
