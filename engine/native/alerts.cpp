/*
 * Builds modal message panels out of display objects, keeps them in a list with the newest last,
 * and reports the chosen button through a callback. show() builds a group, inserts it into the
 * layer and records it; a button touch, answer(), cancel() and the back key all end in close(),
 * which takes the alert out before calling back. Buttons count from 1, and 0 stands for a cancel.
 * An alert whose owner has gone is removed by dropOrphans() without its callback being run.
 */
#include "engine/native/alerts.hpp"

#include <algorithm>

namespace engine {

namespace {

// Text size for layout; without fonts a rough estimate keeps the panel sensible.
Vec2 measure(const std::shared_ptr<const TextMetrics>& metrics, const std::string& text, const TextStyle& style) {
    if (metrics) return metrics->measure(text, style);
    // Counts bytes, not characters, at 0.55 of the text size each. 100 bytes at size 15 make 825;
    // with a wrap width of 348 that is 3 lines, so the result is 348 by 56.25.
    float w = float(text.size()) * style.size * 0.55f, lines = 1;
    if (style.wrapWidth > 0 && w > style.wrapWidth) {
        lines = std::ceil(w / style.wrapWidth);
        w = style.wrapWidth;
    }
    return {w, lines * style.size * 1.25f};
}

const Color kPanel{245, 245, 247, 245}, kTitle{20, 20, 20, 255}, kMessage{50, 50, 55, 255};
const Color kButton{228, 228, 234, 255}, kButtonDown{200, 200, 210, 255}, kButtonText{0, 98, 215, 255};

}  // namespace

Alerts::Alerts(Group& layer, std::shared_ptr<const TextMetrics> metrics, float contentWidth, float contentHeight)
    : layer_(layer), metrics_(std::move(metrics)), width_(contentWidth), height_(contentHeight) {}

Alerts::~Alerts() {
    // Takes the panels off the layer; the callbacks of alerts still open are not run.
    for (auto& a : alerts_) a.group->removeSelf();
}

int Alerts::show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                 AlertCallback callback, Owner owner, int backButton) {
    if (ownerGone(owner)) return 0;  // asked for by something already gone
    dropOrphans();
    // build() relies on at least one button: it divides by the count and computes n - 1 unsigned.
    if (buttons.empty()) buttons.push_back("OK");
    Shown s;
    s.owner = std::move(owner);
    s.info = {nextId_++, title, message, std::move(buttons)};
    // A number that fits no button is ignored, and backButton keeps its default.
    if (backButton >= 1 && backButton <= int(s.info.buttons.size())) s.info.backButton = backButton;
    s.callback = std::move(callback);
    s.group = build(s.info);
    layer_.insert(s.group);
    alerts_.push_back(std::move(s));
    // s has been moved from, so the id is read from the list.
    return alerts_.back().info.id;
}

