/*
 * Builds the controls from display objects and drives them afterwards. The UiKit factories load
 * pictures from the images folder and assemble them into groups. Buttons then receive touches
 * through the closure installed by makeButton, which leads to Button::handleTouch, where the look
 * changes and the callbacks run. A list button reacts to the release event of its main button:
 * opening builds a fresh column of sub-buttons from the list's own copy of the kit, and closing
 * slides them back and removes the column once the slides are done. A generation counter ties each
 * closing slide to the close that started it.
 */
#include "ui/library-ui.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace tilsora {

using engine::ObjectPtr;
using engine::TouchEvent;
using engine::TouchPhase;

namespace {

constexpr double kDefaultTextSize = 20;
constexpr double kBadgeTextSize = 18;

// NaN counts as absent, because it would otherwise pass through later arithmetic unnoticed. An
// infinite value is returned as it is, so callers that need a range must clamp it themselves.
double numberOr(const std::optional<double>& v, double fallback) {
    return v && !std::isnan(*v) ? *v : fallback;
}

engine::TextStyle textStyle(const std::optional<double>& size, const std::optional<std::string>& font,
                            engine::Color color) {
    engine::TextStyle st;
    st.size = float(numberOr(size, kDefaultTextSize));
    if (font) {
        st.font = *font;
    } else {
        st.bold = true;  // the bold system font
    }
    st.color = color;
    return st;
}

}  // namespace

engine::Color ColorOption::resolve() const {
    // The order matters: numberOr removes NaN, which clamp would let through, and the clamp keeps
    // the rounded value within what a uint8_t holds. So -5 becomes 0, 127.5 becomes 128 and 300
    // becomes 255.
    auto component = [](const std::optional<double>& v) -> std::uint8_t {
        const double c = numberOr(v, 255);
        return std::uint8_t(std::lround(std::clamp(c, 0.0, 255.0)));
    };
    return {component(r), component(g), component(b), component(a)};
}

// --- push button ------------------------------------------------------------------------

Button::Button(engine::Display* display, engine::TouchDispatcher* touches, ButtonOptions options)
    : display_(display), touches_(touches), style_(std::move(options)) {
    // The callbacks move to the public members, where they can be replaced after construction.
    // From here on style_ serves setText, and its own callbacks must not be read.
    onEvent = std::move(style_.onEvent);
    onPress = std::move(style_.onPress);
    onRelease = std::move(style_.onRelease);
    id = style_.id;
    x = style_.x;
    y = style_.y;
    defaultImage = display_->newImage(style_.defaultFile);
    overImage = display_->newImage(style_.over);
    overImage->isVisible = false;
    insert(defaultImage);
    insert(overImage);
    // Must follow both inserts, since setText works out where the labels go from the positions of
    // the two pictures.
    if (style_.text) setText(*style_.text);
}

// Relies on the last entry of labels being an engine::Text, as setText leaves it. The cast is
// unchecked, so code that changes this public vector must keep that true.
std::string Button::getText() const {
    if (labels.empty()) return {};
    // the text itself is made last, after the emboss copies
    return static_cast<const engine::Text&>(*labels.back()).text();
}

// Builds new label objects instead of editing the old ones, so a pointer to an earlier label no
// longer refers to what is shown. An empty string still creates labels.
void Button::setText(const std::string& text) {
    for (auto& l : labels) l->removeSelf();
    labels.clear();
    const engine::Color color = style_.textColor.resolve();
    const float offset = float(numberOr(style_.offset, 0));
    // Labels sit right above the two looks and below whatever icon the factory added.
    std::size_t at = std::size_t(std::max(indexOf(overImage.get()), indexOf(defaultImage.get())) + 1);
    // Each call inserts one place higher than the one before, so the order of the calls is both
    // the stacking order and the order in labels. With the two looks at indexes 0 and 1, an
    // embossed text takes 2, 3 and 4.
    auto add = [&](engine::Color c, float dx, float dy) {
        auto t = display_->newText(text, textStyle(style_.size, style_.font, c));
        t->x = dx;
        t->y = dy;
        insert(at++, t);
        labels.push_back(t);
    };
    if (style_.emboss) {
        // The mean of the three components decides which copy is the stronger one. White text
        // gives 255 and is light: a faint highlight (alpha 20) and a strong shadow (128). Text of
        // 200, 100, 80 gives 380 / 3 = 126 and is dark: highlight 140, shadow 20.
        const int brightness = (int(color.r) + int(color.g) + int(color.b)) / 3;
        const bool light = brightness > 127;
        add({255, 255, 255, std::uint8_t(light ? 20 : 140)}, 1.5f, 1.5f + offset);
        add({0, 0, 0, std::uint8_t(light ? 128 : 20)}, -1, -1 + offset);
    }
    // Added last so that it covers the emboss copies and is the entry getText reads.
    add(color, 0, offset);
}

