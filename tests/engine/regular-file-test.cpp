// The one way the game reads a file it keeps: a regular file, whole, up to a cap; anything
// else in its place is refused at once, without waiting or reading without end.
#include "engine/system/regular-file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "tests/app/temp-dir.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using tilsora::testing_support::TempDir;

// Every row makes one kind of entry at the same path and reads it with a cap of 16 bytes. Opening
// a FIFO that has no writer can block, and /dev/zero never ends, so a reader that waited or read
// on would hang here instead of failing an expectation.
TEST(RegularFile, OnlyARegularFileWithinTheCapIsRead) {
    struct Case {
        const char* what;
        // `aside` is a second directory for a link's target. A failed ASSERT inside one of these
        // only leaves the lambda; the row's checks still run.
        std::function<void(const fs::path&, const fs::path& aside)> make;
        FileReadStatus status;
        // Empty for every refused status: 17 bytes against the cap of 16 give TooLarge and no
        // bytes, not the first 16.
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << "{\"a\":1}"; }, FileReadStatus::Read, "{\"a\":1}"},
        {"empty file", [](const fs::path& f, const fs::path&) { std::ofstream{f}; }, FileReadStatus::Read, ""},
        {"at the cap", [](const fs::path& f, const fs::path&) { std::ofstream(f) << std::string(16, 'x'); },
         FileReadStatus::Read, std::string(16, 'x')},
        {"past the cap", [](const fs::path& f, const fs::path&) { std::ofstream(f) << std::string(17, 'x'); },
         FileReadStatus::TooLarge, ""},
        {"link to a file", [](const fs::path& f, const fs::path& aside) {
             std::ofstream(aside / "real") << "kept";
             fs::create_symlink(aside / "real", f);
         }, FileReadStatus::Read, "kept"},
        {"missing", [](const fs::path&, const fs::path&) {}, FileReadStatus::Missing, ""},
        {"FIFO", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         FileReadStatus::NotRegular, ""},
        {"link to /dev/zero", [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); },
         FileReadStatus::NotRegular, ""},
        {"directory", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, FileReadStatus::NotRegular, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New directories for each row, since all rows share one file name: a leftover would make
        // mkfifo or create_symlink fail and the "missing" row find something.
        TempDir dir, aside;
        const fs::path file = dir.path / "group.ini";
        c.make(file, aside.path);
        const FileRead read = readRegularFile(file, 16);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
        // This call takes no cap, so the 17-byte file still counts as one that opens.
        EXPECT_EQ(regularFileOpens(file), c.status == FileReadStatus::Read || c.status == FileReadStatus::TooLarge);
    }
    if (::geteuid() != 0) {  // root opens anything
        TempDir dir;
        std::ofstream(dir.path / "locked") << "x";
        // Permissions go only after the write, which needs them to create and fill the file.
        fs::permissions(dir.path / "locked", fs::perms::none);
        const FileRead read = readRegularFile(dir.path / "locked", 16);
        EXPECT_EQ(read.status, FileReadStatus::Unreadable);
        EXPECT_FALSE(read.error.empty());
    }
}

}  // namespace
}  // namespace engine
