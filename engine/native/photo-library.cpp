/*
 * Lets the player choose a picture and stores pictures in the desktop's pictures folder. A pick
 * goes first to the portal and, where that does not open, to a zenity or kdialog child process;
 * pickPhoto only opens the chooser, and pump must be called repeatedly to notice its end. A chosen
 * file then passes through importPhoto to the import workers, whose callbacks also run from pump.
 * At most one pick is open at a time, held in pick_, and its null or set chooser tells pump
 * whether to poll the portal or the child. Saving runs at once on the caller's thread.
 */
#include "engine/native/photo-library.hpp"

#include <fstream>
#include <sstream>

#include "engine/system/base-directories.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

// These MIME types go to the portal, while the command-line tools get pictureGlobs; a new format
// has to be added to both to be offered either way.
const ChooserFilter& pictureFilter() {
    static const ChooserFilter filter{"Pictures",
                                      {"image/jpeg", "image/png", "image/webp", "image/bmp", "image/tiff",
                                       "image/gif", "image/x-tga", "image/x-portable-anymap", "image/x-pcx",
                                       "image/x-xpixmap"}};
    return filter;
}

// Builds one space-separated list with each extension in both cases, "*.jpg *.JPG *.jpeg *.JPEG"
// and so on.
std::string pictureGlobs() {
    std::string globs;
    for (const char* ext : {"jpg", "jpeg", "png", "webp", "bmp", "tif", "tiff", "gif", "tga", "pnm", "ppm", "pgm",
                            "pcx", "xpm"}) {
        std::string upper = ext;
        // Shifts by the distance between 'a' and 'A', so the extensions above must consist of
        // lowercase letters only; a digit would turn into another character.
        for (char& c : upper) c = char(c - 'a' + 'A');
        globs += (globs.empty() ? "*." : " *.") + std::string(ext) + " *." + upper;
    }
    return globs;
}

// The slash after startDirectory marks it as the folder to open in, not as a file to preselect.
// The two tools want the filter in opposite order: kdialog takes the patterns before the name,
// zenity the name before the patterns.
std::vector<std::string> fileChooserArgv(const std::string& tool, const std::string& title,
                                         const std::string& startDirectory) {
    if (tool == "kdialog")
        return {"kdialog", "--title", title, "--getopenfilename", startDirectory + "/", pictureGlobs() + "|Pictures"};
    return {"zenity", "--file-selection", "--title=" + title, "--filename=" + startDirectory + "/",
            "--file-filter=Pictures | " + pictureGlobs()};
}

bool copyFileWhole(const std::string& source, const std::string& destination, std::string* error) {
    // Lies in the destination's own folder because a rename cannot cross file systems.
    const std::string temporary = destination + ".part-" + std::to_string(::getpid());
    std::error_code ec;
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temporary, destination, ec);
    if (ec) {
        // A separate code for the clean-up, so that ec still holds the original failure for the
        // message below.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        if (error) *error = "cannot copy " + source + " to " + destination + ": " + ec.message();
        return false;
    }
    return true;
}

AlbumSaveResult saveIntoFolder(const std::string& source, const std::string& folder) {
    AlbumSaveResult result;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        result.error = "no picture at " + source;
        return result;
    }
    fs::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot create " + folder + ": " + ec.message();
        return result;
    }
    // The number goes between stem and extension: with photo.jpg taken the next tries are
    // photo-1.jpg and photo-2.jpg, up to photo-9999.jpg.
    const fs::path name = fs::path(source).filename();
    const std::string stem = name.stem().string(), ext = name.extension().string();
    for (int n = 0; n < 10000; ++n) {
        const fs::path target = fs::path(folder) / (n == 0 ? name.string() : stem + "-" + std::to_string(n) + ext);
        // copy_file without overwrite fails on a taken name: no earlier picture is lost.
        ec.clear();
        if (fs::copy_file(source, target, fs::copy_options::none, ec)) {
            result.ok = true;
            result.path = target.string();
            return result;
        }
        // Only a taken name is worth another try; a full disk or a missing permission would fail
        // the same way for each number.
        if (ec != std::errc::file_exists) {
            result.error = "cannot save " + target.string() + ": " + ec.message();
            return result;
        }
    }
    result.error = "no free name in " + folder;
    return result;
}

DesktopPhotoLibrary::DesktopPhotoLibrary(DesktopPhotoConfig config) : config_(std::move(config)) {
    const EnvironmentLookup env = processEnvironment();
    // The environment's config folder counts only when the home also comes from the environment.
    // With homeDirectory given as /tmp/h and no configDirectory, the result is /tmp/h/.config
    // whatever XDG_CONFIG_HOME says.
    if (config_.homeDirectory.empty()) {
        config_.homeDirectory = homeDirectory(env);
        if (config_.configDirectory.empty()) config_.configDirectory = baseDirectory(env, "XDG_CONFIG_HOME", config_.homeDirectory, ".config");
    }
    if (config_.configDirectory.empty()) config_.configDirectory = config_.homeDirectory + "/.config";
}

// Callbacks of an open pick or of queued failures are dropped without being called.
DesktopPhotoLibrary::~DesktopPhotoLibrary() {
    if (pick_ && pick_->chooser) pick_->chooser->terminateOnDestroy = true;  // no chooser outlives the game
}

std::string DesktopPhotoLibrary::chooserTool() const {
    if (findOnPath("zenity", config_.searchPath)) return "zenity";
    if (findOnPath("kdialog", config_.searchPath)) return "kdialog";
    return {};
}