// Changes the look alone and leaves over_ as it was, so a passing touch does not disturb the state
// recorded by isOver.
void Button::showPressed(bool pressed) {
    if (defaultImage) defaultImage->isVisible = !pressed;
    if (overImage) overImage->isVisible = pressed;
}

void Button::isOver(bool pressed) {
    over_ = pressed;
    showPressed(pressed);
}

bool Button::inside(const TouchEvent& event) const {
    // Edges count as inside; the box covers the icon and labels too.
    return contentBounds().contains({event.x, event.y});
}

// Follows one touch from Began to its end, matching later events by touch id. Events of another
// touch change nothing here but are still consumed, because the result starts as true and only a
// callback can alter it.
bool Button::handleTouch(TouchEvent& event) {
    auto keep = shared_from_this();  // a callback may drop the last other reference
    std::optional<bool> result = true;
    if (event.phase == TouchPhase::Began) {
        showPressed(true);
        if (onEvent) {
            result = onEvent(ButtonEvent{"press", this, id});
        } else if (onPress) {
            result = onPress(event);
        }
        // Done after the press callback and whatever it returned, so a press that reports itself
        // as not consumed is still followed to its release.
        if (touches_) touches_->setFocus(this, event.id);
        focus = true;
        touchId_ = event.id;
    } else if (focus && event.id == touchId_) {
        const bool in = inside(event);
        if (event.phase == TouchPhase::Moved) {
            // Sliding off the button shows the released look and sliding back on shows the pressed
            // one; no callback runs for either.
            showPressed(in);
        } else {
            // The look is reset before the release callback, so the callback may set it again.
            showPressed(false);
            // An end outside the box, or a phase other than Ended, skips the callback but still
            // goes through the clean-up below.
            if (event.phase == TouchPhase::Ended && in) {
                if (onEvent) {
                    result = onEvent(ButtonEvent{"release", this, id});
                } else if (onRelease) {
                    result = onRelease(event);
                }
            }
            // The release callback may have handed this touch to another object, so the focus is
            // cleared only if it is still held by this button.
            if (touches_ && touches_->focus(event.id) == this) touches_->setFocus(nullptr, event.id);
            focus = false;
        }
    }
    return result.value_or(false);
}

void Button::describe(nlohmann::json& out) const {
    if (id) out["id"] = *id;
    if (!theTitle.empty()) out["theTitle"] = theTitle;
    out["pressed"] = showsPressed();
    if (!labels.empty()) out["text"] = getText();
}

// --- toggle button ----------------------------------------------------------------------

int ToggleButton::visiblePosition() const {
    if (!icons) return 0;
    // Positions count from 1, which leaves 0 free to mean that no icon is visible.
    for (std::size_t i = 0; i < icons->numChildren(); ++i)
        if (icons->child(i)->isVisible) return int(i) + 1;
    return 0;
}

int ToggleButton::toggle(std::optional<int> position) {
    const int n = icons ? int(icons->numChildren()) : 0;
    if (n == 0) return 0;
    const int current = visiblePosition();
    int next;
    if (position) {
        if (*position < 1 || *position > n) return current;  // no such icon: keep what shows
        next = *position;
    } else {
        // With three icons, 1 leads to 2 and 3 leads to 3 % 3 + 1 = 1. If none is visible, current
        // is 0 and the first icon comes next.
        next = current % n + 1;
    }
    // Setting every icon, not just the old and new ones, restores a single visible icon even if
    // outside code had changed their visibility.
    for (int i = 0; i < n; ++i) icons->child(std::size_t(i))->isVisible = (i + 1 == next);
    return next;
}

void ToggleButton::describe(nlohmann::json& out) const {
    Button::describe(out);
    const int at = visiblePosition();
    out["iconPosition"] = at;
    // The name is the file name given by the factory. A position above 0 also proves that icons is
    // not null.
    if (at > 0) out["icon"] = icons->child(std::size_t(at - 1))->name;
}

// --- badge ------------------------------------------------------------------------------

void Badge::describe(nlohmann::json& out) const {
    out["badge"] = true;
    if (!theTitle.empty()) out["theTitle"] = theTitle;
    // A picture icon fails the cast, so the text entry appears only for badges whose icon is a
    // text object.
    if (auto t = std::dynamic_pointer_cast<engine::Text>(icon)) out["text"] = t->text();
}

