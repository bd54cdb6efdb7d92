/*
 * Covers the way from an SDL event to a listener. SdlInput turns window-system events into content
 * coordinates, key names and system events; TouchDispatcher sends touches down the display tree,
 * and RuntimeListeners hands keys to listeners, newest first. In both dispatchers a listener that
 * returns true stops the event. For touches, focus overrides hit testing until the touch ends, the
 * holder disappears or the touch is handed over.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/runtime-listeners.hpp"
#include "engine/input/sdl-input.hpp"
#include "engine/input/touch-dispatcher.hpp"
#include "runtime-rig.hpp"

using namespace engine;
using engine::testrig::touchRect;

namespace {

// Three overlapping rectangles in two groups; every listener logs "name:phase".
struct Tree {
    // upper is inserted after lower, so it is drawn above it and asked first.
    GroupPtr root = std::make_shared<Group>(), lower = std::make_shared<Group>(), upper = std::make_shared<Group>();
    // Positions are centres: back covers 0..100 both ways and front 30..70, so a touch at 50, 50
    // hits both. side covers 180..220 in x and is hit at 200, 50.
    std::shared_ptr<Rect> back = touchRect(50, 50, 100, 100, "back");
    std::shared_ptr<Rect> front = touchRect(50, 50, 40, 40, "front");
    std::shared_ptr<Rect> side = touchRect(200, 50, 40, 40, "side");
    std::string log;
    // Built from root, so it has to be declared after it: members are initialised in the order of
    // declaration.
    TouchDispatcher touches{root};

    Tree() {
        root->insert(lower);
        root->insert(upper);
        lower->insert(back);
        upper->insert(front);
        upper->insert(side);
        upper->name = "upper";
        // The casts give the list one element type. lower gets no listener, so it does not appear
        // in the logs.
        for (DisplayObject* o : {(DisplayObject*)back.get(), (DisplayObject*)front.get(), (DisplayObject*)side.get(),
                                 (DisplayObject*)upper.get()})
            listen(*o, false);
    }
    void listen(DisplayObject& o, bool consume) {
        // Replaces the object's earlier listener. It keeps a reference to the object and a pointer
        // to this Tree, so a Tree must not be copied or moved.
        o.onTouch = [this, &o, consume](TouchEvent& e) {
            log += o.name + ":" + touchPhaseName(e.phase) + " ";
            return consume;
        };
    }
};

}  // namespace

TEST(InputDispatch, TopmostFirstBubblesToAncestorsThenObjectsBelow) {
    Tree t;
    EXPECT_FALSE(t.touches.dispatch(TouchPhase::Began, 0, 50, 50, 0));
    // front is asked first, then its parent upper, and then back in the group below.
    EXPECT_EQ(t.log, "front:began upper:began back:began ");
    t.log.clear();
    t.listen(*t.front, true);
    EXPECT_TRUE(t.touches.dispatch(TouchPhase::Began, 1, 50, 50, 0));
    EXPECT_EQ(t.log, "front:began ");  // consumed: nothing below hears it
}

TEST(InputDispatch, InvisibleObjectsAreSkippedUnlessHitTestable) {
    Tree t;
    t.upper->isVisible = false;
    t.touches.dispatch(TouchPhase::Began, 0, 50, 50, 0);
    EXPECT_EQ(t.log, "back:began ");
    t.log.clear();
    t.upper->isVisible = true;
    t.front->isVisible = false;
    // Brings the invisible rectangle back into hit testing, and its parent hears the touch through
    // bubbling.
    t.front->isHitTestable = true;
    t.back->alpha = 0;  // fully transparent counts as invisible
    t.touches.dispatch(TouchPhase::Began, 1, 50, 50, 0);
    EXPECT_EQ(t.log, "front:began upper:began ");
}

TEST(InputDispatch, FocusSendsTheRestOfTheTouchToItsHolderOnly) {
    Tree t;
    t.front->onTouch = [&](TouchEvent& e) {
        t.log += "front:" + std::string(touchPhaseName(e.phase)) + "@" + std::to_string(int(e.x)) + "," +
                 std::to_string(int(e.xStart)) + " ";
        // Ties this touch id to front; other ids are not affected.
        if (e.phase == TouchPhase::Began) t.touches.setFocus(e.target, e.id);
        return true;
    };
    t.touches.dispatch(TouchPhase::Began, 3, 50, 50, 0);
    t.touches.dispatch(TouchPhase::Moved, 3, 200, 50, 16);  // over "side", still to front
    t.touches.dispatch(TouchPhase::Moved, 4, 200, 50, 16);  // another finger: hit testing
    t.touches.dispatch(TouchPhase::Ended, 3, 210, 50, 32);
    // The second number is the start position, which stays 50 for the whole touch. Finger 4 has no
    // focus, so it goes to side and bubbles to upper.
    EXPECT_EQ(t.log, "front:began@50,50 front:moved@200,50 side:moved upper:moved front:ended@210,50 ");
    EXPECT_EQ(t.touches.focus(3), nullptr);  // the focus ends with its touch
    t.log.clear();
    // A holder that is gone no longer takes the touch: hit testing takes over.
    t.touches.dispatch(TouchPhase::Began, 5, 50, 50, 0);
    t.upper->remove(t.front.get());
    // Drops the last strong reference, so the dispatcher has to notice that the holder it
    // remembers no longer exists.
    t.front.reset();
    t.touches.dispatch(TouchPhase::Moved, 5, 200, 50, 16);
    // Cuts off what the Began logged before the move.
    EXPECT_EQ(t.log.substr(t.log.find("side")), "side:moved upper:moved ");
}

TEST(InputDispatch, ListenerChangesDuringADispatchTakeEffectAfterIt) {
    Tree t;
    // Swaps the listener of an object still to be asked and detaches the group being visited.
    t.front->onTouch = [&](TouchEvent&) {
        t.log += "front ";
        t.back->onTouch = [&](TouchEvent&) { t.log += "newBack "; return false; };
        t.upper->removeSelf();  // the tree changes too
        return false;
    };
    t.touches.dispatch(TouchPhase::Began, 0, 50, 50, 0);
    // The route and its listeners were settled before the first call: upper is still asked and
    // back still answers with its old listener. The next dispatch sees both changes, hence
    // "newBack" alone.
    EXPECT_EQ(t.log, "front upper:began back:began ");
    t.log.clear();
    t.touches.dispatch(TouchPhase::Began, 1, 50, 50, 0);
    EXPECT_EQ(t.log, "newBack ");
}

TEST(InputDispatch, HandOverCancelsTheOldHolderAndBeginsForTheNew) {
    Tree t;
    t.front->onTouch = [&](TouchEvent& e) {
        t.log += "front:" + std::string(touchPhaseName(e.phase)) + " ";
        if (e.phase == TouchPhase::Began) t.touches.setFocus(e.target, e.id);
        // Moves the touch to another holder in the middle of a Moved event: front gets a cancelled
        // phase and back a began, so both see a complete touch.
        if (e.phase == TouchPhase::Moved) t.touches.handOver(t.back.get(), e);
        return true;
    };
    t.listen(*t.back, true);
    t.touches.dispatch(TouchPhase::Began, 0, 50, 50, 0);
    t.touches.dispatch(TouchPhase::Moved, 0, 50, 80, 16);
    t.touches.dispatch(TouchPhase::Moved, 0, 300, 300, 32);
    t.touches.dispatch(TouchPhase::Ended, 0, 300, 300, 48);
    // The last two events lie at 300, 300, outside back, and still reach it because it now holds
    // the focus.
    EXPECT_EQ(t.log, "front:began front:moved front:cancelled back:began back:moved back:ended ");
}

TEST(InputRuntimeListeners, NewestKeyListenerFirstAndHandledStops) {
    RuntimeListeners l;
    std::string log;
    l.addKeyListener([&](const KeyEvent& k) { log += "old:" + k.keyName + " "; return true; });
    const auto top = l.addKeyListener([&](const KeyEvent& k) {
        log += "new:" + k.keyName + " ";
        // True for "back" alone, so "menu" passes on to the older listener.
        return k.keyName == "back";
    });
    EXPECT_TRUE(l.dispatchKey({"back", KeyPhase::Up}));
    EXPECT_TRUE(l.dispatchKey({"menu", KeyPhase::Up}));
    EXPECT_EQ(log, "new:back new:menu old:menu ");
    EXPECT_TRUE(l.remove(top));
    EXPECT_FALSE(l.remove(top));
}

TEST(InputSdl, TranslatesMouseKeysWindowAndQuit) {
    SdlInput sdl;
    // The content is 480 units wide at scale 2, so 960 px plus 120 on both sides fill the 1200 px
    // window.
    const ViewTransform view{480, 320, 1200, 640, 2, 120, 0};  // letterboxed 120 px each side
    auto one = [&](SDL_Event e) {
        auto out = sdl.translate(e, view);
        return out;
    };
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;  // no button held: nothing
    EXPECT_TRUE(one(e).empty());
    // Clears the whole event, since it is a union and old fields would show up under the next
    // type.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 320;
    e.button.y = 100;
    auto down = one(e);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].touchPhase, TouchPhase::Began);
    EXPECT_EQ(down[0].touchId, 0);
    // Window to content: (320 - 120) / 2 = 100, and for y, with no offset, 100 / 2 = 50.
    EXPECT_FLOAT_EQ(down[0].x, 100);
    EXPECT_FLOAT_EQ(down[0].y, 50);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 340;
    // The event itself carries no button state, so the translator has to remember the press from
    // the call before.
    EXPECT_EQ(one(e).at(0).touchPhase, TouchPhase::Moved);

    struct KeyCase { SDL_Keycode sym; const char* name; };
    // Two keys share the name "back", and a letter key is reported in upper case.
    for (const KeyCase& k : {KeyCase{SDLK_ESCAPE, "back"}, KeyCase{SDLK_BACKSPACE, "back"}, KeyCase{SDLK_F1, "menu"},
                             KeyCase{SDLK_a, "A"}}) {
        e = {};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = k.sym;
        auto out = one(e);
        ASSERT_EQ(out.size(), 1u) << k.name;
        EXPECT_EQ(out[0].key.keyName, k.name);
        EXPECT_EQ(out[0].key.phase, KeyPhase::Up);
    }
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(one(e).at(0).system, SystemEventType::Suspend);
    // The type is still a window event from above, so changing the inner event is enough.
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    EXPECT_TRUE(one(e).empty());  // already suspended: one event, not two
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    // A resume follows once the suspend was reported; the translator keeps that state between
    // calls.
    EXPECT_EQ(one(e).at(0).system, SystemEventType::Resume);
    e = {};
    e.type = SDL_QUIT;
    EXPECT_EQ(one(e).at(0).system, SystemEventType::Exit);
}
