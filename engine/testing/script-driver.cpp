/*
 * Plays a text script, one command per line, against a runtime on a manual clock. parse() checks a
 * line against the verb table and turns it into a ScriptCommand, and execute() carries that out
 * through the input player or the runtime. The run functions differ in when they check: the whole
 * script first, line by line, or line by line with an answer to each. A failure travels as a
 * message, empty on success, to which they add the line number. dump() writes the state of the
 * game as JSON, including sections registered from outside.
 */
#include "engine/testing/script-driver.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <sys/stat.h>

#include "engine/system/json-limits.hpp"

namespace engine {

namespace {

// The word counts leave out the verb itself.
struct Verb {
    const char* name;
    int minWords, maxWords;
    int numeric;  // how many leading words must be numbers
};

// parse() accepts just these names, and execute() needs a branch for each. For goto the first word
// is the scene and the others are its parameters.
constexpr Verb kVerbs[] = {
    {"wait", 1, 1, 1},    {"press", 2, 2, 2},   {"move", 2, 2, 2},      {"release", 2, 2, 2},
    {"tap", 2, 2, 2},     {"drag", 4, 5, 5},    {"key", 1, 1, 0},       {"wheel", 3, 3, 3},     {"suspend", 0, 0, 0},
    {"resume", 0, 0, 0},  {"lowmemory", 0, 0, 0}, {"alert", 1, 1, 1},   {"goto", 1, 1000, 0},
    {"shot", 1, 1, 0},    {"dump", 1, 1, 0},    {"quit", 0, 0, 0},      {"resize", 2, 2, 2},
    {"drop", 1, 1, 0},
};

bool toNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole word must be a number, so "12px" fails. Infinity and NaN are refused too, and the
    // limit of 1e7 keeps whole numbers exact in a float and within an int.
    if (end != s.c_str() + s.size() || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
    out = float(v);
    return true;
}

nlohmann::json nameOrNull(const std::string& s) { return s.empty() ? nlohmann::json() : nlohmann::json(s); }

// One line, at most `max` bytes: a file without line breaks is not read whole to find
// that out. False at the end of the input; `tooLong` when the line went past the limit.
bool readScriptLine(std::istream& in, std::string& line, std::size_t max, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    // Tells a last line without a line break from the end of the input: "quit" at the very end
    // still returns true, and the next call returns false.
    bool any = false;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        if (c == '\n') return true;
        // The newline is tested first, so a line of exactly max bytes passes. Past that, the byte
        // just taken is dropped and the rest of the line stays in the stream for the caller to
        // skip or abandon.
        if (line.size() >= max) {
            tooLong = true;
            return true;
        }
        line.push_back(char(c));
    }
}

}  // namespace

ScriptDriver::ScriptDriver(Runtime& runtime, ManualClock& clock)
    : runtime_(runtime), clock_(clock), player_(runtime, clock) {}

void ScriptDriver::addDumpSection(const std::string& key, std::function<void(nlohmann::json&)> provider) {
    // A second provider under the same key replaces the first.
    sections_[key] = std::move(provider);
}