// --- label ------------------------------------------------------------------------------

void Label::placeHorizontally() {
    if (!text) return;
    const float w = text->width;
    // The text's x is its centre, hence the half widths. For a box with left 100 and width 200 and
    // a text 40 wide, left gives 120, right gives 280 and centre gives 200. A text wider than the
    // box is not shrunk.
    if (align_ == "left") {
        text->x = box_.left + w / 2;
    } else if (align_ == "right") {
        text->x = box_.left + box_.width - w / 2;
    } else {
        text->x = (2 * box_.left + box_.width) / 2;
    }
}

void Label::setText(const std::optional<std::string>& value) {
    if (!text || !value) return;
    // The new text must be set before placing, because the placement depends on its width. The
    // vertical position from newLabel stays.
    text->setText(*value);
    placeHorizontally();
}

void Label::setTextColor(std::optional<double> r, std::optional<double> g, std::optional<double> b,
                         std::optional<double> a) {
    if (!text) return;
    // Replaces the whole colour: a component left out becomes 255 and does not keep its current
    // value.
    text->setColor(ColorOption{r, g, b, a}.resolve());
}

// --- the kit ----------------------------------------------------------------------------

UiKit::UiKit(engine::Display& display, engine::Transitions& transitions, engine::TouchDispatcher& touches,
             float contentWidth, float contentHeight, std::string imagesDir)
    : display_(&display), transitions_(&transitions), touches_(&touches),
      scale_(interfaceScale(contentWidth, contentHeight)), imagesDir_(std::move(imagesDir)) {
    // A degenerate content area would shrink every control to nothing.
    if (!(scale_ > 0) || !std::isfinite(scale_)) scale_ = 1;
}

std::string UiKit::imagePath(const std::string& name) const {
    if (imagesDir_.empty()) return "images/" + name;
    if (imagesDir_.back() == '/') return imagesDir_ + name;
    return imagesDir_ + "/" + name;
}

template <class T>
std::shared_ptr<T> UiKit::makeButton(ButtonOptions options) const {
    auto b = std::make_shared<T>(display_, touches_, std::move(options));
    // The button owns this closure, so a shared pointer captured in it would keep the button alive
    // for good. Once the button is gone the closure reports the touch as not consumed.
    std::weak_ptr<T> weak = b;
    b->onTouch = [weak](TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->handleTouch(e) : false;
    };
    return b;
}

ButtonPtr UiKit::newButton(ButtonOptions options) const { return makeButton<Button>(std::move(options)); }

ButtonPtr UiKit::createButtomQALT(const std::string& baseName, const IconSource& icon, ButtonCallback onEvent,
                                  bool fit) const {
    ButtonOptions o;
    o.defaultFile = imagePath(baseName + "-off.png");
    o.over = imagePath(baseName + "-on.png");
    o.onEvent = std::move(onEvent);
    // No text is set here; this takes effect if the caller later gives the button a label with
    // setText.
    o.emboss = true;
    auto b = makeButton<Button>(std::move(o));
    // The button's own size, measured before the icon joins it (nothing is scaled yet).
    const engine::Bounds box = b->contentBounds();
    ObjectPtr iconObject;
    if (const auto* file = std::get_if<std::string>(&icon)) {
        auto img = display_->newImage(imagePath(*file));
        img->name = *file;
        iconObject = img;
    } else if (const auto* obj = std::get_if<ObjectPtr>(&icon)) {
        // The caller's own object goes into the button, not a copy: its position is reset below,
        // and its scale is overwritten if it has to be shrunk.
        iconObject = *obj;
    }
    if (iconObject) {
        iconObject->x = 0;
        iconObject->y = 0;
        b->insert(iconObject);
        if (fit) {
            // Shrink in steps of 0.01 from 0.99 until the icon fits; one that fits keeps its size.
            auto tooBig = [&] {
                const engine::Bounds ib = iconObject->contentBounds();
                // a hair of tolerance so an icon that fits exactly is not shrunk by float noise
                constexpr float slack = 1e-4f;
                return ib.width() > box.width() + slack || ib.height() > box.height() + slack;
            };
            // Each pass sets an absolute scale and does not multiply the previous one. An icon 150
            // wide on a background 100 wide is still too big at 0.67 (100.5) and stops at 0.66
            // (99). The step limit ends the search at 0.01.
            for (int step = 0; step < 99 && tooBig(); ++step) {
                const float trial = float(99 - step) / 100.0f;
                iconObject->xScale = trial;
                iconObject->yScale = trial;
            }
        }
    }
    b->xScale = scale_;
    b->yScale = scale_;
    return b;
}