GroupPtr Alerts::build(const AlertInfo& info) {
    auto g = std::make_shared<Group>();
    g->name = "alert";

    // the whole screen is dimmed, and stays so when the window changes shape
    const Bounds area = screen_.width() > 0 && screen_.height() > 0 ? screen_ : Bounds{0, 0, width_, height_};
    auto dim = std::make_shared<Rect>(area.width(), area.height());
    dim->setReferencePoint(ReferencePoint::TopLeft);
    dim->x = area.xMin;
    dim->y = area.yMin;
    dim->pins = PinAll;
    dim->fill = {0, 0, 0, 110};
    dim->name = "alertDim";
    dim->onTouch = [](TouchEvent&) { return true; };  // everything under the alert is blocked
    g->insert(dim);

    const float panelW = std::min(width_ * 0.8f, 380.0f), pad = 16, buttonH = 40, gap = 8;
    const TextStyle titleStyle{"", true, 18, kTitle, panelW - 2 * pad, TextAlign::Center};
    const TextStyle messageStyle{"", false, 15, kMessage, panelW - 2 * pad, TextAlign::Center};
    const TextStyle buttonStyle{"", false, 17, kButtonText, 0, TextAlign::Center};
    const Vec2 titleSize = measure(metrics_, info.title, titleStyle);
    const Vec2 messageSize = info.message.empty() ? Vec2{0, 0} : measure(metrics_, info.message, messageStyle);
    const std::size_t n = info.buttons.size();
    const bool row = n <= 2;  // more than two buttons stack, one per line
    const float buttonsH = row ? buttonH : float(n) * buttonH + float(n - 1) * gap;
    // Without fonts, a one-line title (22.5), a three-line message (56.25) and one row of buttons
    // give 16 + 22.5 + 8 + 56.25 + 16 + 40 + 16 = 174.75. An empty message drops out together with
    // its gap.
    const float panelH =
        std::min(height_ * 0.95f, pad + titleSize.y + (messageSize.y > 0 ? gap + messageSize.y : 0) + 2 * gap + buttonsH + pad);

    const float cx = width_ / 2, top = height_ / 2 - panelH / 2;
    auto panel = std::make_shared<RoundedRect>(panelW, panelH, 12);
    panel->x = cx;
    panel->y = height_ / 2;
    panel->fill = kPanel;
    panel->name = "alertPanel";
    g->insert(panel);

    // Title and message hang from their top edge, centred on the panel.
    auto addText = [&](const std::string& text, const TextStyle& style, float atY, const char* name) {
        auto t = std::make_shared<Text>(text, style, metrics_);
        t->setReferencePoint(ReferencePoint::TopCenter);
        t->x = cx;
        t->y = atY;
        t->name = name;
        g->insert(t);
    };
    addText(info.title, titleStyle, top + pad, "alertTitle");
    if (messageSize.y > 0) addText(info.message, messageStyle, top + pad + titleSize.y + gap, "alertMessage");
    const float buttonsTop = top + panelH - pad - buttonsH;
    const float bw = row ? (panelW - 2 * pad - float(n - 1) * gap) / float(n) : panelW - 2 * pad;
    std::weak_ptr<int> alive = alive_;
    for (std::size_t i = 0; i < n; ++i) {
        auto b = std::make_shared<RoundedRect>(bw, buttonH, 8);
        b->fill = kButton;
        // x and y are the button's centre. With width_ 320 the panel is 256 wide and two buttons
        // are 108 each, centred at 102 and 218, which leaves the 16 of padding on both sides.
        b->x = row ? cx - panelW / 2 + pad + bw / 2 + float(i) * (bw + gap) : cx;
        b->y = (row ? buttonsTop : buttonsTop + float(i) * (buttonH + gap)) + buttonH / 2;
        b->name = "alertButton" + std::to_string(i + 1);
        auto label = std::make_shared<Text>(info.buttons[i], buttonStyle, metrics_);
        label->x = b->x;
        label->y = b->y;
        const int id = info.id, index = int(i) + 1;
        auto pressed = std::make_shared<bool>(false);
        RoundedRect* raw = b.get();
        // The closure can outlive this object, so it checks alive before using this. It holds the
        // button as a raw pointer because the button owns the closure, and a shared one would keep
        // both alive for good. pressed sits behind a pointer so that the closure, whose captures
        // are const, can change it.
        b->onTouch = [this, alive, id, index, pressed, raw](TouchEvent& e) {
            if (alive.expired()) return true;
            if (e.phase == TouchPhase::Began) {
                *pressed = true;
                raw->fill = kButtonDown;
            } else if (e.phase == TouchPhase::Ended && *pressed) {
                // This takes the button's group off the layer and runs the callback, so nothing
                // captured is used afterwards.
                close(id, index);
            } else if (e.phase == TouchPhase::Cancelled) {
                *pressed = false;
                raw->fill = kButton;
            }
            return true;
        };
        g->insert(b);
        g->insert(label);
    }
    // A touch that went down on a button and lifts elsewhere lets the button go.
    dim->onTouch = [g = std::weak_ptr<Group>(g)](TouchEvent& e) {
        // The group is captured weakly because it owns the dimming rect that holds this closure.
        // The cast below depends on the name prefix: only the RoundedRect buttons may carry it.
        if (e.phase == TouchPhase::Ended)
            if (auto group = g.lock())
                for (const auto& c : group->children())
                    if (c->name.rfind("alertButton", 0) == 0) static_cast<RoundedRect&>(*c).fill = kButton;
        return true;
    };
    return g;
}

int Alerts::dropOrphans() {
    int dropped = 0;
    for (auto it = alerts_.begin(); it != alerts_.end();) {
        if (ownerGone(it->owner)) {
            it->group->removeSelf();
            it = alerts_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

bool Alerts::any() const {
    // A const method cannot remove orphans, so they are passed over here, as in pending().
    return std::any_of(alerts_.begin(), alerts_.end(), [](const Shown& s) { return !ownerGone(s.owner); });
}

bool Alerts::close(int alertId, int buttonIndex) {
    dropOrphans();
    auto it = std::find_if(alerts_.begin(), alerts_.end(), [&](const Shown& s) { return s.info.id == alertId; });
    if (it == alerts_.end()) return false;
    // 0 is let through for cancel(). A number that fits no button leaves the alert open.
    if (buttonIndex < 0 || buttonIndex > int(it->info.buttons.size())) return false;
    // Moved out first, because erase() destroys the entry while its group and callback are still
    // needed.
    Shown s = std::move(*it);
    alerts_.erase(it);
    s.group->removeSelf();
    // The alert is gone before its callback runs: the callback may show the next one.
    if (s.callback) s.callback(buttonIndex);
    return true;
}

bool Alerts::answer(int buttonIndex) {
    dropOrphans();
    if (alerts_.empty() || buttonIndex < 1) return false;
    return close(alerts_.back().info.id, buttonIndex);
}

// 0 is refused here, so an answer cannot turn into a cancel.
bool Alerts::answer(int alertId, int buttonIndex) { return buttonIndex >= 1 && close(alertId, buttonIndex); }

bool Alerts::cancel(int alertId) { return close(alertId, 0); }

bool Alerts::key(const std::string& keyName) {
    // Only the newest alert is asked: if it has no back button the key stays unhandled, even when
    // an older alert has one.
    if (alerts_.empty() || keyName != "back" || alerts_.back().info.backButton < 1) return false;
    return close(alerts_.back().info.id, alerts_.back().info.backButton);
}

std::vector<AlertInfo> Alerts::pending() const {
    std::vector<AlertInfo> out;
    for (const auto& a : alerts_)
        if (!ownerGone(a.owner)) out.push_back(a.info);
    return out;
}

}  // namespace engine
