#include "app/library-settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/system/json-limits.hpp"
#include "engine/system/regular-file.hpp"

namespace tilsora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScores = "scores";
constexpr const char* kParamsInvalid = "error: # of params invalid";
constexpr const char* kCustomPrefix = "My Custom Puzzles";
constexpr const char* kUnreadableKey = "General_FileUnreadable";
constexpr const char* kUnreadableMessage =
    "A file of this game could not be read. The game goes on, but what changes now will not be kept.";
// Temporary files are "<group>.ini.tmp-" and six random characters.
constexpr const char* kTempInfix = ".ini.tmp-";
constexpr const char* kCorruptedMessage =
    "Oops... a file in this game was corrupted. The file will be recreated but some info might be "
    "lost (eg. virtual coins). If that happens please contact us so we can make it up.";

// Group names become file names: nothing that could leave the documents directory.
bool validGroupName(const std::string& group) {
    if (group.empty() || group.size() > 200 || group == "." || group == "..") return false;
    if (group.find("..") != std::string::npos) return false;
    for (unsigned char c : group)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

double scoreOf(const json& record) {
    if (record.is_object()) {
        auto it = record.find("score");
        if (it != record.end() && it->is_number()) return it->get<double>();
    }
    return 0;
}

// The score list as a list, whatever the file held (an empty object is an empty group).
json asList(const json& value) { return value.is_array() ? value : json::array(); }

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Printable ASCII other than the quote and the backslash goes out as it is.
bool plainText(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    return true;
}

void appendString(std::string& out, const std::string& s) {
    if (plainText(s)) {
        out += '"';
        out += s;
        out += '"';
    } else {
        // Escapes and UTF-8 (checked, invalid bytes replaced) are the library's.
        out += json(s).dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

template <typename Number>
void appendNumber(std::string& out, Number n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

}  // namespace

std::optional<long long> storedWhole(const json& value, long long lo, long long hi) {
    switch (value.type()) {
        case json::value_t::number_integer: {
            const auto v = value.get<json::number_integer_t>();
            if (v < lo || v > hi) return std::nullopt;
            return v;
        }
        case json::value_t::number_unsigned: {
            const auto v = value.get<json::number_unsigned_t>();
            if (hi < 0 || v > static_cast<json::number_unsigned_t>(hi) || (lo > 0 && v < static_cast<json::number_unsigned_t>(lo)))
                return std::nullopt;
            return static_cast<long long>(v);
        }
        case json::value_t::number_float: {
            const double v = std::trunc(value.get<double>());
            // Compared as doubles before any conversion: a value beyond long long has none.
            if (!std::isfinite(v) || v < double(lo) || v > double(hi) || std::fabs(v) >= 9.2e18) return std::nullopt;
            return static_cast<long long>(v);
        }
        default: return std::nullopt;
    }
}

long long saturatingAdd(long long a, long long b, long long lo, long long hi) {
    long long sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) sum = b > 0 ? hi : lo;
    return std::clamp(sum, lo, hi);
}

void appendJsonText(std::string& out, const json& value) {
    switch (value.type()) {
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                appendString(out, it.key());
                out += ':';
                appendJsonText(out, it.value());
            }
            out += '}';
            return;
        }
        case json::value_t::array: {
            out += '[';
            bool first = true;
            for (const json& element : value) {
                if (!first) out += ',';
                first = false;
                appendJsonText(out, element);
            }
            out += ']';
            return;
        }
        case json::value_t::string: appendString(out, value.get_ref<const std::string&>()); return;
        case json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case json::value_t::null: out += "null"; return;
        case json::value_t::number_integer: appendNumber(out, value.get<json::number_integer_t>()); return;
        case json::value_t::number_unsigned: appendNumber(out, value.get<json::number_unsigned_t>()); return;
        default:  // fractions (shortest round-trip form), binary, discarded
            out += value.dump(-1, ' ', false, json::error_handler_t::replace);
            return;
    }
}

