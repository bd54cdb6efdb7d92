#pragma once
// Reading a file the game keeps (settings, queues, reports, pictures, configurations): only
// a regular file is read, and only up to a cap. A FIFO planted in its place would block the
// reader for ever, a link to a device would read without end; both are refused at once.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

enum class FileReadStatus {
    Read,        // the whole file is in `bytes`
    Missing,     // nothing there (or a folder of the path is missing)
    NotRegular,  // a FIFO, a device, a socket, a directory
    TooLarge,    // past the cap
    Unreadable,  // there, but it cannot be opened or read (permissions, an I/O error)
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Missing;
    std::string bytes;
    std::string error;  // the system's reason, for Unreadable
    bool ok() const { return status == FileReadStatus::Read; }
};

// The whole file when it is a regular file of at most `maxBytes` (a file that grows while
// it is read is measured again). Links are followed to what they name.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// A descriptor open for reading on a regular file (close-on-exec), for readers that read in
// pieces; -1 when there is none, with the reason in `why` when given.
int openRegularFile(const std::filesystem::path& path, FileReadStatus* why = nullptr, std::string* error = nullptr);

// Whether a regular file is there that this process can open for reading.
bool regularFileOpens(const std::filesystem::path& path);

}  // namespace engine
