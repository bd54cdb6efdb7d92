/*
 * Keeps events on disk as lines in numbered segment files and hands them out oldest first. open
 * locks the directory, restores the read position and starts a new segment. append writes under
 * appendMutex_, while peek, commit and trim work from head_ under readMutex_. The two sides meet
 * in atomics: current_ tells the reader which segment may still grow, and the byte counters give
 * the backlog that trim holds against the cap. peek moves nothing; commit takes its batch off,
 * with no trim in between.
 */
#include "net/analytics-queue.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/system/regular-file.hpp"

namespace tilsora {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPositionBytes = 4096;

// "q-0000000042.log" -> 42; anything else is not a segment.
bool queueSegmentNumber(const std::string& name, std::uint64_t& out) {
    // Sixteen characters are "q-", ten digits and ".log". Ten digits reach at most 9999999999, so
    // n cannot overflow. out is written only on success.
    if (name.size() != 16 || name.rfind("q-", 0) != 0 || name.substr(12) != ".log") return false;
    std::uint64_t n = 0;
    for (std::size_t i = 2; i < 12; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        n = n * 10 + std::uint64_t(name[i] - '0');
    }
    out = n;
    return true;
}

std::uint64_t queueFileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
}

bool queueWriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Up to `limit` bytes of the file from `offset`.
std::string queueReadFrom(const std::string& path, std::uint64_t offset, std::uint64_t limit) {
    std::string out;
    const int fd = engine::openRegularFile(path);
    if (fd < 0) return out;
    // Sized to the limit first, then cut to what arrived. A result shorter than the limit means
    // the file ended or a read failed; peek compares the two sizes.
    out.resize(std::size_t(limit));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

}  // namespace

AnalyticsQueue::~AnalyticsQueue() {
    if (fd_ >= 0) ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);  // lets the lock go
}

std::string AnalyticsQueue::segmentPath(std::uint64_t segment) const {
    char name[32];
    std::snprintf(name, sizeof name, "q-%010llu.log", static_cast<unsigned long long>(segment));
    return dir_ + "/" + name;
}

bool AnalyticsQueue::open(const std::string& directory, QueueOptions options, std::string& error) {
    if (isOpen()) return true;
    dir_ = directory;
    options_ = options;
    // A cap of 1048576 gives segments of 131072 bytes. The floor of 1 covers caps below 8, where
    // the division gives 0.
    if (options_.segmentBytes == 0) options_.segmentBytes = std::max<std::uint64_t>(options_.capBytes / 8, 1);
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec || !fs::is_directory(dir_, ec)) {
        error = "cannot make " + dir_;
        return false;
    }
    // The lock lasts until this descriptor is closed, and O_CLOEXEC keeps a program started by
    // exec from holding it on. LOCK_NB makes a second opener fail at once instead of waiting.
    lockFd_ = ::open((dir_ + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        error = lockFd_ < 0 ? "cannot open the lock of " + dir_ : dir_ + " is in use by another process";
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }

    // Where delivery stopped, and what had been dropped without being reported.
    // A few numbers: anything larger, or not a regular file, is no position (start over).
    const engine::FileRead position = engine::readRegularFile(dir_ + "/position", kMaxPositionBytes);
    const nlohmann::json saved = position.ok() ? nlohmann::json::parse(position.bytes, nullptr, false) : nlohmann::json();
    auto number = [&](const char* key) -> std::uint64_t {
        return saved.is_object() && saved.contains(key) && saved[key].is_number_unsigned()
                   ? saved[key].get<std::uint64_t>()
                   : 0;
    };
    head_ = {number("segment"), number("offset")};
    dropped_ = std::min<std::uint64_t>(number("dropped"), 1ull << 40);

    std::vector<std::uint64_t> segments;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
        std::uint64_t n = 0;
        if (entry.is_regular_file(ec) && queueSegmentNumber(entry.path().filename().string(), n)) segments.push_back(n);
    }
    // The directory lists its entries in no set order, and the loop below takes the first segment
    // with data as the head.
    std::sort(segments.begin(), segments.end());
    // Segments before the position were delivered already.
    std::uint64_t last = head_.segment;
    bytesAtOpen_ = 0;
    bool headFound = false;
    for (std::uint64_t n : segments) {
        last = std::max(last, n);
        if (n < head_.segment) {
            fs::remove(segmentPath(n), ec);
            continue;
        }
        const std::uint64_t size = queueFileSize(segmentPath(n));
        if (size == 0 || (n == head_.segment && head_.offset >= size)) {
            fs::remove(segmentPath(n), ec);  // nothing left to send in it
            continue;
        }
        // With segment 3 saved but only 5 and 6 on disk, head_ becomes {5, 0}; the offset saved
        // for 3 means nothing in 5.
        if (!headFound && n > head_.segment) head_ = {n, 0};  // the position's own segment is gone
        headFound = true;
        if (n == head_.segment) {
            head_.offset = std::min(head_.offset, size);
            bytesAtOpen_ += size - head_.offset;
        } else {
            bytesAtOpen_ += size;
        }
    }
    // last starts at the saved segment, so the new number lies above both files and position:
    // files 5 and 6 give 7, a saved 7 without files gives 8. A lower number would be deleted as
    // already delivered at the next open.
    const std::uint64_t fresh = segments.empty() && head_.segment == 0 ? 1 : last + 1;
    if (!headFound) head_ = {fresh, 0};
    if (!startSegment(fresh)) {
        error = "cannot write " + segmentPath(fresh);
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    return true;
}