// Replacing a group file drops the old file's last name. Closing that file then frees its
// blocks, which on a disk mounted with online discard waits for the device inside the
// rename. The store keeps the old file open across the rename and hands it to this worker,
// so that wait happens beside the event thread instead of on it.
class Settings::Releaser {
public:
    ~Releaser() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
        for (int fd : queue_) ::close(fd);
    }

    void release(int fd) {
        {
            std::lock_guard lock(mutex_);
            if (queue_.size() < kMaxQueued) {
                queue_.push_back(fd);
                if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
                fd = -1;
            }
        }
        if (fd >= 0) ::close(fd);  // the worker is far behind: close here rather than pile up
        else wake_.notify_one();
    }

private:
    static constexpr std::size_t kMaxQueued = 64;

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left to close
            const int fd = queue_.front();
            queue_.pop_front();
            lock.unlock();
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<int> queue_;
    bool stop_ = false;
    std::thread worker_;
};

Settings::Settings(fs::path documentsDir, fs::path resourcesDir, Hooks hooks)
    : documentsDir_(std::move(documentsDir)),
      resourcesDir_(std::move(resourcesDir)),
      hooks_(std::move(hooks)),
      print_(newPrint(12)),
      tempNames_(std::random_device{}() ^ std::uint32_t(::getpid())) {}

Settings::~Settings() = default;
Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;

fs::path Settings::fileFor(const std::string& group) const { return documentsDir_ / (group + ".ini"); }

// A group file is read only when it is a regular file of a sensible size: a FIFO would
// block start-up, a link to a device would read without end. Those, like text that is not
// a group or is nested past the limit, make a corrupted group. A file that is there but
// cannot be read (no permission, an I/O error) is another matter: its records may be
// fine, so the group lives in memory and the file is left alone.
Settings::Cached Settings::readFile(const fs::path& file) {
    Cached result;
    result.value = json::object();
    result.loaded = true;
    auto corrupted = [&](const char* why) {
        result.corrupted = true;
        print_("settings: corrupted group file", file.string(), why);
        return result;
    };
    engine::FileRead read = engine::readRegularFile(file, std::size_t(kMaxGroupFileBytes));
    switch (read.status) {
        case engine::FileReadStatus::Read: break;
        case engine::FileReadStatus::Missing: return result;  // no file: an empty group, silently
        case engine::FileReadStatus::NotRegular: return corrupted("(not a regular file)");
        case engine::FileReadStatus::TooLarge: return corrupted("(too large)");
        case engine::FileReadStatus::Unreadable:
            result.unreadable = true;
            noticeUnreadable(file, read.error);
            return result;
    }
    const std::string& text = read.bytes;
    if (!engine::jsonNestingWithin(text)) return corrupted("(nested too deeply)");
    json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object() || parsed.is_array()) {
        result.value = std::move(parsed);
        return result;
    }
    return corrupted("");
}

void Settings::noticeUnreadable(const fs::path& file, const std::string& why) {
    print_("settings: cannot read group file, keeping it as it is and the group in memory", file.string(), why);
    if (noticeGiven_) return;
    noticePending_ = true;
    if (!holdNotices_) releaseNotices();
}

void Settings::releaseNotices() {
    holdNotices_ = false;
    if (!noticePending_ || noticeGiven_) return;
    noticePending_ = false;
    noticeGiven_ = true;
    std::string message = hooks_.text ? hooks_.text(kUnreadableKey) : std::string();
    if (message.empty()) message = kUnreadableMessage;
    if (hooks_.showAlert) hooks_.showAlert(hooks_.gameName, message, {"Ok"});
}

std::vector<std::string> Settings::unreadableGroups() const {
    std::vector<std::string> names;
    for (const auto& [name, c] : cache_)
        if (c.unreadable) names.push_back(name);
    return names;
}

