#pragma once
// The game's command line: where its data lives, what screen and device it pretends to
// run on, and how tests and reviewers drive it headless.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tilsora {

struct CommandLine {
    std::string dataDir;        // documents directory; empty: the desktop default
    std::string resourcesDir;   // shipped resources; empty: beside the executable
    std::string albumDir;       // saved pictures; empty: see usageText
    std::string cachesDir;      // caches (the analytics queues); empty: the desktop default
    std::string analyticsConfig;  // the analytics configuration file; empty: the shipped one
    int screenWidth = 1280, screenHeight = 720;  // physical pixels (the window)
    bool screenGiven = false;   // --screen was given (else a window takes its last size)
    std::string deviceModel = "Desktop";
    std::string platformName = "Linux";
    std::string environment = "device";  // "device" or "simulator"
    std::string appVersion;     // empty: the build's version
    std::string language;       // empty: the desktop locale
    std::string store = "google";
    std::string contentServer;  // base address of the content server
    std::string probeHost;      // HOST[:PORT] of the reachability probe
    bool headless = false;
    std::string script;         // commands file, "-" for standard input
    std::string gotoScene;
    std::map<std::string, std::string> gotoParams;
    bool fullscreen = false;
    // Draw start-up's first frame, say "first frame" on standard output, and exit: how the
    // start-up benchmark sees the moment the player first sees something.
    bool exitAfterFirstFrame = false;
    std::optional<long long> epoch;  // start of the manual clock, seconds
    bool help = false;
    bool version = false;
    // A picture file to open as a new puzzle of the player's own (as if dropped on the
    // window); empty: none.
    std::string openFile;
};

struct ParseResult {
    CommandLine options;
    std::string error;  // one line naming the option; empty when parsing succeeded
};

// Exit codes, as --help and the manual page list them.
inline constexpr int kExitOk = 0;          // done (also: handed over to the game already running)
inline constexpr int kExitFailure = 1;     // no window, no video, or the first frame never drew
inline constexpr int kExitUsage = 2;       // a bad command line, --goto scene or script line
inline constexpr int kExitDataInUse = 3;   // the data directory is another game's, or cannot be locked

// The interface languages --language takes, by their codes.
inline constexpr const char* kLanguageCodes[] = {"en", "pt", "es", "fr", "ru", "de", "ja"};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usageText();
std::string versionText(const std::string& version);

}  // namespace tilsora
