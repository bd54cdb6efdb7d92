/*
 * Opens and reads files without being held up by something that is not a plain file.
 * readRegularFile() and regularFileOpens() both go through openRegularFile(), which checks the
 * descriptor it has opened and leaves closing it to the caller. The outcome travels as a
 * FileReadStatus, with a system message when the open, the check or a read failed as Unreadable.
 */
#include "engine/system/regular-file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

int openRegularFile(const std::filesystem::path& path, FileReadStatus* why, std::string* error) {
    auto fail = [&](FileReadStatus s, int err) {
        if (why) *why = s;
        if (error) *error = err ? std::strerror(err) : "";
        return -1;
    };
    // Without waiting: opening a FIFO with no writer would block until one comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return fail(FileReadStatus::Missing, 0);
        if (err == ENXIO || err == EISDIR) return fail(FileReadStatus::NotRegular, 0);  // a socket, a folder
        return fail(FileReadStatus::Unreadable, err);
    }
    // The open descriptor is checked, not the path, so a file swapped in under that name
    // afterwards does not change what was checked.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close() may overwrite errno.
        const int err = errno;
        ::close(fd);
        return fail(FileReadStatus::Unreadable, err);
    }
    // A directory or a FIFO can open without error under these flags, so it is turned away here.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(FileReadStatus::NotRegular, 0);
    }
    // reads block again as for any regular file
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (why) *why = FileReadStatus::Read;
    return fd;
}

FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileRead result;
    const int fd = openRegularFile(path, &result.status, &result.error);
    if (fd < 0) return result;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && std::size_t(st.st_size) > maxBytes) {
        result.status = FileReadStatus::TooLarge;
        return result;
    }
    std::string& text = result.bytes;
    text.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            // The file grew since it was measured: read on, one byte past the cap at most.
            if (text.size() > maxBytes) {
                result.status = FileReadStatus::TooLarge;
                text.clear();
                return result;
            }
            // The extra byte tells a full file from one past the cap. With maxBytes 100 and a
            // 100-byte file the buffer grows to 101, the next read gives 0 and the file is
            // accepted; if that read gives a byte, got reaches 101 and the result is TooLarge.
            text.resize(std::min(text.size() + 4096, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = FileReadStatus::Unreadable;
            result.error = std::strerror(errno);
            text.clear();
            return result;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    text.resize(got);
    result.status = FileReadStatus::Read;
    return result;
}

bool regularFileOpens(const std::filesystem::path& path) {
    const int fd = openRegularFile(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace engine
