#include "app/start-up.hpp"

#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>

#include "app/library-reloadScene.hpp"
#include "app/picture-handover.hpp"
#include "catalogue/game-download-bundle.hpp"
#include "catalogue/game-opening.hpp"
#include "catalogue/game-pickPuzzle-create.hpp"
#include "catalogue/game-pickPuzzle-download.hpp"
#include "catalogue/game-pickPuzzle.hpp"
#include "catalogue/game-pickPuzzle-slideView.hpp"
#include "game/game-endscore.hpp"
#include "game/game-initialize.hpp"
#include "game/game-options.hpp"
#include "game/library-stars.hpp"
#include "i18n/library-translator.hpp"
#include "progress/game-about.hpp"
#include "progress/game-config.hpp"
#include "progress/library-money.hpp"
#include "net/library-network.hpp"
#include "progress/library-tutorial.hpp"
#include "net/analytics-http-services.hpp"
#include "net/qel-analytics.hpp"

namespace tilsora {

namespace fs = std::filesystem;

ScreenSetup screenSetupFor(const CommandLine& options) {
    ScreenSetup s;
    s.pixelWidth = std::max(options.screenWidth, options.screenHeight);
    s.pixelHeight = std::min(options.screenWidth, options.screenHeight);
    s.content = contentAreaFor(options.deviceModel, s.pixelWidth, s.pixelHeight);
    return s;
}

namespace {
constexpr const char* kWoodBackground = "images/wood-background2.jpg";
constexpr const char* kAlbumDirectory = "album";
}  // namespace

std::vector<FirstFrameImage> firstFrameImages(const ScreenSetup& screen, bool openingShown) {
    // both fill the visible screen
    const ScreenEdges e = screenEdgesFor(screen.content, screen.pixelWidth, screen.pixelHeight);
    const float w = float(e.SCREEN_WIDTH), h = float(e.SCREEN_HEIGHT);
    // a splash nobody shows would hold a screenful of pixels until the early decodings go
    if (!openingShown) return {{kWoodBackground, w, h}};
    return {{kWoodBackground, w, h}, {kSplashImage, w, h}};
}

void registerScenes(App& app) {
    auto& scenes = app.runtime.scenes();
    scenes.registerScene(kOpeningSceneName, [&app] { return std::make_unique<OpeningScene>(app); });
    scenes.registerScene(kDownloadBundleSceneName, [&app] { return std::make_unique<DownloadBundleScene>(app); });
    scenes.registerScene(kPickDownloadSceneName, [&app] { return std::make_unique<PickDownloadScene>(app); });
    scenes.registerScene(kReloadSceneName, [] { return std::make_unique<ReloadScene>(); });
    scenes.registerScene(kGameSceneName, [&app] { return std::make_unique<GameScene>(app); });
    scenes.registerScene(kOptionsSceneName, [&app] { return std::make_unique<OptionsScene>(app); });
    scenes.registerScene(kEndScoreSceneName, [&app] { return std::make_unique<EndScoreScene>(app); });
    // What the menu remembers between its builds lives as long as the registration.
    auto menuRun = std::make_shared<MenuRunState>();
    scenes.registerScene(kPickPuzzleScene, [&app, menuRun] { return std::make_unique<PickPuzzleScene>(app, menuRun); });
    scenes.registerScene(kPickSlideViewScene, [&app] { return std::make_unique<PickSlideViewScene>(app); });
    scenes.registerScene(kConfigSceneName, [&app] { return std::make_unique<ConfigScene>(app); });
    scenes.registerScene(kAboutSceneName, [&app] { return std::make_unique<AboutScene>(app); });
    scenes.registerScene(kCreateSceneName, [&app] { return std::make_unique<CreateScene>(app); });
}

namespace {

// Makes a relative directory inside the documents directory; an existing one is fine,
// and a failure is left for the code that writes into it to report.
void createDocumentsDirectory(App& app, const std::string& relative) {
    std::error_code ec;
    const fs::path docs = app.system->documentsDirectory();
    if (!fs::is_directory(docs, ec)) return;
    fs::create_directory(docs / relative, ec);
    if (ec) app.print("could not create directory", relative, ec.message());
}

// Files left half written by a run that was killed (a download or a photo written beside
// its place under a ".part-" name) are never finished later: they go at start-up, before
// anything lists the folders. The data directory's lock keeps other runs' files out of this.
void removeHalfWrittenFiles(App& app) {
    const fs::path docs = app.system->documentsDirectory();
    for (const char* folder : {"images/puzzleImages", "images/downloadables"}) {
        std::error_code ec;
        for (auto it = fs::directory_iterator(docs / folder, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code kind;
            if (name.find(".part-") == std::string::npos || it->is_directory(kind)) continue;
            std::error_code removed;
            fs::remove(it->path(), removed);
            app.print("removed a half-written file", name);
        }
    }
}

// Finished pictures go to the desktop's pictures folder only from a real window; a
// headless run or a test keeps them inside its own data directory (or --album-dir).
engine::DesktopNativeConfig nativeConfigFor(App& app) {
    engine::DesktopNativeConfig config;
    engine::Renderer* renderer = app.runtime.renderer();
    const bool window = !app.options.headless && renderer && renderer->sdlWindow();
    if (!app.options.albumDir.empty()) config.picturesDirectory = app.options.albumDir;
    else if (!window) config.picturesDirectory = (fs::path(app.system->documentsDirectory()) / kAlbumDirectory).string();
    config.diagnostic = [&app](const std::string& line) { app.print(line); };
    return config;
}

StoreLinks storeLinksFrom(Settings& settings) {
    // Configuration shipped with the build, read-only, in the resources directory.
    const json config = settings.load("store-links", true);
    auto text = [&](const char* key) {
        return config.is_object() && config.contains(key) && config[key].is_string() ? config[key].get<std::string>()
                                                                                      : std::string();
    };
    StoreLinks links{text("apple"), text("amazon"), text("google")};
    settings.free("store-links");
    return links;
}

// The content server and the reachability probe's host: the command line, else the
// configuration shipped with the build.
void setUpNetwork(App& a, Settings& settings) {
    const json config = settings.load("network", true);
    auto text = [&](const char* key) {
        return config.is_object() && config.contains(key) && config[key].is_string() ? config[key].get<std::string>()
                                                                                      : std::string();
    };
    settings.free("network");
    a.contentServer = !a.options.contentServer.empty() ? a.options.contentServer : text("contentServer");
    const std::string probeHost = !a.options.probeHost.empty() ? a.options.probeHost : text("probeHost");
    NetworkHooks nh;
    nh.showAlert = [&a](const std::string& title, const std::string& message, const std::vector<std::string>& buttons) {
        a.runtime.alerts().show(title, message, buttons, nullptr);
    };
    nh.logEvent = [&a](const std::string& event) {
        if (a.analytics) a.analytics->logEvent(event);
    };
    nh.setActivityIndicator = [&a](bool visible) { a.runtime.indicators().setActivityIndicator(visible); };
    nh.after = [&a](double ms, std::function<void()> fn) { a.runtime.timers().performWithDelay(ms, std::move(fn)); };
    nh.print = a.print;
    a.network = std::make_unique<Network>(*a.http, std::move(nh), a.system->documentsDirectory(),
                                          a.globals.gameName, probeHost);
}

// The analytics services: real ones on HTTP where the configuration names an address,
// otherwise stand-ins that keep what they are given in memory and send nothing.
struct AnalyticsServices {
    std::shared_ptr<PrimaryAnalyticsService> primary;
    std::shared_ptr<SecondaryAnalyticsService> secondary;
    std::shared_ptr<HttpSecondaryService> gathering;  // the secondary on HTTP, when it is one
};

AnalyticsServices makeAnalyticsServices(App& a, const AnalyticsConfig& config) {
    AnalyticsServices s;
    auto options = [&](const std::string& url, const char* name) {
        HttpServiceOptions o;
        o.url = url;
        o.queueDirectory = a.system->cachesDirectory() + "/analytics/" + name;
        o.sender.gatherMs = config.gatherMs.value_or(o.sender.gatherMs);
        o.sender.retryMinMs = config.retryMinMs.value_or(o.sender.retryMinMs);
        o.sender.retryMaxMs = std::max(config.retryMaxMs.value_or(o.sender.retryMaxMs), o.sender.retryMinMs);
        o.sender.batchItems = std::size_t(config.batchItems.value_or(int(o.sender.batchItems)));
        engine::SystemInfo* system = a.system.get();
        o.now = [system] { return system->epochSeconds(); };
        // The worker's lines go to the same print; the print itself takes a whole line at once.
        Print print = a.print;
        o.diagnostic = [print](const std::string& line) { print(line); };
        return o;
    };
    if (!config.primaryUrl.empty()) s.primary = std::make_shared<HttpPrimaryService>(options(config.primaryUrl, "primary"));
    else s.primary = std::make_shared<RecordingAnalyticsService>();
    if (!config.secondaryUrl.empty()) {
        SecondaryHooks hooks;
        engine::Runtime* runtime = &a.runtime;
        hooks.currentScene = [runtime] { return runtime->scenes().currentName(); };
        struct utsname os {};
        const bool named = ::uname(&os) == 0;
        hooks.systemInfo = {{"model", a.system->model()},
                            {"platform", a.system->platformName()},
                            {"environment", a.system->environment()},
                            {"appVersion", a.system->appVersion()},
                            {"os", named ? std::string(os.sysname) + " " + os.release : std::string()},
                            {"language", a.system->language()},
                            {"localeLanguage", a.system->localeLanguage()},
                            {"screenWidth", a.system->screenWidth()},
                            {"screenHeight", a.system->screenHeight()}};
        s.gathering = std::make_shared<HttpSecondaryService>(options(config.secondaryUrl, "secondary"), hooks);
        s.secondary = s.gathering;
    } else {
        s.secondary = std::make_shared<RecordingAnalyticsService>();
    }
    return s;
}

}  // namespace

std::unique_ptr<App> startUp(CommandLine options, engine::Runtime& runtime,
                             std::unique_ptr<engine::SystemInfo> system) {
    auto app = std::make_unique<App>(std::move(options), runtime, std::move(system));
    App& a = *app;
    const int pw = a.system->screenWidth(), ph = a.system->screenHeight();
    // before any scene listens: the scenes' own drop listeners are heard first
    routePictureDrops(runtime, [&a](const std::string& line) { a.print(line); });

    // The device services, pumped from the frame loop so their results arrive on the
    // game's one thread.
    engine::AudioOptions audioOptions;
    audioOptions.diagnostic = [&a](const std::string& line) { a.print(line); };
    a.audio = std::make_unique<engine::Audio>(audioOptions);
    // Everything from a server is bounded: a picture is far below the cap, a server that
    // stops sending is given up, and no transfer runs for ever.
    engine::HttpOptions httpOptions;
    httpOptions.connectTimeoutMs = 5000;
    httpOptions.requestTimeoutMs = 30000;
    httpOptions.downloadTimeoutMs = 120000;
    httpOptions.stallTimeoutMs = 15000;
    httpOptions.stallBytesPerSecond = 512;  // a server that drips a byte a second is stalled
    httpOptions.maxDownloadBytes = 32ull << 20;
    httpOptions.maxBodyBytes = 4ull << 20;
    httpOptions.diagnostic = [&a](const std::string& line) { a.print(line); };
    a.http = std::make_unique<engine::HttpClient>(httpOptions);
    a.native = engine::makeDesktopNativeServices(nativeConfigFor(a));
    engine::HttpClient* http = a.http.get();
    // With a content server to talk to (the opening's refresh, the bundles' downloads),
    // libcurl starts loading on a worker once the first frame is out, so the first transfer
    // finds it ready. Without one nothing the game does goes through this client, and the
    // library with its thirty-odd TLS, Kerberos and LDAP libraries (7 MB of a game's
    // memory) is not loaded at all, unless a transfer comes after all and loads it.
    runtime.addFramePump(
        [http, &runtime, &a] {
            if (runtime.framesDrawn() > 0 && !a.contentServer.empty()) http->prepare();
            return http->pump();
        },
        [http] { return http->busy(); });
    runtime.addFramePump([&a] { return a.native.pump(); }, [&a] { return a.native.busy(); });
    // The sound device starts opening once the first frame is out, beside the frames
    // that follow (no sound plays before a game); its diagnostics come through here. Busy
    // only while it opens: an idle game is not woken ten times a second to ask.
    runtime.addFramePump(
        [&a, &runtime] {
            if (runtime.framesDrawn() > 0) a.audio->begin();
            a.audio->poll();
            return false;
        },
        [&a] { return a.audio->opening(); });

    // 1. The global values, from the content area and the screen origin.
    ContentArea area{int(runtime.contentWidth()), int(runtime.contentHeight())};
    const ScreenEdges edges = screenEdgesFor(area, pw, ph);
    a.globals.LEFT_X = edges.LEFT_X;
    a.globals.RIGHT_X = edges.RIGHT_X;
    a.globals.TOP_Y = edges.TOP_Y;
    a.globals.BOTTOM_Y = edges.BOTTOM_Y;
    a.globals.CENTER_X = edges.CENTER_X;
    a.globals.CENTER_Y = edges.CENTER_Y;
    a.globals.SCREEN_WIDTH = edges.SCREEN_WIDTH;
    a.globals.SCREEN_HEIGHT = edges.SCREEN_HEIGHT;
    a.globals.contentWidth = area.width;
    a.globals.contentHeight = area.height;
    a.globals.interfaceScale = std::min(area.height / 500.0, area.width / 850.0);
    // The window changed shape: scenes made from now on lay out against the new screen
    // (those on show follow it through their pinned objects).
    runtime.listeners().addScreenListener([&a](const engine::Bounds& screen) {
        a.globals.LEFT_X = screen.xMin;
        a.globals.RIGHT_X = screen.xMax;
        a.globals.TOP_Y = screen.yMin;
        a.globals.BOTTOM_Y = screen.yMax;
        a.globals.SCREEN_WIDTH = screen.width();
        a.globals.SCREEN_HEIGHT = screen.height();
    });
    // 2. Device flags all 0 and no store page until the device is classified.
    a.globals.flags = DeviceFlags{};
    // 3. The desktop has no status bar to hide.
    // 4. The wood background behind every scene, for the life of the process.
    if (auto* display = runtime.display()) {
        auto wood = display->newImageRect(a.resourcePath(kWoodBackground),
                                          float(edges.SCREEN_WIDTH), float(edges.SCREEN_HEIGHT));
        wood->name = "background";
        wood->pins = engine::PinAll;
        wood->x = float(edges.CENTER_X);
        wood->y = float(edges.CENTER_Y);
        runtime.background().insert(wood);
    }
    // 5. The settings store. Its alert and analytics hooks reach services made below.
    Settings::Hooks hooks;
    hooks.gameName = a.globals.gameName;
    hooks.logEvent = [&a](const std::string& event, const json& params) {
        if (a.analytics) a.analytics->logEvent(event, params);
    };
    hooks.showAlert = [&runtime](const std::string& title, const std::string& message,
                                 const std::vector<std::string>& buttons) {
        runtime.alerts().show(title, message, buttons, nullptr);
    };
    hooks.text = [&a](const std::string& key) {
        return a.translator ? a.translator->getString(key) : std::string();
    };
    a.settings = std::make_unique<Settings>(a.system->documentsDirectory(), a.system->resourcesDirectory(), hooks);
    Settings& settings = *a.settings;
    // Temporary files of a run that was killed while writing (this process holds the
    // directory now), and a notice of unreadable files waits for the player's language.
    settings.removeStaleTemporaries();
    settings.holdNotices();
    // 6. Device flags and the store page.
    a.globals.flags = classifyDevice(a.system->model(), storeLinksFrom(settings));
    // 7. Version history and the device description.
    VersionMoment moment;
    moment.date = engine::toJson(a.system->localDate());
    moment.dateUTC = engine::toJson(a.system->utcDate());
    moment.timezone = a.system->timeZoneOffset();
    a.version = recordVersion(settings, runningVersion(a.system->appVersion(), a.system->environment()), moment);
    a.device = describeDevice(a.system->environment(), a.system->platformName(), a.system->model(), pw, ph);
    // 8. The analytics facade, then the services attached to the store, in order.
    a.analyticsLog = std::make_shared<RecordingAnalyticsService>();
    const AnalyticsConfig analyticsConfig = readAnalyticsConfig(
        a.options.analyticsConfig.empty() ? fs::path(a.system->resourcesDirectory()) / "analytics.ini"
                                          : fs::path(a.options.analyticsConfig),
        a.print);
    const AnalyticsServices services = makeAnalyticsServices(a, analyticsConfig);
    // The simulator reports no version of its own.
    const std::string reportedVersion = a.system->environment() == "simulator" ? "" : a.system->appVersion();
    a.analytics = std::make_unique<Analytics>(analyticsConfig.keys, reportedVersion, services.primary,
                                              services.secondary);
    RecordingAnalyticsService* log = a.analyticsLog.get();
    a.analytics->setObserver([log](const std::string& name, const json& params) { log->logEvent(name, params); });
    Translator::Hooks th;
    th.logEvent = hooks.logEvent;
    th.showAlert = [&runtime](const std::string& title, const std::string& message,
                              const std::vector<std::string>& buttons, std::function<void(int)> onAnswer) {
        // The engine counts buttons from 1; the translator from 0.
        runtime.alerts().show(title, message, buttons, [onAnswer](int index) {
            if (onAnswer && index > 0) onAnswer(index - 1);
        });
    };
    th.currentSceneName = [&runtime] { return runtime.scenes().currentName(); };
    th.removeAllScenes = [&runtime] { runtime.scenes().removeHidden(); };
    th.reloadScene = [&runtime](const std::string& sceneName, const json& reloadOptions) {
        engine::SceneOptions o;
        o.params.values["sceneName"] = sceneName;
        o.params.values["reloadOptions"] = reloadOptions;
        runtime.scenes().gotoScene(kReloadSceneName, o);
    };
    th.utcToday = [&a] { return a.system->utcDate(); };
    a.translator = std::make_unique<Translator>(settings, th, a.system->language());
    settings.translator = a.translator.get();
    a.translator->load();
    settings.releaseNotices();
    a.stars = std::make_unique<Stars>(settings);
    settings.stars = a.stars.get();
    a.credit = std::make_unique<Credit>(settings, a.translator.get(), Credit::Hooks{hooks.logEvent});
    settings.credit = a.credit.get();
    setUpNetwork(a, settings);
    Tutorial::Hooks tutHooks;
    tutHooks.host = [&runtime]() -> engine::Group* {
        engine::Scene* on = runtime.scenes().current();
        return on ? &on->view() : nullptr;
    };
    tutHooks.resourcePath = [&a](const std::string& relative) { return a.resourcePath(relative); };
    a.tutorial = std::make_unique<Tutorial>(settings, a.levels, a.translator.get(), runtime, tutHooks);
    settings.tutorial = a.tutorial.get();

    // 9 and 10. First run; "hasRunBeforeNoDownloadScene" is read before anything is written.
    const bool hadDownloadScene = settings.get("settings", "hasRunBeforeNoDownloadScene") != 0;
    if (settings.get("settings", "hasRunBefore") == 0) {
        settings.set("dates", "install", engine::toJson(a.system->utcDate()));
        createDocumentsDirectory(a, "images");
        createDocumentsDirectory(a, "images/puzzleImages");
        settings.set("settings", "difficulty", 5);
        settings.set("settings", "currentDifficultyLevel", 5);
        settings.set("settings", "hasRunBefore", 1);
        settings.set("settings", "hasRunOn2014", 1);
    }
    if (!hadDownloadScene) {
        createDocumentsDirectory(a, "images/downloadables");
        settings.set("settings", "hasRunBeforeNoDownloadScene", 1);
    }
    removeHalfWrittenFiles(a);
    // 11. Low memory: every scene but the one on show is unloaded and built anew later.
    std::shared_ptr<HttpSecondaryService> gathering = services.gathering;
    runtime.listeners().addLowMemoryListener([&runtime, gathering] {
        runtime.scenes().removeHidden();
        if (gathering) gathering->lowMemory();
    });
    // 12. The first scene, without an effect: the opening, unless the command line names
    // the scene to open (the program goes there next); an opening built only to be left at
    // once would decode its splash for nothing.
    registerScenes(a);
    if (a.options.gotoScene.empty()) runtime.scenes().gotoScene(kOpeningSceneName);
    // 13. Analytics starts last, once that scene is actually open (the change above only
    // queued it): the secondary service follows the scene on show from its first event.
    Analytics* analytics = a.analytics.get();
    auto started = std::make_shared<bool>(false);
    runtime.addFramePump(
        [&runtime, analytics, started, gathering, store = a.options.store] {
            const std::string& scene = runtime.scenes().currentName();
            if (!*started && !scene.empty()) {
                *started = true;
                analytics->init(store);
            }
            if (gathering) gathering->followScene(scene);
            return false;
        },
        // scenes change only in frames, which poll it anyway: nothing to wake for
        [] { return false; });
    return app;
}

}  // namespace tilsora
