#pragma once
// A plain end-of-game overlay until the full one lands: a dimmed panel with the total;
// a tap plays the same picture again.
#include "engine/scene/scene.hpp"

namespace tilsora {

struct App;

class EndScorePlaceholder : public engine::Scene {
public:
    explicit EndScorePlaceholder(App& app) : app_(app) {}
    void create(engine::Group& view, const engine::SceneParams& params) override;
    void describe(nlohmann::json& out) const override;

private:
    App& app_;
    int total_ = 0;
    nlohmann::json replay_, result_;
};

}  // namespace tilsora
