/*
 * Turns the argument list into a CommandLine in one left-to-right pass, and supplies the help and
 * version texts. Each argument is a picture file, a flag or an option whose value is either
 * attached with '=' or taken from the next argument; the small parsers ahead of the pass check
 * numbers, screen sizes and probe hosts. The first bad argument ends the pass with a one-line
 * error, so a result's options count only when its error is empty. Nothing here prints, exits or
 * touches the disk.
 */
#include "app/command-line.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "engine/system/json-limits.hpp"

namespace tilsora {

namespace {

// 9999-12-31 23:59:59 UTC.
constexpr long long kLastEpochSecond = 253402300799LL;

// The whole text must be one decimal number: from_chars takes a leading minus but no plus sign or
// blanks, and the end check refuses leftovers, so "12a" fails although 12 was read. Empty text and
// a value beyond long long fail through ec.
bool parseInt(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is no number. Both sides must lie in 64 to 16384, which also makes the narrowing to int
// lossless. w and h are written only on success, so a refused text leaves the caller's defaults.
bool parseScreen(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!parseInt(text.substr(0, x), a) || !parseInt(text.substr(x + 1), b)) return false;
    if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = int(a);
    h = int(b);
    return true;
}

// A host without a colon passes as it is. With one, the text after the last colon must be a port
// from 1 to 65535 and something must stand before it: "host:80" passes, "host:" and ":80" do not.
bool validProbeHost(const std::string& text) {
    if (text.empty()) return false;
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return true;
    long long port = 0;
    return colon > 0 && parseInt(text.substr(colon + 1), port) && port > 0 && port < 65536;
}

}  // namespace

// Written by hand, apart from the parser: a new option, language code or exit status has to be
// added here as well.
std::string usageText() {
    return "usage: tilsora [options] [FILE]\n"
           "Jigsaw puzzles of detailed pictures, against the clock. FILE, a picture (JPEG, PNG, BMP,\n"
           "GIF, TGA or WebP), opens as a new puzzle of your own; when the game already runs on the\n"
           "same data directory, its window comes to the front and takes the picture.\n"
           "Options take their value as --option VALUE or --option=VALUE.\n"
           "  --data-dir DIR            where the game keeps its settings and pictures\n"
           "                            (default: $XDG_DATA_HOME/tilsora, ~/.local/share/tilsora)\n"
           "  --resources-dir DIR       the shipped images and sounds (default: found from the program)\n"
           "  --album-dir DIR           where finished pictures are saved (default: the pictures\n"
           "                            folder with a window, the data directory headless)\n"
           "  --screen WxH              physical screen size in pixels (the window); default: the\n"
           "                            window's size when the game last closed, else fitted to the screen\n"
           "  --caches-dir DIR          where the game keeps what it may lose (analytics queues, camera\n"
           "                            shots) (default: $XDG_CACHE_HOME/tilsora, ~/.cache/tilsora;\n"
           "                            headless or with --data-dir: DATA_DIR/caches)\n"
           "  --analytics-config FILE   where analytics is sent, with its keys (default: the shipped analytics.ini)\n"
           "  --device-model NAME       device model string (iPhone, iPad, Kindle Fire, ...)\n"
           "  --platform-name NAME      platform name (Linux, Mac OS X, Win, ...)\n"
           "  --environment ENV         device or simulator\n"
           "  --app-version VERSION     the application's version\n"
           "  --language CODE           interface language on a first start: en, pt, es, fr, ru, de or ja\n"
           "                            (default: from LANGUAGE, LC_ALL, LC_MESSAGES, LANG)\n"
           "  --store NAME              the store the build is for (analytics)\n"
           "  --content-server URL      base address of the picture bundle server\n"
           "  --probe-host HOST[:PORT]  host the reachability probe connects to\n"
           "  --headless                no window: offscreen rendering on a manual clock\n"
           "  --script FILE             run commands from FILE ('-' reads standard input)\n"
           "  --epoch SECONDS           start time of the manual clock\n"
           "  --goto SCENE [k=v ...]    open SCENE with parameters after start-up\n"
           "  --fullscreen              fill the screen (F11 switches while playing; remembered)\n"
           "  --exit-after-first-frame  print \"first frame\" once start-up has drawn, then exit\n"
           "  --version                 print the version and exit\n"
           "  --help                    this text\n"
           "Exit status:\n"
           "  0  done, or the game already running on the data directory took over\n"
           "  1  no window could be opened, video did not start, or no first frame was drawn\n"
           "  2  a bad command line, an unknown --goto scene, or a bad or failed script command\n"
           "  3  the data directory is held by another game that could not be reached, or cannot be locked\n";
}

std::string versionText(const std::string& version) { return "tilsora " + version + "\n"; }

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    CommandLine& o = r.options;
    // Returns a copy of the result with the options read so far still in it, so callers have to
    // look at the error first.
    auto fail = [&](const std::string& message) {
        r.error = message;
        return r;
    };
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "--option=value" is read as "--option value"
        std::string a = args[i];
        std::optional<std::string> attached;
        // Cut at the first '=', so "--data-dir=/a=b" becomes "--data-dir" with the value "/a=b".
        // After a bare "--" nothing is cut, since a file name may contain '='.
        if (!optionsEnd && a.rfind("--", 0) == 0) {
            if (const auto eq = a.find('='); eq != std::string::npos) {
                attached = a.substr(eq + 1);
                a.resize(eq);
            }
        }
        // An attached value wins and may start with "--"; a separate one may not, so "--data-dir
        // --headless" reports a missing value instead of swallowing the flag. A single dash is let
        // through, which "--script -" relies on. Taking the next argument advances i, so the main
        // loop does not see it again.
        auto value = [&](std::string& out) -> bool {
            if (attached) {
                out = *std::exchange(attached, std::nullopt);
                return true;
            }
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // A lone "-" and an empty argument land here too, which keeps a[0] from being read on
        // empty text. After "--", names that start with a dash are files as well.
        if (optionsEnd || a == "-" || a.empty() || a[0] != '-') {
            if (!o.openFile.empty()) return fail(a + ": one picture file at a time (already given: " + o.openFile + ")");
            if (a.empty()) return fail("an empty file name");
            o.openFile = a;
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        const bool flag = a == "--help" || a == "-h" || a == "--version" || a == "--headless" || a == "--fullscreen" ||
                          a == "--exit-after-first-frame";
        // Without this check "--headless=no" would drop its value silently and still switch
        // headless on.
        if (flag && attached) return fail(a + ": takes no value");
        // Parsing goes on after help or version, so a bad argument further along still yields an
        // error.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--exit-after-first-frame") {
            o.exitAfterFirstFrame = true;
        } else if (a == "--caches-dir" || a == "--analytics-config") {
            if (!value(v) || v.empty()) return fail(a + ": needs a value");
            (a == "--caches-dir" ? o.cachesDir : o.analyticsConfig) = v;
        } else if (a == "--data-dir" || a == "--resources-dir" || a == "--album-dir" || a == "--device-model" ||
                   a == "--platform-name" || a == "--app-version" || a == "--language" ||
                   a == "--store" || a == "--content-server" || a == "--script") {
            // An empty value is refused because an empty string in CommandLine means the option
            // was not given.
            if (!value(v) || v.empty()) return fail(a + ": needs a value");
            // The chain's last else stores into script, so a name added to the condition above
            // needs its own branch here.
            if (a == "--data-dir") o.dataDir = v;
            else if (a == "--resources-dir") o.resourcesDir = v;
            else if (a == "--album-dir") o.albumDir = v;
            else if (a == "--device-model") o.deviceModel = v;
            else if (a == "--platform-name") o.platformName = v;
            else if (a == "--app-version") o.appVersion = v;
            else if (a == "--language") {
                // The match is exact, so "EN" is refused. The message spells the codes out and
                // must follow kLanguageCodes.
                if (std::find(std::begin(kLanguageCodes), std::end(kLanguageCodes), v) == std::end(kLanguageCodes))
                    return fail("--language: expected one of en, pt, es, fr, ru, de, ja, got '" + v + "'");
                o.language = v;
            }
            else if (a == "--store") o.store = v;
            else if (a == "--content-server") {
                if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
                    return fail("--content-server: expected an http:// or https:// address, got '" + v + "'");
                while (!v.empty() && v.back() == '/') v.pop_back();
                o.contentServer = v;
            } else o.script = v;
        } else if (a == "--screen") {
            if (!value(v) || !parseScreen(v, o.screenWidth, o.screenHeight))
                return fail("--screen: expected WIDTHxHEIGHT in pixels, e.g. 1280x720");
            o.screenGiven = true;
        } else if (a == "--environment") {
            if (!value(v) || (v != "device" && v != "simulator"))
                return fail("--environment: expected 'device' or 'simulator'");
            o.environment = v;
        } else if (a == "--probe-host") {
            if (!value(v) || !validProbeHost(v)) return fail("--probe-host: expected HOST or HOST:PORT");
            o.probeHost = v;
        } else if (a == "--epoch") {
            long long s = 0;
            // Dates from 1970 to the end of 9999: a clock past that has no date to show.
            if (!value(v) || !parseInt(v, s) || s < 0 || s > kLastEpochSecond)
                return fail("--epoch: expected whole seconds from 0 (1970) to " + std::to_string(kLastEpochSecond) +
                            " (the end of 9999)");
            o.epoch = s;
        } else if (a == "--goto") {
            if (!value(v) || v.empty()) return fail("--goto: needs a scene name");
            o.gotoScene = v;
            // Takes every argument up to the next one starting with "--", so a picture file has to
            // come before --goto or after a later "--".
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                const std::string& kv = args[++i];
                const auto eq = kv.find('=');
                if (eq == std::string::npos || eq == 0) return fail("--goto: expected key=value, got '" + kv + "'");
                // Checked before storing, so gotoParams holds no text nested past the engine's
                // limit.
                if (!engine::jsonNestingWithin(kv))
                    return fail("--goto: parameter " + kv.substr(0, eq) + " is nested more than " +
                                std::to_string(engine::kJsonNestingLimit) + " levels deep");
                // Only the first '=' separates: "a=b=c" stores "b=c" under "a". A repeated key
                // keeps its last value, and an empty value is allowed.
                o.gotoParams[kv.substr(0, eq)] = kv.substr(eq + 1);
            }
        } else {
            return fail(a + ": unknown option (see --help)");
        }
    }
    // Options are checked one by one; no combination of them is refused here.
    return r;
}

}  // namespace tilsora
