#pragma once
// A busy spinner: spokes of fading alpha that turn while started.
#include <memory>

#include "engine/widget/widget-context.hpp"

namespace engine {

class Spinner : public Group {
public:
    static std::shared_ptr<Spinner> create(const WidgetContext& ctx, float size = 50, Color color = {255, 255, 255, 255});
    explicit Spinner(const WidgetContext& ctx) : ctx_(ctx) {}
    ~Spinner() override;

    void start();
    void stop();
    bool isSpinning() const { return listener_ != 0; }
    void describe(nlohmann::json& out) const override;

private:
    WidgetContext ctx_;
    FrameListeners::Id listener_ = 0;
    double startedAt_ = 0;
};

}  // namespace engine
