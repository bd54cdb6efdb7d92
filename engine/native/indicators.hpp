#pragma once
// The activity indicator (a spinner on a dark square in the middle of the screen, touches
// blocked while it shows) and the busy spinner (a spinner of a given size at a point).
// Both are drawn on the top layer, above every scene.
#include <memory>

#include "engine/widget/spinner.hpp"

namespace engine {

class Indicators {
public:
    Indicators(Group& layer, const WidgetContext& ctx, float contentWidth, float contentHeight);
    ~Indicators();
    // The screen (content units): what blocks and dims the scenes covers all of it.
    void setScreen(const Bounds& screen) { screen_ = screen; }
    Indicators(const Indicators&) = delete;
    Indicators& operator=(const Indicators&) = delete;

    void setActivityIndicator(bool visible);
    bool activityIndicatorVisible() const { return activity_ != nullptr; }

    void showSpinner(float x, float y, float size = 50);
    void hideSpinner();
    bool spinnerVisible() const { return busy_ != nullptr; }

private:
    Group& layer_;
    WidgetContext ctx_;
    float width_, height_;
    Bounds screen_{0, 0, 0, 0};  // none given: the content area
    GroupPtr activity_;
    std::shared_ptr<Spinner> activitySpinner_, busy_;
};

}  // namespace engine