bool AnalyticsQueue::startSegment(std::uint64_t segment) {
    const int fd = ::open(segmentPath(segment).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    currentBytes_ = queueFileSize(segmentPath(segment));
    // Set after the last write to the old segment, so a worker that sees the new number can take
    // the lower segments as complete.
    current_ = segment;
    return true;
}

bool AnalyticsQueue::append(std::string_view line) {
    // A newline would split one event into two lines, and peek relies on the length limit when it
    // sizes its reads.
    if (line.empty() || line.size() > options_.maxLineBytes || line.find('\n') != std::string_view::npos) {
        ++dropped_;
        return false;
    }
    std::lock_guard<std::mutex> lock(appendMutex_);
    if (fd_ < 0) {
        ++dropped_;
        return false;
    }
    // Segments change between lines, so no event spans two files. With a limit of 100 and 90 bytes
    // used, a 9-byte line still fits with its newline; a 10-byte line starts the next segment. If
    // that file cannot be opened, the line goes to the old one.
    if (currentBytes_ > 0 && currentBytes_ + line.size() + 1 > options_.segmentBytes) startSegment(current_ + 1);
    // One write per event: a process killed after it returned has handed the event over.
    char small[1024];
    bool written;
    if (line.size() < sizeof small) {
        line.copy(small, line.size());
        small[line.size()] = '\n';
        written = queueWriteAll(fd_, small, line.size() + 1);
    } else {
        std::string whole(line);
        whole.push_back('\n');
        written = queueWriteAll(fd_, whole.data(), whole.size());
    }
    if (!written) {
        ++dropped_;
        return false;
    }
    currentBytes_ += line.size() + 1;
    appended_ += line.size() + 1;
    return true;
}

std::uint64_t AnalyticsQueue::pendingBytes() const {
    const std::uint64_t in = bytesAtOpen_ + appended_.load(), out = removed_.load();
    // Skipped torn bytes count as removed though append never added them, so out can pass in; the
    // test keeps the unsigned subtraction from wrapping.
    return in > out ? in - out : 0;
}

AnalyticsQueue::Batch AnalyticsQueue::peek(std::size_t maxItems, std::uint64_t maxBytes) {
    std::lock_guard<std::mutex> lock(readMutex_);
    Batch batch;
    QueuePosition at = head_;
    std::uint64_t used = 0;  // bytes of the lines taken
    while (batch.lines.size() < maxItems) {
        // Loaded before the file is read. The other way round, a segment could gain lines and be
        // closed between the two steps, and those lines would be skipped below as a torn end.
        const std::uint64_t live = current_.load();
        const std::string path = segmentPath(at.segment);
        // The extra maxLineBytes + 1 leaves room for one whole line and its newline even when
        // maxBytes is smaller than that line.
        const std::string data = queueReadFrom(path, at.offset, maxBytes + options_.maxLineBytes + 1);
        std::size_t start = 0;
        bool full = false;
        while (batch.lines.size() < maxItems) {
            const std::size_t end = data.find('\n', start);
            if (end == std::string::npos) break;
            const std::size_t length = end - start;
            // The first line is taken even when it is longer than maxBytes; otherwise it would
            // hold up the queue for good.
            if (!batch.lines.empty() && used + length > maxBytes) {
                full = true;
                break;
            }
            std::string line = data.substr(start, length);
            if (nlohmann::json::accept(line)) {
                used += length;
                batch.lines.push_back(std::move(line));
            } else {
                ++batch.skipped;
            }
            start = end + 1;
        }
        at.offset += start;
        batch.bytes += start;
        const std::uint64_t chunk = maxBytes + options_.maxLineBytes + 1;
        if (start == 0 && data.size() == chunk) {
            // No line end in a whole chunk: not an event the queue wrote.
            ++batch.skipped;
            at.offset += data.size();
            batch.bytes += data.size();
            continue;
        }
        if (full || batch.lines.size() >= maxItems) break;
        if (at.segment >= live) break;  // the live segment: the rest is still being written
        // An older segment read to its end: what follows a last newline is a write torn
        // by a crash.
        const std::uint64_t size = queueFileSize(path);
        // If the last newline ends at offset 140 and the file has 150 bytes, the 10 left over
        // count as one skipped line.
        if (data.size() < chunk && size > at.offset) {
            ++batch.skipped;
            batch.bytes += size - at.offset;
            at.offset = size;
        }
        if (at.offset < size) break;  // more to read than one pass took: the next peek
        at = {at.segment + 1, 0};
        while (at.segment < live && !fs::exists(segmentPath(at.segment))) ++at.segment;
    }
    batch.end = at;
    return batch;
}

bool AnalyticsQueue::commit(const Batch& batch, std::uint64_t reportedDropped) {
    std::lock_guard<std::mutex> lock(readMutex_);
    std::error_code ec;
    // Files go before the new position is saved. If the process dies in between, open finds the
    // saved segment missing and starts at the next one left, so removed segments cause no error.
    for (std::uint64_t n = head_.segment; n < batch.end.segment; ++n) fs::remove(segmentPath(n), ec);
    head_ = batch.end;
    removed_ += batch.bytes;
    std::uint64_t before = dropped_.load();
    // append may raise dropped_ meanwhile; a failed exchange reloads before and tries again. With
    // 5 dropped, 3 reported and 1 added during the commit, 3 remain.
    while (!dropped_.compare_exchange_weak(before, before - std::min(before, reportedDropped))) {
    }
    savePosition();
    return true;
}

std::uint64_t AnalyticsQueue::countLines(std::uint64_t segment, std::uint64_t from) const {
    const std::string data = queueReadFrom(segmentPath(segment), from, queueFileSize(segmentPath(segment)));
    const std::uint64_t n = std::uint64_t(std::count(data.begin(), data.end(), '\n'));
    return n + (!data.empty() && data.back() != '\n' ? 1 : 0);
}

void AnalyticsQueue::trim() {
    std::lock_guard<std::mutex> lock(readMutex_);
    bool changed = false;
    std::error_code ec;
    // The live segment is never dropped, even when it alone exceeds the cap, because append still
    // writes to it. With a cap of 100 and segments of 60, 50 and a live 10, dropping the first
    // leaves 60 and ends the loop.
    while (pendingBytes() > options_.capBytes && head_.segment < current_.load()) {
        const std::string path = segmentPath(head_.segment);
        const std::uint64_t size = queueFileSize(path);
        dropped_ += countLines(head_.segment, head_.offset);
        removed_ += size > head_.offset ? size - head_.offset : 0;
        fs::remove(path, ec);
        head_ = {head_.segment + 1, 0};
        while (head_.segment < current_.load() && !fs::exists(segmentPath(head_.segment))) ++head_.segment;
        changed = true;
    }
    if (changed) savePosition();
}

// Callers hold readMutex_. The text goes to a temporary file that is renamed over the old one, so
// a failed write leaves the earlier position in place.
void AnalyticsQueue::savePosition() {
    const nlohmann::json saved = {{"segment", head_.segment}, {"offset", head_.offset}, {"dropped", dropped_.load()}};
    const std::string text = saved.dump() + "\n";
    const std::string tmp = dir_ + "/position.tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const bool ok = queueWriteAll(fd, text.data(), text.size());
    ::close(fd);
    if (ok) std::rename(tmp.c_str(), (dir_ + "/position").c_str());
}

}  // namespace tilsora
