/*
 * Builds a bar from two rectangles, a full-width back and a fill whose width alone follows the
 * progress; bars must come from create(), since setProgress() writes to the fill made there.
 */
#include "engine/widget/progress-bar.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

std::shared_ptr<ProgressBar> ProgressBar::create(ProgressBarOptions options) {
    auto bar = std::make_shared<ProgressBar>();
    bar->options_ = options;
    bar->name = "progressBar";
    auto back = std::make_shared<Rect>(options.width, options.height);
    back->fill = options.back;
    bar->insert(back);
    // The fill grows from the bar's left edge: anchored at its own left side.
    bar->fill_ = std::make_shared<Rect>(0, options.height);
    bar->fill_->setReferencePoint(ReferencePoint::CenterLeft);
    bar->fill_->x = -options.width / 2;
    bar->fill_->fill = options.fill;
    bar->insert(bar->fill_);
    return bar;
}

void ProgressBar::setProgress(float progress) {
    // NaN is caught first because clamp would let it through. With a width of 200, 0.25 gives a
    // fill of 50 and 1.7 the full 200.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0f, 1.0f);
    fill_->width = options_.width * progress_;
}

void ProgressBar::describe(nlohmann::json& out) const {
    out["widget"] = "progressBar";
    out["progress"] = progress_;
}

}  // namespace engine
