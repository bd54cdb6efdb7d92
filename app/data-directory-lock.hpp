#pragma once
// One game process per data directory. Two processes on one directory would each write
// their cached groups over the other's records; the first holds this lock for its whole
// run and a second one stops before it writes anything.
#include <filesystem>
#include <string>

namespace tilsora {

inline constexpr const char* kDataLockFile = ".tilsora.lock";

class DataDirectoryLock {
public:
    // Takes the lock at once, without waiting.
    explicit DataDirectoryLock(const std::filesystem::path& dataDir);
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    // This process holds the directory for as long as the lock lives.
    bool taken() const { return fd_ >= 0; }
    // Another process holds the directory: this one must not touch it.
    bool heldElsewhere() const { return heldElsewhere_; }
    // Why the lock could not be taken when no other process is known to hold it (something
    // else in its place: a directory, a link, a file this user cannot open; a read-only
    // directory). Without the lock nothing stops a second game, so the game does not start.
    // Empty otherwise.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    std::string error_;
};

// "The game is already running" in the player's language: the one stored in the data
// directory's settings when there is one (read, never written), else the device's.
std::string alreadyRunningMessage(const std::filesystem::path& dataDir, const std::string& deviceLanguage);

}  // namespace tilsora
