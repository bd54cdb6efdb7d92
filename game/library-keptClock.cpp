#include "game/library-keptClock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

namespace tilsora {

namespace {

constexpr char kMagic[8] = {'T', 'L', 'S', 'C', 'L', 'K', '0', '1'};
constexpr std::size_t kRecordBytes = 40;  // magic, stamp, elapsed, lap, check
// stamps stay within what a JSON number holds exactly
constexpr std::uint64_t kStampMask = (std::uint64_t(1) << 53) - 1;

std::uint64_t checkOf(const unsigned char* bytes, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

std::array<unsigned char, kRecordBytes> recordOf(std::uint64_t stamp, double elapsed, double lap) {
    std::array<unsigned char, kRecordBytes> r{};
    std::memcpy(r.data(), kMagic, 8);
    std::memcpy(r.data() + 8, &stamp, 8);
    std::memcpy(r.data() + 16, &elapsed, 8);
    std::memcpy(r.data() + 24, &lap, 8);
    const std::uint64_t check = checkOf(r.data(), 32);
    std::memcpy(r.data() + 32, &check, 8);
    return r;
}

}  // namespace

KeptClock::~KeptClock() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint64_t KeptClock::nextStamp() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::uint64_t s = 0;
    while (s == 0 || s == stamp_) s = random() & kStampMask;
    stamp_ = s;
    return s;
}

bool KeptClock::write(double elapsedMs, double lapMs) {
    if (stamp_ == 0 || unusable_ || !std::isfinite(elapsedMs) || !std::isfinite(lapMs)) return false;
    if (fd_ < 0) {
        // never through a link planted at the name, and never into anything but a plain file
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) {
            unusable_ = true;
            return false;
        }
    }
    // a discard elsewhere removed the file: the game is no longer kept, and is kept whole
    struct stat now {};
    if (::fstat(fd_, &now) != 0 || now.st_nlink == 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // One write of a few bytes at the file's start, within one page: a kill finds it done
    // or not begun; a power cut that tears it leaves a record whose check fails.
    const auto record = recordOf(stamp_, elapsedMs, lapMs);
    return ::pwrite(fd_, record.data(), record.size(), 0) == ssize_t(record.size());
}

void KeptClock::forget() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    stamp_ = 0;
    ::unlink(file_.c_str());
}

std::optional<KeptClockReading> KeptClock::read(const std::filesystem::path& file, std::uint64_t stamp) {
    if (stamp == 0) return std::nullopt;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::array<unsigned char, kRecordBytes> r{};
    const bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(kRecordBytes) &&
                       ::pread(fd, r.data(), r.size(), 0) == ssize_t(r.size());
    ::close(fd);
    if (!whole || std::memcmp(r.data(), kMagic, 8) != 0) return std::nullopt;
    std::uint64_t kept = 0, check = 0;
    KeptClockReading out;
    std::memcpy(&kept, r.data() + 8, 8);
    std::memcpy(&out.elapsedMs, r.data() + 16, 8);
    std::memcpy(&out.lapMs, r.data() + 24, 8);
    std::memcpy(&check, r.data() + 32, 8);
    if (check != checkOf(r.data(), 32) || kept != stamp) return std::nullopt;
    return out;
}

}  // namespace tilsora
