#pragma once
// The photo album: choosing a photo from it and saving a picture into it. On the desktop
// the album is the XDG pictures folder and choosing goes through the desktop's own file
// chooser: the desktop portal's where one answers, else zenity or kdialog run as a child
// process; both are polled by pump() so the event thread never waits. The chosen picture
// is converted on a worker (photo-import) into the delivered JPEG.
#include <memory>
#include <string>
#include <vector>

#include "engine/native/camera.hpp"
#include "engine/native/photo-import.hpp"
#include "engine/native/portal-chooser.hpp"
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
    virtual bool hasAlbum() = 0;
    // Lets the player choose a picture and delivers it as request asks (photo-import).
    // The callback runs from pump(), once, with the outcome: a cancelled chooser, a file
    // that is no picture or too large leave the destination untouched. A second pick
    // while one is open fails at once (on the next pump).
    virtual void pickPhoto(const PhotoRequest& request, PhotoCallback callback) = 0;
    // Delivers a picture the player handed over some other way (a file dropped on the
    // window) exactly as if it had been chosen.
    virtual void importPhoto(const std::string& sourceFile, const PhotoRequest& request, PhotoCallback callback) = 0;
    // Copies the picture into the album under a name not yet taken.
    virtual AlbumSaveResult saveToAlbum(const std::string& imagePath) = 0;
    virtual bool pump() = 0;
    // A picture is being converted: pump() is worth calling every frame.
    virtual bool busy() const { return false; }
};

struct DesktopPhotoConfig {
    std::string searchPath = defaultSearchPath();
    std::string homeDirectory;      // empty: $HOME, else the user database's
    // Where user-dirs.dirs lies; empty: $XDG_CONFIG_HOME (or ~/.config) when the home is
    // the process's own, HOME/.config when homeDirectory is given.
    std::string configDirectory;
    std::string picturesDirectory;  // empty: XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures
    std::string chooserTitle = "Choose a photo";
    // The session bus of the desktop portal; empty: $DBUS_SESSION_BUS_ADDRESS. "none"
    // never asks a portal.
    std::string busAddress;
    DiagnosticSink diagnostic;
};

class DesktopPhotoLibrary : public PhotoLibrary {
public:
    explicit DesktopPhotoLibrary(DesktopPhotoConfig config = {});
    ~DesktopPhotoLibrary() override;
    bool hasAlbum() override;
    void pickPhoto(const PhotoRequest& request, PhotoCallback callback) override;
    void importPhoto(const std::string& sourceFile, const PhotoRequest& request, PhotoCallback callback) override;
    AlbumSaveResult saveToAlbum(const std::string& imagePath) override;
    bool pump() override;
    bool busy() const override { return imports_.busy(); }
    // The folder saveToAlbum writes to (resolved once).
    std::string picturesDirectory();

private:
    struct Pick {
        std::unique_ptr<ChildProcess> chooser;  // null while the portal's chooser is open
        PhotoRequest request;
        PhotoCallback callback;
    };
    bool startTool(Pick& pick);
    std::string chooserTool() const;
    void fail(PhotoCallback callback, PhotoStatus status, const std::string& why);

    DesktopPhotoConfig config_;
    std::string pictures_;
    std::unique_ptr<PortalFileChooser> portal_;
    std::unique_ptr<Pick> pick_;
    std::vector<std::pair<PhotoCallback, PhotoResult>> failed_;
    PhotoImports imports_;
};

// The picture files offered: the types SDL_image reads, as MIME types and as patterns.
const ChooserFilter& pictureFilter();
std::string pictureGlobs();

// The chooser's argv for "zenity" or "kdialog".
std::vector<std::string> fileChooserArgv(const std::string& tool, const std::string& title,
                                         const std::string& startDirectory);
// Copies through a temporary file and a rename, so destination is whole or untouched.
bool copyFileWhole(const std::string& source, const std::string& destination, std::string* error = nullptr);
// Copies source into folder (created when missing) as its own name, or name-1, name-2...
AlbumSaveResult saveIntoFolder(const std::string& source, const std::string& folder);

} // namespace engine
