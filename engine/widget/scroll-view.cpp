/*
 * Moves a group of children up and down by changing content_->y, which rests between minOffset()
 * and 0. Touches reach handle(), which follows the finger and measures a velocity; on release it
 * registers a frame listener that runs coast() until the content is slow and back in range. Wheel,
 * keys and scrollTo() set a clamped offset directly and end any coasting first, so two movers
 * never compete. listener_ is nonzero only while coasting.
 */
#include "engine/widget/scroll-view.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

std::shared_ptr<ScrollView> ScrollView::create(const WidgetContext& ctx, ScrollViewOptions options) {
    auto v = std::make_shared<ScrollView>(ctx);
    v->options_ = options;
    v->name = "scrollView";
    v->x = options.left;
    v->y = options.top;
    if (options.clip) v->clip = Bounds{0, 0, options.width, options.height};
    // An invisible sheet makes the whole area touchable, content or not.
    auto area = std::make_shared<Rect>(options.width, options.height);
    area->setReferencePoint(ReferencePoint::TopLeft);
    area->isVisible = false;
    area->isHitTestable = true;
    v->insert(area);
    v->area_ = area;
    v->content_ = std::make_shared<Group>();
    v->insert(v->content_);
    // The callbacks hold weak pointers because the view owns them: a shared one would form a cycle
    // and keep the view alive.
    v->onTouch = [self = std::weak_ptr<ScrollView>(v)](TouchEvent& e) {
        auto s = self.lock();
        return s && s->handle(e);
    };
    v->onWheel = [self = std::weak_ptr<ScrollView>(v)](const WheelEvent& e) {
        auto s = self.lock();
        return s && s->wheel(e);
    };
    return v;
}

ScrollView::~ScrollView() { stopCoasting(); }

// Both measured values are in screen coordinates, so subtracting the group's origin cancels the
// current scroll. With height 200 and content 500 the result is -300; content that fits gives 0,
// meaning nothing to scroll.
float ScrollView::minOffset() const {
    float h = options_.scrollHeight;
    if (h <= 0) {
        const Bounds b = content_->contentBounds();
        h = b.empty() ? 0 : b.yMax - content_->localToContent(0, 0).y;
    }
    return std::min(0.0f, options_.height - h);
}

void ScrollView::scrollTo(float offset) {
    stopCoasting();
    content_->y = std::clamp(offset, minOffset(), 0.0f);
}

void ScrollView::takeFocus(const TouchEvent& event) { ctx_.touches.handOver(this, event); }

bool ScrollView::handle(TouchEvent& e) {
    switch (e.phase) {
        case TouchPhase::Began:
            stopCoasting();
            dragging_ = true;
            lastY_ = e.y;
            lastTime_ = e.time;
            velocity_ = 0;
            ctx_.touches.setFocus(this, e.id);
            break;
        case TouchPhase::Moved: {
            if (!dragging_) return false;
            float dy = e.y - lastY_;
            const float lo = minOffset();
            // Past either end the content follows the finger at half speed.
            if (content_->y > 0 || content_->y < lo) dy *= 0.5f;
            content_->y += dy;
            // At least 1 ms, so two events with the same time do not divide by zero. A move of 12
            // units in 16 ms gives 0.75 units per ms.
            const double dt = std::max(1.0, e.time - lastTime_);
            velocity_ = float(dy / dt);
            lastY_ = e.y;
            lastTime_ = e.time;
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (!dragging_) return false;
            dragging_ = false;
            ctx_.touches.setFocus(nullptr, e.id);
            // A finger that stopped before lifting leaves no momentum.
            if (e.time - lastTime_ > 100) velocity_ = 0;
            lastFrame_ = e.time;
            auto self = std::weak_ptr<ScrollView>(std::static_pointer_cast<ScrollView>(shared_from_this()));
            // Added even at zero velocity, since content released past an end still needs coast()
            // to bring it back. Began has already removed any earlier listener, so there is at
            // most one.
            listener_ = ctx_.frames.add([self](double now) {
                if (auto s = self.lock()) s->coast(now);
            });
            break;
        }
    }
    return true;
}

bool ScrollView::wheel(const WheelEvent& e) {
    // During a drag the finger keeps control: the offset stays put, and the result only says
    // whether there is anything to scroll.
    if (dragging_) return minOffset() < 0;
    // a turn away from the user shows what lies above, as on every desktop; nothing to
    // scroll: an area beneath may take it
    return scrollSteps(e.dy);
}

bool ScrollView::scrollSteps(float steps) {
    const float lo = minOffset();
    if (lo >= 0) return false;
    const float step = options_.wheelStep > 0 ? options_.wheelStep : options_.height / 10;
    stopCoasting();
    content_->y = std::clamp(content_->y + steps * step, lo, 0.0f);
    return true;
}

bool ScrollView::scrollByKey(const std::string& key) {
    if (dragging_ || minOffset() >= 0) return false;
    const float step = options_.wheelStep > 0 ? options_.wheelStep : options_.height / 10;
    // Counted in steps because scrollSteps() multiplies by step again: height 200 and step 20 give
    // 9 steps, or 180 units.
    const float page = 0.9f * options_.height / step;  // a screen, less a line to read on from
    if (key == "Up") return scrollSteps(1);
    if (key == "Down") return scrollSteps(-1);
    if (key == "PageUp") return scrollSteps(page);
    if (key == "PageDown") return scrollSteps(-page);
    if (key != "Home" && key != "End") return false;
    scrollTo(key == "Home" ? 0 : minOffset());
    return true;
}

void ScrollView::coast(double now) {
    const double dt = std::max(0.0, now - lastFrame_);
    lastFrame_ = now;
    const float lo = minOffset();
    float y = content_->y + velocity_ * float(dt);
    // Scaling the exponent by dt makes the decay independent of frame rate: at friction 0.95, one
    // 32 ms frame keeps 0.9025, as two of 16 ms do.
    velocity_ *= float(std::pow(options_.friction, dt / 16.0));
    if (y > 0 || y < lo) {
        // Out of range: the content springs back to the nearest end.
        const float target = y > 0 ? 0 : lo;
        velocity_ *= 0.5f;
        // Closes a fifth of the gap per 16 ms, so 40 becomes 32; the cap at 1 keeps a long frame
        // from overshooting the end.
        y += (target - y) * float(std::min(1.0, 0.2 * dt / 16.0));
        if (std::fabs(target - y) < 0.5f) {
            y = target;
            velocity_ = 0;
        }
    }
    content_->y = y;
    if (std::fabs(velocity_) < 0.01f && y <= 0 && y >= lo) stopCoasting();
}

// Can run inside the very listener it removes, when coast() comes to rest.
void ScrollView::stopCoasting() {
    if (!listener_) return;
    ctx_.frames.remove(listener_);
    listener_ = 0;
}

bool ScrollView::stretchBetweenEdges(bool across, float by) {
    float& size = across ? options_.width : options_.height;
    size = std::max(0.0f, size + by);
    area_->width = options_.width;
    area_->height = options_.height;
    if (options_.clip) clip = Bounds{0, 0, options_.width, options_.height};
    // Half the growth keeps the content centred: 40 wider shifts it by 20. Vertically, a drag or
    // coasting may be past an end on purpose, so the clamp waits for neither to be active.
    if (across)
        content_->x += by / 2;
    else if (!dragging_ && !listener_)
        content_->y = std::clamp(content_->y, minOffset(), 0.0f);
    return true;
}

void ScrollView::describe(nlohmann::json& out) const {
    out["widget"] = "scrollView";
    out["scrollY"] = content_->y;
}

}  // namespace engine
