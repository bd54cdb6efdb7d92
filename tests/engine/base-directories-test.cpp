/*
 * Checks how the engine derives a user's directories and interface language from environment
 * variables, the user database and the text of a user-dirs file. Made-up environments go in
 * through a lookup callback, so the process's own variables are not what is tested; the user
 * database supplies the home when HOME is absent.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <map>

#include "engine/system/base-directories.hpp"
#include "engine/system/system-info.hpp"
#include "tests/app/temp-dir.hpp"

namespace engine {
namespace {

// The map is captured by value, so the callback can outlive the call. A variable set to "" yields
// an empty string, an absent one nullopt, and the tests below rely on that difference.
EnvironmentLookup environment(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        const auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(BaseDirectories, RelativeXdgHomesAreIgnoredAndAMissingHomeComesFromTheUserDatabase) {
    // One value per rule: a trailing slash is dropped, the relative "data" gives way to the
    // default under the home, and an empty value counts as not set.
    const auto env = environment({{"HOME", "/home/p/"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "/var/c/"},
                                  {"XDG_CONFIG_HOME", ""}});
    EXPECT_EQ(homeDirectory(env), "/home/p");
    EXPECT_EQ(baseDirectory(env, "XDG_DATA_HOME", "/home/p", ".local/share"), "/home/p/.local/share");
    EXPECT_EQ(baseDirectory(env, "XDG_CACHE_HOME", "/home/p", ".cache"), "/var/c");
    EXPECT_EQ(baseDirectory(env, "XDG_CONFIG_HOME", "/home/p", ".config"), "/home/p/.config");

    const passwd* me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(homeDirectory(environment({})), std::string(me->pw_dir));
    // the game's own directories follow the same rules
    tilsora::testing_support::TempDir dir;
    SystemConfig sc;
    sc.appName = "game";
    sc.temporaryDirectory = (dir.path / "tmp").string();
    const std::string scratch = dir.path.string();
    // The relative data home falls back to .local/share under HOME, while the absolute cache home
    // is used as given; both then get the app name appended.
    sc.environmentLookup = environment({{"HOME", scratch}, {"XDG_DATA_HOME", "relative/data"},
                                        {"XDG_CACHE_HOME", scratch + "/cache"}});
    SystemInfo info(sc);
    EXPECT_EQ(info.documentsDirectory(), scratch + "/.local/share/game");
    EXPECT_EQ(info.cachesDirectory(), scratch + "/cache/game");
}

TEST(BaseDirectories, ThePicturesFolderIsReadFromUserDirs) {
    const std::string home = "/home/p";
    // Also pinned here: a later assignment wins over an earlier one, a carriage return after the
    // closing quote is tolerated, and \" inside the quotes becomes a plain quote.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
        {"# comment\n  XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/photos/\"\n", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/My\\\"Pics\"\n", "/home/p/My\"Pics"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},          // the home itself: not set
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", std::nullopt},   // neither $HOME/ nor absolute
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},      // not quoted
        {"XDG_PICTURES_DIRECTORY=\"$HOME/x\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\r\n", "/home/p/b"},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(userDirectory(text, "XDG_PICTURES_DIR", home), expected) << text;
}

TEST(BaseDirectories, LanguageComesBeforeTheLocaleVariables) {
    const std::vector<std::string> seven = {"en", "pt", "es", "fr", "ru", "de", "ja"};
    // Territory and encoding are cut off, so pt_BR matches "pt". An empty LC_ALL is passed over,
    // and LC_MESSAGES then beats LANG.
    const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
        {{{"LANGUAGE", "de:en"}, {"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "es_ES"}}, "de"},
        {{{"LANGUAGE", "eo:pt_BR:en"}, {"LANG", "es_ES"}}, "pt"},       // the first one the game has
        {{{"LANGUAGE", "eo"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "ja"},    // none it has: the locale's
        {{{"LANGUAGE", "de"}, {"LC_ALL", "C"}}, "en"},                   // a C locale leaves it unheard
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU"}, {"LANG", "fr_FR"}}, "ru"},
        {{{"LANG", "fr_CA.UTF-8"}}, "fr"},
        {{}, "en"},
    };
    for (const auto& [values, expected] : cases) EXPECT_EQ(interfaceLanguage(environment(values), seven), expected);
}

}  // namespace
}  // namespace engine
