#pragma once
// The window's size between runs: kept in the settings group "window" when the game
// closes, and taken as the next window's size unless --screen names one.
#include <optional>
#include <utility>

namespace tilsora {

class Settings;

// Width and height in pixels, or nothing when none was kept or what was kept is not a
// usable size (a damaged or hand-edited file).
std::optional<std::pair<int, int>> rememberedWindowSize(Settings& settings);
void rememberWindowSize(Settings& settings, int width, int height);

}  // namespace tilsora
