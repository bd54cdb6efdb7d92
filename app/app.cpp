/*
 * Starts and ends the shared context, publishes its layout values as JSON and builds file paths.
 * The constructor fills only the options, runtime, system object and print, so each service
 * pointer starts null and the teardown has to accept any of them missing. Both path methods read
 * the system object, which must not be null by then.
 */
#include "app/app.hpp"

#include "game/library-stars.hpp"
#include "i18n/library-translator.hpp"
#include "progress/library-money.hpp"
#include "net/library-network.hpp"
#include "progress/library-tutorial.hpp"
#include "net/qel-analytics.hpp"

namespace tilsora {

void to_json(nlohmann::json& out, const Globals& g) {
    // The device flags are laid flat beside the edges, so a reader finds "isApple" at the top
    // level and not under "flags".
    out = {{"gameName", g.gameName},
           {"LEFT_X", g.LEFT_X},
           {"RIGHT_X", g.RIGHT_X},
           {"TOP_Y", g.TOP_Y},
           {"BOTTOM_Y", g.BOTTOM_Y},
           {"CENTER_X", g.CENTER_X},
           {"CENTER_Y", g.CENTER_Y},
           {"SCREEN_WIDTH", g.SCREEN_WIDTH},
           {"SCREEN_HEIGHT", g.SCREEN_HEIGHT},
           {"isApple", g.flags.isApple},
           {"isIphone", g.flags.isIphone},
           {"isIpad", g.flags.isIpad},
           {"isAndroid", g.flags.isAndroid},
           {"isKindle", g.flags.isKindle},
           {"storeLink", g.flags.storeLink},
           {"contentWidth", g.contentWidth},
           {"contentHeight", g.contentHeight},
           {"interfaceScale", g.interfaceScale}};
}

App::App(CommandLine opts, engine::Runtime& rt, std::unique_ptr<engine::SystemInfo> sys)
    : options(std::move(opts)), runtime(rt), system(std::move(sys)), print(newPrint(1)) {}

// The services hold references into each other: drop them in the reverse of their
// making. Scenes hold the App, so the runtime (and its scenes) must go first.
App::~App() {
    // Settings outlives the tutorial it points to, so the pointer is cleared before the tutorial
    // goes.
    if (settings) settings->tutorial = nullptr;
    tutorial.reset();
    credit.reset();
    stars.reset();
    translator.reset();
    // Member order alone would destroy analytics before network; this explicit order reverses that
    // pair.
    network.reset();
    analytics.reset();
    settings.reset();
    http.reset();
    audio.reset();
}

std::string App::resourcePath(const std::string& relative) const {
    return system->resourcesDirectory() + "/" + relative;
}

std::string App::documentPath(const std::string& relative) const {
    return system->documentsDirectory() + "/" + relative;
}

}  // namespace tilsora
