/*
 * Works out the user's folders and interface language from environment variables, the user
 * database and the text of a user-dirs file. Variables are read through an EnvironmentLookup, so a
 * caller can supply its own set instead of the process's. An empty variable counts as unset
 * throughout. Nothing is cached, so each call reads its sources again.
 */
#include "engine/system/base-directories.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/system/system-info.hpp"

namespace engine {

namespace {

// Stops at one character so that the root "/" survives; "/a//" becomes "/a".
std::string pathWithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::optional<std::string> nonEmptyVariable(const EnvironmentLookup& env, const std::string& name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

}  // namespace

EnvironmentLookup processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        // Copied at once, since a later change to the environment may invalidate the pointer from
        // getenv.
        return std::string(value);
    };
}

std::string homeDirectory(const EnvironmentLookup& env) {
    if (const auto home = nonEmptyVariable(env, "HOME")) return pathWithoutTrailingSlash(*home);
    // getpwuid_r with a buffer of its own: no static storage shared with other threads
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, hence the fallback size.
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry {};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so found must be checked. pw_dir
    // points into buffer and is copied into the result before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return pathWithoutTrailingSlash(found->pw_dir);
    return "/tmp";
}

std::string baseDirectory(const EnvironmentLookup& env, const std::string& variable, const std::string& home,
                          const std::string& fallback) {
    if (const auto value = nonEmptyVariable(env, variable); value && value->front() == '/') return pathWithoutTrailingSlash(*value);
    return home + "/" + fallback;
}

std::optional<std::string> userDirectory(const std::string& userDirsText, const std::string& key,
                                         const std::string& home) {
    std::istringstream in(userDirsText);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line.erase(0, start);
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        // "$HOME/Pictures" or "/absolute/path", in double quotes, with \ escaping a character
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            // A malformed later line also cancels a good earlier one, because the last line of the
            // key decides.
            found.reset();
            continue;
        }
        std::string raw = value.substr(1, value.size() - 2), path;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            path += raw[i];
        }
        // substr(5) cuts "$HOME" and keeps the slash: with home "/home/u", "$HOME/Pictures"
        // becomes "/home/u/Pictures".
        if (path == "$HOME" || path.rfind("$HOME/", 0) == 0) path = home + path.substr(5);
        else if (path.empty() || path.front() != '/') {
            found.reset();
            continue;
        }
        path = pathWithoutTrailingSlash(path);
        // "$HOME/" ends up here as well, since the trimmed path equals the home folder.
        if (path == pathWithoutTrailingSlash(home)) found.reset();
        else found = path;  // the last line of a key wins, as in a shell
    }
    return found;
}

std::string interfaceLanguage(const EnvironmentLookup& env, const std::vector<std::string>& supported) {
    std::optional<std::string> locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if ((locale = nonEmptyVariable(env, name))) break;
    // LANG=C.UTF-8 counts as plain C, so LANGUAGE is skipped. With no locale variable set this is
    // false and LANGUAGE is still read.
    const bool plainC = locale && (*locale == "C" || *locale == "POSIX" || locale->rfind("C.", 0) == 0);
    if (const auto list = nonEmptyVariable(env, "LANGUAGE"); list && !plainC) {
        std::istringstream in(*list);
        std::string entry;
        while (std::getline(in, entry, ':')) {
            const auto code = languageFromLocale(entry);
            if (!code) continue;
            if (supported.empty() || std::find(supported.begin(), supported.end(), *code) != supported.end()) return *code;
        }
    }
    if (!locale) return "en";
    // Reached when LANGUAGE gave no match; this code is not checked against supported, so it may
    // be one outside that list.
    return languageFromLocale(*locale).value_or("en");
}

}  // namespace engine
