/*
 * Builds a rounded background with a text on it and runs its press cycle. Touches reach handle
 * through the onTouch closure: a press takes the focus and shows the over colours, moves toggle
 * those colours, and the end restores them and gives the focus up. The options stay stored because
 * colours, label and callbacks are read from them later.
 */
#include "engine/widget/text-button.hpp"

#include <nlohmann/json.hpp>

namespace engine {

std::shared_ptr<TextButton> TextButton::create(const WidgetContext& ctx, TextButtonOptions options) {
    auto b = std::make_shared<TextButton>(ctx);
    b->options_ = std::move(options);
    b->back_ = std::make_shared<RoundedRect>(b->options_.width, b->options_.height, b->options_.cornerRadius);
    b->back_->fill = b->options_.fill;
    b->back_->stroke = b->options_.outline;
    b->back_->strokeWidth = b->options_.outlineWidth;
    b->insert(b->back_);
    b->text_ = std::make_shared<Text>(b->options_.label, b->options_.labelStyle, ctx.metrics);
    b->insert(b->text_);
    b->name = "button";
    // A strong capture would make the button own itself through its own closure and never be
    // freed.
    b->onTouch = [self = std::weak_ptr<TextButton>(b)](TouchEvent& e) {
        auto s = self.lock();
        return s && s->handle(e);
    };
    return b;
}

void TextButton::setLabel(const std::string& label) {
    options_.label = label;
    text_->setText(label);
}

void TextButton::showOver(bool over) {
    back_->fill = over ? options_.overFill : options_.fill;
    text_->setColor(over ? options_.labelOverColor : options_.labelStyle.color);
}

bool TextButton::handle(TouchEvent& e) {
    const bool inside = contentBounds().contains({e.x, e.y});
    switch (e.phase) {
        case TouchPhase::Began:
            pressed_ = true;
            showOver(true);
            ctx_.touches.setFocus(this, e.id);
            if (options_.onPress) options_.onPress(e);
            break;
        case TouchPhase::Moved:
            if (pressed_) showOver(inside);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (!pressed_) return false;
            // State, colours and focus are reset before the callback, so onRelease already sees
            // the button unpressed; a cancelled touch resets them too but doesn't call it.
            pressed_ = false;
            showOver(false);
            ctx_.touches.setFocus(nullptr, e.id);
            if (e.phase == TouchPhase::Ended && inside && options_.onRelease) options_.onRelease(e);
            break;
        }
    }
    return true;
}

void TextButton::describe(nlohmann::json& out) const {
    out["widget"] = "textButton";
    out["label"] = options_.label;
    out["pressed"] = pressed_;
}

}  // namespace engine
