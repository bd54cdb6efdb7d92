/*
 * Drives the scene manager through gotos, overlays, loading and removal, and compares the
 * lifecycle calls the scenes receive with an expected list. Recorder scenes write those calls into
 * one log, which a test empties with take() between steps. Gotos, overlay changes and removals are
 * queued and carried out by a later frame, so a test makes its request, runs input.frame() and
 * only then looks at the result. Effects need the clock moved on past their time before didHide
 * and didShow arrive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene-manager.hpp"
#include "runtime-rig.hpp"

using namespace engine;

namespace {

// Records every lifecycle call as "name.event" into a shared log.
class Recorder : public Scene {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void create(Group& view, const SceneParams& params) override {
        log_.push_back(name() + ".create");
        auto r = std::make_shared<Rect>(480, 320);
        // Anchored at its top left corner, the rectangle at 0,0 covers the whole 480 by 320
        // content, so a touch at 10,10 lands on it.
        r->setReferencePoint(ReferencePoint::TopLeft);
        r->name = name() + "-back";
        view.insert(r);
        received = params;
    }
    void willShow(const SceneParams&) override { log_.push_back(name() + ".willShow"); }
    void didShow(const SceneParams& params) override {
        log_.push_back(name() + ".didShow");
        // Overwrites what create stored. A scene that is shown again without being created still
        // gets the latest params this way.
        received = params;
    }
    void willHide() override { log_.push_back(name() + ".willHide"); }
    void didHide() override { log_.push_back(name() + ".didHide"); }
    void destroy() override { log_.push_back(name() + ".destroy"); }
    SceneParams received;

private:
    std::vector<std::string>& log_;
};

// The log outlives the runtime: scenes still write "destroy" while it shuts down.
struct LogHolder {
    std::vector<std::string> log;
};

// LogHolder must stay the first base. Bases are destroyed in reverse order, so the Rig and its
// runtime go before the log; a log held as a member of Scenes would be gone before both.
struct Scenes : LogHolder, testrig::Rig {
    Scenes() {
        for (const char* n : {"a", "b", "c", "pop"})
            rt.scenes().registerScene(n, [this] { return std::make_unique<Recorder>(log); });
    }
    SceneManager& sm() { return rt.scenes(); }
    // Hands over the log and leaves an empty one, so a check sees only the calls made since the
    // last take().
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

}  // namespace

TEST(SceneLifecycle, GotoOrderWithAndWithoutEffect) {
    Scenes s;
    EXPECT_TRUE(s.sm().gotoScene("a"));
    EXPECT_EQ(s.sm().currentName(), "");  // requests wait for the frame boundary
    s.input.frame();
    EXPECT_EQ(s.take(), (Log{"a.create", "a.willShow", "a.didShow"}));
    SceneOptions fade;
    fade.effect = "fade";
    fade.time = 400;
    s.sm().gotoScene("b", fade);
    s.input.frame();
    // The effect splits the change: the new scene is created and announced in the first frame,
    // while didHide and didShow wait for the end. The current name switches at the start.
    EXPECT_EQ(s.take(), (Log{"a.willHide", "b.create", "b.willShow"}));
    EXPECT_EQ(s.sm().currentName(), "b");
    EXPECT_EQ(s.sm().previousName(), "a");
    EXPECT_TRUE(s.sm().blocksInput());
    s.input.advance(200);  // half-way through a fade the old view is gone, the new one not yet in
    EXPECT_LT(s.sm().find("a")->view().alpha, 0.1f);
    EXPECT_LT(s.sm().find("b")->view().alpha, 0.1f);
    // 200 + 250 ms passes the 400 ms of the fade.
    s.input.advance(250);
    EXPECT_EQ(s.take(), (Log{"a.didHide", "b.didShow"}));
    EXPECT_FALSE(s.sm().find("a")->view().isVisible);
    EXPECT_EQ(s.sm().find("b")->view().alpha, 1);
    // Going to the scene on show does nothing; going back reuses the loaded scene.
    s.sm().gotoScene("b");
    s.sm().gotoScene("a");
    s.input.frame();
    // No a.create here: "a" was hidden but stayed loaded. Without an effect the whole change fits
    // in one frame.
    EXPECT_EQ(s.take(), (Log{"b.willHide", "a.willShow", "b.didHide", "a.didShow"}));
    EXPECT_FALSE(s.sm().gotoScene("nowhere"));
}

TEST(SceneLifecycle, EveryEffectEndsWithTheNewSceneInPlace) {
    // "bogus" is no known effect; the change must still complete like the others.
    for (const char* effect : {"fade", "crossFade", "zoomInOut", "slideLeft", "slideRight", "slideUp", "slideDown", "bogus"}) {
        Scenes s;
        s.sm().gotoScene("a");
        s.input.frame();
        SceneOptions o;
        o.effect = effect;
        o.time = 300;
        s.sm().gotoScene("b", o);
        s.input.frame();
        s.input.advance(150);
        // 150 ms stops inside the effect, and 200 more passes its 300 ms end.
        s.input.advance(200);
        const Group& b = s.sm().find("b")->view();
        EXPECT_FALSE(s.sm().busy()) << effect;
        // Exact comparisons: an effect must set its final values, not stop close to them.
        EXPECT_TRUE(b.isVisible && b.alpha == 1 && b.x == 0 && b.y == 0 && b.xScale == 1) << effect;
        EXPECT_FALSE(s.sm().find("a")->view().isVisible) << effect;
        EXPECT_EQ(s.log.back(), "b.didShow") << effect;
    }
}

TEST(SceneLifecycle, OverlaysRemoveHiddenAndLoadScene) {
    Scenes s;
    EXPECT_TRUE(s.sm().loadScene("c"));
    // loadScene creates at once, with no frame in between, unlike a goto.
    EXPECT_EQ(s.take(), (Log{"c.create"}));  // built, not shown
    EXPECT_FALSE(s.sm().find("c")->view().isVisible);
    s.sm().gotoScene("a");
    s.input.frame();
    s.sm().gotoScene("c");
    s.input.frame();
    EXPECT_EQ(s.take(), (Log{"a.create", "a.willShow", "a.didShow", "a.willHide", "c.willShow", "a.didHide", "c.didShow"}));

    SceneOptions o;
    o.params.values["score"] = 1200;
    s.sm().showOverlay("pop", o);
    s.input.frame();
    EXPECT_EQ(s.sm().overlayName(), "pop");
    EXPECT_EQ(s.take(), (Log{"pop.create", "pop.willShow", "pop.didShow"}));
    EXPECT_EQ(s.sm().overlay()->view().parent(), &s.rt.overlays());

    s.sm().removeHidden();  // a is unloaded; c (on show) and the overlay stay
    s.input.frame();
    EXPECT_EQ(s.take(), (Log{"a.destroy"}));
    EXPECT_FALSE(s.sm().isLoaded("a"));
    EXPECT_EQ(s.sm().overlayName(), "pop");

    s.sm().hideOverlay("fade", 200);
    s.input.frame();
    s.input.advance(250);
    // Hiding an overlay also destroys it, whereas a scene left by a goto stays loaded until it is
    // removed.
    EXPECT_EQ(s.take(), (Log{"pop.willHide", "pop.didHide", "pop.destroy"}));
    EXPECT_EQ(s.sm().overlayName(), "");
    EXPECT_EQ(s.rt.overlays().numChildren(), 0u);

    // An overlay on show goes when the scene changes; the next goto builds "a" afresh.
    s.sm().showOverlay("pop");
    // Both requests are queued. The overlay is shown in full, then closed and destroyed before "c"
    // begins to hide, which is why two frames are run.
    s.sm().gotoScene("a");
    s.input.frame();
    s.input.frame();
    EXPECT_EQ(s.take(), (Log{"pop.create", "pop.willShow", "pop.didShow", "pop.willHide", "pop.didHide", "pop.destroy",
                             "c.willHide", "a.create", "a.willShow", "c.didHide", "a.didShow"}));
    s.sm().removeScene("a");  // on show: stays
    s.input.frame();
    EXPECT_TRUE(s.sm().isLoaded("a"));
}

TEST(SceneLifecycle, ParamsCarryValuesAndDisplayObjects) {
    Scenes s;
    auto pile = std::make_shared<Group>();
    pile->name = "pile";
    SceneOptions o;
    o.params.values["name"] = "Lake";
    o.params.values["page"] = 3;
    o.params.objects["pile"] = pile;
    s.sm().gotoScene("a", o);
    s.input.frame();
    // The cast holds because the factories registered in Scenes build nothing but Recorders.
    const auto& got = static_cast<Recorder*>(s.sm().current())->received;
    EXPECT_EQ(got.getString("name"), "Lake");
    EXPECT_EQ(got.getNumber("page"), 3);
    // The very same object arrives, not a copy.
    EXPECT_EQ(got.object("pile"), pile);
    EXPECT_EQ(got.object("none"), nullptr);
    // "name" holds text, so asking for a number gives the fallback.
    EXPECT_EQ(got.getNumber("name", -1), -1);
}

TEST(SceneLifecycle, UnloadingCancelsTheScenesTimersAndTransitions) {
    Scenes s;
    s.sm().gotoScene("a");
    s.input.frame();
    Scene* a = s.sm().current();
    int fired = 0;
    a->timers().performWithDelay(100, [&] { ++fired; }, 0);
    auto obj = a->view().findByName("a-back");
    TransitionParams p;
    p.x = 300;
    p.time = 1000;
    // Started on the runtime's own transitions rather than through the scene, yet unloading must
    // end it too, because its target lies in the scene's view.
    s.rt.transitions().to(obj, p);
    s.sm().gotoScene("b");
    s.sm().removeScene("a");  // queued behind the goto: "a" is hidden by then
    s.input.frame();
    EXPECT_FALSE(s.sm().isLoaded("a"));
    EXPECT_FALSE(s.rt.transitions().active());
    // Long enough for the 100 ms timer to have fired if it had survived.
    s.input.advance(500);
    EXPECT_EQ(fired, 0);
    // obj keeps the rectangle alive after its scene is gone, detached from the destroyed view.
    EXPECT_EQ(obj->parent(), nullptr);
}

TEST(SceneLifecycle, ChangesAskedDuringATouchHappenAtTheFrameBoundaryAndEffectsBlockTouches) {
    Scenes s;
    s.sm().gotoScene("a");
    s.input.frame();
    int touches = 0;
    auto back = s.sm().find("a")->view().findByName("a-back");
    back->onTouch = [&](TouchEvent& e) {
        ++touches;
        if (e.phase == TouchPhase::Began) {
            SceneOptions o;
            o.effect = "crossFade";
            o.time = 200;
            s.sm().gotoScene("b", o);
            EXPECT_EQ(s.sm().currentName(), "a");  // not yet
        }
        return true;
    };
    s.rt.input().push(InputEvent::touch(TouchPhase::Began, 0, 10, 10));
    s.input.frame();
    EXPECT_EQ(s.sm().currentName(), "b");
    auto bBack = s.sm().find("b")->view().findByName("b-back");
    int bTouches = 0;
    // The comma expression counts the touch and returns true, so the touch is taken.
    bBack->onTouch = [&](TouchEvent&) { return ++bTouches, true; };
    s.input.press(10, 10, 1);  // during the effect: dropped with all its phases
    s.input.advance(300);
    // The 200 ms effect is over by now, but this touch began during it, so its release is dropped
    // as well.
    s.input.release(10, 10, 1);
    EXPECT_EQ(bTouches, 0);
    // No focus was set for touch 0, so its release goes to whatever lies under the point now.
    s.input.release(10, 10, 0);  // the touch from before the effect still ends
    EXPECT_EQ(touches, 1);       // ...on "b", which now lies on top
    EXPECT_EQ(bTouches, 1);
}
