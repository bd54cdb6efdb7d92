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

void FakePhotoSource::request(const PhotoRequest& photo, PhotoCallback callback) {
    requests.push_back(photo);
    pending_.push_back({photo, std::move(callback)});
}

bool FakePhotoSource::deliver() {
    bool any = imports_.pump();
    if (holding || pending_.empty()) return any;
    std::vector<Pending> due;
    // Emptied before the loop because a callback may call request() again; that request then waits
    // for the next deliver() instead of growing the list being walked.
    due.swap(pending_);
    for (Pending& p : due) {
        if (photoFile.empty()) {
            if (p.callback) p.callback(PhotoResult{PhotoStatus::Cancelled, "cancelled"});
        } else {
            imports_.start(photoFile, p.request, std::move(p.callback));
        }
    }
    // the conversions run on the next pump, as a real chooser answers a frame later
    return true;
}

AlbumSaveResult FakePhotoLibrary::saveToAlbum(const std::string& imagePath) {
    saved.push_back(imagePath);
    if (albumDirectory.empty()) return {true, imagePath, {}};
    return saveIntoFolder(imagePath, albumDirectory);
}

} // namespace engine
