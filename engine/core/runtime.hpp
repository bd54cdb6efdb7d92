#pragma once
// The runtime: one object that owns the clock, timers, transitions, input, the scene
// manager, the drawn native services, the stage and the renderer, and runs the frames.
//
// One frame (step), in order: input events in arrival order, due timers in due order,
// scene effects and transitions, frame listeners, frame pumps (network completions), the
// scene changes requested meanwhile, then drawing, only when any of those did something
// or the window changed. run() sleeps between frames until the next input or the next due
// timer when nothing moves, so an idle screen costs almost no CPU.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/clock.hpp"
#include "engine/anim/timers.hpp"
#include "engine/anim/transitions.hpp"
#include "engine/display/display-object.hpp"
#include "engine/input/input-queue.hpp"
#include "engine/input/runtime-listeners.hpp"
#include "engine/input/touch-dispatcher.hpp"
#include "engine/native/alerts.hpp"
#include "engine/native/indicators.hpp"
#include "engine/render/display.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene-manager.hpp"
#include "engine/system/diagnostic.hpp"
#include "engine/widget/widget-context.hpp"

namespace engine {

struct RuntimeOptions {
    float contentWidth = 480, contentHeight = 320;
    std::shared_ptr<Clock> clock;        // null: a RealClock
    std::unique_ptr<Renderer> renderer;  // null: nothing is drawn (logic-only use)
    DiagnosticSink diagnostics;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    // How long the small pictures of scenes hidden by another stay before they go.
    static constexpr double kHiddenPicturesMs = 100;

    Clock& clock() { return *clock_; }
    Timers& timers() { return timers_; }
    Transitions& transitions() { return transitions_; }
    FrameListeners& frames() { return frames_; }
    InputQueue& input() { return input_; }
    TouchDispatcher& touches() { return *touches_; }
    RuntimeListeners& listeners() { return listeners_; }
    SceneManager& scenes() { return *scenes_; }
    Alerts& alerts() { return *alerts_; }
    Indicators& indicators() { return *indicators_; }
    const WidgetContext& widgets() const { return *widgets_; }

    // The stage and its layers, bottom to top: background, scenes, overlays, top (alerts,
    // indicators). The background is drawn from a kept picture of itself (opaque content).
    const GroupPtr& stage() const { return stage_; }
    Group& background() { return *background_; }
    Group& scenesLayer() { return *scenesLayer_; }
    Group& overlays() { return *overlays_; }
    Group& top() { return *top_; }

    float contentWidth() const { return width_; }
    float contentHeight() const { return height_; }
    Renderer* renderer() { return renderer_.get(); }
    Display* display() { return display_.get(); }  // null without a renderer
    std::shared_ptr<const TextMetrics> textMetrics() const { return metrics_; }

    // A hook polled once a frame, returning whether it delivered anything (network
    // completions). `busy`, when given, tells the idle loop that the pump waits on
    // something and must be polled at frame rate; without it the pump is polled at least
    // every 100 ms while idle.
    void addFramePump(std::function<bool()> pump, std::function<bool()> busy = {});

    // One frame; returns whether it drew (only the areas that changed since the last one).
    bool step();
    // Draws the whole stage now, whatever changed; false without a renderer.
    bool draw();
    bool screenshot(const std::string& pngPath);
    // Something outside the frame loop changed the tree: draw with the next frame.
    void markDirty() { dirty_ = true; }

    // The real window's loop: SDL events into the input queue, frames until exit.
    int run();
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // Whether the next frame has work without new input (a transition, an effect, a frame
    // listener, a waiting scene change or a busy pump).
    bool animating() const;
    // Whether a pump waits on work done elsewhere (a worker, a transfer).
    bool pumpsBusy() const;
    // When the idle loop must wake next (clock time), without new input.
    std::optional<double> nextWake() const;

    long long framesRun() const { return frames_run_; }
    long long framesDrawn() const { return frames_drawn_; }

private:
    void handle(const InputEvent& e);
    // The layers fitted to the renderer's view: clipped to the screen, the background
    // covering the whole target.
    void fitStage();
    bool onScreen(float x, float y) const;  // false in the margins of a resized window

    std::shared_ptr<Clock> clock_;
    float width_, height_;
    DiagnosticSink diag_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Display> display_;
    std::shared_ptr<const TextMetrics> metrics_;
    Timers timers_;
    Transitions transitions_;
    FrameListeners frames_;
    InputQueue input_;
    RuntimeListeners listeners_;
    GroupPtr stage_, background_, scenesLayer_, overlays_, top_;
    std::unique_ptr<TouchDispatcher> touches_;
    std::unique_ptr<WidgetContext> widgets_;
    std::unique_ptr<Alerts> alerts_;
    std::unique_ptr<Indicators> indicators_;
    std::unique_ptr<SceneManager> scenes_;
    struct Pump {
        std::function<bool()> poll, busy;
    };
    std::vector<Pump> pumps_;
    std::set<int> blockedTouches_;
    bool dirty_ = true;  // the first frame always draws
    bool quit_ = false;
    long long frames_run_ = 0, frames_drawn_ = 0;
    double hiddenAt_ = -1;  // when scenes were last hidden, while their small pictures wait to go
    long long leftSeen_ = 0;  // the scene manager's count of scenes hidden or unloaded, as last passed on
};

}  // namespace engine
