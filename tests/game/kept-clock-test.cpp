// The kept game's clock file: read back only for the save it names, never when damaged,
// and never written through anything but a plain file of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "game/library-keptClock.hpp"
#include "tests/app/temp-dir.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(KeptClock, ReadsBackOnlyTheClockOfTheSaveItNames) {
    TempDir dir;
    const fs::path file = dir.path / kKeptClockFile;
    KeptClock clock(file);
    EXPECT_FALSE(clock.write(1000, 0));  // no save has a stamp yet
    const std::uint64_t first = clock.nextStamp();
    ASSERT_TRUE(clock.write(61000, 1000));
    ASSERT_TRUE(clock.write(62000, 2000));  // written over in place
    const auto read = KeptClock::read(file, first);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->elapsedMs, 62000);
    EXPECT_EQ(read->lapMs, 2000);
    // one line of JSON, as every file the game keeps
    const std::string line = bytesOf(file);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(nlohmann::json::parse(line)["elapsed"], 62000);
    // the next save's stamp: the clock written for the last one is not its
    const std::uint64_t second = clock.nextStamp();
    EXPECT_NE(second, first);
    EXPECT_FALSE(KeptClock::read(file, second));
    EXPECT_FALSE(KeptClock::read(file, 0));
    // removed by a discard: not read, and not written into the removed file either
    clock.forget();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(KeptClock::read(file, first));
    KeptClock other(file);
    const std::uint64_t s = other.nextStamp();
    ASSERT_TRUE(other.write(5000, 0));
    fs::remove(file);
    EXPECT_FALSE(other.write(6000, 0));
    EXPECT_FALSE(KeptClock::read(file, s));
}

TEST(KeptClock, ADamagedOrForeignFileIsNotBelievedNorWrittenThrough) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& dir)> spoil;
        bool writable;  // a clock can still be written after it
    } cases[] = {
        {"a byte of the time changed", [](const fs::path& f, const fs::path&) {
             std::string b = bytesOf(f);
             b[b.find("\"elapsed\":") + 10] = '9';
             std::ofstream(f, std::ios::binary) << b;
         }, true},
        {"cut short", [](const fs::path& f, const fs::path&) { fs::resize_file(f, fs::file_size(f) - 1); }, true},
        {"longer", [](const fs::path& f, const fs::path&) { std::ofstream(f, std::ios::app) << "x"; }, true},
        {"another format", [](const fs::path& f, const fs::path&) {
             std::string b = bytesOf(f);
             b.replace(b.find("tilsora-clock"), 7, "another");
             std::ofstream(f, std::ios::binary) << b;
         }, true},
        {"a link to a file elsewhere", [](const fs::path& f, const fs::path& d) {
             const fs::path real = d / "elsewhere";
             fs::rename(f, real);
             fs::create_symlink(real, f);
         }, false},
        {"a directory", [](const fs::path& f, const fs::path&) {
             fs::remove(f);
             fs::create_directory(f);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path / kKeptClockFile;
        std::uint64_t stamp = 0;
        {
            KeptClock clock(file);
            stamp = clock.nextStamp();
            ASSERT_TRUE(clock.write(7000, 500));
        }
        c.spoil(file, dir.path);
        const std::string elsewhere = fs::exists(dir.path / "elsewhere") ? bytesOf(dir.path / "elsewhere") : "";
        EXPECT_FALSE(KeptClock::read(file, stamp));
        KeptClock again(file);
        again.nextStamp();
        EXPECT_EQ(again.write(8000, 0), c.writable);
        if (fs::exists(dir.path / "elsewhere")) {
            EXPECT_EQ(bytesOf(dir.path / "elsewhere"), elsewhere);
        }
    }
}

}  // namespace
}  // namespace tilsora
