/*
 * Carries the window size from one run to the next through the settings, applying the same limits
 * when reading as when writing.
 */
#include "app/window-size.hpp"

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
    // Checked in 64 bits before narrowing: a stored 4294968096 could otherwise wrap to 800 and
    // pass.
    const long long width = w.get<long long>(), height = h.get<long long>();
    if (width < kSmallest || height < kSmallest || width > kLargest || height > kLargest) return std::nullopt;
    return std::pair<int, int>{int(width), int(height)};
}

void rememberWindowSize(Settings& settings, int width, int height) {
    // An unusable size leaves the last good one in place.
    if (!usable(width, height)) return;
    // Nothing remembered compares unequal to any size, so a first save goes through.
    if (rememberedWindowSize(settings) == std::pair<int, int>{width, height}) return;
    settings.set(kWindowGroup, "width", width);
    settings.set(kWindowGroup, "height", height);
}

}  // namespace tilsora
