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
// Whether the window filled the screen when the game last closed.
bool rememberedFullscreen(Settings& settings);
void rememberFullscreen(Settings& settings, bool fullscreen);

// The first window's size on a screen whose usable area (without panels, in the desktop's
// own units, so its scale is already counted) is usableWidth x usableHeight: the landscape
// 16:9 window that takes four fifths of it, never wider or taller than the area.
std::pair<int, int> firstWindowSize(int usableWidth, int usableHeight);
// A window of width x height made to fit inside the usable area (its shape kept).
std::pair<int, int> fitOnScreen(int width, int height, int usableWidth, int usableHeight);

}  // namespace tilsora
