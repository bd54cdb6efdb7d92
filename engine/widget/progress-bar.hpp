#pragma once
// A horizontal bar that fills from the left as progress goes from 0 to 1.
#include <memory>

#include "engine/display/display-object.hpp"

namespace engine {

struct ProgressBarOptions {
    float width = 200, height = 10;
    Color back{40, 40, 40, 200}, fill{90, 170, 255, 255};
};

class ProgressBar : public Group {
public:
    static std::shared_ptr<ProgressBar> create(ProgressBarOptions options = {});
    void setProgress(float progress);  // clamped to 0..1
    float progress() const { return progress_; }
    void describe(nlohmann::json& out) const override;

private:
    ProgressBarOptions options_;
    std::shared_ptr<Rect> fill_;
    float progress_ = 0;
};

}  // namespace engine
