#pragma once
// The interface kit: icon buttons (push, toggle, list), badges, bounded labels and the
// thousands separator for numbers shown to the player.
//
// Every factory puts its control at the origin; the scene places it, often scales it once
// more, and inserts it into its view. Controls keep plain pointers to the display factory,
// the transitions and the touch dispatcher, which belong to the runtime and outlive every
// scene view.
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/anim/transitions.hpp"
#include "engine/display/display-object.hpp"
#include "engine/input/touch-dispatcher.hpp"
#include "engine/render/display.hpp"

namespace tilsora {

class Button;

// What a button's onEvent hears: phase "press" or "release".
struct ButtonEvent {
    std::string phase;
    Button* target = nullptr;
    std::optional<std::string> id;  // present only when the button was given one
};

// A callback's result decides whether the touch is consumed: true consumes it; false or
// nothing (std::nullopt) lets the touch reach the objects beneath the button.
using ButtonCallback = std::function<std::optional<bool>(const ButtonEvent&)>;
using TouchCallback = std::function<std::optional<bool>(engine::TouchEvent&)>;

// Colour components on 0..255; an absent or non-numeric component reads as 255.
struct ColorOption {
    std::optional<double> r, g, b, a;
    engine::Color resolve() const;
};

struct ButtonOptions {
    std::string defaultFile;  // released look (path as given)
    std::string over;         // pressed look
    std::optional<std::string> text;
    std::optional<double> size;          // label size; 20 when absent or NaN
    std::optional<std::string> font;     // absent: the bold system font
    ColorOption textColor;                 // white by default
    std::optional<double> offset;        // vertical shift of the label; 0 when absent or NaN
    bool emboss = false;
    ButtonCallback onEvent;              // takes precedence over onPress/onRelease
    TouchCallback onPress, onRelease;
    float x = 0, y = 0;
    std::optional<std::string> id;
};

class Button : public engine::Group {
public:
    // Use UiKit::newButton; public for make_shared.
    Button(engine::Display* display, engine::TouchDispatcher* touches, ButtonOptions options);

    std::string getText() const;
    // Replaces the label objects (highlight and shadow copies first when embossed).
    void setText(const std::string& text);
    bool isOver() const { return over_; }
    // Holds the button in its pressed (true) or released (false) look.
    void isOver(bool pressed);

    ButtonCallback onEvent;
    TouchCallback onPress, onRelease;
    std::optional<std::string> id;
    bool focus = false;       // true while a touch that began on the button goes on
    std::string theTitle;     // set on the sub-buttons of a list

    std::shared_ptr<engine::Image> defaultImage, overImage;
    std::vector<engine::ObjectPtr> labels;  // highlight, shadow, text (or just text)
    // The look shown now, independent of the flag kept by isOver().
    bool showsPressed() const { return overImage && overImage->isVisible; }

    void describe(nlohmann::json& out) const override;

    // The touch listener (installed as onTouch by the kit).
    bool handleTouch(engine::TouchEvent& event);

protected:
    void showPressed(bool pressed);
    bool inside(const engine::TouchEvent& event) const;

