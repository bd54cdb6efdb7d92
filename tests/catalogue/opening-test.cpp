// The opening scene: the splash fades in, the menu is built while it shows, and the logo
// glides to where the menu shows it.
#include <gtest/gtest.h>

#include "catalogue/game-opening.hpp"
#include "engine/render/sdl-renderer.hpp"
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
    // built in advance, not shown, and its pictures not decoded beside the splash's
    EXPECT_TRUE(scenes.isLoaded(kPickPuzzleScene));
    EXPECT_EQ(scenes.currentName(), kOpeningSceneName);
    auto* renderer = dynamic_cast<engine::SdlRenderer*>(rig.app->runtime.renderer());
    ASSERT_NE(renderer, nullptr);
    const int decodingBehind = renderer->decodesAhead();
    auto background = rig.app->runtime.stage()->findByName("splash");
    ASSERT_NE(background, nullptr);
    auto splashTextures = [&] {
        return renderer->textureCountWith("images/init.png") + renderer->textureCountWith("images/init@2x.png");
    };
    EXPECT_EQ(splashTextures(), 1);
    auto logo = rig.app->runtime.stage()->findByName("splashLogo");
    ASSERT_NE(logo, nullptr);
    const double leavingFrom = rig.until([&] {
        auto* o = dynamic_cast<OpeningScene*>(scenes.find(kOpeningSceneName));
        return o && o->leaving();
    });
    EXPECT_LE(leavingFrom, 210);
    // slid off the screen, the background is hidden and its picture let go; the menu's
    // pictures decode meanwhile, and the logo has not arrived yet
    const double slid = rig.until([&] { return !background->isVisible; });
    EXPECT_GE(background->contentBounds().xMin, rig.app->globals.RIGHT_X);
    rig.harness->advance(OpeningScene::kSlidOffPollMs + 20);
    EXPECT_EQ(splashTextures(), 0);
    EXPECT_GT(renderer->decodesAhead(), decodingBehind);
    EXPECT_EQ(scenes.currentName(), kOpeningSceneName);
    const double took = rig.until([&] { return scenes.currentName() == kPickPuzzleScene; });
    EXPECT_NEAR(slid + OpeningScene::kSlidOffPollMs + 20 + took, OpeningScene::kLeavingMs, 30);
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
