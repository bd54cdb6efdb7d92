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

// The picture files the first frame shows (resources-relative): the wood background and
// the opening scene's splash, both covering the window. The program starts decoding them
// before the renderer exists.
std::vector<std::string> firstFrameImages();

// Every scene the game knows, by name.
void registerScenes(App& app);

// The whole start-up sequence, in order; ends by going to the opening scene and
// starting the analytics facade.
std::unique_ptr<App> startUp(CommandLine options, engine::Runtime& runtime,
                             std::unique_ptr<engine::SystemInfo> system);

}  // namespace tilsora
