/*
 * Drives the alert dialogs and activity indicators of a whole runtime rig with simulated taps. A
 * full-screen target in the scenes layer counts the touches that get through, so its counter shows
 * whether the layer on top swallowed them. Alerts are answered by tapping a button, by index or by
 * cancelling, and the answer comes back through the callback given to show().
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime-rig.hpp"

using namespace engine;

TEST(AlertFlow, ShownAboveEverythingBlocksTouchesAndIsAnsweredByButton) {
    testrig::Rig rig;
    int below = 0;
    auto target = testrig::touchRect(240, 160, 480, 320, "target");
    // The comma operator splits this: below grows by 1 when the phase is Began and by 0 otherwise,
    // then true is returned, so a tap counts once and is consumed.
    target->onTouch = [&](TouchEvent& e) { return below += e.phase == TouchPhase::Began, true; };
    rig.rt.scenesLayer().insert(target);
    std::vector<int> answers;
    rig.rt.alerts().show("Tilsora", "Leave the game?", {"Ok", "Cancel"}, [&](int i) { answers.push_back(i); });
    ASSERT_EQ(rig.rt.alerts().pending().size(), 1u);
    EXPECT_EQ(rig.rt.alerts().pending()[0].buttons, (std::vector<std::string>{"Ok", "Cancel"}));

    rig.input.tap(5, 5);  // on the dimmed screen: swallowed
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(answers.empty());

    // Tap the second button where it is drawn.
    auto button = rig.rt.top().findByName("alertButton2");
    ASSERT_TRUE(button);
    const Bounds b = button->contentBounds();
    rig.input.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    // Button numbers in callbacks start at 1, so "Cancel", the second label, answers 2.
    EXPECT_EQ(answers, (std::vector<int>{2}));
    EXPECT_TRUE(rig.rt.alerts().pending().empty());
    EXPECT_EQ(rig.rt.top().numChildren(), 0u);
    rig.input.tap(5, 5);
    EXPECT_EQ(below, 1);  // the screen is open again
}

TEST(AlertFlow, AnswerByIndexStacksAndBadIndexes) {
    testrig::Rig rig;
    std::vector<int> log;
    Alerts& alerts = rig.rt.alerts();
    alerts.show("First", "", {"A", "B", "C"}, [&](int i) {
        log.push_back(10 + i);
        // Opens an alert while the answer to another is still being delivered, so the pending list
        // changes inside answer().
        alerts.show("Next", "shown from the callback", {}, [&](int j) { log.push_back(20 + j); });
    });
    alerts.show("Second", "", {"Only"}, [&](int i) { log.push_back(30 + i); });
    EXPECT_FALSE(alerts.answer(2));  // the newest alert has one button
    EXPECT_FALSE(alerts.answer(0));
    EXPECT_TRUE(alerts.answer(1));
    EXPECT_TRUE(alerts.answer(3));
    ASSERT_EQ(alerts.pending().size(), 1u);
    EXPECT_EQ(alerts.pending()[0].buttons, (std::vector<std::string>{"OK"}));  // never without a way out
    EXPECT_TRUE(alerts.cancel(alerts.pending()[0].id));
    // answer(1) went to "Second" on top: 30 + 1 = 31. answer(3) then reached "First": 10 + 3 = 13,
    // which opened "Next". Cancelling "Next" reports index 0: 20 + 0 = 20.
    EXPECT_EQ(log, (std::vector<int>{31, 13, 20}));
}

TEST(AlertFlow, ActivityIndicatorBlocksTouchesWhileShown) {
    testrig::Rig rig;
    int below = 0;
    auto target = testrig::touchRect(240, 160, 480, 320, "target");
    target->onTouch = [&](TouchEvent& e) { return below += e.phase == TouchPhase::Began, true; };
    rig.rt.scenesLayer().insert(target);
    rig.rt.indicators().setActivityIndicator(true);
    rig.input.tap(100, 100);
    EXPECT_EQ(below, 0);
    rig.rt.indicators().setActivityIndicator(false);
    rig.input.tap(100, 100);
    EXPECT_EQ(below, 1);
    rig.rt.indicators().showSpinner(240, 160, 50);
    EXPECT_TRUE(rig.rt.indicators().spinnerVisible());
    rig.rt.indicators().hideSpinner();
    // Hiding the spinner must also drop its frame callback, or the frame list would not be empty.
    EXPECT_TRUE(rig.rt.frames().empty());
}
