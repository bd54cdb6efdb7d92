// The tilsora executable: reads the command line, makes the platform (a window, or an
// offscreen target on a manual clock when headless), runs start-up and then the frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/library-settings.hpp"
#include "app/running-game.hpp"
#include "app/data-directory-lock.hpp"
#include "app/start-up.hpp"
#include "app/window-size.hpp"
#include "catalogue/game-opening.hpp"
#include "engine/render/image-decodes.hpp"
#include "engine/render/texture-cache.hpp"
#include "engine/testing/script-driver.hpp"
#include "net/qel-analytics.hpp"

using namespace tilsora;

namespace {

constexpr const char* kWindowIcon = "icons/tilsora-64.png";

#ifndef TILSORA_RESOURCES_FROM_PROGRAM
#define TILSORA_RESOURCES_FROM_PROGRAM "../share/games/tilsora/resources"
#endif
#ifndef TILSORA_APP_ID
#define TILSORA_APP_ID "org.tilsora.Tilsora"
#endif

// In the build tree the resources lie beside the executable (<dir>/resources); an installed
// game finds them where the installation put them, by a path fixed at build time relative to
// the executable's directory (../share/games/tilsora/resources), so the installed tree can move.
std::string defaultResourcesDir() {
    char* base = SDL_GetBasePath();
    if (!base) return std::string();
    const std::filesystem::path dir(base);
    SDL_free(base);
    std::error_code ec;
    if (std::filesystem::is_directory(dir / "resources", ec)) return (dir / "resources").string();
    return (dir / TILSORA_RESOURCES_FROM_PROGRAM).lexically_normal().string();
}

// Without a GPU an OpenGL renderer runs on Mesa's software rasteriser: it maps some 80 MB
// of driver code and buffers and spreads every frame over all cores, while SDL's own
// software renderer draws the same frames on one core and presents them through a shared
// memory image. SDL would still open OpenGL to present the window's surface unless told
// not to. With a GPU render node SDL picks as it likes; the environment's SDL_RENDER_DRIVER
// and SDL_FRAMEBUFFER_ACCELERATION win over both.
void chooseWindowRenderer() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// With no session bus to reach (no address given and none in the runtime directory),
// libdbus answers SDL's request for the bus at video start-up by running dbus-launch to
// start one: a fork and a search of the PATH in front of the first frame, for a bus on
// which no input method or screensaver would listen. An address that is never a socket
// makes that request fail at once (SDL then does without the bus for good); the caller
// restores the environment once video has started, so processes the game starts see it
// as it was.
bool keepSessionBusFromStarting() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address) return false;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {  // a relative one is ignored
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(run) / "bus", ec)) return false;
    }
    return setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1) == 0;
}

// Video start-up opens the input method, and the input method reads the locale's whole
// compose table (some 6,000 sequences, a good ten milliseconds) for composing text the game
// never asks for: it reads key names only. An empty table is read instead while video
// starts; the caller puts the variable back as it was once video has started, so programs
// the game starts compose as they always do.
struct ComposeTableKept {
    bool set = false;
    std::optional<std::string> before;
};
ComposeTableKept keepComposeTableFromLoading() {
    ComposeTableKept kept;
    if (const char* file = std::getenv("XCOMPOSEFILE")) kept.before = file;
    kept.set = setenv("XCOMPOSEFILE", "/dev/null", 1) == 0;
    return kept;
}
void restoreComposeTable(const ComposeTableKept& kept) {
    if (!kept.set) return;
    if (kept.before) setenv("XCOMPOSEFILE", kept.before->c_str(), 1);
    else unsetenv("XCOMPOSEFILE");
}

