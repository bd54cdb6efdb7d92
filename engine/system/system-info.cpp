/*
 * Settles at construction where an app keeps its files, which languages it uses and how its random
 * numbers are seeded. Values set in the config win, then the environment, then built-in defaults.
 * Environment reads go through env() and the time through epochSeconds(), so a config can replace
 * both sources. The constructor stores the config before anything else because these helpers read
 * it, and it settles documents before caches, which may lie inside it. The destructor removes the
 * temporary directory if this object made it.
 */
#include "engine/system/system-info.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/system/directories.hpp"

namespace fs = std::filesystem;

namespace engine {

namespace {

// A lone "/" keeps its slash, otherwise the root would become an empty path.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Works on the text of the path and does not resolve links: from /home/u, "saves/./a/" becomes
// "/home/u/saves/a". If the current directory cannot be found, the path stays relative.
std::string absolute(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    return withoutTrailingSlash(ec ? path : p.lexically_normal().string());
}

} // namespace

int removeStaleTemporaryDirectories(const std::string& root, const std::string& appName) {
    // "<app>-<pid>-XXXXXX", made by this user, whose process is no more (a killed run).
    const std::string prefix = appName + "-";
    int removed = 0;
    std::error_code ec;
    // An unreadable root sets ec, which ends the loop without an exception.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const auto dash = rest.find('-');
        // For "app-4321-aB3xYz" the rest is "4321-aB3xYz": the dash is at 4 and the size is 11,
        // that is 4 digits, the dash and 6 characters. At most 9 digits keeps the number within a
        // long.
        if (dash == std::string::npos || dash == 0 || dash > 9 || rest.size() != dash + 7) continue;
        long pid = 0;
        bool digits = true;
        for (std::size_t i = 0; i < dash; ++i) {
            if (rest[i] < '0' || rest[i] > '9') digits = false;
            else pid = pid * 10 + (rest[i] - '0');
        }
        // kill() takes 0 and negative numbers as process groups, so they must not reach it. Our
        // own pid is skipped because another SystemInfo in this process may be using that
        // directory.
        if (!digits || pid <= 0 || pid == long(::getpid())) continue;
        struct stat st {};
        // lstat() does not follow links, so a link to a directory fails the test and its target is
        // left alone.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        // Signal 0 delivers nothing and just tests for the process. ESRCH alone proves it gone;
        // EPERM means it lives under another user.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        std::error_code rec;
        fs::remove_all(it->path(), rec);
        if (!rec) ++removed;
    }
    return removed;
}

std::optional<std::string> languageFromLocale(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Length decides first: "fil_PH" gives "fil", while "posix" has five letters and is refused.
    if (code.size() < 2 || code.size() > 3) return std::nullopt;  // "C", "POSIX", garbage
    for (char c : code)
        if (c < 'a' || c > 'z') return std::nullopt;
    return code;
}

std::optional<std::string> executableDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path().string();
}

SystemInfo::SystemInfo(SystemConfig config) : config_(std::move(config)) {
    const std::string& app = config_.appName;

    if (!config_.documentsDirectory.empty()) {
        documents_ = absolute(config_.documentsDirectory);
    } else {
        documents_ = baseDirectory(lookup(), "XDG_DATA_HOME", home(), ".local/share") + "/" + app;
    }
    if (!config_.cachesDirectory.empty()) {
        caches_ = absolute(config_.cachesDirectory);
    } else if (config_.cachesUnderDocuments) {
        caches_ = documents_ + "/caches";
    } else {
        caches_ = baseDirectory(lookup(), "XDG_CACHE_HOME", home(), ".cache") + "/" + app;
    }
    if (!config_.resourcesDirectory.empty()) {
        resources_ = absolute(config_.resourcesDirectory);
    } else {
        resources_ = executableDirectory().value_or(".") + "/resources";
    }

    // A failure does not stop construction: the sink hears of each one, while error_ keeps the
    // latest.
    for (const std::string* dir : {&documents_, &caches_}) {
        const FsResult made = createDirectory(*dir);
        if (!made) {
            error_ = made.error;
            diagnose(config_.diagnostic, made.error);
        }
    }

    if (!config_.temporaryDirectory.empty()) {
        // ownsTemporary_ stays false here, so a directory named by the config outlives this
        // object.
        temporary_ = absolute(config_.temporaryDirectory);
        const FsResult made = createDirectory(temporary_);
        if (!made) {
            error_ = made.error;
            diagnose(config_.diagnostic, made.error);
        }
    } else {
        // A fresh directory per object, so two apps in one process never share files.
        const auto tmpRoot = env("TMPDIR");
        const std::string root = tmpRoot && !tmpRoot->empty() ? *tmpRoot : std::string("/tmp");
        // A run that was killed could not remove its own; the next run does.
        removeStaleTemporaryDirectories(root, app);
        // mkdtemp() replaces the six X in place, so pattern then holds the real name. The layout
        // must match what removeStaleTemporaryDirectories() parses.
        std::string pattern = root + "/" + app + "-" + std::to_string(::getpid()) + "-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            temporary_ = pattern;
            ownsTemporary_ = true;
        } else {
            // ownsTemporary_ must stay false on this path, or the destructor would delete the
            // contents of the shared /tmp.
            temporary_ = "/tmp";
            error_ = "cannot create a temporary directory under " + pattern;
            diagnose(config_.diagnostic, error_);
        }
    }

    // Interface language follows the message locale, the locale language the general one.
    auto fromEnv = [this](std::initializer_list<const char*> names) -> std::string {
        for (const char* name : names) {
            const auto value = env(name);
            if (!value || value->empty()) continue;
            // The first variable that is not empty decides, even if it names no language: LC_ALL=C
            // with LANG=ru_RU gives "en", not "ru".
            return languageFromLocale(*value).value_or("en");
        }
        return "en";
    };
    language_ = !config_.language.empty() ? config_.language : interfaceLanguage(lookup(), config_.supportedLanguages);
    localeLanguage_ = !config_.localeLanguage.empty() ? config_.localeLanguage : fromEnv({"LC_ALL", "LANG"});

    // The optional itself is tested, so 0 counts as a chosen seed. Without one, objects made
    // within the same second draw the same sequence.
    random_.seed(config_.randomSeed ? *config_.randomSeed : static_cast<std::uint32_t>(epochSeconds()));
}

SystemInfo::~SystemInfo() {
    if (ownsTemporary_) {
        std::error_code ec;
        fs::remove_all(temporary_, ec);  // best effort; it only ever held scratch files
    }
}

void SystemInfo::setScreenSize(int width, int height) {
    config_.screenWidth = width;
    config_.screenHeight = height;
}

std::int64_t SystemInfo::epochSeconds() const {
    if (config_.timeSource) return config_.timeSource();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A lookup from the config replaces the process environment completely: a name it does not know is
// not searched for there.
std::optional<std::string> SystemInfo::env(const std::string& name) const {
    if (config_.environmentLookup) return config_.environmentLookup(name);
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string SystemInfo::home() const { return homeDirectory(lookup()); }

// The returned function holds this, so it must not outlive the object.
EnvironmentLookup SystemInfo::lookup() const {
    return [this](const std::string& name) { return env(name); };
}

} // namespace engine
