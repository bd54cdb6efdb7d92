#pragma once
// File operations the catalogue scenes share: paths inside the application's directories,
// existence tests, directory listings with filters, removal and copying. Nothing is
// thrown; results are booleans, strings or lists. The object only holds where the
// directories are and what platform this is, so every call stands on its own.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tilsora {

struct App;

// The four application directories; only these count as a directory kind.
enum class DirectoryKind { Documents, Temporary, Resources, Caches };

// The name a directory kind travels under in scene parameters and records
// ("documents", "temporary", "resources", "caches").
const char* directoryKindName(DirectoryKind kind);

// A relative path that stays below the directory it is joined to: not empty, not
// absolute, no ".." part, no backslash and no control characters.
bool isPathBelowDirectory(const std::string& relative);

// A picture title or file name used as one path piece: no separators, no "..", not "." nor
// blanks only, no control characters, at most 128 bytes.
bool isSafeFileName(const std::string& name);

// Natural order of file names by their titles (the name without its extension): runs of
// digits compare by their value ("Photo2" before "Photo10"), letters without regard to case;
// names equal that way keep a fixed order by their bytes.
bool naturalTitleLess(const std::string& a, const std::string& b);

class QaltFs {
public:
    struct Config {
        std::string documents, temporary, resources, caches;
        std::string platformName = "Linux";
        std::string model;
        // The device's Android flag; absent when the device module could not be had.
        std::optional<bool> isAndroid;
        // Loads a packaged image by its path relative to the package and tells whether an
        // image resulted (the Android existence test); may be empty.
        std::function<bool(const std::string&)> loadsAsImage;
        // The diagnostics print.
        std::function<void(const std::string&)> print;
    };
    explicit QaltFs(Config config) : c_(std::move(config)) {}
    // Directories, platform and device of a started game.
    static QaltFs forApp(const App& app);

    const std::string& directoryPath(DirectoryKind kind) const;
    // "documents" / "resources" / ... or the absolute path of one of the directories.
    std::optional<DirectoryKind> directoryKindFrom(const std::string& nameOrPath) const;
    // The directory's path for a name or path as directoryKindFrom takes it; empty when none.
    std::string directoryFor(const std::string& nameOrPath) const;

    // "\" on the desktop simulator of Windows, "/" everywhere else.
    std::string separator() const;

    bool doesFileExist(const std::string& name, DirectoryKind directory) const;

    using Base = std::variant<DirectoryKind, std::string>;
    // Piece form: separator plus each piece; the first piece replaces an empty base.
    std::string CreatePath(const Base& base, const std::vector<std::string>& pieces = {}) const;
    // List form: separator plus every element, also after an empty base.
    std::string CreatePathFromList(const Base& base, const std::vector<std::string>& list) const;

    static bool isSystemDirectory(const std::variant<DirectoryKind, std::string, double, bool, std::nullptr_t>& value) {
        return std::holds_alternative<DirectoryKind>(value);
    }

    // Bare entry names in natural order of their titles (see naturalTitleLess), not the file
    // system's, which on Linux is a hash order; "." names never, "@" names only when asked,
    // the extension filter (three letters) applies to files only. A missing directory
    // lists nothing.
    static std::vector<std::string> RetrieveContentListInDirectory(const std::string& path, bool skipDirectories = false,
                                                                  bool skipFiles = false, bool includeAt = false,
                                                                  const std::string& extension = "");
    // Entries equal to name once their last `ignore` characters are dropped.
    static std::vector<std::string> ReturnListOfFilesWithName(const std::string& name,
                                                              const std::vector<std::string>& files, int ignore = 0);
    // Elements first..last, counted from 1; a negative last counts from the end.
    template <class T>
    static std::vector<T> subArray(const std::vector<T>& list, long first = 1, std::optional<long> last = std::nullopt) {
        const long n = long(list.size());
        long l = last.value_or(n);
        if (l < 0) l = n + 1 + l;
        if (l > n) l = n;
        if (first < 1 || first > n) return {};
        std::vector<T> out;
        for (long i = first; i <= l; ++i) out.push_back(list[size_t(i - 1)]);
        return out;
    }
    static bool RemoveFile(const std::string& path);
    // A directory kind with pieces, or one absolute path; false with a message on failure.
    std::pair<bool, std::string> RemoveDirectoryWithFiles(const Base& base, const std::vector<std::string>& pieces = {}) const;
    bool copyFile(const std::string& sourceName, DirectoryKind sourceDir, const std::string& targetName,
                  DirectoryKind targetDir) const;

    // The file's kind: its last three characters.
    static std::string fileKind(const std::string& name);
    // Absolute path of a file relative to one of the directories (the resources included).
    std::string absolutePath(const std::string& name, DirectoryKind directory) const;

private:
    Config c_;
};

}  // namespace tilsora
