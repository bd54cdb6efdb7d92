#pragma once
// After an unfinished bundle download, fetches the category's pictures that are still
// missing, with a bar that fills as they arrive, then leads back to the picker on the
// category, or to the menu when none of its pictures could be had.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/scene.hpp"
#include "engine/widget/progress-bar.hpp"

namespace tilsora {

struct App;

inline constexpr const char* kPickDownloadSceneName = "game-pickPuzzle-download";

class PickDownloadScene : public engine::Scene {
public:
    explicit PickDownloadScene(App& app) : app_(app) {}
    ~PickDownloadScene() override;

    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    int missing() const { return missing_; }
    int arrived() const { return ended_; }

private:
    struct Alive {};
    void fetch();
    void finish();
    void leave(const std::string& scene, engine::SceneParams params);
    void stopListening();

    App& app_;
    std::string category_;
    nlohmann::json bundle_;
    int missing_ = 0, ended_ = 0;
    bool finished_ = false;
    std::shared_ptr<engine::ProgressBar> bar_;
    engine::ObjectPtr text_;
    std::uint64_t keyListener_ = 0;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace tilsora
