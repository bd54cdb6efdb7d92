#pragma once
// What the game may ask of the device it runs on: its directories, what kind of device
// it is, its languages, the time and random numbers. One object per app, made from a
// config; nothing here is global, so two apps can live side by side in a test.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/base-directories.hpp"
#include "engine/system/date-record.hpp"
#include "engine/system/diagnostic.hpp"
#include "engine/system/random.hpp"

namespace engine {

// Removes the temporary directories ("<appName>-<pid>-XXXXXX" under root) left by runs
// of this user that were killed: their process is gone. Returns how many went.
int removeStaleTemporaryDirectories(const std::string& root, const std::string& appName);

// Reads one environment variable; nothing when unset.
// Seconds since the epoch; a test passes a manual clock.
using TimeSource = std::function<std::int64_t()>;

// The model a desktop computer reports.
inline constexpr const char* kDesktopModel = "Desktop";

struct SystemConfig {
    // Empty directories take the desktop defaults (see SystemInfo).
    std::string documentsDirectory;
    std::string resourcesDirectory;
    std::string temporaryDirectory;
    std::string cachesDirectory;
    // With no cachesDirectory: "caches" in the documents directory rather than the desktop's
    // (a headless run keeps everything it writes under its data directory).
    bool cachesUnderDocuments = false;
    // Names the XDG defaults are made from: ~/.local/share/<appName>, ~/.cache/<appName>.
    std::string appName = "app";

    std::string model = kDesktopModel;
    std::string platformName = "Linux";
    std::string environment = "device";  // or "simulator"
    std::string appVersion = "0.0";
    // Whether the screen turns with the device (a phone or tablet held sideways); empty: a
    // hand-held model's does, the desktop's monitor ("Desktop") does not.
    std::optional<bool> screenTurns;

    // Two-letter codes; empty takes them from the desktop locale.
    std::string language;
    std::string localeLanguage;
    // The interface languages the app has: LANGUAGE's first entry among them is taken
    // (empty: its first entry, whatever it is).
    std::vector<std::string> supportedLanguages;

    int screenWidth = 0;   // physical pixels
    int screenHeight = 0;

    TimeSource timeSource;          // empty: the wall clock
    EnvironmentLookup environmentLookup;  // empty: the process environment
    std::optional<std::uint32_t> randomSeed;  // empty: seeded from the time
    DiagnosticSink diagnostic;
};

class SystemInfo {
public:
    explicit SystemInfo(SystemConfig config = {});
    ~SystemInfo();
    SystemInfo(const SystemInfo&) = delete;
    SystemInfo& operator=(const SystemInfo&) = delete;

    // Absolute paths without a trailing slash. Documents, temporary and caches exist after
    // construction unless they could not be made (see ok()).
    const std::string& documentsDirectory() const { return documents_; }
    const std::string& resourcesDirectory() const { return resources_; }
    const std::string& temporaryDirectory() const { return temporary_; }
    const std::string& cachesDirectory() const { return caches_; }
    // False when a writable directory could not be created; error() says which.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    const std::string& model() const { return config_.model; }
    const std::string& platformName() const { return config_.platformName; }
    const std::string& environment() const { return config_.environment; }
    const std::string& appVersion() const { return config_.appVersion; }
    // What the device can do, for the few places the game adapts to it: whether its screen
    // turns with it, and whether its window takes picture files dropped on it (a desktop's).
    bool screenTurns() const { return config_.screenTurns.value_or(config_.model != kDesktopModel); }
    bool takesDroppedFiles() const { return config_.model == kDesktopModel; }
    const std::string& language() const { return language_; }
    const std::string& localeLanguage() const { return localeLanguage_; }
    int screenWidth() const { return config_.screenWidth; }
    int screenHeight() const { return config_.screenHeight; }
    void setScreenSize(int width, int height);

    std::int64_t epochSeconds() const;
    DateRecord localDate() const { return engine::localDate(epochSeconds()); }
    DateRecord utcDate() const { return engine::utcDate(epochSeconds()); }
    std::string timeZoneOffset() const { return timeZoneOffsetText(epochSeconds()); }

    Random& random() { return random_; }

private:
    std::optional<std::string> env(const std::string& name) const;
    std::string home() const;
    EnvironmentLookup lookup() const;

    SystemConfig config_;
    std::string documents_, resources_, temporary_, caches_;
    std::string language_, localeLanguage_;
    std::string error_;
    bool ownsTemporary_ = false;
    Random random_;
};

// "ru_RU.UTF-8" -> "ru", "pt_BR" -> "pt", "C"/"POSIX"/"" -> nothing.
std::optional<std::string> languageFromLocale(const std::string& locale);
// The directory of the running executable, or nothing.
std::optional<std::string> executableDirectory();

} // namespace engine
