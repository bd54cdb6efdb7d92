#pragma once
// Plays a game from a script of commands, one a line, on a manual clock:
//   wait MS | press X Y | move X Y | release X Y | tap X Y | drag X1 Y1 X2 Y2 [STEPS]
//   key back|menu|NAME | wheel X Y STEPS (positive: away from the user) | suspend | resume
//   | lowmemory | alert N (button N, from 1)
//   goto SCENE [key=value ...] | shot FILE.png | dump FILE.json | quit
//   drop FILE (a file dropped on the window; waits for the picture it brings)
// "#" starts a comment. Coordinates are content units. Input goes through the runtime's
// input queue, as SDL's does. A script file of the size a person writes is checked whole
// before it runs; a larger one, or a pipe, is checked line by line as it streams, so it
// never has to be held whole. A bad line, or a command that cannot be carried out, stops
// it with the line number (exit code 2).
// Interactive mode answers each line, once done, with "ok" or "error: ...".
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.hpp"
#include "engine/testing/input-player.hpp"

namespace engine {

struct ScriptCommand {
    int line = 0;
    std::string verb;
    std::vector<std::string> words;  // the arguments as written
    std::vector<float> numbers;      // numeric arguments, parsed
};

struct ScriptResult {
    int exitCode = 0;     // 0 done or quit, 2 a bad line or a failed command
    std::string message;  // "line N: ..." on failure
};

class ScriptDriver {
public:
    ScriptDriver(Runtime& runtime, ManualClock& clock);

    // The game adds its own dump sections ("globals", "device", "events") through these.
    void addDumpSection(const std::string& key, std::function<void(nlohmann::json&)> provider);

    // nullopt for a blank or comment line; `error` says what is wrong with a bad one.
    static std::optional<ScriptCommand> parse(const std::string& line, int lineNumber, std::string& error);
    // "" when done, otherwise what went wrong.
    std::string execute(const ScriptCommand& command);

    ScriptResult runScript(std::istream& in);
    // The same line by line: each line is checked, then run, before the next is read.
    ScriptResult runScriptStreaming(std::istream& in);
    // A script file by its path: checked whole up to kWholeCheckBytes, streamed beyond
    // (and from pipes); a directory or a file that cannot be opened is exit code 2.
    ScriptResult runScriptFile(const std::string& path);

    static constexpr std::size_t kWholeCheckBytes = 1 << 20;
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    ScriptResult runInteractive(std::istream& in, std::ostream& out);

    nlohmann::json dump() const;
    static nlohmann::json describeTree(const DisplayObject& object);
    bool finished() const { return quit_ || runtime_.quitRequested(); }

private:
    Runtime& runtime_;
    ManualClock& clock_;
    InputPlayer player_;
    std::map<std::string, std::function<void(nlohmann::json&)>> sections_;
    bool quit_ = false;
};

}  // namespace engine
