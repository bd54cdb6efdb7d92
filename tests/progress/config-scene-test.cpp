// The settings scene through the started game: lock states and the missing-stars message,
// a change of language that comes back at the same place in the list, a drag that starts
// on a language name, and the choices stored at once.
#include <gtest/gtest.h>

#include "i18n/library-translator.hpp"
#include "progress/game-config.hpp"
#include "progress/library-money.hpp"
#include "scene-app-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

namespace {

constexpr int kEasy = 1, kMediumHard = 5, kHard = 3, kImpossible = 4;

struct ConfigRig : SceneAppRig {
    using SceneAppRig::SceneAppRig;
    ConfigScene* open() {
        SceneAppRig::open(kConfigSceneName);
        return scene<ConfigScene>(kConfigSceneName);
    }
    // Turns the wheel over the list until the object's centre is well inside the screen.
    void bringIntoView(ConfigScene& cfg, const engine::DisplayObject& o) {
        for (int i = 0; i < 60 && centre(o).y > 280; ++i) harness->wheel(285, 200, -1);
        for (int i = 0; i < 60 && centre(o).y < 70; ++i) harness->wheel(285, 200, 1);
        ASSERT_TRUE(cfg.list()->insideClips(centre(o)));
    }
    json setting(const char* key) { return app->settings->get("settings", key); }
};

}  // namespace

TEST(ConfigScene, LockedLevelsShowTheStarsMissingOnTheHighestUnlockedOne) {
    ConfigRig r;
    r.app->settings->set("starSum", "diff5", 7);
    ConfigScene* cfg = r.open();
    ASSERT_NE(cfg, nullptr);
    // a new player: Easy, Medium and Medium-hard open, Medium-hard chosen
    for (int id : {kEasy, 2, kMediumHard}) EXPECT_EQ(cfg->lockText(id)->text(), r.text("Tutorial_difficultyUnlocked")) << id;
    for (int id : {kHard, kImpossible}) EXPECT_EQ(cfg->lockText(id)->text(), r.text("Tutorial_difficultyLocked")) << id;
    EXPECT_FLOAT_EQ(cfg->levelIcon(kMediumHard)->alpha, 1);

    // Hard and Impossible both wait on the 10 stars of Medium-hard: 3 more
    const std::string message = r.text("Tutorial_difficultyMissing1") + "3" + r.text("Tutorial_difficultyMissing2");
    for (int id : {kHard, kImpossible}) {
        r.bringIntoView(*cfg, *cfg->levelIcon(id));
        r.tap(*cfg->levelIcon(id));
        const auto alerts = r.harness->pendingAlerts();
        ASSERT_EQ(alerts.size(), 1u) << id;
        EXPECT_EQ(alerts[0].title, "Tilsora");
        EXPECT_EQ(alerts[0].message, message);
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"Ok"});
        r.harness->answer(1);
        EXPECT_EQ(r.setting("difficulty"), kMediumHard) << id;
        EXPECT_FLOAT_EQ(cfg->levelIcon(id)->alpha, 0.3f) << id;
    }
    // an open level is chosen at once
    r.bringIntoView(*cfg, *cfg->levelIcon(kEasy));
    r.tap(*cfg->levelIcon(kEasy));
    EXPECT_TRUE(r.harness->pendingAlerts().empty());
    EXPECT_EQ(r.setting("difficulty"), kEasy);
    EXPECT_FLOAT_EQ(cfg->levelIcon(kEasy)->alpha, 1);
    EXPECT_FLOAT_EQ(cfg->levelIcon(kMediumHard)->alpha, 0.3f);

    // with the last level open, nothing is locked and every level can be chosen
    r.SceneAppRig::open("game-pickPuzzle");
    r.scenes().removeScene(kConfigSceneName);
    r.app->settings->set("settings", "currentDifficultyLevel", kImpossible);
    cfg = r.open();
    ASSERT_NE(cfg, nullptr);
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(cfg->lockText(id)->text(), r.text("Tutorial_difficultyUnlocked")) << id;
    r.bringIntoView(*cfg, *cfg->levelIcon(kImpossible));
    r.tap(*cfg->levelIcon(kImpossible));
    EXPECT_TRUE(r.harness->pendingAlerts().empty());
    EXPECT_EQ(r.setting("difficulty"), kImpossible);
}

