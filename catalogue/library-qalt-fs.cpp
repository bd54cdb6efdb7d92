/*
 * Builds paths inside the four application directories and does the disk work on them: existence
 * tests, sorted listings, removal and copying. The directories and the platform are taken once
 * from the running app into a Config, and later calls only read it. Path building comes in two
 * forms: absolutePath gives a full disk path, while CreatePath leaves anything under the resources
 * relative to the package. The name checks look only at the text, and disk errors come back as
 * false, an empty result or a message. Listings are sorted through the natural order defined at
 * the top.
 */
#include "catalogue/library-qalt-fs.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "app/app.hpp"
#include "engine/system/regular-file.hpp"

namespace tilsora {

// a copied file is a picture or a record: anything larger is not one of them
constexpr std::size_t kMaxCopiedFileBytes = std::size_t(256) << 20;

namespace fs = std::filesystem;

namespace {

// Cuts at the last dot only, so "a.b.png" gives "a.b". A dot in first place starts no extension,
// so ".png" stays whole. The result is a view into the caller's string and must not outlive it.
std::string_view bareTitle(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// -1, 0 or 1: a's title against b's in natural order.
int naturalCompare(std::string_view a, std::string_view b) {
    // Two cursors walk both titles. They advance together over plain characters, but each skips
    // its own run of digits, so "Photo002x" and "Photo2x" line up again at the "x".
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // whole runs of digits, by value: leading zeros dropped, then the longer is larger
            std::size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            // The last digit of a run is always kept, so "000" becomes "0" and not an empty run.
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            const std::string_view da = a.substr(is, ie - is), db = b.substr(js, je - js);
            // The digits are compared as text and never converted, so a run of any length cannot
            // overflow. In "Photo2" against "Photo10" the runs "2" and "10" have sizes 1 and 2,
            // which decides it.
            if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db)) return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        const char ca = lowerAscii(a[i]), cb = lowerAscii(b[j]);
        // Compared unsigned, so that bytes from 0x80 up, as in UTF-8 letters, sort after ASCII
        // whether or not char is signed on the platform.
        if (ca != cb) return (unsigned char)ca < (unsigned char)cb ? -1 : 1;
        ++i;
        ++j;
    }
    // At most one title has characters left here, and the shorter one comes first: "Photo" before
    // "Photo2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

// The title decides first; "a.jpg" and "a.png" tie there and are settled by the whole name.
// Identical names give false both ways, which std::sort requires of its comparison.
bool naturalTitleLess(const std::string& a, const std::string& b) {
    if (const int c = naturalCompare(bareTitle(a), bareTitle(b))) return c < 0;
    return a < b;  // "Photo02" and "photo2": one fixed order all the same
}

const char* directoryKindName(DirectoryKind kind) {
    switch (kind) {
        case DirectoryKind::Documents: return "documents";
        case DirectoryKind::Temporary: return "temporary";
        case DirectoryKind::Resources: return "resources";
        case DirectoryKind::Caches: return "caches";
    }
    return "";
}

bool isPathBelowDirectory(const std::string& relative) {
    if (relative.empty()) return false;
    const fs::path p(relative);
    // On Windows a path such as "/x" has no drive and does not count as absolute, hence the
    // separate test of the first character.
    if (p.is_absolute() || relative.front() == '/') return false;
    // Whole parts are compared, so "a/../b" is refused while "a..b" passes. isSafeFileName is
    // stricter and refuses ".." anywhere.
    for (const auto& part : p)
        if (part == "..") return false;
    // Read as unsigned char, since a signed negative byte of a UTF-8 letter would fall below 0x20
    // and be refused.
    for (unsigned char c : relative)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    return true;
}

bool isSafeFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string::npos || name == ".") return false;
    // a name of blanks only is no name a player can see, nor tell from another
    if (name.find_first_not_of(' ') == std::string::npos) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

// The two callbacks keep pointers to the app's runtime and print, so the result and its copies
// must not be used after the app is gone.
QaltFs QaltFs::forApp(const App& app) {
    Config c;
    c.documents = app.system->documentsDirectory();
    c.temporary = app.system->temporaryDirectory();
    c.resources = app.system->resourcesDirectory();
    c.caches = app.system->cachesDirectory();
    c.platformName = app.system->platformName();
    c.model = app.system->model();
    c.isAndroid = app.globals.flags.isAndroid != 0;
    engine::Runtime* rt = &app.runtime;
    const std::string resources = c.resources;
    c.loadsAsImage = [rt, resources](const std::string& relative) {
        // The display is looked up at each call, so one created or dropped later is respected;
        // without a display the image counts as not loaded.
        engine::Display* d = rt->display();
        return d && d->imageSize((fs::path(resources) / relative).string()).loaded;
    };
    const Print* print = &app.print;
    c.print = [print](const std::string& line) { (*print)(line); };
    return QaltFs(std::move(c));
}

