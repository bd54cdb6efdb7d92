/*
 * Exercises the buttons, toggles, list buttons and labels that UiKit makes, on a runtime without a
 * window. The fixture writes its own button art, hands that folder to a UiKit, and the tests put
 * the resulting controls on the scenes layer. Touches enter through the harness, time moves only
 * when a test advances it or a script waits, and results are read from the controls, from
 * screenshots or from a JSON dump. The list tests use a smaller screen, so that a size which was
 * not scaled shows up.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/testing/harness.hpp"
#include "engine/testing/script-driver.hpp"
#include "ui/library-ui.hpp"

using namespace tilsora;
using engine::TouchPhase;

namespace {

// Solid-colour PNG of the given size, so a control's size and look are known exactly.
void writePng(const std::filesystem::path& path, int w, int h, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// Reads one pixel of a PNG as 0..255 red, green, blue.
std::array<int, 3> pixelAt(const std::string& png, int x, int y) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    // An unreadable file gives -1 three times, which equals no real colour, so the comparison
    // fails visibly.
    std::array<int, 3> out{-1, -1, -1};
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        // The stride is the row length in bytes and may include padding, so the row is found in
        // bytes before the pointer is read as pixels. x and y are not checked and must lie inside
        // the picture.
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        // A pixel is one 32-bit number with red in bits 16 to 23, green in 8 to 15 and blue in 0
        // to 7; shifting the whole number works on either byte order.
        const auto px = reinterpret_cast<const std::uint32_t*>(row)[x];
        out = {int((px >> 16) & 255), int((px >> 8) & 255), int(px & 255)};
    }
    cairo_surface_destroy(s);
    return out;
}

// A headless runtime drawn at one pixel per content unit, with a small set of button art:
// backgrounds 80 x 60 (grey released, green pressed), icons 40 x 40 and one too big for a button.
class UiKitTest : public ::testing::Test {
protected:
    // The art is written before the kit is made. Tests ask for a background by its stem, such as
    // "back" for back-off.png and back-on.png, but for an icon by its whole file name.
    explicit UiKitTest(float w = 850, float h = 500) : harness_(engine::HarnessOptions{w, h}) {
        images_ = harness_.root() / "images";
        std::filesystem::create_directories(images_);
        writePng(images_ / "back-off.png", 80, 60, 0.4, 0.4, 0.4);
        writePng(images_ / "back-on.png", 80, 60, 0.0, 0.8, 0.0);
        writePng(images_ / "sub-off.png", 80, 60, 0.4, 0.4, 0.4);
        writePng(images_ / "sub-on.png", 80, 60, 0.0, 0.8, 0.0);
        writePng(images_ / "buttom-a-off.png", 40, 40, 1, 0, 0);
        writePng(images_ / "buttom-b-off.png", 40, 40, 0, 0, 1);
        writePng(images_ / "buttom-wide-off.png", 190, 100, 1, 1, 0);
        writePng(images_ / "badge.png", 50, 30, 1, 1, 1);
        auto& rt = harness_.runtime();
        kit_ = std::make_unique<UiKit>(*rt.display(), rt.transitions(), rt.touches(), w, h, images_.string());
    }

    // Controls shown later lie above earlier ones, which the test with a rectangle beneath a
    // button depends on.
    void show(const engine::ObjectPtr& control) { harness_.runtime().scenesLayer().insert(control); }
    // Goes straight to the runtime's touches to end a touch as cancelled instead of lifted.
    void cancel(float x, float y) { harness_.runtime().touches().dispatch(TouchPhase::Cancelled, 0, x, y, 0); }

    // A plain button at (200, 200): it spans x 160..240 and y 170..230; records its events.
    ButtonPtr recordingButton(std::optional<bool> pressResult = true) {
        ButtonOptions o;
        o.defaultFile = (images_ / "back-off.png").string();
        o.over = (images_ / "back-on.png").string();
        o.x = 200;
        o.y = 200;
        o.id = "go";
        // pressResult is what the press callback returns: an empty optional stands for a handler
        // that returns nothing. A release is always answered with true. The lambda keeps this, so
        // the button must not be used after the fixture is gone.
        o.onEvent = [this, pressResult](const ButtonEvent& e) -> std::optional<bool> {
            events_.push_back(e.phase);
            EXPECT_EQ(e.id, std::optional<std::string>("go"));
            lastTarget_ = e.target;
            return e.phase == "press" ? pressResult : std::optional<bool>(true);
        };
        auto b = kit_->newButton(std::move(o));
        show(b);
        return b;
    }

    // Declared first and so destroyed last: kit_ is built from the harness's display, transitions
    // and touches and must not outlive them.
    engine::Harness harness_;
    std::filesystem::path images_;
    std::unique_ptr<UiKit> kit_;
    std::vector<std::string> events_;
    // Not an owner; it is compared with the button while that still exists, never followed.
    Button* lastTarget_ = nullptr;
};

// Searches depth first, a node before its children, and returns the first match or null. The
// pointer leads into the JSON passed in, so that must stay alive. contains() has to come first,
// because reading a missing key of a const object is not allowed.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& key, const std::string& value) {
    if (node.contains(key) && node[key] == value) return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (auto* hit = findNode(c, key, value)) return hit;
    return nullptr;
}

}  // namespace

// --- push button phases ------------------------------------------------------------------

TEST_F(UiKitTest, ButtonFollowsTheTouchAndReleasesOnTheEdge) {
    // One touch is followed from press to release. The look changes with the position, while the
    // callbacks come only at the two ends: leaving and coming back must not count as a second
    // press.
    auto b = recordingButton();
    harness_.press(200, 200);
    EXPECT_EQ(events_, (std::vector<std::string>{"press"}));
    EXPECT_TRUE(b->showsPressed());
    EXPECT_TRUE(b->focus);
    harness_.move(400, 400);  // leaves: released look, no callback
    EXPECT_FALSE(b->showsPressed());
    harness_.move(239, 229);  // returns
    EXPECT_TRUE(b->showsPressed());
    EXPECT_EQ(events_.size(), 1u);
    harness_.release(240, 230);  // the bottom-right corner counts as inside
    EXPECT_EQ(events_, (std::vector<std::string>{"press", "release"}));
    EXPECT_EQ(lastTarget_, b.get());
    EXPECT_FALSE(b->showsPressed());
    EXPECT_FALSE(b->focus);
    // The button must let go of the touch at the end, or later touches would still be sent to it.
    EXPECT_EQ(harness_.runtime().touches().focus(0), nullptr);
}

// The button ends at x = 240, so 241 is just outside, while its corner (160, 170) still counts. A
// cancelled touch never releases, even in the middle. In all three cases the pressed look and the
// focus must be gone afterwards.
TEST_F(UiKitTest, ButtonReleasesOnlyForATouchEndingInside) {
    struct Case {
        const char* what;
        float endX, endY;
        bool cancelled;
        bool released;
    } cases[] = {
        {"ends outside", 241, 200, false, false},
        {"ends on the left edge", 160, 170, false, true},
        {"cancelled inside", 200, 200, true, false},
    };
    for (const auto& c : cases) {
        events_.clear();
        auto b = recordingButton();
        harness_.press(200, 200);
        if (c.cancelled) {
            cancel(c.endX, c.endY);
        } else {
            harness_.release(c.endX, c.endY);
        }
        // Two events are press and release; one is the press alone.
        EXPECT_EQ(events_.size(), c.released ? 2u : 1u) << c.what;
        EXPECT_FALSE(b->showsPressed()) << c.what;
        EXPECT_FALSE(b->focus) << c.what;
        // Each round adds a new button at the same place, so the old one is taken away first.
        b->removeSelf();
    }
}

// Sliding onto the button is not enough: the touch has to begin there for it to react, so even the
// release above it stays silent.
TEST_F(UiKitTest, TouchBeganElsewhereChangesNothingOnTheButton) {
    auto b = recordingButton();
    harness_.press(20, 20);
    harness_.move(200, 200);
    EXPECT_FALSE(b->showsPressed());
    harness_.release(200, 200);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(b->showsPressed());
}

// The return value of press decides whether the object below hears the beginning of the touch, not
// whether the button follows it. With nothing returned, the rectangle hears Began and no more,
// because the move and the end still go to the button. With true it hears nothing.
TEST_F(UiKitTest, PressReturningNothingLetsTheTouchThroughButButtonStillReleases) {
    for (std::optional<bool> pressResult : {std::optional<bool>(), std::optional<bool>(true)}) {
        events_.clear();
        // Shown before the button and larger than it, so it lies beneath the whole of the button.
        auto beneath = std::make_shared<engine::Rect>(400, 400);
        beneath->x = 200;
        beneath->y = 200;
        std::vector<TouchPhase> heard;
        beneath->onTouch = [&](engine::TouchEvent& e) {
            heard.push_back(e.phase);
            return true;
        };
        show(beneath);
        auto b = recordingButton(pressResult);
        harness_.press(200, 200);
        harness_.move(205, 205);
        harness_.release(205, 205);
        const bool through = !pressResult.has_value();
        EXPECT_EQ(heard, through ? std::vector<TouchPhase>{TouchPhase::Began} : std::vector<TouchPhase>{});
        EXPECT_EQ(events_, (std::vector<std::string>{"press", "release"}));
        b->removeSelf();
        beneath->removeSelf();
    }
}

// Without onEvent the handlers get the engine's own touch event, so the phases read "began" and
// "ended" instead of "press" and "release".
TEST_F(UiKitTest, TouchCallbacksHearTheTouchEventWhenThereIsNoOnEvent) {
    ButtonOptions o;
    o.defaultFile = (images_ / "back-off.png").string();
    o.over = (images_ / "back-on.png").string();
    o.x = 100;
    o.y = 100;
    std::vector<std::string> heard;
    o.onPress = [&](engine::TouchEvent& e) -> std::optional<bool> {
        heard.push_back(engine::touchPhaseName(e.phase));
        return true;
    };
    o.onRelease = [&](engine::TouchEvent& e) -> std::optional<bool> {
        heard.push_back(engine::touchPhaseName(e.phase));
        return true;
    };
    show(kit_->newButton(std::move(o)));
    harness_.tap(100, 100);
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
}

// --- looks and labels ----------------------------------------------------------------------

TEST_F(UiKitTest, IsOverHoldsThePressedLookOnScreen) {
    // Calling isOver with a value sets the look without any touch, and calling it without one
    // reads it back. The screen is drawn again before each shot, so that the picture shows the new
    // state.
    auto b = recordingButton();
    const std::string shot = (harness_.root() / "shot.png").string();
    b->isOver(true);
    EXPECT_TRUE(b->isOver());
    ASSERT_TRUE(harness_.runtime().draw());
    ASSERT_TRUE(harness_.screenshot(shot));
    // The pressed art is green at 0.8, and 0.8 x 255 = 204; the released grey below is 0.4 x 255 =
    // 102.
    EXPECT_EQ(pixelAt(shot, 200, 200), (std::array<int, 3>{0, 204, 0}));
    b->isOver(false);
    ASSERT_TRUE(harness_.runtime().draw());
    ASSERT_TRUE(harness_.screenshot(shot));
    EXPECT_EQ(pixelAt(shot, 200, 200), (std::array<int, 3>{102, 102, 102}));
}

// The relief depends on how bright the text is. Light text gets a faint highlight (20) and a
// strong shadow (128), dark text a strong highlight (140) and a faint shadow (20). The grey 127,
// 127, 128 lies close to the border and still counts as dark.
TEST_F(UiKitTest, EmbossedLabelDrawsHighlightShadowThenText) {
    struct Case {
        engine::Color color;
        std::uint8_t highlightAlpha, shadowAlpha;
    } cases[] = {{{250, 240, 200, 255}, 20, 128}, {{20, 30, 40, 200}, 140, 20}, {{127, 127, 128, 255}, 140, 20}};
    for (const auto& c : cases) {
        auto b = kit_->createButtomQALT("back", std::string("buttom-a-off.png"), nullptr);
        // label options come from the button's own options; set them as newButton would
        ButtonOptions o;
        o.defaultFile = (images_ / "back-off.png").string();
        o.over = (images_ / "back-on.png").string();
        o.emboss = true;
        o.offset = 4;
        o.textColor = {double(c.color.r), double(c.color.g), double(c.color.b), double(c.color.a)};
        o.text = "Play";
        auto lb = kit_->newButton(std::move(o));
        // The order is the drawing order: highlight first, then shadow, and the readable text
        // last, on top of both.
        ASSERT_EQ(lb->labels.size(), 3u);
        EXPECT_EQ(lb->getText(), "Play");
        // The cast is unchecked and relies on each label being an engine Text.
        auto text = [&](int i) { return std::static_pointer_cast<engine::Text>(lb->labels[std::size_t(i)]); };
        EXPECT_EQ(text(0)->style().color, (engine::Color{255, 255, 255, c.highlightAlpha}));
        EXPECT_EQ(text(1)->style().color, (engine::Color{0, 0, 0, c.shadowAlpha}));
        EXPECT_EQ(text(2)->style().color, c.color);
        // Both layers follow the label's offset of 4: the highlight sits 1.5 to the right and
        // below it, at 5.5, and the shadow 1 to the left and above, at 3.
        EXPECT_FLOAT_EQ(text(0)->x, 1.5f);
        EXPECT_FLOAT_EQ(text(0)->y, 5.5f);
        EXPECT_FLOAT_EQ(text(1)->x, -1);
        EXPECT_FLOAT_EQ(text(1)->y, 3);
        EXPECT_FLOAT_EQ(text(2)->y, 4);
        EXPECT_TRUE(text(2)->style().bold);
        EXPECT_FLOAT_EQ(text(2)->style().size, 20);

        // setText on an icon button: the labels replace each other and stay below the icon
        b->setText("A");
        b->setText("Again");
        ASSERT_EQ(b->labels.size(), 3u);
        // Six children are two backgrounds, three labels and the icon. If setText added labels
        // without removing the old ones, the second call would make nine.
        EXPECT_EQ(b->numChildren(), 6u);
        EXPECT_EQ(b->getText(), "Again");
        EXPECT_EQ(b->child(5)->name, "buttom-a-off.png");
        // Indexes start at 0: the backgrounds hold 0 and 1, the labels 2 to 4 and the icon 5.
        EXPECT_EQ(b->indexOf(b->labels[0].get()), 2);
    }
}

TEST_F(UiKitTest, PlainLabelDefaultsAndNumberOptions) {
    ButtonOptions o;
    o.defaultFile = (images_ / "back-off.png").string();
    o.over = (images_ / "back-on.png").string();
    o.text = "Hi";
    o.size = std::numeric_limits<double>::quiet_NaN();  // not a number: the default size
    o.offset = std::numeric_limits<double>::quiet_NaN();
    // A missing or NaN component becomes 255, a real 0 is kept, and 300 is cut to 255, which gives
    // 255, 0, 255, 255.
    o.textColor = {std::nullopt, 0, std::numeric_limits<double>::quiet_NaN(), 300};
    auto b = kit_->newButton(std::move(o));
    ASSERT_EQ(b->labels.size(), 1u);  // no emboss: the text alone
    auto t = std::static_pointer_cast<engine::Text>(b->labels[0]);
    EXPECT_FLOAT_EQ(t->style().size, 20);
    // The NaN offset counts as 0, so the text stays in the middle.
    EXPECT_FLOAT_EQ(t->y, 0);
    EXPECT_EQ(t->style().color, (engine::Color{255, 0, 255, 255}));
}

// The icon is shrunk evenly until both sides fit. For 190 x 100 in 80 x 60 the width decides: 80 /
// 190 is about 0.421, so 0.42 is the first hundredth that fits, and the height of 42 is then well
// inside 60.
TEST_F(UiKitTest, FitShrinksAnOversizedIconInHundredths) {
    struct Case {
        const char* icon;
        bool fit;
        float scale;
    } cases[] = {
        {"buttom-wide-off.png", true, 0.42f},  // 190 x 100 into 80 x 60: first trial <= 80/190
        {"buttom-wide-off.png", false, 1},     // without the flag it stays at full size
        {"buttom-a-off.png", true, 1},         // already fits
    };
    for (const auto& c : cases) {
        auto b = kit_->createButtomQALT("back", std::string(c.icon), nullptr, c.fit);
        // The icon is added last, so it is the top child.
        auto icon = b->child(b->numChildren() - 1);
        EXPECT_NEAR(icon->xScale, c.scale, 1e-5) << c.icon << " fit " << c.fit;
        EXPECT_NEAR(icon->yScale, c.scale, 1e-5) << c.icon << " fit " << c.fit;
        // Fitting changes the icon alone; the button keeps the interface scale.
        EXPECT_FLOAT_EQ(b->xScale, kit_->scale());
    }
}

// --- toggle ------------------------------------------------------------------------------

TEST_F(UiKitTest, ToggleCyclesAndJumps) {
    // Positions count from 1. toggle() moves on and wraps from the last icon to the first,
    // toggle(n) jumps to n, and both return the position that is now visible.
    auto t = kit_->createToggleQALTcomplete("back", nullptr, {"buttom-a-off.png", "buttom-b-off.png"});
    EXPECT_EQ(t->visiblePosition(), 1);
    EXPECT_EQ(t->toggle(), 2);
    EXPECT_EQ(t->toggle(), 1);
    EXPECT_EQ(t->toggle(), 2);
    EXPECT_EQ(t->toggle(1), 1);
    EXPECT_EQ(t->toggle(1), 1);
    EXPECT_EQ(t->toggle(3), 1);  // no such icon: nothing changes
    // Children count from 0, so child(0) is position 1. Both icons stay in the group, and
    // visibility picks the one that is seen.
    EXPECT_TRUE(t->icons->child(0)->isVisible);
    EXPECT_FALSE(t->icons->child(1)->isVisible);
    EXPECT_EQ(t->icons->child(1)->name, "buttom-b-off.png");

    EXPECT_EQ(kit_->createToggleQALTcomplete("back", nullptr, {"buttom-a-off.png", "buttom-b-off.png"}, 2)
                  ->visiblePosition(),
              2);
    // A start position beyond the icons falls back to the first one.
    EXPECT_EQ(kit_->createToggleQALTcomplete("back", nullptr, {"buttom-a-off.png", "buttom-b-off.png"}, 7)
                  ->visiblePosition(),
              1);
    // With no icons there is no position to show, and 0 says so.
    EXPECT_EQ(kit_->createToggleQALTcomplete("back", nullptr, {})->toggle(), 0);
}

// --- list button -------------------------------------------------------------------------

namespace {

class UiListTest : public UiKitTest {
protected:
    // 480 / 850 is about 0.565 and 320 / 500 is 0.64, and the smaller one is used. Because it is
    // not 1, a test notices a length that was left unscaled.
    UiListTest() : UiKitTest(480, 320) {}  // interface scale 480 / 850

    ListButtonPtr makeList() {
        // One item of each kind: two icons make a toggle, one icon a plain button, and isNotButtom
        // a badge that only shows something.
        std::vector<ListItem> items(3);
        items[0].title = "sound";
        items[0].icon1 = "buttom-a-off.png";
        items[0].icon2 = "buttom-b-off.png";
        // Presses are answered with false, and the release still arrives, as the script test
        // shows. The cast needs a target that was made with two icons, as this item's is.
        items[0].handler = [this](const ButtonEvent& e) -> std::optional<bool> {
            if (e.phase != "release") return false;
            released_.push_back(e.target->theTitle);
            static_cast<ToggleButton*>(e.target)->toggle();
            return true;
        };
        // Runs when an opening builds this item's sub-button, so loads_ counts how many columns
        // were built. turnSecond_ is read at that moment and must be set before the list is
        // opened.
        items[0].onLoading = [this](const std::shared_ptr<engine::Group>& sub) {
            ++loads_;
            if (turnSecond_) std::dynamic_pointer_cast<ToggleButton>(sub)->toggle(2);
        };
        items[1].title = "spot";
        items[1].icon1 = "buttom-a-off.png";
        items[1].handler = items[0].handler;
        items[2].title = "count";
        items[2].isNotButtom = true;
        items[2].background = "badge.png";
        items[2].scaleX = 2;
        items[2].scaleY = 0.5;
        auto list = kit_->createListButtom("back", std::string("buttom-a-off.png"), "sub", std::move(items));
        // The taps at (100, 40) in the tests aim at this point, where the main button sits.
        list->x = 100;
        list->y = 40;
        show(list);
        return list;
    }

    std::vector<std::string> released_;
    int loads_ = 0;
    bool turnSecond_ = false;
};

}  // namespace

// Follows one full cycle. Opening builds a column of sub-buttons behind the main button and slides
// them to their rows; closing slides them back and then removes the column. currentStatus turns
// true at once on opening, but turns false only when the closing slide has ended.
TEST_F(UiListTest, OpensAndClosesOverThreeHundredMilliseconds) {
    auto list = makeList();
    const float s = kit_->scale();
    EXPECT_FALSE(list->currentStatus);
    // A closed list holds its main button alone; the column does not exist until it is opened.
    EXPECT_EQ(list->numChildren(), 1u);
    harness_.tap(100, 40);
    ASSERT_TRUE(list->subGrupo);
    EXPECT_TRUE(list->currentStatus);
    EXPECT_EQ(loads_, 1);
    EXPECT_TRUE(list->mainButton->isOver());
    EXPECT_TRUE(list->mainButton->showsPressed());
    EXPECT_EQ(list->child(1), list->mainButton);  // on top of the column
    ASSERT_EQ(list->subGrupo->numChildren(), 3u);
    auto badge = std::dynamic_pointer_cast<Badge>(list->subGrupo->child(2));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->theTitle, "count");
    // The item's own factors stretch the picture and not the badge: with s about 0.565 the picture
    // gets 1.13 by 0.28, while the badge as a whole stays at s.
    EXPECT_FLOAT_EQ(badge->picture->xScale, 2 * s);
    EXPECT_FLOAT_EQ(badge->picture->yScale, 0.5f * s);
    EXPECT_FLOAT_EQ(badge->xScale, s);
    EXPECT_FLOAT_EQ(std::static_pointer_cast<engine::Text>(badge->icon)->style().size, 18 * s);

    harness_.advance(100);
    // The first row ends at 65 x s, about 36.7, so a value strictly between 0 and that shows a
    // slide in progress and not a jump.
    const float midway = list->subGrupo->child(0)->y;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 65 * s);
    harness_.advance(250);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(list->subGrupo->child(std::size_t(i))->x, 0);
        // Rows are 65 scaled units apart, starting one step below the main button: about 36.7,
        // 73.4 and 110.1.
        EXPECT_FLOAT_EQ(list->subGrupo->child(std::size_t(i))->y, 65 * s * float(i + 1));
    }

    harness_.tap(100, 40);  // close
    EXPECT_TRUE(list->closing());
    harness_.advance(150);
    EXPECT_TRUE(list->currentStatus) << "still open while the column slides back";
    harness_.tap(100, 40);  // during the slide: another close, not an open
    EXPECT_EQ(loads_, 1);
    harness_.advance(250);
    // 400 ms have passed since the first closing tap, but only 250 since the second. The list is
    // still open, so the new slide replaced the old one; the next 100 ms take it past 300.
    EXPECT_TRUE(list->currentStatus) << "the second close takes its own 300 ms";
    harness_.advance(100);
    EXPECT_FALSE(list->currentStatus);
    EXPECT_FALSE(list->subGrupo);
    EXPECT_EQ(list->numChildren(), 1u);
    EXPECT_FALSE(list->mainButton->showsPressed());
    list->turnListOff();  // closed: nothing happens
    EXPECT_FALSE(list->currentStatus);
}

// Opening during the closing slide must not bring the old column back: a new one is built, and
// onLoading runs again for it.
TEST_F(UiListTest, ReopeningWhileClosingOpensAFreshColumn) {
    auto list = makeList();
    list->turnListOn();
    list->turnListOn();  // open already: nothing new
    EXPECT_EQ(loads_, 1);
    harness_.advance(400);
    list->turnListOff();
    harness_.advance(100);
    turnSecond_ = true;
    list->turnListOn();
    EXPECT_EQ(loads_, 2);
    EXPECT_FALSE(list->closing());
    // Long enough for the abandoned close to have finished. If it were still active, it would now
    // take the new column away.
    harness_.advance(1000);
    ASSERT_TRUE(list->subGrupo);
    EXPECT_TRUE(list->currentStatus);
    EXPECT_EQ(list->subGrupo->numChildren(), 3u);
    // Position 2 can only come from the onLoading call of the second opening, so the toggle on
    // screen belongs to the new column.
    EXPECT_EQ(std::static_pointer_cast<ToggleButton>(list->subGrupo->child(0))->visiblePosition(), 2);
}

// Without sub-buttons there is nothing to slide, so the list is closed on return, without the
// clock being advanced.
TEST_F(UiListTest, EmptyListClosesAtOnce) {
    auto list = kit_->createListButtom("back", std::string("buttom-a-off.png"), "sub", {});
    list->turnListOn();
    EXPECT_TRUE(list->currentStatus);
    list->turnListOff();
    EXPECT_FALSE(list->currentStatus);
    EXPECT_FALSE(list->mainButton->isOver());
}

TEST_F(UiListTest, ScriptOpensTheListTogglesASubButtonAndTheDumpShowsIt) {
    auto list = makeList();
    const float s = kit_->scale();
    const std::string dumpPath = (harness_.root() / "dump.json").string();
    std::ostringstream script;
    // The wait of 400 ms outlasts the slide of 300, so the sub-button has reached its row at y =
    // 40 + 36.7 when the second tap comes.
    script << "tap 100 40\n"
           << "wait 400\n"
           << "tap 100 " << 40 + 65 * s << "\n"  // the first sub-button: the sound toggle
           << "dump " << dumpPath << "\n";
    engine::ScriptDriver driver(harness_.runtime(), harness_.clock());
    std::istringstream in(script.str());
    const auto result = driver.runScript(in);
    ASSERT_EQ(result.exitCode, 0) << result.message;
    EXPECT_EQ(released_, (std::vector<std::string>{"sound"}));

    std::ifstream file(dumpPath);
    // With exceptions turned off, broken JSON gives a discarded value, which the next line turns
    // into an ordinary test failure.
    const auto dump = nlohmann::json::parse(file, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    const auto* sound = findNode(dump["tree"], "theTitle", "sound");
    ASSERT_TRUE(sound);
    // One tap moved the toggle from its first icon to its second, so the dump must name icon2 and
    // position 2.
    EXPECT_EQ((*sound)["icon"], "buttom-b-off.png");
    EXPECT_EQ((*sound)["iconPosition"], 2);
    EXPECT_EQ((*sound)["pressed"], false);
    const auto* spot = findNode(dump["tree"], "theTitle", "spot");
    ASSERT_TRUE(spot);
    const auto* badge = findNode(dump["tree"], "theTitle", "count");
    ASSERT_TRUE(badge);
    EXPECT_EQ((*badge)["badge"], true);
    // the list itself: open, main button held pressed
    bool sawList = false;
    // A std::function, because the lambda has to call itself by name; a lambda held in auto could
    // not.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
        if (n.contains("currentStatus")) {
            sawList = true;
            EXPECT_EQ(n["currentStatus"], true);
            EXPECT_EQ(n["open"], true);
            // The main button is the last child because it is kept above the column.
            EXPECT_EQ(n["children"].back()["pressed"], true);
        }
        if (n.contains("children"))
            for (const auto& c : n["children"]) walk(c);
    };
    walk(dump["tree"]);
    // Without this the test would pass even if no node in the tree were a list, since the checks
    // inside walk would never run.
    EXPECT_TRUE(sawList);
}

// --- bounded label -----------------------------------------------------------------------

TEST_F(UiKitTest, LabelAlignsInItsBox) {
    struct Case {
        const char* align;
        const char* text;
    } cases[] = {{"left", "Score"}, {"right", "Score"}, {"center", "Score"}, {"middle", "Score"},
                 {"right", "A text far wider than its little box"}};
    // The numbers are left, top, width and height, so the right edge is at 220 and the middle at
    // 160.
    for (const auto& c : cases) {
        LabelOptions o;
        o.bounds = LabelBounds{100, 50, 120, 40};
        o.text = c.text;
        o.align = c.align;
        auto label = kit_->newLabel(o);
        ASSERT_TRUE(label->text) << c.align;
        const auto& t = *label->text;
        const std::string a = c.align;
        // x is the centre of the text, so half its width is added to the left edge or taken from
        // the right one. "middle" gives the same result as "center".
        const float expected = a == "left" ? 100 + t.width / 2 : a == "right" ? 220 - t.width / 2 : 160;
        EXPECT_FLOAT_EQ(t.x, expected) << c.align << " " << c.text;
        // Each alignment puts the top of the text at the top of the box.
        EXPECT_FLOAT_EQ(t.y - t.height / 2, 50) << c.align;
        // A right-aligned text keeps its right edge at 220 however long it is. It is neither
        // shrunk nor wrapped, so the excess runs out on the left.
        if (t.width > 120 && a == "right") {
            EXPECT_LT(t.x - t.width / 2, 100) << "a wide text spills past the left edge";
        }
    }
}

TEST_F(UiKitTest, LabelSetTextRealignsAndSetTextColorDefaultsComponents) {
    LabelOptions o;
    o.bounds = LabelBounds{100, 50, 120, 40};
    o.text = "1";
    o.align = "right";
    auto label = kit_->newLabel(o);
    // Kept to show that a new text moves sideways only.
    const float y = label->text->y;
    label->setText("1,234,567");
    EXPECT_FLOAT_EQ(label->text->x + label->text->width / 2, 220);
    EXPECT_FLOAT_EQ(label->text->y, y);
    // No value means no change, which is different from setting an empty text.
    label->setText(std::nullopt);
    EXPECT_EQ(label->text->text(), "1,234,567");
    // As with button labels, a missing or NaN component becomes 255, while 10 and 128 are taken as
    // given.
    label->setTextColor(10, std::nullopt, std::numeric_limits<double>::quiet_NaN(), 128);
    EXPECT_EQ(label->text->style().color, (engine::Color{10, 255, 255, 128}));

    // Without bounds no text object is made, so text is null; both setters must cope with that and
    // must not create one.
    auto empty = kit_->newLabel(LabelOptions{});
    EXPECT_EQ(empty->numChildren(), 0u);
    empty->setText("ignored");  // a label without a box has nothing to change
    empty->setTextColor(1, 2, 3, 4);
    EXPECT_FALSE(empty->text);
}