ToggleButtonPtr UiKit::createToggleQALTcomplete(const std::string& baseName, ButtonCallback onEvent,
                                                const std::vector<std::string>& iconFiles,
                                                std::optional<int> selected) const {
    ButtonOptions o;
    o.defaultFile = imagePath(baseName + "-off.png");
    o.over = imagePath(baseName + "-on.png");
    o.onEvent = std::move(onEvent);
    o.emboss = true;
    auto b = makeButton<ToggleButton>(std::move(o));
    b->icons = display_->newGroup();
    const int n = int(iconFiles.size());
    // A missing or out-of-range selection falls back to the first icon, so a non-empty set starts
    // with exactly one visible.
    const int shown = selected && *selected >= 1 && *selected <= n ? *selected : 1;
    for (int i = 0; i < n; ++i) {
        auto img = display_->newImage(imagePath(iconFiles[std::size_t(i)]));
        img->name = iconFiles[std::size_t(i)];
        img->isVisible = (i + 1 == shown);
        b->icons->insert(img);
    }
    b->insert(b->icons);
    b->xScale = scale_;
    b->yScale = scale_;
    return b;
}

BadgePtr UiKit::createFakeButtomQALT(const std::string& pictureFile, const IconSource& icon,
                                     std::optional<double> scaleX, std::optional<double> scaleY) const {
    auto b = std::make_shared<Badge>();
    b->picture = display_->newImage(imagePath(pictureFile));
    b->insert(b->picture);
    if (const auto* file = std::get_if<std::string>(&icon)) {
        auto img = display_->newImage(imagePath(*file));
        img->name = *file;
        b->icon = img;
    } else if (const auto* obj = std::get_if<ObjectPtr>(&icon)) {
        b->icon = *obj;
    } else {
        // an empty text for the caller to fill in later
        engine::TextStyle st;
        st.bold = true;
        st.size = float(kBadgeTextSize) * scale_;
        b->icon = display_->newText("", st);
    }
    // The variant may carry a null object pointer, in which case the badge is left with its
    // picture alone.
    if (b->icon) {
        b->icon->x = 0;
        b->icon->y = 0;
        b->insert(b->icon);
    }
    // Without a usable scaleX the picture keeps its size and scaleY is ignored; scaleX alone
    // applies to both axes.
    if (scaleX && !std::isnan(*scaleX)) {
        const double sy = numberOr(scaleY, *scaleX);
        b->picture->xScale = float(*scaleX) * scale_;
        b->picture->yScale = float(sy) * scale_;
    }
    b->xScale = scale_;
    b->yScale = scale_;
    return b;
}

ListButtonPtr UiKit::createListButtom(const std::string& baseName, const IconSource& icon,
                                      const std::string& subBaseName, std::vector<ListItem> items) const {
    auto list = std::make_shared<ListButton>(*this);
    // The size has to be read before the items are moved away on the next line.
    list->listSize = int(items.size());
    list->subList = std::move(items);
    list->SubButtomBackground = subBaseName;
    // The list owns the main button, which owns the callback, so capturing the list strongly would
    // form a cycle that never frees it.
    std::weak_ptr<ListButton> weak = list;
    list->mainButton = createButtomQALT(baseName, icon, [weak](const ButtonEvent& e) -> std::optional<bool> {
        if (e.phase == "release") {
            if (auto l = weak.lock()) {
                // while closing the list still counts as open: another release closes again
                if (l->currentStatus) {
                    l->turnListOff();
                } else {
                    l->turnListOn();
                }
            }
        }
        return true;
    });
    list->insert(list->mainButton);
    return list;
}

LabelPtr UiKit::newLabel(const LabelOptions& options) const {
    auto label = std::make_shared<Label>();
    // Without bounds the label stays empty, and its setters do nothing.
    if (!options.bounds) return label;
    label->box_ = *options.bounds;
    label->align_ = options.align;
    label->text = display_->newText(options.text, textStyle(options.size, options.font, options.textColor.resolve()));
    label->text->y = label->box_.top + label->text->height / 2;
    label->placeHorizontally();
    label->insert(label->text);
    return label;
}

// --- list button ------------------------------------------------------------------------

