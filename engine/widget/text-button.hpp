#pragma once
// A rounded button with a text label; it holds the touch from press to release and calls
// onRelease only when the touch ends on the button.
#include <functional>
#include <memory>
#include <string>

#include "engine/widget/widget-context.hpp"

namespace engine {

struct TextButtonOptions {
    std::string label;
    float width = 140, height = 40, cornerRadius = 8;
    TextStyle labelStyle{"", false, 18, {255, 255, 255, 255}, 0, TextAlign::Center};
    Color labelOverColor{255, 255, 255, 200};
    Color fill{60, 60, 70, 230}, overFill{110, 110, 130, 240};
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;
    std::function<void(const TouchEvent&)> onPress, onRelease;
};

class TextButton : public Group {
public:
    static std::shared_ptr<TextButton> create(const WidgetContext& ctx, TextButtonOptions options);
    explicit TextButton(const WidgetContext& ctx) : ctx_(ctx) {}

    void setLabel(const std::string& label);
    const std::string& label() const { return options_.label; }
    bool isPressed() const { return pressed_; }
    void describe(nlohmann::json& out) const override;

private:
    bool handle(TouchEvent& e);
    void showOver(bool over);
    WidgetContext ctx_;
    TextButtonOptions options_;
    std::shared_ptr<RoundedRect> back_;
    std::shared_ptr<Text> text_;
    bool pressed_ = false;
};

}  // namespace engine
