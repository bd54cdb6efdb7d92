#include "engine/native/native-doubles.hpp"

namespace engine {

bool FakeMailer::compose(const MailMessage& message, std::function<void()>) {
    if (!available || !mailArgv(message)) return false;
    composed.push_back(message);
    return true;
}

bool FakeUrlOpener::openURL(const std::string& url) {
    if (!available || !isOpenableUrl(url)) return false;
    opened.push_back(url);
    return true;
}

void FakePhotoSource::request(const std::string& destination, PhotoCallback callback) {
    requestedDestinations.push_back(destination);
    pending_.push_back({destination, std::move(callback)});
}

bool FakePhotoSource::deliver() {
    if (pending_.empty()) return false;
    std::vector<Request> due;
    due.swap(pending_);
    for (Request& r : due) {
        const bool ok = !photoFile.empty() && copyFileWhole(photoFile, r.destination);
        if (r.callback) r.callback(ok);
    }
    return true;
}

AlbumSaveResult FakePhotoLibrary::saveToAlbum(const std::string& imagePath) {
    saved.push_back(imagePath);
    if (albumDirectory.empty()) return {true, imagePath, {}};
    return saveIntoFolder(imagePath, albumDirectory);
}

} // namespace engine
