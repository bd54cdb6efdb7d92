#include "engine/core/runtime.hpp"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/input/sdl-input.hpp"
#include "engine/render/cached-group.hpp"

namespace engine {

namespace {

// Without a renderer there are no fonts; a rough measure keeps layouts and hit areas sane.
class RoughTextMetrics : public TextMetrics {
public:
    Vec2 measure(const std::string& text, const TextStyle& style) const override {
        float w = float(text.size()) * style.size * 0.55f, lines = 1;
        if (style.wrapWidth > 0 && w > style.wrapWidth) {
            lines = std::ceil(w / style.wrapWidth);
            w = style.wrapWidth;
        }
        return {w, lines * style.size * 1.25f};
    }
};

GroupPtr layer(const GroupPtr& stage, const char* name, GroupPtr g = std::make_shared<Group>()) {
    g->name = name;
    stage->insert(g);
    return g;
}

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : clock_(options.clock ? std::move(options.clock) : std::make_shared<RealClock>()),
      width_(options.contentWidth),
      height_(options.contentHeight),
      diag_(std::move(options.diagnostics)),
      renderer_(std::move(options.renderer)),
      timers_(*clock_),
      transitions_(*clock_) {
    if (renderer_) {
        display_ = std::make_unique<Display>(*renderer_);
        metrics_ = renderer_->textMetrics();
    }
    if (!metrics_) metrics_ = std::make_shared<RoughTextMetrics>();
    stage_ = std::make_shared<Group>();
    stage_->name = "stage";
    // What lies behind every scene hardly ever changes: it is drawn from a kept picture of
    // itself, so a frame that draws a small area copies that area instead of scaling the
    // whole background picture again.
    background_ = layer(stage_, "background", std::make_shared<CachedGroup>());
    scenesLayer_ = layer(stage_, "scenes");
    overlays_ = layer(stage_, "overlays");
    top_ = layer(stage_, "top");
    touches_ = std::make_unique<TouchDispatcher>(stage_);
    widgets_ = std::make_unique<WidgetContext>(WidgetContext{*touches_, frames_, *clock_, metrics_});
    alerts_ = std::make_unique<Alerts>(*top_, metrics_, width_, height_);
    indicators_ = std::make_unique<Indicators>(*top_, *widgets_, width_, height_);
    scenes_ = std::make_unique<SceneManager>(*scenesLayer_, *overlays_, timers_, transitions_, *clock_, width_, height_);
    scenes_->setDiagnostics(diag_);
    // a hidden scene that comes back has its pictures decoded on workers, not one by one in its first frame
    scenes_->setShowingAgain([this](const Group& view) {
        if (renderer_) renderer_->decodeAheadOf(view);
    });
    fitStage();
}

void Runtime::fitStage() {
    if (!renderer_) return;
    const ViewTransform& v = renderer_->view();
    const Bounds screen = v.screen;
    if (screen.width() <= 0 || screen.height() <= 0) return;
    // Scenes, overlays and alerts show only on the screen they were laid out for: what lies
    // past its edges (pieces scrolled off, texts beside it) stays hidden in any window.
    for (const GroupPtr& layer : {scenesLayer_, overlays_, top_}) {
        layer->clip = screen;
        layer->clipsTouches = false;
    }
    alerts_->setScreen(screen);
    indicators_->setScreen(screen);
    // What lies behind every scene grows about the screen's centre until it covers the
    // whole target, at its own proportions.
    const Bounds all = v.targetBounds();
    float k = std::max(all.width() / screen.width(), all.height() / screen.height());
    if (!(k > 1.0001f)) k = 1;
    const float cx = (screen.xMin + screen.xMax) / 2, cy = (screen.yMin + screen.yMax) / 2;
    background_->xScale = background_->yScale = k;
    background_->x = k == 1 ? 0 : cx * (1 - k);
    background_->y = k == 1 ? 0 : cy * (1 - k);
}

bool Runtime::onScreen(float x, float y) const {
    if (!renderer_) return true;
    const Bounds& screen = renderer_->view().screen;
    if (screen.width() <= 0 || screen.height() <= 0) return true;
    auto inside = [x, y](const Bounds& b) { return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax; };
    // only the margins a resized window shows are refused; a point past the window's edges
    // (which only a script can touch) is left as it always was
    return inside(screen) || !inside(renderer_->view().targetBounds());
}

Runtime::~Runtime() {
    // Scenes first: their destroy steps may still use timers, transitions and listeners.
    scenes_.reset();
    indicators_.reset();
    alerts_.reset();
    stage_->removeAll();
}

void Runtime::addFramePump(std::function<bool()> pump, std::function<bool()> busy) {
    pumps_.push_back({std::move(pump), std::move(busy)});
}

void Runtime::handle(const InputEvent& e) {
    switch (e.type) {
        case InputType::Touch: {
            // While a scene effect runs new touches are dropped, with all their phases;
            // touches already down go on so their holders see them end.
            if (e.touchPhase == TouchPhase::Began) {
                blockedTouches_.erase(e.touchId);
                // the margins of a resized window hold nothing to touch
                if (scenes_->blocksInput() || !onScreen(e.x, e.y)) {
                    blockedTouches_.insert(e.touchId);
                    return;
                }
            } else if (blockedTouches_.count(e.touchId)) {
                if (e.touchPhase == TouchPhase::Ended || e.touchPhase == TouchPhase::Cancelled)
                    blockedTouches_.erase(e.touchId);
                return;
            }
            touches_->dispatch(e.touchPhase, e.touchId, e.x, e.y, clock_->now());
            break;
        }
        case InputType::Wheel:
            // a wheel turned during a scene effect goes nowhere, as a new touch would
            if (!scenes_->blocksInput()) touches_->dispatchWheel(e.x, e.y, e.wheelX, e.wheelY, clock_->now());
            break;
        case InputType::Key:
            // an open alert holds the device keys back from every scene; the back key,
            // when released, answers it as its cancel button would
            if (alerts_->any()) {
                if (e.key.phase == KeyPhase::Up) alerts_->key(e.key.keyName);
                break;
            }
            listeners_.dispatchKey(e.key);
            break;
        case InputType::System:
            if (e.system == SystemEventType::Suspend) {
                touches_->cancelAll(clock_->now());
                listeners_.dispatchSystem(e.system);
                clock_->suspend();
            } else if (e.system == SystemEventType::Resume) {
                clock_->resume();
                listeners_.dispatchSystem(e.system);
            } else {
                listeners_.dispatchSystem(e.system);
                quit_ = true;
            }
            break;
        case InputType::LowMemory: listeners_.dispatchLowMemory(); break;
        case InputType::Drop: listeners_.dispatchDrop(e.path); break;
        case InputType::Window:
            if (e.window == WindowEventType::Resized && renderer_ && e.width > 0 && e.height > 0) {
                const Bounds before = renderer_->view().screen;
                renderer_->resize(e.width, e.height);
                fitStage();
                const Bounds after = renderer_->view().screen;
                if (after.xMin != before.xMin || after.xMax != before.xMax || after.yMin != before.yMin ||
                    after.yMax != before.yMax) {
                    // what is pinned to the screen's edges follows them at once, in every scene
                    followScreenEdges(stage_, before, after, [this](const DisplayObject& o, float dx, float dy) {
                        transitions_.shift(&o, dx, dy);
                    });
                    listeners_.dispatchScreen(after);
                }
            }
            break;
    }
}

bool Runtime::step() {
    bool dirty = std::exchange(dirty_, false);
    for (const InputEvent& e : input_.takeAll()) {
        handle(e);
        dirty = true;
    }
    if (timers_.update() > 0) dirty = true;
    if (scenes_->updateEffects()) dirty = true;
    if (transitions_.update()) dirty = true;
    if (!frames_.empty()) {
        frames_.call(clock_->now());
        dirty = true;
    }
    for (std::size_t i = 0; i < pumps_.size(); ++i)
        if (pumps_[i].poll && pumps_[i].poll()) dirty = true;
    if (scenes_->applyRequests()) dirty = true;
    // Questions asked for scenes that have just been unloaded go with them.
    if (alerts_->dropOrphans() > 0) dirty = true;
    ++frames_run_;
    // The small pictures of scenes that stay hidden go a moment after they left (they are
    // decoded again as the scene comes back); a scene unloaded meanwhile, on its way out,
    // leaves them to the texture cache's budget, for its next build (another game's outlines).
    if (hiddenAt_ >= 0 && clock_->now() - hiddenAt_ >= kHiddenPicturesMs) {
        hiddenAt_ = -1;
        if (renderer_) renderer_->picturesLeft();
        dirty = true;
    }
    if (!dirty || !renderer_) return false;
    // The pictures of scenes hidden or unloaded since the last frame go once a frame without
    // them is drawn (a step that draws nothing passes it on to the next that does).
    if (scenes_->leftCount() != leftSeen_) {
        leftSeen_ = scenes_->leftCount();
        renderer_->scenesLeft();
        hiddenAt_ = clock_->now();
    }
    // only the areas that differ from the last frame are drawn again
    renderer_->drawChanges(*stage_);
    ++frames_drawn_;
    return true;
}

bool Runtime::draw() {
    if (!renderer_) return false;
    renderer_->draw(*stage_);
    ++frames_drawn_;
    return true;
}

bool Runtime::screenshot(const std::string& pngPath) { return draw() && renderer_->screenshot(pngPath); }

bool Runtime::animating() const {
    if (transitions_.active() || !frames_.empty() || scenes_->busy() || dirty_ || !input_.empty() || hiddenAt_ >= 0)
        return true;
    return std::any_of(pumps_.begin(), pumps_.end(), [](const Pump& p) { return p.busy && p.busy(); });
}

bool Runtime::pumpsBusy() const {
    return std::any_of(pumps_.begin(), pumps_.end(), [](const Pump& p) { return p.busy && p.busy(); });
}

std::optional<double> Runtime::nextWake() const {
    std::optional<double> wake = timers_.nextDue();
    const bool idlePumps = std::any_of(pumps_.begin(), pumps_.end(), [](const Pump& p) { return !p.busy; });
    if (idlePumps) {
        const double poll = clock_->now() + 100;
        wake = wake ? std::min(*wake, poll) : poll;
    }
    return wake;
}

int Runtime::run() {
    SdlInput sdl;
    double lastFrame = clock_->now();
    while (!quit_) {
        int timeout = -1;  // wait for input only
        const double now = clock_->now();
        if (animating()) {
            timeout = int(std::max(0.0, lastFrame + 16 - now));
        } else if (auto wake = nextWake()) {
            timeout = int(std::ceil(std::max(0.0, *wake - now)));
        }
        SDL_Event ev;
        const int got = timeout < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, timeout);
        if (got) {
            float ppu = 1;
            if (renderer_ && renderer_->sdlWindow()) {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(renderer_->sdlWindow(), &ww, &wh);
                if (ww > 0) ppu = float(renderer_->view().pixelWidth) / float(ww);
            }
            do {
                if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    if (renderer_) renderer_->exposed();
                    dirty_ = true;
                }
                // the kept frame is gone with the render targets: draw the next one whole
                if ((ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) && renderer_) {
                    renderer_->invalidate();
                    dirty_ = true;
                }
                // F11 switches the window between full screen and its own size
                if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11) {
                    if (!ev.key.repeat && renderer_) renderer_->toggleFullscreen();
                    continue;
                }
                if (ev.type == SDL_KEYUP && ev.key.keysym.sym == SDLK_F11) continue;
                for (auto& e : sdl.translate(ev, renderer_ ? renderer_->view() : ViewTransform{}, ppu))
                    input_.push(std::move(e));
            } while (SDL_PollEvent(&ev));
        }
        lastFrame = clock_->now();
        step();
    }
    return 0;
}

}  // namespace engine
