#pragma once
// Picture files from outside the game (dropped on the window, named on the command line,
// handed over by a later start) open the creation scene with them. The creation scene on
// show takes a dropped file itself; any other scene that is not a game hands it on, and
// one that only passes (start-up's opening) keeps it until the next scene is on show.
#include <functional>
#include <string>

namespace engine {
class Runtime;
}

namespace tilsora {

// Hears the drops no scene takes, for the runtime's whole life. A file to open from
// elsewhere arrives as a drop: runtime.input().push(engine::InputEvent::fileDrop(path)).
void routePictureDrops(engine::Runtime& runtime, std::function<void(const std::string&)> diagnostic = {});

}  // namespace tilsora