    engine::Display* display_;
    engine::TouchDispatcher* touches_;
    ButtonOptions style_;  // size, font, colour, offset, emboss for setText
    bool over_ = false;
    int touchId_ = 0;      // the touch that pressed the button
};

using ButtonPtr = std::shared_ptr<Button>;

class ToggleButton : public Button {
public:
    using Button::Button;
    // The icon images, each named after its file; exactly one is visible.
    std::shared_ptr<engine::Group> icons;
    // Shows the icon at `position` (from 1), or the next one, wrapping; returns the
    // position now visible (0 when there are no icons).
    int toggle(std::optional<int> position = std::nullopt);
    int visiblePosition() const;  // from 1; 0 when none
    void describe(nlohmann::json& out) const override;
};

using ToggleButtonPtr = std::shared_ptr<ToggleButton>;

// A picture with an icon (or an empty text to fill in); never reacts to touches.
class Badge : public engine::Group {
public:
    std::shared_ptr<engine::Image> picture;
    engine::ObjectPtr icon;
    std::string theTitle;
    void describe(nlohmann::json& out) const override;
};

using BadgePtr = std::shared_ptr<Badge>;

// An icon for the icon-carrying factories: a file name below "images/", or an object
// used unchanged.
using IconSource = std::variant<std::monostate, std::string, engine::ObjectPtr>;

struct ListItem {
    std::string title;                  // stored on the sub-button as theTitle
    std::string icon1;
    std::optional<std::string> icon2;   // present: the sub-button toggles icon1 / icon2
    ButtonCallback handler;
    // Called with the new sub-button (a Button, ToggleButton or Badge) each time the
    // list opens, before the slide starts.
    std::function<void(const std::shared_ptr<engine::Group>&)> onLoading;
    bool isNotButtom = false;           // a badge, not a button
    std::string background;             // the badge's picture
    std::optional<double> scaleX, scaleY;
};

class ListButton;
using ListButtonPtr = std::shared_ptr<ListButton>;

struct LabelBounds {
    float left = 0, top = 0, width = 0, height = 0;
};

struct LabelOptions {
    std::optional<LabelBounds> bounds;
    std::string text;
    std::optional<double> size;       // 20 when absent or NaN
    std::optional<std::string> font;  // absent: the bold system font
    ColorOption textColor;
    std::string align = "center";     // "left", "right"; anything else centres
};

class Label : public engine::Group {
public:
    std::shared_ptr<engine::Text> text;  // null for a label made without bounds
    // Replaces the text and places it again horizontally; an absent string changes nothing.
    void setText(const std::optional<std::string>& value);
    void setTextColor(std::optional<double> r, std::optional<double> g, std::optional<double> b,
                      std::optional<double> a);

private:
    void placeHorizontally();
    LabelBounds box_;
    std::string align_;
    friend class UiKit;
};

using LabelPtr = std::shared_ptr<Label>;

// min(content height / 500, content width / 850): the layout is drawn for 850 x 500.
float interfaceScale(float contentWidth, float contentHeight);

class UiKit {
public:
    // imagesDir: the resources' "images" folder; icon and background names are read below it.
    UiKit(engine::Display& display, engine::Transitions& transitions, engine::TouchDispatcher& touches,
          float contentWidth, float contentHeight, std::string imagesDir);

    float scale() const { return scale_; }
    // imagesDir + "/" + name
    std::string imagePath(const std::string& name) const;

    ButtonPtr newButton(ButtonOptions options) const;
    // Background pair base + "-off.png" / "-on.png", icon on top, scaled by the interface scale.
    ButtonPtr createButtomQALT(const std::string& baseName, const IconSource& icon, ButtonCallback onEvent,
                               bool fit = false) const;
    ToggleButtonPtr createToggleQALTcomplete(const std::string& baseName, ButtonCallback onEvent,
                                             const std::vector<std::string>& iconFiles,
                                             std::optional<int> selected = std::nullopt) const;
    ListButtonPtr createListButtom(const std::string& baseName, const IconSource& icon,
                                   const std::string& subBaseName, std::vector<ListItem> items) const;
    BadgePtr createFakeButtomQALT(const std::string& pictureFile, const IconSource& icon = {},
                                  std::optional<double> scaleX = std::nullopt,
                                  std::optional<double> scaleY = std::nullopt) const;
    LabelPtr newLabel(const LabelOptions& options) const;

    engine::Display& display() const { return *display_; }
    engine::Transitions& transitions() const { return *transitions_; }

    static constexpr double kSlideMs = 300;
    static constexpr float kListStep = 65;  // times the interface scale

private:
    template <class T>
    std::shared_ptr<T> makeButton(ButtonOptions options) const;

    engine::Display* display_;
    engine::Transitions* transitions_;
    engine::TouchDispatcher* touches_;
    float scale_;
    std::string imagesDir_;
};

class ListButton : public engine::Group {
public:
    explicit ListButton(const UiKit& kit) : kit_(kit) {}

    ButtonPtr mainButton;
    bool currentStatus = false;  // true while open or closing
    std::vector<ListItem> subList;
    int listSize = 0;
    std::string SubButtomBackground;
    std::shared_ptr<engine::Group> subGrupo;  // the sub-buttons, while shown

    void turnListOn();
    void turnListOff();
    bool closing() const { return closing_; }

    void describe(nlohmann::json& out) const override;

private:
    std::shared_ptr<engine::Group> makeSubButton(const ListItem& item) const;
    void finishClosing(std::uint64_t generation);

    UiKit kit_;  // a small value: the list keeps its own copy to make sub-buttons
    bool closing_ = false;
    std::uint64_t generation_ = 0;  // a newer open or close makes older slides stale
    int slidesDone_ = 0;
};


// Commas between groups of three in the leading run of digits (after an optional minus);
// everything from the first other character on is left as it is.
std::string addComma(std::string_view text);
std::string addComma(double value);  // written as a short decimal first (1234.5, 1e+20)
template <std::integral T>
std::string addComma(T value) {
    return addComma(std::string_view(std::to_string(value)));
}

}  // namespace tilsora
