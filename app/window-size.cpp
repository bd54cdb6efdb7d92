/*
 * Keeps the window's size and fullscreen flag in the settings, and works out sizes that fit a
 * screen. Stored values are checked for type and range on reading, so a bad entry counts as none.
 * The remember functions read first and write only a change.
 */
#include "app/window-size.hpp"

#include <algorithm>

#include "app/library-settings.hpp"

namespace tilsora {

namespace {

constexpr const char* kWindowGroup = "window";
constexpr int kSmallest = 200, kLargest = 16384;

bool usable(int w, int h) { return w >= kSmallest && h >= kSmallest && w <= kLargest && h <= kLargest; }

}  // namespace

std::optional<std::pair<int, int>> rememberedWindowSize(Settings& settings) {
    const json w = settings.get(kWindowGroup, "width"), h = settings.get(kWindowGroup, "height");
    settings.free(kWindowGroup);
    if (!w.is_number_integer() || !h.is_number_integer()) return std::nullopt;
    // Read as long long so that a huge stored number is range-checked before it is narrowed to
    // int.
    const long long width = w.get<long long>(), height = h.get<long long>();
    if (width < kSmallest || height < kSmallest || width > kLargest || height > kLargest) return std::nullopt;
    return std::pair<int, int>{int(width), int(height)};
}

void rememberWindowSize(Settings& settings, int width, int height) {
    if (!usable(width, height)) return;
    // An empty optional equals no pair, so a missing or damaged entry gets overwritten.
    if (rememberedWindowSize(settings) == std::pair<int, int>{width, height}) return;
    settings.set(kWindowGroup, "width", width);
    settings.set(kWindowGroup, "height", height);
}

bool rememberedFullscreen(Settings& settings) {
    const json full = settings.get(kWindowGroup, "fullscreen");
    settings.free(kWindowGroup);
    return full.is_boolean() && full.get<bool>();
}

void rememberFullscreen(Settings& settings, bool fullscreen) {
    if (rememberedFullscreen(settings) == fullscreen) return;
    settings.set(kWindowGroup, "fullscreen", fullscreen);
}

std::pair<int, int> fitOnScreen(int width, int height, int usableWidth, int usableHeight) {
    if (usableWidth <= 0 || usableHeight <= 0 || width <= 0 || height <= 0) return {width, height};
    if (width <= usableWidth && height <= usableHeight) return {width, height};
    // The smaller ratio makes both sides fit: 1600 x 900 in 1280 x 1000 scales by 0.8 to 1280 x
    // 720.
    const double scale = std::min(double(usableWidth) / width, double(usableHeight) / height);
    return {std::max(1, int(width * scale)), std::max(1, int(height * scale))};
}

std::pair<int, int> firstWindowSize(int usableWidth, int usableHeight) {
    constexpr int kFallbackWidth = 1280, kFallbackHeight = 720;
    if (usableWidth < kSmallest || usableHeight < kSmallest) return {kFallbackWidth, kFallbackHeight};
    const double area = 0.8;
    int width = int(usableWidth * area), height = width * 9 / 16;
    // On 1920 x 1040, 1536 x 864 exceeds the 832 height limit, so it becomes 1479 x 832.
    if (height > int(usableHeight * area)) {
        height = int(usableHeight * area);
        width = height * 16 / 9;
    }
    // The minimum outranks the shape: a 300 x 300 area gives 240 x 135, raised to 240 x 200.
    return fitOnScreen(std::max(width, kSmallest), std::max(height, kSmallest), usableWidth, usableHeight);
}

}  // namespace tilsora
