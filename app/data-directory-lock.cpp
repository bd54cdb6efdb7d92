#include "app/data-directory-lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/library-settings.hpp"
#include "i18n/data-translations.hpp"

namespace tilsora {

DataDirectoryLock::DataDirectoryLock(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kDataLockFile;
    // Close-on-exec: a program the game starts (a mail composer) must not keep the lock.
    // Not through a link, and not waiting on a FIFO's other end: only a regular file of
    // this directory is a lock.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot open " + file.string() + ": " +
                 (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno));
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = "cannot use " + file.string() + ": it is not a regular file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) heldElsewhere_ = true;
        else error_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

DataDirectoryLock::~DataDirectoryLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

std::string alreadyRunningMessage(const std::filesystem::path& dataDir, const std::string& deviceLanguage) {
    // A store made only to read: it writes nothing unless asked to.
    Settings peek(dataDir, {});
    peek.setPrintSink([](const std::string&) {});
    // A missing key reads as 0, outside the range from 1, so 0 means "no stored language" from
    // here on.
    int number = int(storedWhole(peek.get("settings", "language"), 1, languageCount).value_or(0));
    if (number == 0) {
        std::string lower = deviceLanguage;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        number = languageNumberForDevice(lower);
    }
    if (number == 0) number = baseLanguage;
    std::string_view text = findText(stringTable(number), "General_AlreadyRunning");
    if (text.empty()) text = findText(stringTable(baseLanguage), "General_AlreadyRunning");
    return std::string(text);
}

}  // namespace tilsora
