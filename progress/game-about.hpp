#pragma once
// The about scene: the maker's logo and by-line, three lines of game information and the
// credits of every picture the player can play (the built-in ones and those of every
// downloaded bundle, sorted by picture key), all in one scrolling area under a back
// button that stays in place.
//
// The game's site and contact address come from "game-info.ini" and the built-in credits
// from "credits.json", both shipped in the resources directory.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/runtime-listeners.hpp"
#include "engine/scene/scene.hpp"
#include "engine/widget/scroll-view.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

struct App;

inline constexpr const char* kAboutSceneName = "game-about";

struct CreditEntry {
    std::string key;    // the picture's file name without extension, or "Icon Photo"
    std::string title;
    std::optional<std::string> author;
};

// The built-in entries (a list of {key, title, author}) and those of every downloaded
// bundle ("downloadCredits": one list of {title, description} per download, its first five
// taken; a description is cut at its first " by " into title and author), sorted by key
// as text, byte by byte. Records that are not of that form are left out.
std::vector<CreditEntry> collectCredits(const nlohmann::json& builtIn, const nlohmann::json& downloads);
// "key: title", with " by author" when there is one.
std::string creditLine(const CreditEntry& entry);

class AboutScene : public engine::Scene {
public:
    explicit AboutScene(App& app) : app_(app) {}
    ~AboutScene() override;

    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    void back();

    const std::shared_ptr<engine::ScrollView>& list() const { return list_; }
    const ButtonPtr& backButton() const { return back_; }
    // The texts shown, in order: the three information lines, then one per credit.
    const std::vector<std::shared_ptr<engine::Text>>& infoLines() const { return info_; }
    const std::vector<std::shared_ptr<engine::Text>>& creditLines() const { return credits_; }

private:
    bool onKey(const engine::KeyEvent& key);
    void removeListener();
    nlohmann::json readBuiltInCredits() const;

    App& app_;
    bool onShow_ = false;
    std::shared_ptr<engine::ScrollView> list_;
    std::vector<std::shared_ptr<engine::Text>> info_, credits_;
    ButtonPtr back_;
    engine::RuntimeListeners::Id keyListener_ = 0;
};

}  // namespace tilsora