const std::string& QaltFs::directoryPath(DirectoryKind kind) const {
    switch (kind) {
        case DirectoryKind::Documents: return c_.documents;
        case DirectoryKind::Temporary: return c_.temporary;
        case DirectoryKind::Resources: return c_.resources;
        case DirectoryKind::Caches: return c_.caches;
    }
    return c_.documents;
}

std::optional<DirectoryKind> QaltFs::directoryKindFrom(const std::string& s) const {
    // The empty test keeps an empty string from matching a directory whose path is not set. If two
    // kinds share a path, the earlier in this list wins.
    for (DirectoryKind k : {DirectoryKind::Documents, DirectoryKind::Temporary, DirectoryKind::Resources, DirectoryKind::Caches})
        if (s == directoryKindName(k) || (!s.empty() && s == directoryPath(k))) return k;
    return std::nullopt;
}

std::string QaltFs::directoryFor(const std::string& s) const {
    const auto k = directoryKindFrom(s);
    return k ? directoryPath(*k) : std::string();
}

std::string QaltFs::separator() const {
    // Only the desktop simulator on Windows joins paths with a backslash.
    const std::string& p = c_.platformName;
    return (p == "Win" || p.rfind("Windows", 0) == 0) ? "\\" : "/";
}

std::string QaltFs::fileKind(const std::string& name) { return name.size() >= 3 ? name.substr(name.size() - 3) : name; }

std::string QaltFs::absolutePath(const std::string& name, DirectoryKind directory) const {
    const std::string& dir = directoryPath(directory);
    // An unset directory gives an empty path instead of "/name" at the root of the file system;
    // doesFileExist and copyFile test for that.
    if (dir.empty()) return {};
    return dir + "/" + name;
}

bool QaltFs::doesFileExist(const std::string& name, DirectoryKind directory) const {
    if (directory == DirectoryKind::Resources) {
        bool android;
        if (c_.isAndroid) {
            android = *c_.isAndroid;
        } else {
            if (c_.print) c_.print("qalt-fs: Warning - qalt-device is missing. Continuing without it.");
            // Without the flag the model decides: names starting with "iP", such as iPhone and
            // iPad, are not Android, and everything else is treated as Android, a desktop
            // included.
            android = c_.model.rfind("iP", 0) != 0;
        }
        const std::string kind = fileKind(name);
        static const char* const packed[] = {"png", "jpg", "ttf", "html", "htm", "3gp", "m4v", "mp4"};
        bool isPacked = false;
        for (const char* p : packed) isPacked = isPacked || kind == p;
        if (android && isPacked) {
            // Packed files cannot be opened by path there: images are tried by loading.
            if (kind == "jpg" || kind == "png") return c_.loadsAsImage && c_.loadsAsImage(name);
            return false;
        }
    }
    const std::string path = absolutePath(name, directory);
    if (path.empty()) return false;
    return engine::regularFileOpens(path);
}

namespace {
// The resources become an empty base, so CreatePath with the pieces "images" and "a.png" gives
// "images/a.png", relative to the package. Code that needs the disk path has to add the directory
// itself.
std::string baseString(const QaltFs& q, const QaltFs::Base& base) {
    if (const auto* k = std::get_if<DirectoryKind>(&base))
        return *k == DirectoryKind::Resources ? std::string() : q.directoryPath(*k);
    return std::get<std::string>(base);
}
}  // namespace

std::string QaltFs::CreatePath(const Base& base, const std::vector<std::string>& pieces) const {
    const std::string sep = separator();
    std::string out = baseString(*this, base);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i == 0 && out.empty())
            out = pieces[i];
        else
            out += sep + pieces[i];
    }
    return out;
}

std::string QaltFs::CreatePathFromList(const Base& base, const std::vector<std::string>& list) const {
    const std::string sep = separator();
    std::string out = baseString(*this, base);
    for (const auto& piece : list) out += sep + piece;
    return out;
}

