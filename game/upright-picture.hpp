#pragma once
// How a player's picture stored with a quarter turn is shown. Where the screen turns with
// the device, the game keeps the vertical layout, read with the device held turned; where it
// does not (a desktop monitor), the picture is turned upright and played in the normal
// layout, from a turned copy kept in the caches directory. The device is asked here only.
#include <string>

#include <nlohmann/json.hpp>

namespace tilsora {

struct App;

struct PictureTurn {
    int quarterTurns = 0;   // clockwise quarters that show the stored picture upright (0..3)
    bool vertical = false;  // the vertical layout: the picture lies as stored, the texts turn
    bool upright = false;   // a quarter-turned picture shown upright in the normal layout
};

// The stored turn (degrees clockwise; anything else reads 0) on a screen that turns or not.
PictureTurn pictureTurnFor(const nlohmann::json& storedTurn, bool screenTurns);
// The same for a picture title, from "customRotation" and the device.
PictureTurn pictureTurnOf(const App& app, const std::string& title);

// The picture file turned `quarterTurns` clockwise, as a copy under the caches directory
// ("upright/<title>.jpg"), made when missing or older than the stored file; the stored file
// itself for no turn; empty when no copy could be made.
std::string uprightPictureFile(const App& app, const std::string& storedFile, const std::string& title,
                               int quarterTurns);

}  // namespace tilsora
