#pragma once
// The photo album: choosing a photo from it and saving a picture into it. On the desktop
// the album is the XDG pictures folder and choosing goes through a file chooser (zenity
// or kdialog) run as a child process, polled by pump() so the event thread never waits.
#include <memory>
#include <string>
#include <vector>

#include "engine/native/camera.hpp"
#include "engine/native/process.hpp"
#include "engine/system/diagnostic.hpp"

namespace engine {

struct AlbumSaveResult {
    bool ok = false;
    std::string path;  // where the picture was stored
    std::string error;
};

class PhotoLibrary {
public:
    virtual ~PhotoLibrary() = default;
    virtual bool hasAlbum() const = 0;
    // Lets the player choose a JPEG or PNG photo and copies it to destinationFile. The
    // callback runs from pump(), once, with false when the player cancelled or the file
    // was no photo. A second pick while one is open fails at once (on the next pump).
    virtual void pickPhoto(const std::string& destinationFile, PhotoCallback callback) = 0;
    // Copies the picture into the album under a name not yet taken.
    virtual AlbumSaveResult saveToAlbum(const std::string& imagePath) = 0;
    virtual bool pump() = 0;
};

struct DesktopPhotoConfig {
    std::string searchPath = defaultSearchPath();
    std::string homeDirectory;      // empty: $HOME
    std::string picturesDirectory;  // empty: xdg-user-dir PICTURES, else ~/Pictures
    std::string chooserTitle = "Choose a photo";
    DiagnosticSink diagnostic;
};

class DesktopPhotoLibrary : public PhotoLibrary {
public:
    explicit DesktopPhotoLibrary(DesktopPhotoConfig config = {});
    ~DesktopPhotoLibrary() override;
    bool hasAlbum() const override;
    void pickPhoto(const std::string& destinationFile, PhotoCallback callback) override;
    AlbumSaveResult saveToAlbum(const std::string& imagePath) override;
    bool pump() override;
    // The folder saveToAlbum writes to (resolved once).
    std::string picturesDirectory();

private:
    struct Pick {
        std::unique_ptr<ChildProcess> chooser;
        std::string destination;
        PhotoCallback callback;
    };
    DesktopPhotoConfig config_;
    std::string pictures_;
    std::unique_ptr<Pick> pick_;
    std::vector<PhotoCallback> failed_;
};

// The chooser's argv for "zenity" or "kdialog".
std::vector<std::string> fileChooserArgv(const std::string& tool, const std::string& title,
                                         const std::string& startDirectory);
// True when the file starts like a JPEG or a PNG (the content decides, not the name).
bool isPhotoFile(const std::string& path);
// Copies through a temporary file and a rename, so destination is whole or untouched.
bool copyFileWhole(const std::string& source, const std::string& destination, std::string* error = nullptr);
// Copies source into folder (created when missing) as its own name, or name-1, name-2...
AlbumSaveResult saveIntoFolder(const std::string& source, const std::string& folder);

} // namespace engine