int Settings::removeStaleTemporaries() {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(documentsDir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto mark = name.rfind(kTempInfix);
        // "<group>.ini.tmp-XXXXXX", and only a plain file
        if (mark == std::string::npos || mark == 0 || name.size() != mark + std::strlen(kTempInfix) + 6) continue;
        std::error_code sec;
        if (!it->is_regular_file(sec) || it->is_symlink(sec)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

Settings::Cached& Settings::ensureLoaded(const std::string& group) {
    auto it = cache_.find(group);
    if (it != cache_.end() && it->second.loaded) return it->second;
    Cached& c = cache_[group];
    c = validGroupName(group) ? readFile(fileFor(group)) : Cached{json::object(), true, false, false};
    return c;
}

Settings::Cached& Settings::reread(const std::string& group) {
    auto it = cache_.find(group);
    // A change that could not be written is still the game's state for this run.
    if (it != cache_.end() && it->second.loaded && (it->second.unsaved || it->second.unreadable)) return it->second;
    cache_.erase(group);
    return ensureLoaded(group);
}

json Settings::get(const std::string& group) { return reread(group).value; }

json Settings::get(const std::string& group, const std::string& key) {
    const Cached& c = ensureLoaded(group);
    if (c.value.is_object()) {
        auto it = c.value.find(key);
        if (it != c.value.end()) return *it;
    }
    return 0;
}

void Settings::set(const std::string& group, const std::string& key, json value) {
    if (value.is_null()) {  // a key written with no value is removed
        set(group, key);
        return;
    }
    if (!validGroupName(group)) {
        print_("settings: refused group name", group);
        return;
    }
    Cached& c = ensureLoaded(group);
    if (c.corrupted) {
        if (hooks_.logEvent)
            hooks_.logEvent("Config File Corrupted", json{{"dataGroup", group}, {"key", key}, {"value", value}});
        std::error_code ec;
        fs::remove(fileFor(group), ec);
        c.value = json::object();
        c.value[key] = std::move(value);
        c.corrupted = false;
        if (showAlertCorruptedFile && hooks_.showAlert) hooks_.showAlert(hooks_.gameName, kCorruptedMessage, {"Ok"});
    } else {
        if (c.value.is_array()) {
            if (!c.value.empty()) {
                // A key cannot go into a list group; overwriting the list would lose it.
                print_("settings: key written into list group refused", group, key);
                return;
            }
            c.value = json::object();
        }
        c.value[key] = std::move(value);
    }
    writeFile(group, c.value);
}

void Settings::set(const std::string& group, const std::string& key) { removeKey(group, key); }

void Settings::setGroup(const std::string& group, json record) {
    if (!validGroupName(group)) {
        print_("settings: refused group name", group);
        return;
    }
    if (!record.is_object() && !record.is_array()) {
        // Written as is, it would read back as a corrupted group.
        print_("settings: group value must be a record or a list", group);
        return;
    }
    Cached& c = cache_[group];
    c.value = std::move(record);
    c.loaded = true;
    c.corrupted = false;
    writeFile(group, c.value);
}

std::optional<std::string> Settings::removeKey(const std::string& group, const std::string& key) {
    if (group.empty() || key.empty()) return std::string(kParamsInvalid);
    if (!validGroupName(group)) {
        print_("settings: refused group name", group);
        return std::string(kParamsInvalid);
    }
    Cached& c = reread(group);
    if (c.value.is_object()) {
        c.value.erase(key);
        if (key.starts_with(kCustomPrefix)) {
            // "<title>_<anything>" belongs to that picture; "<title>0_1" is another picture.
            const std::string family = key + "_";
            for (auto it = c.value.begin(); it != c.value.end();) {
                if (it.key().starts_with(family))
                    it = c.value.erase(it);
                else
                    ++it;
            }
        }
    }
    c.corrupted = false;
    writeFile(group, c.value);
    return std::nullopt;
}

void Settings::free(const std::string& group) { cache_.erase(group); }

json Settings::load(const std::string& group, bool fromResources) {
    if (!validGroupName(group)) return json::object();
    Cached c = readFile((fromResources ? resourcesDir_ : documentsDir_) / (group + ".ini"));
    if (fromResources) c.unreadable = false;  // the shipped copy is never written anyway
    cache_[group] = c;
    return c.value;
}

void Settings::save(const std::string& group) {
    auto it = cache_.find(group);
    if (it == cache_.end() || !it->second.loaded) return;  // nothing cached: the file is current
    it->second.corrupted = false;
    writeFile(group, it->second.value);
}

std::string Settings::score(const json& record) {
    json list = asList(reread(kScores).value);
    const double s = scoreOf(record);
    std::string result;
    if (list.empty()) {
        list.push_back(record);
        result = "record";
    } else {
        double best = scoreOf(list.front()), lowest = best;
        for (const json& r : list) {
            best = std::max(best, scoreOf(r));
            lowest = std::min(lowest, scoreOf(r));
        }
        if (list.size() < 10 || s > lowest) {
            result = s > best ? "record" : "top10";
            list.push_back(record);
            std::stable_sort(list.begin(), list.end(),
                             [](const json& a, const json& b) { return scoreOf(a) > scoreOf(b); });
            while (list.size() > 10) list.erase(list.end() - 1);
        } else {
            result = "bellow10";
        }
    }
    setGroup(kScores, std::move(list));
    return result;
}

void Settings::removeScores(const std::string& image) {
    json list = asList(reread(kScores).value);
    json kept = json::array();
    for (json& r : list) {
        const bool ofImage = r.is_object() && r.contains("image") && r["image"] == image;
        if (!ofImage) kept.push_back(std::move(r));
    }
    setGroup(kScores, std::move(kept));
}

// O_CREAT|O_EXCL|O_NOFOLLOW, as mkstemp does, but with the mode a group file has always
// had (mkstemp makes a private file whatever the umask says).
int Settings::createTemporary(const std::string& group, std::string& path) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string stem = (documentsDir_ / (group + kTempInfix)).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem;
        for (int i = 0; i < 6; ++i) path += kLetters[tempNames_() % (sizeof kLetters - 1)];
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The group file is replaced, never rewritten in place: the new text goes to a temporary
// file beside it and is renamed over the old one, so a crash or a full disk leaves either
// the old group or the new one, never a damaged or empty file.
bool Settings::writeFile(const std::string& group, const json& value) {
    Cached& c = cache_[group];
    auto fail = [&](const char* what, int err) {
        ++writeFailures_;
        c.unsaved = true;
        print_("settings: could not write group", group, what, std::strerror(err));
        return false;
    };
    if (!validGroupName(group)) return fail("name", EINVAL);

    text_.clear();
    appendJsonText(text_, value);

    const fs::path target = fileFor(group);
    // A group file that could not be read is never replaced: its records may still be
    // there. Changes stay in memory for this run.
    if (c.unreadable) {
        ++writeFailures_;
        c.unsaved = true;
        return false;
    }
    // The file about to be replaced (none on a group's first write), released below. It is
    // opened before anything is written, so a file this run never read (a whole group set
    // at once) is left alone when it cannot be read either. O_NONBLOCK: a FIFO would wait.
    int replaced = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (replaced < 0 && errno != ENOENT && errno != ENOTDIR && errno != ENXIO) {
        const int err = errno;
        c.unreadable = true;
        noticeUnreadable(target, std::strerror(err));
        return fail("read before replace", err);
    }
    auto keepReplaced = [&] {
        if (replaced >= 0) ::close(replaced);
        replaced = -1;
    };

    // A fresh file with a name of its own, created exclusively: nothing planted at a
    // predictable name (a link out of the directory) is ever written through, and two
    // writers never share one file.
    std::string temp;
    int fd = createTemporary(group, temp);
    if (fd < 0 && errno == ENOENT) {  // the documents directory is not there (yet, or any more)
        std::error_code ec;
        fs::create_directories(documentsDir_, ec);
        fd = createTemporary(group, temp);
    }
    if (fd < 0) {
        const int err = errno;
        keepReplaced();
        return fail("create", err);
    }
    bool ok = writeAll(fd, text_);
    int err = ok ? 0 : errno;
    // No fsync: a crash of the game cannot tear a file that is renamed whole, and the
    // file systems the desktop runs on write a file replaced by rename before the rename
    // itself, so a power cut leaves the old group or the new one. Syncing would cost
    // several milliseconds a write, on the one thread, for every setting the game keeps.
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (replaced >= 0) {
        if (ok) {
            if (!releaser_) releaser_ = std::make_unique<Releaser>();
            releaser_->release(replaced);
        } else {
            ::close(replaced);  // still the group's file: nothing to free
        }
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail("replace", err);
    }
    c.unsaved = false;
    return true;
}

}  // namespace tilsora
