#pragma once
// Stand-ins for the device services a test machine lacks. They record what the game asked
// for and deliver a given photo, completing on pump() like the real services.
#include <string>
#include <vector>

#include "engine/native/camera.hpp"
#include "engine/native/mailer.hpp"
#include "engine/native/photo-library.hpp"
#include "engine/native/url-opener.hpp"

namespace engine {

class FakeMailer : public Mailer {
public:
    bool available = true;
    std::vector<MailMessage> composed;

    bool isAvailable() const override { return available; }
    using Mailer::compose;
    bool compose(const MailMessage& message, std::function<void()> failedLater) override;
};

class FakeUrlOpener : public UrlOpener {
public:
    bool available = true;
    std::vector<std::string> opened;  // only addresses the desktop opener would accept

    bool isAvailable() const override { return available; }
    bool openURL(const std::string& url) override;
};

// Shared by the camera and album doubles: stands in for the player choosing photoFile
// (or backing out) and hands it to the same conversion the desktop services use, inside
// pump(), so a test knows when the photo arrives. Requests stay open while `holding`.
class FakePhotoSource {
public:
    std::string photoFile;  // the photo the player picks; empty = the player cancels
    bool holding = false;   // the chooser or camera stays open
    std::vector<PhotoRequest> requests;

protected:
    void request(const PhotoRequest& request, PhotoCallback callback);
    bool deliver();
    PhotoImports imports_{true};

private:
    struct Pending {
        PhotoRequest request;
        PhotoCallback callback;
    };
    std::vector<Pending> pending_;
};

// Without `live`, the camera takes its photo blind (capture). With it, the camera has a live
// view whose frames the test feeds; the shutter keeps the frame on show, as the desktop's.
class FakeCamera : public Camera, public FakePhotoSource {
public:
    bool present = true;
    bool live = false;
    int liveViewsStarted = 0;
    bool hasCamera() const override { return present; }
    void capture(const PhotoRequest& photo, PhotoCallback callback) override { request(photo, std::move(callback)); }
    bool pump() override;

    bool startLiveView(const PhotoRequest& photo, std::function<void(const CameraFrame&)> frames,
                       PhotoCallback done) override;
    void shutter() override;
    void cancelLiveView() override;
    bool liveViewOpen() const override { return liveOpen_; }
    // A frame the camera sees: offered to the live view on the next pump.
    void feed(CameraFrame frame) { fed_.push_back(std::move(frame)); }
    // A plain frame of one colour.
    static CameraFrame frameOf(int width, int height, unsigned char r, unsigned char g, unsigned char b);

private:
    bool liveOpen_ = false;
    PhotoRequest liveRequest_;
    std::function<void(const CameraFrame&)> frames_;
    PhotoCallback done_;
    std::vector<CameraFrame> fed_;
    CameraFrame shown_;
    std::optional<PhotoResult> ended_;
};

class FakePhotoLibrary : public PhotoLibrary, public FakePhotoSource {
public:
    bool present = true;
    std::string albumDirectory;      // when set, saved pictures are really copied here
    std::vector<std::string> saved;  // every picture asked to be saved
    std::vector<std::string> imported;  // files handed over (dropped)

    bool hasAlbum() override { return present; }
    void pickPhoto(const PhotoRequest& photo, PhotoCallback callback) override { request(photo, std::move(callback)); }
    void importPhoto(const std::string& sourceFile, const PhotoRequest& photo, PhotoCallback callback) override {
        imported.push_back(sourceFile);
        imports_.start(sourceFile, photo, std::move(callback));
    }
    AlbumSaveResult saveToAlbum(const std::string& imagePath) override;
    bool pump() override { return deliver(); }
};

} // namespace engine