// There are three outcomes: a command, nothing with an empty error for a blank or comment line,
// and nothing with an error set. Callers must look at the error to tell the last two apart.
std::optional<ScriptCommand> ScriptDriver::parse(const std::string& raw, int lineNumber, std::string& error) {
    error.clear();
    // A # cuts the line wherever it stands, even inside a word: "goto menu color=#fff" keeps
    // "color=".
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    ScriptCommand c;
    c.line = lineNumber;
    if (!(words >> c.verb)) return std::nullopt;
    // Words split at white space and quotes do not join them, so an argument cannot contain a
    // space.
    for (std::string w; words >> w;) c.words.push_back(w);
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs)
        if (c.verb == v.name) verb = &v;
    if (!verb) {
        error = "unknown command \"" + c.verb + "\"";
        return std::nullopt;
    }
    const int n = int(c.words.size());
    if (n < verb->minWords || n > verb->maxWords) {
        error = c.verb + " takes " +
                (verb->minWords == verb->maxWords ? std::to_string(verb->minWords)
                                                  : std::to_string(verb->minWords) + " to " + std::to_string(verb->maxWords)) +
                " argument(s), got " + std::to_string(n);
        return std::nullopt;
    }
    // A drag may leave out its fifth word, so the smaller count rules: four words give four
    // numbers, five give five.
    for (int i = 0; i < std::min(n, verb->numeric); ++i) {
        float v = 0;
        if (!toNumber(c.words[i], v)) {
            error = c.verb + ": \"" + c.words[i] + "\" is not a number";
            return std::nullopt;
        }
        c.numbers.push_back(v);
    }
    // The word counts and the number check above guarantee numbers[0] for wait and alert. From
    // here errors are collected and turned into a refusal at the end.
    if (c.verb == "wait" && c.numbers[0] < 0) error = "wait: the time cannot be negative";
    if (c.verb == "alert" && (c.numbers[0] < 1 || c.numbers[0] != std::floor(c.numbers[0])))
        error = "alert: the button number counts from 1";
    if (c.verb == "drag" && n == 5 && (c.numbers[4] < 1 || c.numbers[4] > 10000 || c.numbers[4] != std::floor(c.numbers[4])))
        error = "drag: steps must be a whole number from 1 to 10000";
    if (c.verb == "goto") {
        for (int i = 1; i < n; ++i) {
            // "name=" passes with an empty value, but "=5" has no key and is refused.
            if (c.words[i].find('=') == std::string::npos || c.words[i].front() == '=')
                error = "goto: parameter \"" + c.words[i] + "\" is not key=value";
            else if (!jsonNestingWithin(c.words[i]))
                error = "goto: parameter " + c.words[i].substr(0, c.words[i].find('=')) + " is nested more than " +
                        std::to_string(kJsonNestingLimit) + " levels deep";
        }
    }
    if (!error.empty()) return std::nullopt;
    return c;
}

// Returns an empty string on success, otherwise the reason. Actions that go through the player run
// their frames before returning, while shot and dump run none and so show what the previous
// command left. Scene names, button numbers and window sizes are checked here rather than in
// parse(), so a script can pass the check and still stop midway.
std::string ScriptDriver::execute(const ScriptCommand& c) {
    const auto& v = c.numbers;
    if (c.verb == "wait") player_.advance(v[0]);
    else if (c.verb == "press") player_.press(v[0], v[1]);
    else if (c.verb == "move") player_.move(v[0], v[1]);
    else if (c.verb == "release") player_.release(v[0], v[1]);
    else if (c.verb == "tap") player_.tap(v[0], v[1]);
    else if (c.verb == "drag") player_.drag(v[0], v[1], v[2], v[3], v.size() > 4 ? int(v[4]) : 10);
    else if (c.verb == "key") player_.key(c.words[0]);
    else if (c.verb == "wheel") player_.wheel(v[0], v[1], v[2]);
    else if (c.verb == "suspend") player_.suspend();
    else if (c.verb == "resume") player_.resume();
    else if (c.verb == "lowmemory") player_.lowMemory();
    else if (c.verb == "resize") {
        // the window is resized to W x H pixels, as a player drags its edge
        if (v[0] < 16 || v[1] < 16 || v[0] > 8192 || v[1] > 8192) return "resize: expected 16 to 8192 pixels each way";
        // Fractions are cut off: 640.5 becomes 640 pixels.
        player_.resize(int(v[0]), int(v[1]));
    }
    else if (c.verb == "drop") player_.drop(c.words[0]);
    else if (c.verb == "alert") {
        // The list is copied before answering, so the message below can still count the buttons.
        const auto pending = runtime_.alerts().pending();
        if (pending.empty()) return "no alert is pending";
        if (!runtime_.alerts().answer(int(v[0])))
            return "the alert has " + std::to_string(pending.back().buttons.size()) + " button(s), not " +
                   std::to_string(int(v[0]));
        player_.frame();
    } else if (c.verb == "goto") {
        SceneOptions options;
        for (std::size_t i = 1; i < c.words.size(); ++i) {
            const std::string& kv = c.words[i];
            // The split is at the first equals sign, so "rule=a=b" gives the key rule and the
            // value "a=b". parse() has made sure there is one.
            const auto eq = kv.find('=');
            const std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
            // Numbers, true/false and quoted strings are JSON; anything else is a string.
            nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
            // Parsing without exceptions marks bad JSON as discarded: level=3 gives the number 3,
            // name=Bob the string "Bob", and an empty value an empty string.
            options.params.values[key] = parsed.is_discarded() ? nlohmann::json(value) : parsed;
        }
        if (!runtime_.scenes().gotoScene(c.words[0], std::move(options))) return "no scene named " + c.words[0];
        player_.frame();
        // Lets the scene change finish, within the frame limit, so the next command meets the new
        // scene.
        player_.settleScenes();
    } else if (c.verb == "shot") {
        if (!runtime_.renderer()) return "shot: nothing is drawn in this run";
        if (!runtime_.screenshot(c.words[0])) return "shot: could not write " + c.words[0];
    } else if (c.verb == "dump") {
        std::ofstream out(c.words[0], std::ios::binary | std::ios::trunc);
        if (!out) return "dump: could not open " + c.words[0];
        // Texts are the game's own; a stray byte is replaced rather than failing the dump.
        out << dump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        // Output is buffered, so a full disk may not show until the flush.
        if (!out.flush()) return "dump: could not write " + c.words[0];
    } else if (c.verb == "quit") {
        // Sets a flag and nothing more; the run loops test finished() after a command.
        quit_ = true;
    } else {
        return "unknown command \"" + c.verb + "\"";
    }
    return "";
}

