#pragma once
// The game's context: every service start-up makes, reachable from every scene.
// Nothing here is global; a test makes a fresh App over a fresh documents directory.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/command-line.hpp"
#include "app/device-flags.hpp"
#include "app/library-debugger.hpp"
#include "app/library-settings.hpp"
#include "app/qalt-device.hpp"
#include "app/qel-version.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/http/http-client.hpp"
#include "engine/native/native-services.hpp"
#include "engine/system/system-info.hpp"
#include "game/data-difficultyLevels.hpp"

namespace tilsora {

class Analytics;
class Network;
class Credit;
class Stars;
class RecordingAnalyticsService;
class Translator;
class Tutorial;

// The values start-up publishes once; every scene lays out against them.
struct Globals {
    std::string gameName = "Tilsora";
    double LEFT_X = 0, RIGHT_X = 0, TOP_Y = 0, BOTTOM_Y = 0;
    double CENTER_X = 0, CENTER_Y = 0;
    double SCREEN_WIDTH = 0, SCREEN_HEIGHT = 0;
    // Device flags: whole numbers 0 or 1; storeLink empty before detection.
    DeviceFlags flags;
    // The content area itself (content units) and the interface scale.
    double contentWidth = 0, contentHeight = 0;
    double interfaceScale = 1;
};

void to_json(nlohmann::json& out, const Globals& g);

struct App {
    App(CommandLine options, engine::Runtime& runtime, std::unique_ptr<engine::SystemInfo> system);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    CommandLine options;
    engine::Runtime& runtime;
    std::unique_ptr<engine::SystemInfo> system;
    Globals globals;
    DeviceDescription device;
    VersionInfo version;
    DifficultyLevels levels;
    Print print;

    // Device services: sound, the network, mail, album, camera, addresses.
    std::unique_ptr<engine::Audio> audio;
    std::unique_ptr<engine::HttpClient> http;
    engine::NativeServices native;

    std::unique_ptr<Settings> settings;
    // The network client, and the content server's base address it is set up with
    // (empty: no server known, the game stays offline).
    std::unique_ptr<Network> network;
    std::string contentServer;
    std::unique_ptr<Analytics> analytics;
    // What the analytics facade passed on, in order: the script driver's dump shows it.
    std::shared_ptr<RecordingAnalyticsService> analyticsLog;
    std::unique_ptr<Translator> translator;
    std::unique_ptr<Stars> stars;
    std::unique_ptr<Credit> credit;
    std::unique_ptr<Tutorial> tutorial;

    // Paths of the two file families the game reads.
    std::string resourcePath(const std::string& relative) const;
    std::string documentPath(const std::string& relative) const;
};

}  // namespace tilsora
