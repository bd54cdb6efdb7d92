#include "app/picture-handover.hpp"

#include <memory>
#include <utility>

#include "app/library-reloadScene.hpp"
#include "catalogue/game-download-bundle.hpp"
#include "catalogue/game-opening.hpp"
#include "catalogue/game-pickPuzzle-create.hpp"
#include "engine/core/runtime.hpp"
#include "game/game-initialize.hpp"

namespace tilsora {

void routePictureDrops(engine::Runtime& runtime, std::function<void(const std::string&)> diagnostic) {
    auto pending = std::make_shared<std::string>();
    // Added before any scene's: the newest listener hears a drop first, so the creation
    // scene's own comes before this one.
    runtime.listeners().addDropListener([pending](const std::string& path) {
        *pending = path;
        return true;
    });
    engine::Runtime* rt = &runtime;  // the runtime owns the pump
    runtime.addFramePump(
        [rt, pending, diagnostic] {
            if (pending->empty()) return false;
            engine::SceneManager& scenes = rt->scenes();
            const std::string scene = scenes.currentName();
            // start-up and scene changes pass: the file waits for the scene that follows
            if (scenes.busy() || scene.empty() || scene == kOpeningSceneName || scene == kReloadSceneName) return false;
            const std::string file = std::exchange(*pending, std::string());
            // A game (and its pause over it) and a download under way are not left for a
            // picture; the creation scene, which declined it, is busy with another.
            if (scene == kGameSceneName || scene == kDownloadBundleSceneName || scene == kCreateSceneName ||
                !scenes.overlayName().empty()) {
                if (diagnostic) diagnostic("a picture file arrived during " + scene + ", left alone: " + file);
                return false;
            }
            engine::SceneOptions go;
            go.effect = "fade";
            go.time = 300;
            go.params.values[kPictureFileParam] = file;
            scenes.gotoScene(kCreateSceneName, go);
            return true;
        },
        // Never busy: a file that waits for the scene that follows is taken by a frame of
        // that change (an effect, a timer), so the loop need not spin or wake for it; a
        // waiting file that counted as work would hold the loop at frame rate as long as a
        // scene stays put.
        [] { return false; });
}

}  // namespace tilsora