// Pictures are decoded on worker threads, and the C library gives each thread that
// allocates a heap of its own. A decoded picture freed on the main thread once its texture
// exists goes back to the worker's heap, where its megabytes stay with the process unused:
// the library returns a worker heap's free end only past a threshold that grows with every
// large block freed. With one heap for every thread the main thread reuses them.
void shareOneHeap() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    shareOneHeap();  // before any thread starts
    const ParseResult parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tilsora: %s\n", parsed.error.c_str());
        return kExitUsage;
    }
    CommandLine options = parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::fputs(versionText(TILSORA_VERSION).c_str(), stdout);
        return kExitOk;
    }
    if (!options.script.empty() && (!options.headless || options.exitAfterFirstFrame)) {
        std::fprintf(stderr, "tilsora: --script: runs only with --headless (and not with --exit-after-first-frame)\n");
        return kExitUsage;
    }
    if (!options.openFile.empty()) {
        // the running game (or this one, after start-up) reads it from its own directory
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(options.openFile, ec);
        if (!ec) options.openFile = absolute.lexically_normal().string();
    }

    const std::string resourcesDir =
        options.resourcesDir.empty() ? defaultResourcesDir() : options.resourcesDir;

    std::shared_ptr<engine::ManualClock> manual;
    if (options.headless)
        manual = std::make_shared<engine::ManualClock>(options.epoch ? double(*options.epoch)
                                                                      : engine::kDefaultEpochSeconds);
    engine::SystemConfig sc;
    sc.appName = "tilsora";
    sc.documentsDirectory = options.dataDir;
    sc.resourcesDirectory = resourcesDir;
    sc.cachesDirectory = options.cachesDir;
    // a run given a data directory of its own (or no window) keeps everything there
    sc.cachesUnderDocuments = options.headless || !options.dataDir.empty();
    sc.model = options.deviceModel;
    sc.platformName = options.platformName;
    sc.environment = options.environment;
    sc.appVersion = options.appVersion.empty() ? std::string(TILSORA_VERSION) : options.appVersion;
    sc.language = options.language;
    sc.supportedLanguages.assign(std::begin(kLanguageCodes), std::end(kLanguageCodes));
    if (manual) {
        engine::ManualClock* clock = manual.get();
        sc.timeSource = [clock] { return std::int64_t(clock->epochSeconds()); };
        sc.randomSeed = 1;
    }
    auto system = std::make_unique<engine::SystemInfo>(sc);
    if (!system->ok()) std::fprintf(stderr, "tilsora: %s\n", system->error().c_str());

    // One process per data directory, for the whole run: a second one says so and leaves
    // before it writes anything.
    const DataDirectoryLock dataLock(system->documentsDirectory());
    if (dataLock.heldElsewhere()) {
        // A window's start hands over to the game running there: its window comes to the
        // front (with the picture file given) and this start has done its job.
        if (!options.headless && handOverToRunningGame(system->documentsDirectory(), options.openFile, 3000)) {
            std::fprintf(stderr, "tilsora: the game already runs on %s; its window was brought to the front\n",
                         system->documentsDirectory().c_str());
            return kExitOk;
        }
        const std::string message = alreadyRunningMessage(system->documentsDirectory(), system->language());
        std::fprintf(stderr, "tilsora: %s\n", message.c_str());
        if (!options.headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Tilsora", message.c_str(), nullptr);
        system.reset();
        SDL_Quit();
        return kExitDataInUse;
    }
    if (!dataLock.taken()) {
        // Something in the lock's place: without it a second game could run on this directory.
        const std::string message = "The data directory cannot be locked: " + dataLock.error() +
                                    ". Remove what is in the way, or start with another --data-dir.";
        std::fprintf(stderr, "tilsora: %s\n", message.c_str());
        if (!options.headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tilsora", message.c_str(), nullptr);
        system.reset();
        SDL_Quit();
        return kExitDataInUse;
    }
    // Later starts on this data directory hand over to this game's window.
    std::unique_ptr<RunningGameListener> laterStarts;
    if (!options.headless) {
        // A later start wakes the event loop with an event of its own; the loop never polls for one.
        laterStarts = std::make_unique<RunningGameListener>(system->documentsDirectory(), [] {
            SDL_Event wake {};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        });
        if (!laterStarts->error().empty()) std::fprintf(stderr, "tilsora: %s\n", laterStarts->error().c_str());
    }
    // The environment is set before any worker starts: adding a variable may move the
    // environment while another thread reads it (a decoder asking for its options).
    if (options.headless) {
        // Offscreen drawing needs no display; stay silent unless a device is asked for.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    } else {
        // the window's class is the desktop entry's id, so a dock shows the entry's icon
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", TILSORA_APP_ID, 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", TILSORA_APP_ID, 0);
    }
    const bool busKept = keepSessionBusFromStarting();
    const ComposeTableKept composeKept = options.headless ? ComposeTableKept{} : keepComposeTableFromLoading();
    bool videoStarted = false;

    // A window opens at the size and in the full screen state it had when the game last
    // closed; the first one is fitted to the screen.
    if (!options.headless && !options.screenGiven) {
        bool sized = false;
        if (system->ok()) {
            Settings kept(system->documentsDirectory(), system->resourcesDirectory());
            if (const auto size = rememberedWindowSize(kept)) {
                options.screenWidth = size->first;
                options.screenHeight = size->second;
                sized = true;
            }
            if (!options.fullscreen) options.fullscreen = rememberedFullscreen(kept);
        }
        if (!sized && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0) {
            videoStarted = true;
            SDL_Rect usable {};
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
                const auto [w, h] = firstWindowSize(usable.w, usable.h);
                options.screenWidth = w;
                options.screenHeight = h;
            }
        }
    }
    const ScreenSetup screen = screenSetupFor(options);
    system->setScreenSize(screen.pixelWidth, screen.pixelHeight);
    const engine::ViewTransform view = engine::ViewTransform::fit(float(screen.content.width),
                                                                  float(screen.content.height),
                                                                  screen.pixelWidth, screen.pixelHeight);

    // The first frame's pictures decode while the video system and the renderer start
    // (a window's renderer can take a good tenth of a second), each as the file and at the
    // decode scale the renderer will pick for its size on this screen.
    auto decodes = std::make_shared<engine::ImageDecodes>();
    const bool openingShown = options.gotoScene.empty() || options.gotoScene == kOpeningSceneName;
    for (const FirstFrameImage& image : firstFrameImages(screen, openingShown)) {
        const std::string file = engine::fileShown(resourcesDir + "/" + image.file, view.scale, image.width, image.height);
        decodes->start(file, engine::decodeEighthsShown(file, view.scale, image.width, image.height));
    }

    const int started = videoStarted ? 0 : SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    if (busKept) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    restoreComposeTable(composeKept);
    if (started != 0) {
        std::fprintf(stderr, "tilsora: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }

    engine::RuntimeOptions ro;
    ro.contentWidth = float(screen.content.width);
    ro.contentHeight = float(screen.content.height);
    if (options.headless) {
        ro.clock = manual;
        ro.renderer = engine::Renderer::createOffscreen(view);
    } else {
        chooseWindowRenderer();
        engine::WindowOptions wo;
        wo.fullscreen = options.fullscreen;
        wo.iconPath = resourcesDir + "/" + kWindowIcon;
        ro.renderer = engine::Renderer::createWindow(view, wo);
        if (!ro.renderer) {
            std::fprintf(stderr,
                         "tilsora: no window could be opened (is a display available?)\n"
                         "  run it in a virtual display: xvfb-run -s \"-screen 0 1280x720x24\" tilsora\n"
                         "  or headless:                 tilsora --headless --script FILE\n");
            SDL_Quit();
            return kExitFailure;
        }
        // a window kept from a larger screen is made to fit this one
        if (SDL_Window* window = ro.renderer->sdlWindow(); window && !options.fullscreen) {
            SDL_Rect usable {};
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
            if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
                const auto [fw, fh] = fitOnScreen(w, h, usable.w, usable.h);
                if (fw != w || fh != h) {
                    SDL_SetWindowSize(window, fw, fh);
                    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
                }
            }
        }
    }
    if (ro.renderer) ro.renderer->takeOverDecodes(std::move(decodes));
    ro.diagnostics = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    auto runtime = std::make_unique<engine::Runtime>(std::move(ro));

    std::unique_ptr<App> app = startUp(options, *runtime, std::move(system));
    // A picture named on the command line arrives as a file dropped on the window; so does
    // one a later start hands over, whose window comes to the front.
    if (!options.openFile.empty()) runtime->input().push(engine::InputEvent::fileDrop(options.openFile));
    if (laterStarts && laterStarts->listening()) {
        engine::Runtime* rt = runtime.get();
        RunningGameListener* listener = laterStarts.get();
        runtime->addFramePump([rt, listener] {
            const std::vector<std::string> requests = listener->take();
            for (const std::string& file : requests) {
                if (SDL_Window* window = rt->renderer() ? rt->renderer()->sdlWindow() : nullptr) {
                    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
                    SDL_RaiseWindow(window);
                }
                std::fprintf(stderr, "tilsora: a later start came to this window%s%s\n", file.empty() ? "" : " with ",
                             file.c_str());
                if (!file.empty()) rt->input().push(engine::InputEvent::fileDrop(file));
            }
            return !requests.empty();
        }, [] { return false; });
    }
    if (!options.gotoScene.empty()) {
        engine::SceneOptions go;
        for (const auto& [k, v] : options.gotoParams) go.params.values[k] = v;
        if (!runtime->scenes().gotoScene(options.gotoScene, go)) {
            std::fprintf(stderr, "tilsora: --goto: no scene named '%s'\n", options.gotoScene.c_str());
            app->audio->settle();
            runtime.reset();
            app.reset();
            SDL_Quit();
            return 2;
        }
    }

    int code = 0;
    if (options.exitAfterFirstFrame) {
        // The first frame that reaches the screen (or the offscreen target), then out.
        bool drew = false;
        for (int i = 0; i < 100 && !drew; ++i) drew = runtime->step();
        if (drew) std::fputs("first frame\n", stdout);
        std::fflush(stdout);
        code = drew ? 0 : 1;
    } else if (options.headless) {
        engine::ScriptDriver driver(*runtime, *manual);
        App& a = *app;
        driver.addDumpSection("globals", [&a](nlohmann::json& out) { out = a.globals; });
        driver.addDumpSection("device", [&a](nlohmann::json& out) { out = a.device; });
        driver.addDumpSection("events", [&a](nlohmann::json& out) { out = a.analyticsLog->dump(); });
        engine::ScriptResult result;
        if (options.script == "-") {
            result = driver.runInteractive(std::cin, std::cout);
        } else if (!options.script.empty()) {
            result = driver.runScriptFile(options.script);
        } else {
            // Nothing to play: run start-up's first frames and stop.
            engine::InputPlayer(*runtime, *manual).settleScenes();
        }
        if (result.exitCode != 0) std::fprintf(stderr, "tilsora: %s\n", result.message.c_str());
        code = result.exitCode;
    } else {
        code = runtime->run();
        // the window's own size, not the whole screen it may fill
        if (SDL_Window* window = runtime->renderer()->sdlWindow()) {
            const Uint32 flags = SDL_GetWindowFlags(window);
            rememberFullscreen(*app->settings, flags & SDL_WINDOW_FULLSCREEN);
            if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                int w = 0, h = 0;
                SDL_GetWindowSize(window, &w, &h);
                rememberWindowSize(*app->settings, w, h);
            }
        }
    }
    // Scenes hold the app: the runtime goes first, once the sound device has settled
    // (subsystems are not started and stopped side by side).
    app->audio->settle();
    runtime.reset();
    app.reset();
    SDL_Quit();
    return code;
}
