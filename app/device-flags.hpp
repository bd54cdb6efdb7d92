#pragma once
// The global device flags, the store page they choose, and the logical content area per
// device: pure functions of what the platform reports, called once by start-up.
#include <string>

#include <nlohmann/json.hpp>

namespace tilsora {

// Content units; the game is landscape, so width is the long side.
struct ContentArea {
    int width = 0;
    int height = 0;
};

ContentArea contentAreaFor(const std::string& model, int physicalWidth, int physicalHeight);

// The visible screen in content units once the content area is letterboxed into the
// physical screen (uniform scale, centred): the screen edges every scene lays out against.
struct ScreenEdges {
    double scale = 1;  // physical pixels per content unit
    double LEFT_X = 0, RIGHT_X = 0, TOP_Y = 0, BOTTOM_Y = 0;
    double CENTER_X = 0, CENTER_Y = 0;
    double SCREEN_WIDTH = 0, SCREEN_HEIGHT = 0;
};

ScreenEdges screenEdgesFor(const ContentArea& area, int physicalWidth, int physicalHeight);

// The addresses of the game's page in each store; configuration supplied with the build.
struct StoreLinks {
    std::string apple;   // reviews page in Apple's app store
    std::string amazon;  // page in Amazon's app store for Android
    std::string google;  // page in Google's app store
};

// Whole numbers 0 or 1, as the scenes test them.
struct DeviceFlags {
    int isApple = 0;
    int isIphone = 0;
    int isIpad = 0;
    int isAndroid = 0;
    int isKindle = 0;
    std::string storeLink;
};

DeviceFlags classifyDevice(const std::string& model, const StoreLinks& storeLinks);

void to_json(nlohmann::json& out, const DeviceFlags& f);

}  // namespace tilsora