std::shared_ptr<engine::Group> ListButton::makeSubButton(const ListItem& item) const {
    // The second icon is tested first, so an item that has one becomes a toggle button even when
    // isNotButtom is set.
    if (item.icon2) {
        auto t = kit_.createToggleQALTcomplete(SubButtomBackground, item.handler, {item.icon1, *item.icon2}, 1);
        t->theTitle = item.title;
        return t;
    }
    if (item.isNotButtom) {
        IconSource icon;
        // An empty name leaves the source unset, which makes the badge factory create a text to
        // fill in instead of loading a picture.
        if (!item.icon1.empty()) icon = item.icon1;
        auto b = kit_.createFakeButtomQALT(item.background, icon, item.scaleX, item.scaleY);
        b->theTitle = item.title;
        return b;
    }
    auto b = kit_.createButtomQALT(SubButtomBackground, item.icon1, item.handler);
    b->theTitle = item.title;
    return b;
}

// Sub-buttons are made anew at each opening, so toggles start again at their first icon. An item
// that must show a remembered state has to set it in onLoading.
void ListButton::turnListOn() {
    if (subGrupo) {
        if (!closing_) return;  // already open
        // Reopened during the closing slide: drop the closing column and open afresh.
        for (const auto& c : subGrupo->children()) kit_.transitions().cancelAll(c.get());
        subGrupo->removeSelf();
        subGrupo.reset();
        closing_ = false;
    }
    // Makes completion callbacks from an earlier close stale, so they cannot count towards or
    // remove the new column.
    ++generation_;
    auto group = kit_.display().newGroup();
    // Both fields are public and may disagree. A smaller listSize shows just the first items, and
    // a larger one cannot read past the end of subList.
    const int count = std::min<int>(listSize, int(subList.size()));
    for (int i = 1; i <= count; ++i) {
        const ListItem& item = subList[std::size_t(i - 1)];
        auto sub = makeSubButton(item);
        if (item.onLoading) item.onLoading(sub);
        sub->x = 0;
        sub->y = 0;
        group->insert(sub);
        engine::TransitionParams slide;
        slide.x = 0;
        // Targets are spaced evenly from the main button: at scale 0.8 the third item stops at 65
        // * 0.8 * 3 = 156.
        slide.y = UiKit::kListStep * kit_.scale() * float(i);
        slide.time = UiKit::kSlideMs;
        slide.easing = engine::easing::outExpo;
        kit_.transitions().to(sub, std::move(slide));
    }
    // When opened from the main button's release event, the touch handler has already reset the
    // look, so the pressed look set here stays while the list is open.
    if (mainButton) mainButton->isOver(true);
    currentStatus = true;
    subGrupo = group;
    insert(group);
    // the column slides out from beneath the main button
    if (mainButton) mainButton->toFront();
}

// May be called again while closing: the slides restart under a new generation with the count back
// at zero. currentStatus stays true until finishClosing.
void ListButton::turnListOff() {
    if (!subGrupo) return;
    closing_ = true;
    const std::uint64_t generation = ++generation_;
    slidesDone_ = 0;
    const auto subs = subGrupo->children();
    // With no sub-buttons there is no slide whose completion could finish the close, so it is
    // finished at once.
    if (subs.empty()) {
        finishClosing(generation);
        return;
    }
    std::weak_ptr<ListButton> weak = std::static_pointer_cast<ListButton>(shared_from_this());
    for (const auto& sub : subs) {
        // A close during a slide (open or close) restarts from where the button is now.
        kit_.transitions().cancelAll(sub.get());
        engine::TransitionParams slide;
        slide.x = 0;
        slide.y = 0;
        slide.time = UiKit::kSlideMs;
        slide.easing = engine::easing::outExpo;
        const int total = int(subs.size());
        // The last slide to complete removes the column, whatever order they end in. The
        // generation check drops completions that belong to a close since restarted or overtaken
        // by a reopening.
        slide.onComplete = [weak, generation, total] {
            auto l = weak.lock();
            if (!l || l->generation_ != generation) return;
            if (++l->slidesDone_ >= total) l->finishClosing(generation);
        };
        kit_.transitions().to(sub, std::move(slide));
    }
}

// The one place where a close takes full effect: the column leaves the display and the main button
// gets its released look back together.
void ListButton::finishClosing(std::uint64_t generation) {
    if (generation != generation_ || !subGrupo) return;
    currentStatus = false;
    closing_ = false;
    subGrupo->removeSelf();
    subGrupo.reset();
    if (mainButton) mainButton->isOver(false);
}

void ListButton::describe(nlohmann::json& out) const {
    out["currentStatus"] = currentStatus;
    // Stays true during the closing slide, since the column still exists; read it together with
    // closing to tell the two states apart.
    out["open"] = subGrupo != nullptr;
    out["closing"] = closing_;
    out["listSize"] = listSize;
}

}  // namespace tilsora
