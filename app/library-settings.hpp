#pragma once
// The settings store: named groups, one JSON file per group ("<group>.ini") in the
// documents directory, cached in memory and written back on every change.
// It is also the hub the shared services hang on.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/library-debugger.hpp"

namespace tilsora {

using nlohmann::json;

class Translator;
class Stars;
class Credit;
class Tutorial;

// Compact JSON text of a value, the same text json::dump() gives (invalid UTF-8 replaced),
// made faster for the plain keys and numbers that settings groups consist of.
void appendJsonText(std::string& out, const json& value);

// A whole number as stored in a group, or nothing when the value is not a finite number or
// lies outside [lo, hi]: a damaged value reads as absent. Fractions are cut toward zero.
std::optional<long long> storedWhole(const json& value, long long lo, long long hi);
// a + b held within [lo, hi] rather than wrapping.
long long saturatingAdd(long long a, long long b, long long lo, long long hi);

class Settings {
public:
    // What the store needs from the world above it, wired by start-up.
    struct Hooks {
        // Sent when a corrupted group is recreated: event name and its parameters.
        std::function<void(const std::string& event, const json& params)> logEvent;
        // A native alert: title, message, buttons.
        std::function<void(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons)> showAlert;
        std::string gameName = "Tilsora";
        // The text of a string key in the player's language, or "" when there is none yet.
        std::function<std::string(const std::string& key)> text;
    };

    // A group file larger than this is not a settings group (a group is a few kilobytes).
    static constexpr long long kMaxGroupFileBytes = 16LL << 20;

    Settings(std::filesystem::path documentsDir, std::filesystem::path resourcesDir, Hooks hooks);
    // (A separate overload: a defaulted Hooks argument does not compile inside the class.)
    Settings(std::filesystem::path documentsDir, std::filesystem::path resourcesDir)
        : Settings(std::move(documentsDir), std::move(resourcesDir), Hooks{}) {}
    ~Settings();
    Settings(Settings&&) noexcept;
    Settings& operator=(Settings&&) noexcept;

    // Whole group: re-reads its file (empty when there is none).
    json get(const std::string& group);
    // One key: reads the group first if needed; a missing key reads as the number 0.
    json get(const std::string& group, const std::string& key);
    // Stores the value under the key and writes the group's file.
    void set(const std::string& group, const std::string& key, json value);
    // "No value": removes the key as removeKey does, then writes the file.
    void set(const std::string& group, const std::string& key);
    // The record (or list) becomes the whole group; the file is written.
    void setGroup(const std::string& group, json record);
    // Removes the key (and, for custom pictures, every "<key>_..." key); returns
    // "error: # of params invalid" when the group or the key is empty.
    std::optional<std::string> removeKey(const std::string& group, const std::string& key);
    // Forgets the cached group.
    void free(const std::string& group);
    // Reads the group from the documents directory, or the resource copy when asked.
    json load(const std::string& group, bool fromResources = false);
    // Writes the cached group to its file.
    void save(const std::string& group);
    // Enters a score record in the top-ten list: "record", "top10" or "bellow10".
    std::string score(const json& record);
    // Removes every score record of the picture.
    void removeScores(const std::string& image);

    bool showAlertCorruptedFile = true;

    // Services attached by start-up (not owned).
    Translator* translator = nullptr;
    Stars* stars = nullptr;
    Credit* credit = nullptr;
    Tutorial* tutorial = nullptr;

    const std::filesystem::path& documentsDir() const { return documentsDir_; }
    const std::filesystem::path& resourcesDir() const { return resourcesDir_; }

    // Group files that could not be replaced since the store was made (each one is also
    // reported on the diagnostic print); the previous file stays as it was.
    int writeFailures() const { return writeFailures_; }
    // Groups whose file exists but could not be read this run (no permission, an I/O
    // error): they live in memory only and their file is never replaced.
    std::vector<std::string> unreadableGroups() const;
    // Holds back the one notice about unreadable files until release (start-up holds it
    // until the translator can word it in the player's language).
    void holdNotices() { holdNotices_ = true; }
    void releaseNotices();
    // Removes temporary files a killed run left beside the group files (call only while
    // holding the data directory's lock: another process's are in use).
    int removeStaleTemporaries();

    // Where the store's diagnostic lines go (standard error unless told otherwise).
    void setPrintSink(Print::Sink sink) { print_ = Print(std::move(sink)); }

private:
    struct Cached {
        json value;
        bool loaded = false;
        bool corrupted = false;
        // The last write of this group failed: the cache is newer than the file, so
        // whole-group reads answer from the cache until a write succeeds.
        bool unsaved = false;
        // The file is there but could not be read: it must never be replaced.
        bool unreadable = false;
    };
    Cached& ensureLoaded(const std::string& group);
    Cached readFile(const std::filesystem::path& file);
    void noticeUnreadable(const std::filesystem::path& file, const std::string& why);
    bool writeFile(const std::string& group, const json& value);

    std::filesystem::path documentsDir_;
    std::filesystem::path resourcesDir_;
    Hooks hooks_;
    std::map<std::string, Cached> cache_;
    Print print_;
    int writeFailures_ = 0;
    // Releases the files that writes replaced, off the caller's thread (see writeFile).
    class Releaser;
    std::unique_ptr<Releaser> releaser_;
    std::string text_;  // reused buffer for a group's JSON text
    std::minstd_rand tempNames_;  // the random part of temporary file names
    int createTemporary(const std::string& group, std::string& path);
    bool holdNotices_ = false, noticePending_ = false, noticeGiven_ = false;

    Cached& reread(const std::string& group);
    std::filesystem::path fileFor(const std::string& group) const;
};

}  // namespace tilsora