ScriptResult ScriptDriver::runScript(std::istream& in) {
    // Check every line first: a typo at the end must not leave half a game played.
    std::vector<ScriptCommand> commands;
    std::string line, error;
    bool tooLong = false;
    for (int number = 1; readScriptLine(in, line, kMaxLineBytes, tooLong); ++number) {
        // The run ends here, so the rest of the long line need not be skipped.
        if (tooLong) return {2, "line " + std::to_string(number) + ": longer than " + std::to_string(kMaxLineBytes) + " bytes"};
        auto c = parse(line, number, error);
        if (!error.empty()) return {2, "line " + std::to_string(number) + ": " + error};
        // Blank and comment lines give no command but still count in number, so messages match the
        // script.
        if (c) commands.push_back(std::move(*c));
    }
    for (const auto& c : commands) {
        const std::string failure = execute(c);
        if (!failure.empty()) return {2, "line " + std::to_string(c.line) + ": " + failure};
        if (finished()) break;
    }
    return {0, ""};
}

// Holds one line at a time, so the input may be endless or still being written. In exchange,
// commands before a bad line have already been played.
ScriptResult ScriptDriver::runScriptStreaming(std::istream& in) {
    std::string line, error;
    bool tooLong = false;
    for (int number = 1; readScriptLine(in, line, kMaxLineBytes, tooLong); ++number) {
        if (tooLong) return {2, "line " + std::to_string(number) + ": longer than " + std::to_string(kMaxLineBytes) + " bytes"};
        auto c = parse(line, number, error);
        if (!error.empty()) return {2, "line " + std::to_string(number) + ": " + error};
        if (!c) continue;
        const std::string failure = execute(*c);
        if (!failure.empty()) return {2, "line " + std::to_string(number) + ": " + failure};
        if (finished()) break;
    }
    return {0, ""};
}

ScriptResult ScriptDriver::runScriptFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {2, "--script: cannot read '" + path + "'"};
    // Tested by itself, because opening a directory as a stream can succeed and fail only at the
    // first read.
    if (S_ISDIR(st.st_mode)) return {2, "--script: '" + path + "' is a directory, not a script"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {2, "--script: cannot read '" + path + "'"};
    // A pipe is not a regular file and its length is unknown, so it is streamed, as is a script
    // over the size limit.
    if (S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kWholeCheckBytes) return runScript(in);
    return runScriptStreaming(in);
}

