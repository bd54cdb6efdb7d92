// The opening scene: the splash fades in, the menu is built while it shows, and the logo
// glides to where the menu shows it.
#include <gtest/gtest.h>

#include "catalogue/game-opening.hpp"
#include "tests/catalogue/menu-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

TEST(Opening, SplashFadesInTheMenuIsBuiltBehindItAndTheLogoGlidesIntoPlace) {
    GameRig rig(570, 320);  // start-up has run 100 ms of the opening
    auto& scenes = rig.app->runtime.scenes();
    auto group = rig.app->runtime.stage()->findByName("splashGroup");
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->alpha, 0.f);
    EXPECT_LT(group->alpha, 0.2f);
    EXPECT_FALSE(scenes.isLoaded(kPickPuzzleScene));
    const double fade = rig.until([&] { return group->alpha >= 1.f; });
    EXPECT_NEAR(fade + 100, OpeningScene::kFadeInMs, 30);
    rig.harness->advance(20);
    // built in advance, not shown
    EXPECT_TRUE(scenes.isLoaded(kPickPuzzleScene));
    EXPECT_EQ(scenes.currentName(), kOpeningSceneName);
    auto logo = rig.app->runtime.stage()->findByName("splashLogo");
    ASSERT_NE(logo, nullptr);
    const double leavingFrom = rig.until([&] {
        auto* o = dynamic_cast<OpeningScene*>(scenes.find(kOpeningSceneName));
        return o && o->leaving();
    });
    EXPECT_LE(leavingFrom, 210);
    const double took = rig.until([&] { return scenes.currentName() == kPickPuzzleScene; });
    EXPECT_NEAR(took, OpeningScene::kLeavingMs, 30);
    // the glide ends exactly on the menu's own logo
    auto menuLogo = rig.app->runtime.stage()->findByName("menuLogo");
    ASSERT_NE(menuLogo, nullptr);
    EXPECT_FLOAT_EQ(logo->x, menuLogo->x);
    EXPECT_FLOAT_EQ(logo->y, menuLogo->y);
    EXPECT_FLOAT_EQ(logo->xScale, menuLogo->xScale);
    rig.harness->advance(100);
    EXPECT_FALSE(scenes.isLoaded(kOpeningSceneName));
    // nothing was written on the way
    EXPECT_EQ(rig.app->settings->get("downloadables"), nlohmann::json::object());
}