std::vector<std::string> QaltFs::RetrieveContentListInDirectory(const std::string& path, bool skipDirectories,
                                                                bool skipFiles, bool includeAt,
                                                                const std::string& extension) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(path, ec), end;
    if (ec) return out;
    for (; it != end; it.increment(ec)) {
        // A failure midway ends the walk, and the names gathered so far are still returned.
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        if (!includeAt && name.find('@') != std::string::npos) continue;
        std::error_code kindError;
        // The entry has its own error code, so one that cannot be examined is skipped without
        // ending the walk. Links are followed here: a link to a directory counts as a directory.
        const auto status = it->status(kindError);
        if (kindError) continue;
        if (fs::is_directory(status)) {
            if (!skipDirectories) out.push_back(name);
        } else if (fs::is_regular_file(status)) {
            if (skipFiles) continue;
            // The extension is given without its dot: "jpg" can match, the four characters of
            // ".jpg" never do.
            if (!extension.empty() && fileKind(name) != extension) continue;
            out.push_back(name);
        }
    }
    std::sort(out.begin(), out.end(), naturalTitleLess);
    return out;
}

std::vector<std::string> QaltFs::ReturnListOfFilesWithName(const std::string& name, const std::vector<std::string>& files,
                                                          int ignore) {
    std::vector<std::string> out;
    for (const auto& f : files) {
        // Skips names shorter than the cut, whose size would otherwise wrap around below. With
        // ignore 6, "Cats01.jpg" has 10 characters and is compared by its first 4, "Cats".
        if (ignore < 0 || std::size_t(ignore) > f.size()) continue;
        if (f.compare(0, f.size() - std::size_t(ignore), name) == 0 && f.size() - std::size_t(ignore) == name.size())
            out.push_back(f);
    }
    return out;
}

bool QaltFs::RemoveFile(const std::string& path) {
    std::error_code ec;
    // Needed because fs::remove would also delete an empty directory. A file that does not exist
    // gives false as well.
    if (fs::is_directory(path, ec)) return false;
    return fs::remove(path, ec) && !ec;
}

// Deletes depth first and stops at the first failure, so whatever was removed before it stays
// gone. A bare directory kind without pieces removes that application directory itself.
std::pair<bool, std::string> QaltFs::RemoveDirectoryWithFiles(const Base& base, const std::vector<std::string>& pieces) const {
    std::string dir;
    if (!pieces.empty()) {
        if (!std::holds_alternative<DirectoryKind>(base)) return {false, "The first arg must be a system directory value"};
        dir = CreatePath(base, pieces);
        // CreatePath left this path relative to the package, so the real directory goes in front
        // before the disk is touched.
        if (std::get<DirectoryKind>(base) == DirectoryKind::Resources) dir = c_.resources + "/" + dir;
    } else {
        dir = std::holds_alternative<DirectoryKind>(base) ? directoryPath(std::get<DirectoryKind>(base))
                                                          : std::get<std::string>(base);
    }
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return {false, ec.message()};
    // The entries are gathered before anything is deleted, because it is unspecified whether an
    // iterator still sees changes made to its directory during the walk.
    std::vector<fs::path> entries;
    for (; it != end; it.increment(ec)) {
        if (ec) return {false, ec.message()};
        entries.push_back(it->path());
    }
    for (const auto& p : entries) {
        std::error_code kindError;
        // Links are not followed here: a link to a directory is removed as a link, and its target
        // keeps its contents.
        if (fs::is_directory(fs::symlink_status(p, kindError))) {
            auto r = RemoveDirectoryWithFiles(p.string());
            if (!r.first) return r;
        } else if (!fs::remove(p, kindError)) {
            // A false result without an error code means the entry was already gone, which is also
            // reported as a failure.
            return {false, kindError ? kindError.message() : "could not remove " + p.string()};
        }
    }
    if (!fs::remove(dir, ec) || ec) return {false, ec ? ec.message() : "could not remove " + dir};
    return {true, ""};
}

bool QaltFs::copyFile(const std::string& sourceName, DirectoryKind sourceDir, const std::string& targetName,
                      DirectoryKind targetDir) const {
    const std::string from = absolutePath(sourceName, sourceDir), to = absolutePath(targetName, targetDir);
    if (from.empty() || to.empty()) return false;
    // The source is read whole before the target is opened, as opening truncates it. A source that
    // is unreadable, empty or over the size limit thus leaves an existing target as it was.
    const engine::FileRead read = engine::readRegularFile(from, kMaxCopiedFileBytes);
    if (!read.ok() || read.bytes.empty()) return false;
    const std::string& bytes = read.bytes;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace tilsora
