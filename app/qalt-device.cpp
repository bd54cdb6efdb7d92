/*
 * Sorts a device into yes/no flags from its environment, platform, model and screen size, and
 * turns those flags into JSON. A model is either Apple or Android, and an Android one is exactly
 * one of Kindle Fire, Nook or Google. Later flags are built from earlier ones, so the order of the
 * assignments matters.
 */
#include "app/qalt-device.hpp"

#include <algorithm>

namespace tilsora {

DeviceDescription describeDevice(const std::string& environment, const std::string& platformName,
                                 const std::string& model, int physicalWidth, int physicalHeight) {
    DeviceDescription d;
    d.isSimulator = environment == "simulator";
    d.isSimulatorMac = d.isSimulator && platformName == "Mac OS X";
    d.isSimulatorWin = d.isSimulator && platformName == "Win";
    // Ordering the sides makes the ratio independent of rotation: 640 by 1136 gives 1.775, tall;
    // 768 by 1024 gives 1.33, not tall.
    const int longSide = std::max(physicalWidth, physicalHeight);
    const int shortSide = std::min(physicalWidth, physicalHeight);
    // A screen of no size (a headless run) is not tall.
    d.isTall = shortSide > 0 && static_cast<double>(longSide) / shortSide > 1.5;
    d.isApple = model.starts_with("iP");
    d.is_iPad = d.isApple && model.starts_with("iPad");
    // Anything without the "iP" prefix lands here, even an empty model, which then ends up as
    // isGoogle.
    d.isAndroid = !d.isApple;
    d.isKindleFire = d.isAndroid && (model == "Kindle Fire" || model == "WFJWI" || model.starts_with("KF"));
    d.isNook = d.isAndroid && (model.starts_with("Nook") || model.starts_with("BNRV"));
    d.isGoogle = d.isAndroid && !d.isKindleFire && !d.isNook;
    return d;
}

void to_json(nlohmann::json& out, const DeviceDescription& d) {
    out = {{"isSimulator", d.isSimulator}, {"isSimulatorMac", d.isSimulatorMac}, {"isSimulatorWin", d.isSimulatorWin},
           {"isTall", d.isTall},           {"isApple", d.isApple},               {"is_iPad", d.is_iPad},
           {"isAndroid", d.isAndroid},     {"isGoogle", d.isGoogle},             {"isKindleFire", d.isKindleFire},
           {"isNook", d.isNook}};
}

}  // namespace tilsora
