#pragma once
// A vertical scrolling area: drag to scroll, momentum after release, pulled back with a
// bounce when scrolled past either end; the mouse wheel and a touchpad's two-finger scroll
// move it too. What it holds is cut to its rectangle, on screen and for touches. Children
// go into content(). A child that took a touch can hand it over with takeFocus(event) once
// the drag turns out to be a scroll.
#include <memory>
#include <string>

#include "engine/widget/widget-context.hpp"

namespace engine {

struct ScrollViewOptions {
    float left = 0, top = 0, width = 300, height = 200;
    float scrollHeight = 0;  // height of the content; 0: measured from the content's bounds
    float friction = 0.95f;  // velocity kept per 16 ms of coasting
    float wheelStep = 0;     // content units per wheel step; 0: a tenth of the height
    bool clip = true;        // cut the content to the area
};

class ScrollView : public Group {
public:
    static std::shared_ptr<ScrollView> create(const WidgetContext& ctx, ScrollViewOptions options = {});
    explicit ScrollView(const WidgetContext& ctx) : ctx_(ctx) {}
    ~ScrollView() override;

    Group& content() { return *content_; }
    const GroupPtr& contentPtr() const { return content_; }
    void takeFocus(const TouchEvent& event);

    // Content offset: 0 at the top, negative as the content moves up.
    float scrollY() const { return content_->y; }
    void scrollTo(float offset);  // clamped, no momentum
    // Moves by wheel steps (positive: towards the top); false when there is nothing to scroll.
    bool scrollSteps(float steps);
    // The keyboard's way: "Up" and "Down" a step, "PageUp" and "PageDown" most of a screen,
    // "Home" and "End" to either end. False for any other key or nothing to scroll.
    bool scrollByKey(const std::string& keyName);
    float minOffset() const;
    bool isMoving() const { return listener_ != 0; }
    void describe(nlohmann::json& out) const override;
    // Pinned to both edges of an axis, the area grows with the screen: across, what it holds
    // keeps to its middle; down, it keeps to its top and the offset stays within its ends.
    bool stretchBetweenEdges(bool across, float by) override;

private:
    bool handle(TouchEvent& e);
    bool wheel(const WheelEvent& e);
    void coast(double now);
    void stopCoasting();
    WidgetContext ctx_;
    ScrollViewOptions options_;
    GroupPtr content_;
    std::shared_ptr<Rect> area_;
    bool dragging_ = false;
    float lastY_ = 0;
    double lastTime_ = 0, lastFrame_ = 0;
    float velocity_ = 0;  // units per ms
    FrameListeners::Id listener_ = 0;
};

}  // namespace engine
