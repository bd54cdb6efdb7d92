#pragma once
// A description of the device the game runs on, computed once at start-up. It classifies
// models its own way (an iPod is Apple here) and is independent of the global device flags.
#include <string>

#include <nlohmann/json.hpp>

namespace tilsora {

struct DeviceDescription {
    bool isSimulator = false;
    bool isSimulatorMac = false;
    bool isSimulatorWin = false;
    bool isTall = false;
    bool isApple = false;
    bool is_iPad = false;
    bool isAndroid = false;
    bool isGoogle = false;
    bool isKindleFire = false;
    bool isNook = false;
};

DeviceDescription describeDevice(const std::string& environment, const std::string& platformName,
                                 const std::string& model, int physicalWidth, int physicalHeight);

void to_json(nlohmann::json& out, const DeviceDescription& d);

}  // namespace tilsora
