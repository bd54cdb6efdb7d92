/*
 * Stands in for the mailer, URL opener, photo source, camera and photo library without touching
 * the desktop: calls are recorded, and answers come from fields set beforehand. Photo requests and
 * live views keep the timing of a real device, as their callbacks wait for a later deliver() or
 * pump().
 */
#include "engine/native/native-doubles.hpp"

namespace engine {

bool FakeMailer::compose(const MailMessage& message, std::function<void()>) {
    // Messages that mailArgv rejects are refused here too and not recorded. The failure callback
    // is ignored, so a late failure is never reported.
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
    // The swap lets a callback make a new request safely: it lands in the emptied pending_ and
    // waits for the next call.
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

bool FakeCamera::startLiveView(const PhotoRequest& photo, std::function<void(const CameraFrame&)> frames,
                               PhotoCallback done) {
    if (!live || liveOpen_) return false;
    ++liveViewsStarted;
    requests.push_back(photo);
    liveOpen_ = true;
    liveRequest_ = photo;
    frames_ = std::move(frames);
    done_ = std::move(done);
    shown_ = {};
    ended_.reset();
    return true;
}

void FakeCamera::shutter() {
    if (!liveOpen_) return;
    liveOpen_ = false;
    // Frames fed but not yet pumped are dropped, because the photo is the frame last shown. With
    // none shown, saving fails and the view ends as Failed.
    fed_.clear();
    std::string why;
    if (saveCameraFrame(shown_, liveRequest_.destination, &why)) ended_ = PhotoResult{PhotoStatus::Delivered, {}};
    else ended_ = PhotoResult{PhotoStatus::Failed, why};
}

void FakeCamera::cancelLiveView() {
    if (!liveOpen_) return;
    liveOpen_ = false;
    fed_.clear();
    ended_ = PhotoResult{PhotoStatus::Cancelled, "the live view was closed"};
}

bool FakeCamera::pump() {
    bool any = deliver();
    if (liveOpen_ && !fed_.empty()) {
        shown_ = std::move(fed_.back());  // the newest frame, as a busy camera's view shows
        fed_.clear();
        if (frames_) frames_(shown_);
        any = true;
    }
    if (ended_) {
        const PhotoResult r = *ended_;
        ended_.reset();
        // The result and the callback are both taken out before the call, so `done` may start
        // another live view without its new state being overwritten.
        auto done = std::move(done_);
        frames_ = nullptr;
        if (done) done(r);
        any = true;
    }
    return any;
}

CameraFrame FakeCamera::frameOf(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    // Rows are packed without padding: a 2x1 frame has pitch 6 and 6 bytes, filled at offsets 0
    // and 3.
    CameraFrame f{width, height, width * 3, std::vector<unsigned char>(std::size_t(width) * std::size_t(height) * 3)};
    for (std::size_t i = 0; i + 2 < f.rgb.size(); i += 3) {
        f.rgb[i] = r;
        f.rgb[i + 1] = g;
        f.rgb[i + 2] = b;
    }
    return f;
}

AlbumSaveResult FakePhotoLibrary::saveToAlbum(const std::string& imagePath) {
    saved.push_back(imagePath);
    // With no album folder set, the save succeeds without copying and reports the source path.
    if (albumDirectory.empty()) return {true, imagePath, {}};
    return saveIntoFolder(imagePath, albumDirectory);
}

} // namespace engine
