#pragma once
// Small file-system helpers whose failures come back as results, never as exceptions.
#include <string>
#include <vector>

namespace engine {

struct FsResult {
    bool ok = false;
    std::string error;  // empty when ok
    explicit operator bool() const { return ok; }
};

struct DirectoryListing {
    bool ok = false;
    std::vector<std::string> names;  // entry names (no path), sorted
    std::string error;
};

// Creates the directory and any missing parents; an existing directory is success.
FsResult createDirectory(const std::string& path);
bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);
DirectoryListing listDirectory(const std::string& path);
// Removes a file or an empty directory; with recursive, a whole tree. A missing path is
// an error (so a caller learns that nothing was there).
FsResult removePath(const std::string& path, bool recursive = false);

} // namespace engine
