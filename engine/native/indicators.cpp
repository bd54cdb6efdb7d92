/*
 * Puts two independent waiting signs on a shared layer: a modal one that catches touches, and a
 * plain spinner at a given point. Each exists only while shown: showing builds its objects and
 * inserts them, hiding stops the spinner, removes it from the layer and drops the pointers, which
 * also serve as the visible flags. The layer is held by reference and has to outlive this object,
 * whose destructor still removes from it.
 */
#include "engine/native/indicators.hpp"

namespace engine {

Indicators::Indicators(Group& layer, const WidgetContext& ctx, float contentWidth, float contentHeight)
    : layer_(layer), ctx_(ctx), width_(contentWidth), height_(contentHeight) {}

Indicators::~Indicators() {
    setActivityIndicator(false);
    hideSpinner();
}

void Indicators::setActivityIndicator(bool visible) {
    // Repeated calls change nothing, and the hiding branch below can rely on both pointers being
    // set.
    if (visible == activityIndicatorVisible()) return;
    if (!visible) {
        activitySpinner_->stop();
        activity_->removeSelf();
        activity_.reset();
        activitySpinner_.reset();
        return;
    }
    activity_ = std::make_shared<Group>();
    activity_->name = "activityIndicator";
    // touches are held back on the whole screen, also when the window changes shape
    const Bounds area = screen_.width() > 0 && screen_.height() > 0 ? screen_ : Bounds{0, 0, width_, height_};
    auto sheet = std::make_shared<Rect>(area.width(), area.height());
    sheet->setReferencePoint(ReferencePoint::TopLeft);
    sheet->x = area.xMin;
    sheet->y = area.yMin;
    sheet->pins = PinAll;
    sheet->isVisible = false;
    sheet->isHitTestable = true;
    sheet->onTouch = [](TouchEvent&) { return true; };
    activity_->insert(sheet);
    auto square = std::make_shared<RoundedRect>(80, 80, 12);
    square->x = width_ / 2;
    square->y = height_ / 2;
    square->fill = {0, 0, 0, 160};
    activity_->insert(square);
    activitySpinner_ = Spinner::create(ctx_, 44);
    activitySpinner_->x = width_ / 2;
    activitySpinner_->y = height_ / 2;
    activity_->insert(activitySpinner_);
    activitySpinner_->start();
    layer_.insert(activity_);
}

void Indicators::showSpinner(float x, float y, float size) {
    // A second call replaces the first spinner, so one hideSpinner() is enough however often it
    // was shown.
    hideSpinner();
    busy_ = Spinner::create(ctx_, size);
    busy_->name = "busySpinner";
    busy_->x = x;
    busy_->y = y;
    layer_.insert(busy_);
    busy_->start();
}

void Indicators::hideSpinner() {
    if (!busy_) return;
    busy_->stop();
    busy_->removeSelf();
    busy_.reset();
}

}  // namespace engine
