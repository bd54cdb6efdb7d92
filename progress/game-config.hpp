#pragma once
// The settings scene: sound on or off, the level among the unlocked ones, the language and
// how the menu picks each category's picture, in one scrolling list under a title bar.
// Every choice is stored at once in the "settings" group; there is nothing to confirm.
//
// Parameter: "yScroll" (optional), the list's scroll position to show at once, which is
// how a change of language brings the player back to the same part of the list.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/runtime-listeners.hpp"
#include "engine/scene/scene.hpp"
#include "engine/widget/scroll-view.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

struct App;

inline constexpr const char* kConfigSceneName = "game-config";

class ConfigScene : public engine::Scene {
public:
    explicit ConfigScene(App& app) : app_(app) {}
    ~ConfigScene() override;

    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    // What a touch that ends on an item does.
    void chooseSound(bool on);
    void chooseLevel(int levelId);
    void chooseLanguage(int number);
    void chooseRandom(int value);
    void back();

    const std::shared_ptr<engine::ScrollView>& list() const { return list_; }
    // The item objects, by what they choose (level ids and language numbers from 1).
    engine::ObjectPtr levelIcon(int levelId) const;
    std::shared_ptr<engine::Text> lockText(int levelId) const;
    std::shared_ptr<engine::Text> languageName(int number) const;
    const ButtonPtr& backButton() const { return back_; }

private:
    struct Item {
        int value = 0;
        engine::ObjectPtr object;
    };
    // An item of the list: a touch that ends on it chooses it; one that moves more than a
    // few units first is a scroll, and is handed to the list.
    void makeChoosable(const engine::ObjectPtr& item, std::function<void()> choose);
    // A level or sound button: the button picture with its icon on top.
    engine::GroupPtr iconButton(const std::string& icon) const;
    float buildSound(engine::Group& into, float top);
    float buildLevels(engine::Group& into, float top);
    float buildLanguages(engine::Group& into, float top);
    float buildRandom(engine::Group& into, float top);
    float sectionHeader(engine::Group& into, float top, const std::string& key);
    std::shared_ptr<engine::Text> text(const std::string& s, float size, engine::Color color, bool bold = false) const;
    std::string tr(const std::string& key) const;
    int topLevelId() const;
    bool onKey(const engine::KeyEvent& key);
    void removeListener();

    App& app_;
    float W_ = 0, H_ = 0, s_ = 1, listWidth_ = 0;
    bool onShow_ = false;
    std::shared_ptr<engine::ScrollView> list_;
    std::vector<Item> sound_, levels_, languages_, random_;
    std::vector<Item> lockTexts_;
    ButtonPtr back_;
    engine::RuntimeListeners::Id keyListener_ = 0;
};

}  // namespace tilsora
