/*
 * Checks timers, easing curves, transitions and frame listeners against a clock moved by hand, so
 * no test depends on real time. Advancing the clock does nothing by itself: the due work runs
 * inside the next update(), on the caller's stack. Many cases therefore change the timer,
 * transition or listener lists from inside a callback, which is where ordering and lifetime rules
 * matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/clock.hpp"
#include "engine/anim/easing.hpp"
#include "engine/anim/timers.hpp"
#include "engine/anim/transitions.hpp"

using namespace engine;

TEST(AnimTimers, FireInDueOrderWithTiesInCreationOrder) {
    ManualClock clock;
    Timers timers(clock);
    std::string log;
    timers.performWithDelay(30, [&] { log += "c"; });
    timers.performWithDelay(10, [&] { log += "a"; });
    timers.performWithDelay(10, [&] { log += "b"; });
    timers.performWithDelay(50, [&] { log += "late"; });
    clock.advance(40);
    // At 40 ms the timers due at 10, 10 and 30 have run and the one due at 50 has not; update()
    // returns how many fired.
    EXPECT_EQ(timers.update(), 3);
    EXPECT_EQ(log, "abc");
    // nextDue() is a point on the clock, not the 10 ms that remain.
    EXPECT_EQ(*timers.nextDue(), 50);
}

TEST(AnimTimers, IterationsCancelAndHandlesThatOutliveTheTimer) {
    ManualClock clock;
    Timers timers(clock);
    int three = 0, forever = 0;
    // The last argument is the number of runs; left out it means one, and 0 means repeat until
    // cancelled.
    const Timer t3 = timers.performWithDelay(10, [&] { ++three; }, 3);
    // Declared before the timer is made because the callback captures it by reference and reads
    // the handle assigned afterwards.
    Timer endless;
    endless = timers.performWithDelay(10, [&] {
        // a timer may cancel itself from its own callback
        if (++forever == 5) timers.cancel(endless);
    }, 0);
    for (int i = 0; i < 10; ++i) {
        clock.advance(10);
        timers.update();
    }
    EXPECT_EQ(three, 3);
    EXPECT_EQ(forever, 5);
    EXPECT_FALSE(timers.cancel(t3));  // finished: cancelling is harmless
    EXPECT_FALSE(timers.cancel(endless));
    EXPECT_EQ(timers.size(), 0u);
}

TEST(AnimTimers, CancelledByAnEarlierCallbackInTheSameFrameDoesNotFire) {
    ManualClock clock;
    Timers timers(clock);
    bool secondRan = false;
    Timer second;
    // second is still an empty handle here; it is filled on the next line, before update() runs
    // this callback. Both timers are due at 5, and the tie goes to the one created first, so the
    // cancel comes in time.
    timers.performWithDelay(5, [&] { timers.cancel(second); });
    second = timers.performWithDelay(5, [&] { secondRan = true; });
    clock.advance(5);
    timers.update();
    EXPECT_FALSE(secondRan);
}

TEST(AnimTimers, PauseKeepsTheTimeLeft) {
    ManualClock clock;
    Timers timers(clock);
    int fired = 0;
    const Timer t = timers.performWithDelay(100, [&] { ++fired; });
    // 60 of the 100 ms are used, so 40 are left. The 500 ms spent paused do not count; after
    // resume() 39 ms are too few and one more fires it.
    clock.advance(60);
    ASSERT_TRUE(timers.pause(t));
    clock.advance(500);
    timers.update();
    EXPECT_EQ(fired, 0);
    // A paused timer has no due time, so a loop that sleeps until nextDue() is not woken for it.
    EXPECT_FALSE(timers.nextDue().has_value());
    timers.resume(t);
    clock.advance(39);
    timers.update();
    EXPECT_EQ(fired, 0);
    clock.advance(1);
    timers.update();
    EXPECT_EQ(fired, 1);
}

TEST(AnimTimers, ScopeCancelsWhatItOwns) {
    ManualClock clock;
    Timers timers(clock);
    int fired = 0;
    {
        // Leaving the block destroys the scope, which cancels both the single and the endless
        // timer. The timer made directly on timers is not owned by it, so fired ends at 100 rather
        // than 102.
        TimerScope scope(timers);
        scope.performWithDelay(10, [&] { ++fired; });
        scope.performWithDelay(10, [&] { ++fired; }, 0);
    }
    timers.performWithDelay(10, [&] { fired += 100; });
    clock.advance(10);
    timers.update();
    EXPECT_EQ(fired, 100);
}

TEST(AnimEasing, CurvesStartAtZeroEndAtOneAndKeepTheirShape) {
    // mid is the expected value at 0.5; a negative one skips that check.
    struct Case { const char* name; float mid; };
    // For example inQuad gives 0.5 * 0.5 = 0.25, inExpo gives 2^-5 = 0.03125, and outExpo mirrors
    // it as 1 - 0.03125 = 0.96875.
    const Case cases[] = {{"linear", 0.5f},  {"inQuad", 0.25f},    {"outQuad", 0.75f},
                          {"inOutQuad", 0.5f}, {"inExpo", 0.03125f}, {"outExpo", 0.96875f},
                          {"inOutExpo", 0.5f}, {"outBack", -1},      {"outElastic", -1}};
    for (const Case& c : cases) {
        EasingFn fn = easing::byName(c.name);
        ASSERT_NE(fn, nullptr) << c.name;
        EXPECT_NEAR(fn(0), 0, 1e-6) << c.name;
        EXPECT_NEAR(fn(1), 1, 1e-6) << c.name;
        if (c.mid >= 0) {
            EXPECT_NEAR(fn(0.5f), c.mid, 1e-4) << c.name;
        }
    }
    EXPECT_GT(easing::outBack(0.7f), 1.0f);  // overshoots before settling
    EXPECT_EQ(easing::byName("bogus"), nullptr);
}

TEST(AnimTransitions, DelayEasingAndFinalValues) {
    ManualClock clock;
    Transitions tr(clock);
    auto r = std::make_shared<Rect>(10, 10);
    r->x = 0;
    r->alpha = 1;
    bool done = false;
    TransitionParams p;
    p.x = 100;
    p.alpha = 0;
    p.time = 200;
    p.delay = 50;
    p.easing = easing::inQuad;
    p.onComplete = [&] { done = true; };
    tr.to(r, p);
    clock.advance(40);
    tr.update();
    EXPECT_EQ(r->x, 0);  // still in its delay
    clock.advance(110);  // 100 ms into 200: inQuad(0.5) = 0.25
    tr.update();
    // The clock is at 150, less the delay of 50, so half the time has passed. With 0.25 of the way
    // eased, x is 0 + 100 * 0.25 = 25 and alpha is 1 - 0.25 = 0.75.
    EXPECT_NEAR(r->x, 25, 1e-3);
    EXPECT_NEAR(r->alpha, 0.75, 1e-3);
    clock.advance(1000);
    tr.update();
    // Compared exactly: a frame far past the end must land on the target values, neither beyond
    // them nor a rounding error short.
    EXPECT_EQ(r->x, 100);
    EXPECT_EQ(r->alpha, 0);
    EXPECT_TRUE(done);
    EXPECT_FALSE(tr.active());
}

TEST(AnimTransitions, OnCompleteChainsFromWhereThePreviousEnded) {
    ManualClock clock;
    Transitions tr(clock);
    auto r = std::make_shared<Rect>(10, 10);
    std::vector<float> ends;
    TransitionParams first;
    first.x = 50;
    first.time = 100;
    // Starts a new transition on the same object while update() is finishing the old one. x must
    // already hold its end value here, since the second one starts from it.
    first.onComplete = [&] {
        ends.push_back(r->x);
        TransitionParams second;
        second.x = 0;
        second.time = 100;
        second.onComplete = [&] { ends.push_back(r->x); };
        tr.to(r, second);
    };
    tr.to(r, first);
    // 20 frames of 16 ms make 320 ms, enough for both 100 ms transitions even though each ends
    // between two frames.
    for (int i = 0; i < 20; ++i) {
        clock.advance(16);
        tr.update();
    }
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], 50);
    EXPECT_EQ(ends[1], 0);
}

TEST(AnimTransitions, GoneObjectsEndQuietlyAndCancelsAreScoped) {
    ManualClock clock;
    Transitions tr(clock);
    bool completed = false;
    {
        // The block holds the sole strong reference, so the object dies at its end unless the
        // transition were to keep it alive.
        auto gone = std::make_shared<Rect>(1, 1);
        TransitionParams p;
        p.x = 10;
        p.onComplete = [&] { completed = true; };
        tr.to(gone, p);
    }
    auto view = std::make_shared<Group>();
    auto inner = std::make_shared<Group>();
    auto child = std::make_shared<Rect>(1, 1), other = std::make_shared<Rect>(1, 1);
    view->insert(inner);
    inner->insert(child);
    TransitionParams p;
    p.y = 10;
    tr.to(child, p);
    tr.to(inner, p);
    const Transition keep = tr.to(other, p);
    // The three are child, inner and the one whose object has died; child counts although it sits
    // two levels below view. other was not inserted into view, so its transition stays.
    EXPECT_EQ(tr.cancelSubtree(view.get()), 3);  // the gone object's transition goes too
    EXPECT_TRUE(tr.isRunning(keep));
    EXPECT_TRUE(tr.cancel(keep));
    EXPECT_FALSE(tr.cancel(keep));
    clock.advance(1000);
    tr.update();
    EXPECT_FALSE(completed);
    EXPECT_EQ(child->y, 0);
}

TEST(AnimFrameListeners, RemovalDuringACallSkipsTheRemoved) {
    FrameListeners frames;
    std::string log;
    FrameListeners::Id second = 0;
    // In the first call the listener removes the second one before its turn and adds another,
    // which has to wait for the next call. The second call logs "a" and "new"; the listener added
    // during it waits again, hence "aanew" and not "aanewnew".
    frames.add([&](double) { log += "a"; frames.remove(second); frames.add([&](double) { log += "new"; }); });
    second = frames.add([&](double) { log += "b"; });
    frames.call(0);
    EXPECT_EQ(log, "a");
    frames.call(16);
    EXPECT_EQ(log, "aanew");
}
