#pragma once
// Start-up: runs once, before any scene exists. It fixes the content area, publishes the
// global values, makes the settings store and attaches the shared services to it, records
// the version, performs the first-run set-up and opens the first scene.
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace tilsora {

// The content area for the device the command line describes, and the window size in
// physical pixels (landscape: the long side across).
struct ScreenSetup {
    ContentArea content;
    int pixelWidth = 0, pixelHeight = 0;
};
ScreenSetup screenSetupFor(const CommandLine& options);

// The pictures the first frame shows on a screen: the wood background and, unless the
// program opens another scene first (--goto), the opening scene's splash; each a
// resources-relative file and the size it is shown at (content units). The program starts
// decoding them before the renderer exists.
struct FirstFrameImage {
    std::string file;
    float width = 0, height = 0;
};
std::vector<FirstFrameImage> firstFrameImages(const ScreenSetup& screen, bool openingShown = true);

// Every scene the game knows, by name.
void registerScenes(App& app);

// The whole start-up sequence, in order; ends by going to the opening scene and
// starting the analytics facade.
std::unique_ptr<App> startUp(CommandLine options, engine::Runtime& runtime,
                             std::unique_ptr<engine::SystemInfo> system);

}  // namespace tilsora