ScriptResult ScriptDriver::runInteractive(std::istream& in, std::ostream& out) {
    std::string line, error;
    bool tooLong = false;
    for (int number = 1; readScriptLine(in, line, kMaxLineBytes, tooLong); ++number) {
        auto c = parse(line, number, error);
        if (tooLong) {
            // The cut-off start of a long line may parse as a valid command, so it is dropped
            // before it can be executed.
            c.reset();
            error = "longer than " + std::to_string(kMaxLineBytes) + " bytes";
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');  // the rest of it is no command
        }
        std::string failure = error;
        // A bad line is reported and the loop goes on, unlike in a script; the final result is a
        // success either way.
        if (failure.empty() && c) failure = execute(*c);
        // One answer per line, comments and blank lines included, so a player program can
        // always wait for the answer to what it sent.
        out << (failure.empty() ? std::string("ok") : "error: line " + std::to_string(number) + ": " + failure) << "\n";
        // Without the flush the answer could sit in the buffer while both sides wait for each
        // other.
        out.flush();
        if (finished()) break;
    }
    return {0, ""};
}

// Calls itself for the children of a group, so the JSON nests as the display tree does and keeps
// the order of the children.
nlohmann::json ScriptDriver::describeTree(const DisplayObject& o) {
    nlohmann::json n;
    n["type"] = kindName(o.kind());
    n["name"] = o.name;
    n["x"] = o.x;
    n["y"] = o.y;
    // x and y are the object's own fields; this is where its local origin lands in content
    // coordinates.
    const Vec2 origin = o.localToContent(0, 0);
    n["contentX"] = origin.x;
    n["contentY"] = origin.y;
    const Bounds b = o.contentBounds();
    // Empty bounds become null rather than numbers that describe no area.
    n["bounds"] = b.empty() ? nlohmann::json()
                            : nlohmann::json{{"xMin", b.xMin}, {"yMin", b.yMin}, {"xMax", b.xMax}, {"yMax", b.yMax}};
    n["visible"] = o.isVisible;
    n["alpha"] = o.alpha;
    n["rotation"] = o.rotation;
    // Scale is written if either axis differs from 1, so a reader must take missing fields as 1.
    if (o.xScale != 1 || o.yScale != 1) {
        n["xScale"] = o.xScale;
        n["yScale"] = o.yScale;
    }
    // Found by type rather than by kind, so whatever derives from SizedObject gets its size
    // written.
    if (auto* sized = dynamic_cast<const SizedObject*>(&o)) {
        n["width"] = sized->width;
        n["height"] = sized->height;
    }
    if (o.kind() == Kind::Text) n["text"] = static_cast<const Text&>(o).text();
    if (o.kind() == Kind::Image) n["image"] = static_cast<const Image&>(o).path;
    if (o.kind() == Kind::Group) {
        nlohmann::json kids = nlohmann::json::array();
        for (const auto& c : static_cast<const Group&>(o).children()) kids.push_back(describeTree(*c));
        n["children"] = std::move(kids);
    }
    o.describe(n);  // game data carried by the object
    return n;
}

nlohmann::json ScriptDriver::dump() const {
    nlohmann::json d;
    d["time"] = clock_.now();
    d["frames"] = {{"run", runtime_.framesRun()}, {"drawn", runtime_.framesDrawn()}};
    d["tree"] = describeTree(*runtime_.stage());
    const SceneManager& scenes = runtime_.scenes();
    d["scene"] = nameOrNull(scenes.currentName());
    d["previousScene"] = nameOrNull(scenes.previousName());
    d["overlay"] = nameOrNull(scenes.overlayName());
    nlohmann::json alerts = nlohmann::json::array();
    for (const auto& a : runtime_.alerts().pending())
        alerts.push_back({{"title", a.title}, {"message", a.message}, {"buttons", a.buttons}});
    d["alerts"] = std::move(alerts);
    // These three keys exist even without a provider, so a reader finds an empty value instead of
    // a missing key.
    d["globals"] = nlohmann::json::object();
    d["device"] = nlohmann::json::object();
    d["events"] = nlohmann::json::array();
    for (const auto& [key, provider] : sections_) {
        if (!provider) continue;
        try {
            // The provider gets the value already under its key, such as the empty object for
            // globals, or null for a new key.
            provider(d[key]);
        } catch (const std::exception& e) {
            // Replaces whatever the provider had written before it threw, and the remaining
            // sections still run.
            d[key] = {{"error", e.what()}};  // a broken section must not lose the dump
        }
    }
    return d;
}

}  // namespace engine
