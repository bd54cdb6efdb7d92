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

// Shared by the camera and album doubles: hands photoFile (if any) to each request.
class FakePhotoSource {
public:
    std::string photoFile;  // the photo delivered; empty = the player cancels
    std::vector<std::string> requestedDestinations;

protected:
    void request(const std::string& destination, PhotoCallback callback);
    bool deliver();

private:
    struct Request {
        std::string destination;
        PhotoCallback callback;
    };
    std::vector<Request> pending_;
};

class FakeCamera : public Camera, public FakePhotoSource {
public:
    bool present = true;
    bool hasCamera() const override { return present; }
    void capture(const std::string& destinationFile, PhotoCallback callback) override {
        request(destinationFile, std::move(callback));
    }
    bool pump() override { return deliver(); }
};

class FakePhotoLibrary : public PhotoLibrary, public FakePhotoSource {
public:
    bool present = true;
    std::string albumDirectory;      // when set, saved pictures are really copied here
    std::vector<std::string> saved;  // every picture asked to be saved

    bool hasAlbum() const override { return present; }
    void pickPhoto(const std::string& destinationFile, PhotoCallback callback) override {
        request(destinationFile, std::move(callback));
    }
    AlbumSaveResult saveToAlbum(const std::string& imagePath) override;
    bool pump() override { return deliver(); }
};

} // namespace engine
