#include "game/library-keptClock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tilsora {

namespace {

// One line of JSON, padded with spaces to a fixed length so that it is written over in place
// in one write: {"format":"tilsora-clock","stamp":S,"elapsed":E,"lap":L,"check":"HEX"}, where
// the check is taken over everything before its own field.
constexpr std::size_t kRecordBytes = 192;
constexpr const char* kFormat = "tilsora-clock";
constexpr const char* kCheckField = ",\"check\":\"";
// stamps stay within what a JSON number holds exactly
constexpr std::uint64_t kStampMask = (std::uint64_t(1) << 53) - 1;

std::uint64_t checkOf(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string hexOf(std::uint64_t v) {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(v));
    return out;
}

// Empty when the values do not fit the record (they always do for finite times).
std::string recordOf(std::uint64_t stamp, double elapsed, double lap) {
    char body[kRecordBytes];
    const int n = std::snprintf(body, sizeof body, "{\"format\":\"%s\",\"stamp\":%llu,\"elapsed\":%.17g,\"lap\":%.17g",
                                kFormat, static_cast<unsigned long long>(stamp), elapsed, lap);
    if (n <= 0 || std::size_t(n) >= sizeof body) return {};
    std::string r(body, std::size_t(n));
    r += kCheckField + hexOf(checkOf(r)) + "\"}";
    if (r.size() + 1 > kRecordBytes) return {};
    r.resize(kRecordBytes - 1, ' ');
    r += '\n';
    return r;
}

}  // namespace

KeptClock::~KeptClock() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint64_t KeptClock::nextStamp() {
    std::uint64_t s = 0;
    while (s == 0 || s == stamp_) s = random_() & kStampMask;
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
    const std::string record = recordOf(stamp_, elapsedMs, lapMs);
    return !record.empty() && ::pwrite(fd_, record.data(), record.size(), 0) == ssize_t(record.size());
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
    std::string r(kRecordBytes, '\0');
    const bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(kRecordBytes) &&
                       ::pread(fd, r.data(), r.size(), 0) == ssize_t(r.size());
    ::close(fd);
    if (!whole) return std::nullopt;
    const std::size_t at = r.rfind(kCheckField);
    if (at == std::string::npos) return std::nullopt;
    const auto record = nlohmann::json::parse(r, nullptr, false);
    if (!record.is_object()) return std::nullopt;
    const auto text = [&](const char* key) {
        const auto it = record.find(key);
        return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto number = [&](const char* key) -> std::optional<double> {
        const auto it = record.find(key);
        if (it == record.end() || !it->is_number()) return std::nullopt;
        return it->get<double>();
    };
    const auto kept = record.find("stamp");
    const auto elapsed = number("elapsed"), lap = number("lap");
    if (text("format") != kFormat || text("check") != hexOf(checkOf(std::string_view(r).substr(0, at))) ||
        kept == record.end() || !kept->is_number_unsigned() || kept->get<std::uint64_t>() != stamp || !elapsed ||
        !lap)
        return std::nullopt;
    return KeptClockReading{*elapsed, *lap};
}

}  // namespace tilsora
