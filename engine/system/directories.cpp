/*
 * Wraps std::filesystem through its error_code overloads, turning failures into a message in the
 * result or, for the yes-or-no queries, into false. The functions share no state, and the queries
 * follow symbolic links, whereas removal looks at the link itself.
 */
#include "engine/system/directories.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {
FsResult failure(const std::string& what, const std::string& path, const std::error_code& ec) {
    return {false, what + " " + path + ": " + ec.message()};
}
} // namespace

FsResult createDirectory(const std::string& path) {
    if (path.empty()) return {false, "create directory: empty path"};
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return failure("create directory", path, ec);
    // Asked separately so that success means a directory stands at the path.
    if (!fs::is_directory(path, ec)) return {false, "create directory " + path + ": not a directory"};
    return {true, {}};
}

bool pathExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

DirectoryListing listDirectory(const std::string& path) {
    DirectoryListing listing;
    std::error_code ec;
    fs::directory_iterator it(path, ec), end;
    if (ec) {
        listing.error = "list " + path + ": " + ec.message();
        return listing;
    }
    // A failed increment also turns the iterator into the end one, so the check of ec after the
    // loop is what tells a failure from a finished listing. Names gathered until then are dropped
    // rather than returned as a partial list.
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        listing.names.push_back(it->path().filename().string());
    }
    if (ec) {
        listing.names.clear();
        listing.error = "list " + path + ": " + ec.message();
        return listing;
    }
    std::sort(listing.names.begin(), listing.names.end());
    listing.ok = true;
    return listing;
}

FsResult removePath(const std::string& path, bool recursive) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as present
    // and can be removed.
    if (path.empty() || !fs::exists(fs::symlink_status(path, ec)))
        return {false, "remove " + path + ": no such file or directory"};
    if (recursive) fs::remove_all(path, ec);
    else fs::remove(path, ec);
    if (ec) return failure("remove", path, ec);
    return {true, {}};
}

} // namespace engine
