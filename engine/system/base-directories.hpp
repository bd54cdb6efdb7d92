#pragma once
// The desktop's base directories by the freedesktop.org rules: a variable that does
// not hold an absolute path is ignored, the home comes from the user database when HOME is
// unset, the pictures folder from user-dirs.dirs (read here, no helper program run), and
// the interface language from LANGUAGE before LC_ALL, LC_MESSAGES and LANG.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
EnvironmentLookup processEnvironment();

// $HOME; unset or empty, the user database's home of this user; "/tmp" without either.
std::string homeDirectory(const EnvironmentLookup& env);
// The variable when it holds an absolute path, else home + "/" + fallback (".local/share").
std::string baseDirectory(const EnvironmentLookup& env, const std::string& variable, const std::string& home,
                          const std::string& fallback);

// A folder named in the text of a user-dirs.dirs file (key "XDG_PICTURES_DIR"): the value
// as the file has it, "$HOME/..." or an absolute path; nothing when the key is missing,
// its value is neither, or it names the home folder itself (the file's way of saying unset).
std::optional<std::string> userDirectory(const std::string& userDirsText, const std::string& key,
                                         const std::string& home);

// The two- or three-letter code of the interface language: the first entry of LANGUAGE
// (a colon-separated list) in `supported` (any code, when supported is empty), else the
// first of LC_ALL, LC_MESSAGES and LANG that is set, else "en". A "C" or "POSIX" locale
// reads as English and leaves LANGUAGE unheard, as the C library's own lookup does.
std::string interfaceLanguage(const EnvironmentLookup& env, const std::vector<std::string>& supported = {});

}  // namespace engine