bool DesktopPhotoLibrary::hasAlbum() {
    if (!chooserTool().empty()) return true;
    if (config_.busAddress == "none") return false;
    if (!portal_) portal_ = std::make_unique<PortalFileChooser>(config_.busAddress, config_.diagnostic);
    return portal_->available();
}

// The answer is kept in pictures_, so a later change to user-dirs.dirs is not noticed by this
// object.
std::string DesktopPhotoLibrary::picturesDirectory() {
    if (!pictures_.empty()) return pictures_;
    if (!config_.picturesDirectory.empty()) return pictures_ = config_.picturesDirectory;
    pictures_ = config_.homeDirectory + "/Pictures";
    // the desktop's own list of user folders, as its tools write it
    std::ifstream in(config_.configDirectory + "/user-dirs.dirs", std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (auto dir = userDirectory(text.str(), "XDG_PICTURES_DIR", config_.homeDirectory)) pictures_ = *dir;
    }
    return pictures_;
}

// Queues the callback for the next pump instead of calling it here, so pickPhoto never calls back
// into its caller.
void DesktopPhotoLibrary::fail(PhotoCallback callback, PhotoStatus status, const std::string& why) {
    diagnose(config_.diagnostic, "album: " + why);
    failed_.push_back({std::move(callback), PhotoResult{status, why}});
}

bool DesktopPhotoLibrary::startTool(Pick& pick) {
    const std::string tool = chooserTool();
    if (tool.empty()) return false;
    std::string error;
    pick.chooser = ChildProcess::spawn(fileChooserArgv(tool, config_.chooserTitle, picturesDirectory()),
                                       config_.searchPath, true, &error);
    if (!pick.chooser) diagnose(config_.diagnostic, "album: " + error);
    return pick.chooser != nullptr;
}

void DesktopPhotoLibrary::pickPhoto(const PhotoRequest& request, PhotoCallback callback) {
    if (pick_) return fail(std::move(callback), PhotoStatus::Failed, "a photo is being chosen already");
    // Stored in pick_ only once a chooser is really open; until then a failure takes the callback
    // back out of it.
    auto pick = std::make_unique<Pick>(Pick{nullptr, request, std::move(callback)});
    // The desktop's own chooser first; the tools where no portal answers.
    if (config_.busAddress != "none") {
        if (!portal_) portal_ = std::make_unique<PortalFileChooser>(config_.busAddress, config_.diagnostic);
        if (portal_->open(config_.chooserTitle, pictureFilter())) {
            pick_ = std::move(pick);
            return;
        }
    }
    if (!startTool(*pick))
        return fail(std::move(pick->callback), PhotoStatus::Unavailable, "no file chooser (portal, zenity or kdialog)");
    pick_ = std::move(pick);
}

void DesktopPhotoLibrary::importPhoto(const std::string& sourceFile, const PhotoRequest& request,
                                      PhotoCallback callback) {
    // Copied into the callback so that it needs no pointer to this object.
    DiagnosticSink diagnostic = config_.diagnostic;
    imports_.start(sourceFile, request, [diagnostic, callback = std::move(callback)](const PhotoResult& r) {
        if (!r.delivered()) diagnose(diagnostic, "album: " + r.detail);
        if (callback) callback(r);
    });
}

AlbumSaveResult DesktopPhotoLibrary::saveToAlbum(const std::string& imagePath) {
    AlbumSaveResult result = saveIntoFolder(imagePath, picturesDirectory());
    if (!result.ok) diagnose(config_.diagnostic, "album: " + result.error);
    return result;
}

bool DesktopPhotoLibrary::pump() {
    bool any = false;
    std::vector<std::pair<PhotoCallback, PhotoResult>> due;
    // Taken out first: a failure queued by a callback during this pump waits for the next one.
    due.swap(failed_);

    if (pick_ && !pick_->chooser && portal_) {
        switch (portal_->poll()) {
            case PortalFileChooser::State::Chosen: {
                // pick_ is emptied before any callback runs, so a callback may open a new pick.
                std::unique_ptr<Pick> pick = std::move(pick_);
                importPhoto(portal_->chosenPath(), pick->request, std::move(pick->callback));
                any = true;
                break;
            }
            case PortalFileChooser::State::Cancelled:
                due.push_back({std::move(pick_->callback), PhotoResult{PhotoStatus::Cancelled, "cancelled"}});
                pick_.reset();
                break;
            case PortalFileChooser::State::Failed:
                // A portal without a working chooser: the tools take over.
                any = true;
                // On success the pick now has a chooser, and the next pump polls that child
                // instead of the portal.
                if (!startTool(*pick_)) {
                    due.push_back({std::move(pick_->callback),
                                   PhotoResult{PhotoStatus::Unavailable, "the portal's chooser failed"}});
                    pick_.reset();
                }
                break;
            default: break;
        }
    } else if (pick_ && pick_->chooser && pick_->chooser->poll()) {
        std::unique_ptr<Pick> pick = std::move(pick_);
        // The tool prints the path with a line end, which is stripped. A non-zero exit, an empty
        // output or a line break left inside the path counts as cancelled.
        std::string chosen = pick->chooser->output();
        while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
        if (pick->chooser->exitCode() == 0 && !chosen.empty() && chosen.find('\n') == std::string::npos)
            importPhoto(chosen, pick->request, std::move(pick->callback));
        else
            due.push_back({std::move(pick->callback), PhotoResult{PhotoStatus::Cancelled, "cancelled"}});
        any = true;
    }
    // The call stands left of ||, since with any already true it would otherwise be skipped and
    // finished imports would wait.
    any = imports_.pump() || any;
    for (auto& [callback, result] : due)
        if (callback) callback(result);
    return any || !due.empty();
}

} // namespace engine
