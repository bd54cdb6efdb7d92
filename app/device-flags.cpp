/*
 * Derives the content area, the visible edges and the store flags from a model name and a screen
 * size. The area chosen by contentAreaFor is what screenEdgesFor fits into the screen, and both
 * sort the two sides first, so a portrait report gives the same answer as a landscape one.
 */
#include "app/device-flags.hpp"

#include <algorithm>

namespace tilsora {

ContentArea contentAreaFor(const std::string& model, int physicalWidth, int physicalHeight) {
    const int longSide = std::max(physicalWidth, physicalHeight);
    const int shortSide = std::min(physicalWidth, physicalHeight);
    // This test has to precede the next one, because "iPad" also starts with "iP".
    if (model.starts_with("iPad")) return {480, 360};
    if (model.starts_with("iP")) return longSide > 960 ? ContentArea{568, 320} : ContentArea{480, 320};
    // Guarded: a zero-sized screen (headless) falls through to the default area.
    if (shortSide > 0 && static_cast<double>(longSide) / shortSide > 1.72) return {570, 320};
    // A 1280x800 screen has a ratio of 1.6 and ends here, while 1280x720, at about 1.78, has
    // already taken the wider area.
    return {512, 320};
}

ScreenEdges screenEdgesFor(const ContentArea& area, int physicalWidth, int physicalHeight) {
    ScreenEdges e;
    // The window is landscape whichever way round the platform reports its size.
    const double pw = std::max(physicalWidth, physicalHeight);
    const double ph = std::min(physicalWidth, physicalHeight);
    // Without a usable size the edges are those of the area itself at scale 1, which avoids
    // dividing by zero.
    if (area.width <= 0 || area.height <= 0 || pw <= 0 || ph <= 0) {
        e.RIGHT_X = e.SCREEN_WIDTH = area.width;
        e.BOTTOM_Y = e.SCREEN_HEIGHT = area.height;
    } else {
        // The smaller ratio keeps the whole area visible. A 480x320 area on 1200x640 pixels gets
        // min(2.5, 2) = 2, so 600 units are visible across: LEFT_X is -60, RIGHT_X 540 and
        // SCREEN_WIDTH 600.
        e.scale = std::min(pw / area.width, ph / area.height);
        const double originX = -(pw / e.scale - area.width) / 2;
        const double originY = -(ph / e.scale - area.height) / 2;
        e.LEFT_X = originX;
        e.RIGHT_X = area.width - originX;
        e.TOP_Y = originY;
        e.BOTTOM_Y = area.height - originY;
        e.SCREEN_WIDTH = e.RIGHT_X - e.LEFT_X;
        e.SCREEN_HEIGHT = e.BOTTOM_Y - e.TOP_Y;
    }
    e.CENTER_X = area.width / 2.0;
    e.CENTER_Y = area.height / 2.0;
    return e;
}

DeviceFlags classifyDevice(const std::string& model, const StoreLinks& links) {
    DeviceFlags f;
    if (model == "iPhone") {
        f.isIphone = f.isApple = 1;
        f.storeLink = links.apple;
    } else if (model == "iPad") {
        f.isIpad = f.isApple = 1;
        f.storeLink = links.apple;
    } else if (model == "Kindle Fire" || model.starts_with("KF")) {
        // Both flags are set, so code that treats a Kindle differently has to test isKindle before
        // isAndroid.
        f.isKindle = f.isAndroid = 1;
        f.storeLink = links.amazon;
    } else {
        // Every other model, other Apple ones included, counts as Android here.
        f.isAndroid = 1;
        f.storeLink = links.google;
    }
    return f;
}

void to_json(nlohmann::json& out, const DeviceFlags& f) {
    out = {{"isApple", f.isApple}, {"isIphone", f.isIphone}, {"isIpad", f.isIpad},
           {"isAndroid", f.isAndroid}, {"isKindle", f.isKindle}, {"storeLink", f.storeLink}};
}

}  // namespace tilsora
