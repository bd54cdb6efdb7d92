/*
 * Builds a ring of twelve fading bars and turns it in whole spoke steps from a frame listener,
 * whose nonzero id doubles as the spinning flag.
 */
#include "engine/widget/spinner.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

std::shared_ptr<Spinner> Spinner::create(const WidgetContext& ctx, float size, Color color) {
    auto s = std::make_shared<Spinner>(ctx);
    s->name = "spinner";
    const int spokes = 12;
    const float len = size * 0.28f, thick = std::max(2.0f, size * 0.09f);
    for (int i = 0; i < spokes; ++i) {
        auto spoke = std::make_shared<RoundedRect>(thick, len, thick / 2);
        Color c = color;
        // Alpha climbs linearly from a quarter to full: for 255, spoke 0 gets 63 and spoke 11 gets
        // 255.
        c.a = std::uint8_t(color.a * (0.25f + 0.75f * float(i) / float(spokes - 1)));
        spoke->fill = c;
        const float deg = 360.0f * float(i) / float(spokes);
        const double r = deg * M_PI / 180.0;
        const float dist = size / 2 - len / 2;
        spoke->x = float(std::sin(r)) * dist;
        spoke->y = -float(std::cos(r)) * dist;
        spoke->rotation = deg;
        s->insert(spoke);
    }
    return s;
}

Spinner::~Spinner() { stop(); }

void Spinner::start() {
    if (listener_) return;
    startedAt_ = ctx_.clock.now();
    // Steps of one spoke, twelve a second: the look of a platform spinner.
    auto self = std::weak_ptr<Spinner>(std::static_pointer_cast<Spinner>(shared_from_this()));
    // The weak capture keeps the listener from owning the spinner, so the destructor can still run
    // and unregister it.
    listener_ = ctx_.frames.add([self](double now) {
        // The angle comes from elapsed time, so dropped frames don't slow it: 200 ms gives
        // floor(2.41) = 2 steps, 60 degrees.
        if (auto s = self.lock()) s->rotation = float(std::fmod(std::floor((now - s->startedAt_) / 83.0) * 30.0, 360.0));
    });
}

void Spinner::stop() {
    if (!listener_) return;
    ctx_.frames.remove(listener_);
    listener_ = 0;
}

void Spinner::describe(nlohmann::json& out) const {
    out["widget"] = "spinner";
    out["spinning"] = isSpinning();
}

}  // namespace engine
