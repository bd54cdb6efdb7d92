/*
 * Drives the runtime by hand on a manual clock and checks the order of work within a step, when a
 * frame is drawn, and how system events arrive. Two of the tests have their callbacks append words
 * to one string, so a single comparison proves both that each ran and in which order. The drawing
 * test instead gives the runtime a renderer that only counts calls, and reads the counts after
 * each advance of the clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime-rig.hpp"

using namespace engine;

namespace {

// Counts frames drawn; drawing itself is the renderer's business and tested there.
class CountingRenderer : public Renderer {
public:
    // The counters belong to the test, because the runtime takes ownership of the renderer; they
    // must outlive it.
    explicit CountingRenderer(int* draws, int* resizes) : draws_(draws), resizes_(resizes) {}
    const ViewTransform& view() const override { return view_; }
    void resize(int w, int h) override {
        view_.pixelWidth = w;
        view_.pixelHeight = h;
        ++*resizes_;
    }
    void draw(const DisplayObject&) override { ++*draws_; }
    bool screenshot(const std::string&) override { return false; }
    bool capture(const DisplayObject&, const std::string&) override { return false; }
    bool capture(const DisplayObject&, const std::string&, const Bounds&, int = 0, float = 0) override { return false; }
    ImageInfo imageInfo(const std::string&) override { return {}; }
    std::shared_ptr<const TextMetrics> textMetrics() override { return nullptr; }
    int textureCount() const override { return 0; }
    long long trianglesLastFrame() const override { return 0; }
    SDL_Renderer* sdlRenderer() override { return nullptr; }
    SDL_Window* sdlWindow() override { return nullptr; }

private:
    int* draws_;
    int* resizes_;
    ViewTransform view_;
};

// Logs on creation, so its word marks when the scene change is carried out, not when it was
// requested.
class LoggingScene : public Scene {
public:
    explicit LoggingScene(std::string& log) : log_(log) {}
    void create(Group&, const SceneParams&) override { log_ += "scene "; }

private:
    std::string& log_;
};

}  // namespace

TEST(RuntimeFrame, OneStepRunsItsStagesInOrder) {
    testrig::Rig rig;
    Runtime& rt = rig.rt;
    std::string log;
    rt.listeners().addKeyListener([&](const KeyEvent&) {
        log += "input ";
        rt.scenes().gotoScene("s");  // asked for first, carried out last
        return true;
    });
    rt.scenes().registerScene("s", [&] { return std::make_unique<LoggingScene>(log); });
    rt.timers().performWithDelay(0, [&] { log += "timer "; });
    auto obj = std::make_shared<Rect>(1, 1);
    TransitionParams p;
    p.x = 5;
    // With no duration the transition completes within the single step, as does the timer with
    // zero delay, so both reach the log.
    p.time = 0;
    p.onComplete = [&] { log += "transition "; };
    rt.transitions().to(obj, p);
    const auto frame = rt.frames().add([&](double) { log += "frame "; });
    rt.addFramePump([&] { log += "pump "; return false; });
    // Pushing only queues the event; the listener runs inside the step below.
    rt.input().push(InputEvent::keyEvent("back", KeyPhase::Up));
    rt.step();
    EXPECT_EQ(log, "input timer transition frame pump scene ");
    rt.frames().remove(frame);
}

TEST(RuntimeFrame, DrawsOnlyWhenSomethingChangedAndSaysWhenToWake) {
    auto clock = std::make_shared<ManualClock>();
    // Declared before the runtime so that they are still alive while its renderer points at them.
    int draws = 0, resizes = 0;
    RuntimeOptions o = testrig::manualOptions(clock);
    o.renderer = std::make_unique<CountingRenderer>(&draws, &resizes);
    Runtime rt(std::move(o));
    InputPlayer in(rt, *clock);
    in.frame();
    EXPECT_EQ(draws, 1);  // the first frame always draws
    in.advance(160);
    EXPECT_EQ(draws, 1);  // idle
    EXPECT_FALSE(rt.animating());
    EXPECT_FALSE(rt.nextWake().has_value());  // sleep until input

    rt.timers().performWithDelay(100, [] {});
    EXPECT_EQ(*rt.nextWake(), clock->now() + 100);
    // 96 ms falls short of the 100 ms delay, so nothing is drawn; the next 16 ms make 112 and the
    // timer fires.
    in.advance(96);
    EXPECT_EQ(draws, 1);
    in.advance(16);
    EXPECT_EQ(draws, 2);  // the timer ran

    auto obj = std::make_shared<Rect>(1, 1);
    rt.stage()->insert(obj);
    TransitionParams p;
    p.alpha = 0;
    // 64 ms at 16 ms a frame gives four frames, taking the count from 2 to 6.
    p.time = 64;
    rt.transitions().to(obj, p);
    EXPECT_TRUE(rt.animating());
    in.advance(64);
    EXPECT_EQ(draws, 6);  // a frame each while it moved
    in.advance(64);
    EXPECT_EQ(draws, 6);

    in.press(10, 10);  // input: one frame drawn
    EXPECT_EQ(draws, 7);
    rt.input().push(InputEvent::windowEvent(WindowEventType::Resized, 800, 600));
    in.frame();
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(draws, 8);

    bool busy = true;
    // The second callback is asked anew by each animating() call, so changing busy shows at once,
    // without a step.
    rt.addFramePump([] { return false; }, [&] { return busy; });
    EXPECT_TRUE(rt.animating());  // a pump waiting on the network keeps frames coming
    busy = false;
    EXPECT_FALSE(rt.animating());
}

TEST(RuntimeFrame, SystemEventsLowMemoryAndExit) {
    testrig::Rig rig;
    std::string log;
    // Both listeners and the touch handler share one log, which lets the final comparison check
    // their order against each other.
    rig.rt.listeners().addSystemListener([&](SystemEventType t) { log += std::string(systemEventName(t)) + " "; });
    rig.rt.listeners().addLowMemoryListener([&] { log += "lowMemory "; });
    auto r = testrig::touchRect(50, 50, 100, 100, "r");
    r->onTouch = [&](TouchEvent& e) {
        log += std::string(touchPhaseName(e.phase)) + " ";
        if (e.phase == TouchPhase::Began) rig.rt.touches().setFocus(e.target, e.id);
        return true;
    };
    rig.rt.scenesLayer().insert(r);
    rig.input.press(50, 50);
    rig.input.suspend();  // a touch held across a suspend is cancelled
    rig.input.resume();
    rig.input.lowMemory();
    EXPECT_FALSE(rig.rt.quitRequested());
    // The exit request is queued too, so a frame has to run before quitRequested() turns true.
    rig.rt.input().push(InputEvent::systemEvent(SystemEventType::Exit));
    rig.input.frame();
    EXPECT_EQ(log, "began cancelled applicationSuspend applicationResume lowMemory applicationExit ");
    EXPECT_TRUE(rig.rt.quitRequested());
}
