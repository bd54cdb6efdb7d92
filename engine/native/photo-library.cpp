#include "engine/native/photo-library.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

std::vector<std::string> fileChooserArgv(const std::string& tool, const std::string& title,
                                         const std::string& startDirectory) {
    if (tool == "kdialog")
        return {"kdialog", "--title", title, "--getopenfilename", startDirectory + "/",
                "*.jpg *.jpeg *.JPG *.JPEG *.png *.PNG|Photos"};
    return {"zenity", "--file-selection", "--title=" + title,
            "--filename=" + startDirectory + "/",
            "--file-filter=Photos | *.jpg *.jpeg *.JPG *.JPEG *.png *.PNG"};
}

bool isPhotoFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = in.gcount();
    const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (got >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return true;
    return got == 8 && std::memcmp(head, png, 8) == 0;
}

bool copyFileWhole(const std::string& source, const std::string& destination, std::string* error) {
    const std::string temporary = destination + ".part-" + std::to_string(::getpid());
    std::error_code ec;
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temporary, destination, ec);
    if (ec) {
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
        if (ec != std::errc::file_exists) {
            result.error = "cannot save " + target.string() + ": " + ec.message();
            return result;
        }
    }
    result.error = "no free name in " + folder;
    return result;
}

DesktopPhotoLibrary::DesktopPhotoLibrary(DesktopPhotoConfig config) : config_(std::move(config)) {
    if (config_.homeDirectory.empty()) {
        const char* home = std::getenv("HOME");
        config_.homeDirectory = home && *home ? home : "/tmp";
    }
}

DesktopPhotoLibrary::~DesktopPhotoLibrary() {
    if (pick_ && pick_->chooser) pick_->chooser->terminateOnDestroy = true;  // no chooser outlives the game
}

bool DesktopPhotoLibrary::hasAlbum() const {
    return findOnPath("zenity", config_.searchPath) || findOnPath("kdialog", config_.searchPath);
}

std::string DesktopPhotoLibrary::picturesDirectory() {
    if (!pictures_.empty()) return pictures_;
    if (!config_.picturesDirectory.empty()) return pictures_ = config_.picturesDirectory;
    pictures_ = config_.homeDirectory + "/Pictures";
    if (auto child = ChildProcess::spawn({"xdg-user-dir", "PICTURES"}, config_.searchPath, true)) {
        if (child->wait(2000) && child->exitCode() == 0) {
            std::string dir = child->output();
            while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
            // The tool answers with the home folder itself when no pictures folder is set.
            if (!dir.empty() && dir.front() == '/' && fs::path(dir) != fs::path(config_.homeDirectory) &&
                dir.find('\n') == std::string::npos)
                pictures_ = dir;
        } else {
            child->terminate();
        }
    }
    return pictures_;
}

void DesktopPhotoLibrary::pickPhoto(const std::string& destinationFile, PhotoCallback callback) {
    if (pick_) {
        diagnose(config_.diagnostic, "album: a photo is being chosen already");
        failed_.push_back(std::move(callback));
        return;
    }
    std::string tool;
    if (findOnPath("zenity", config_.searchPath)) tool = "zenity";
    else if (findOnPath("kdialog", config_.searchPath)) tool = "kdialog";
    if (tool.empty()) {
        diagnose(config_.diagnostic, "album: no file chooser (zenity or kdialog)");
        failed_.push_back(std::move(callback));
        return;
    }
    std::string error;
    auto chooser = ChildProcess::spawn(fileChooserArgv(tool, config_.chooserTitle, picturesDirectory()),
                                       config_.searchPath, true, &error);
    if (!chooser) {
        diagnose(config_.diagnostic, "album: " + error);
        failed_.push_back(std::move(callback));
        return;
    }
    pick_ = std::make_unique<Pick>(Pick{std::move(chooser), destinationFile, std::move(callback)});
}

AlbumSaveResult DesktopPhotoLibrary::saveToAlbum(const std::string& imagePath) {
    AlbumSaveResult result = saveIntoFolder(imagePath, picturesDirectory());
    if (!result.ok) diagnose(config_.diagnostic, "album: " + result.error);
    return result;
}

bool DesktopPhotoLibrary::pump() {
    std::vector<std::function<void()>> due;
    for (auto& callback : failed_)
        due.push_back([callback = std::move(callback)] {
            if (callback) callback(false);
        });
    failed_.clear();

    if (pick_ && pick_->chooser->poll()) {
        std::unique_ptr<Pick> pick = std::move(pick_);
        bool delivered = false;
        std::string chosen = pick->chooser->output();
        while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
        if (pick->chooser->exitCode() == 0 && !chosen.empty()) {
            std::error_code ec;
            std::string error;
            if (!fs::is_regular_file(chosen, ec) || !isPhotoFile(chosen))
                diagnose(config_.diagnostic, "album: not a JPEG or PNG photo: " + chosen);
            else if (!copyFileWhole(chosen, pick->destination, &error))
                diagnose(config_.diagnostic, "album: " + error);
            else
                delivered = true;
        }
        due.push_back([callback = std::move(pick->callback), delivered] {
            if (callback) callback(delivered);
        });
    }
    for (auto& deliver : due) deliver();
    return !due.empty();
}

} // namespace engine