TEST(ConfigScene, ALanguageChangeRebuildsTheSceneAtTheSameScrollPosition) {
    // another language, and the one already in force, which is stored and rebuilt all the same
    const struct {
        int number;
        const char* name;
    } cases[] = {{6, "Deutsch"}, {1, "English"}};
    for (const auto& c : cases) {
        ConfigRig r;
        ConfigScene* cfg = r.open();
        ASSERT_NE(cfg, nullptr);
        r.bringIntoView(*cfg, *cfg->languageName(c.number));
        const float y = cfg->list()->scrollY();
        ASSERT_LT(y, -50) << c.name;  // the languages lie below the first screen
        const std::weak_ptr<engine::ScrollView> before = cfg->list();
        r.tap(*cfg->languageName(c.number));
        r.harness->advance(700);
        r.harness->input().settleScenes();
        r.harness->advance(50);

        cfg = r.scene<ConfigScene>(kConfigSceneName);
        ASSERT_NE(cfg, nullptr) << c.name;
        EXPECT_EQ(r.scenes().currentName(), kConfigSceneName);
        EXPECT_TRUE(before.expired()) << c.name << ": the scene was built anew";
        EXPECT_FLOAT_EQ(cfg->list()->scrollY(), y) << c.name;
        EXPECT_EQ(r.setting("language"), c.number);
        EXPECT_EQ(r.events("change language"), (std::vector<json>{json{{"lang", c.name}}}));
        // the new texts: the list's language, its title and the item list
        EXPECT_FLOAT_EQ(cfg->languageName(c.number)->alpha, 1);
        auto title = std::static_pointer_cast<engine::Text>(cfg->view().findByName("title"));
        EXPECT_EQ(title->text(), c.number == 6 ? "Einstellungen" : "Settings");
        EXPECT_EQ(r.app->credit->ProductList.items().at(0).title, r.text("CheatItems_spot_title"));
    }
}

TEST(ConfigScene, ADragThatStartsOnALanguageNameScrollsAndChangesNothing) {
    ConfigRig r;
    ConfigScene* cfg = r.open();
    ASSERT_NE(cfg, nullptr);
    auto french = cfg->languageName(4);
    r.bringIntoView(*cfg, *french);
    const float y = cfg->list()->scrollY();
    const std::weak_ptr<engine::ScrollView> list = cfg->list();
    const engine::Vec2 c = ConfigRig::centre(*french);
    r.harness->drag(c.x, c.y, c.x, c.y - 60, 6);  // ends on the next name up
    r.harness->advance(1500);
    EXPECT_LT(cfg->list()->scrollY(), y - 30);
    EXPECT_EQ(r.setting("language"), 1);
    EXPECT_TRUE(r.events("change language").empty());
    EXPECT_FALSE(list.expired());
    EXPECT_EQ(r.scenes().currentName(), kConfigSceneName);
    EXPECT_FLOAT_EQ(french->alpha, 0.5f);
}

TEST(ConfigScene, SoundAndMenuPicturesAreStoredAtOnceAndBothWaysBackLeadToTheMenu) {
    ConfigRig r;
    ConfigScene* cfg = r.open();
    ASSERT_NE(cfg, nullptr);
    engine::Group& view = cfg->view();
    auto on = view.findByName("soundOn"), off = view.findByName("soundOff");
    EXPECT_FLOAT_EQ(on->alpha, 1);  // never written: counts as on
    EXPECT_FLOAT_EQ(off->alpha, 0.3f);
    r.tap(*off);
    EXPECT_EQ(r.setting("sound"), false);
    EXPECT_FLOAT_EQ(off->alpha, 1);
    EXPECT_FLOAT_EQ(on->alpha, 0.3f);
    r.tap(*on);
    EXPECT_EQ(r.setting("sound"), true);
    EXPECT_FLOAT_EQ(on->alpha, 1);
    EXPECT_FLOAT_EQ(off->alpha, 0.5f);

    auto fixed = view.findByName("randomFixed"), alternating = view.findByName("randomAlternating");
    r.bringIntoView(*cfg, *alternating);
    r.tap(*alternating);
    r.tap(*fixed);
    EXPECT_EQ(r.setting("isRandomPickPuzzle"), 0);
    EXPECT_EQ(r.events("thumnails"), (std::vector<json>{{{"mode", "alternating"}}, {{"mode", "fixed"}}}));
    EXPECT_FLOAT_EQ(fixed->alpha, 1);
    EXPECT_FLOAT_EQ(alternating->alpha, 0.5f);

    r.harness->key("back");
    r.harness->input().settleScenes();
    EXPECT_EQ(r.scenes().currentName(), "game-pickPuzzle");
    r.scenes().removeScene(kConfigSceneName);
    cfg = r.open();
    ASSERT_NE(cfg, nullptr);
    r.tap(*cfg->backButton());
    r.harness->input().settleScenes();
    EXPECT_EQ(r.scenes().currentName(), "game-pickPuzzle");
}

// The size of each level reads with its word for pieces in lower case, but German writes its
// nouns with a capital.
TEST(ConfigScene, TheLevelSizesWordIsLowerCaseButKeepsItsCapitalInGerman) {
    const struct {
        const char* language;
        const char* easy;
    } cases[] = {{"en", "5x4(20 pieces)"}, {"de", "5x4(20 Teile)"}, {"fr", "5x4(20 pièces)"}, {"ru", "5x4(20 деталей)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ConfigRig rig(c.language);
        ASSERT_NE(rig.open(), nullptr);
        auto size = std::dynamic_pointer_cast<engine::Text>(rig.harness->find("size-" + std::to_string(kEasy)));
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->text(), c.easy);
    }
}
