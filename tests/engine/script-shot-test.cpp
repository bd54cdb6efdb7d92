/*
 * Runs scripts whose shot command writes the rendered scene to an image, then samples single
 * pixels to see what was drawn. One test compares a plain shot with one taken under an alert, the
 * other makes the writing fail.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <sstream>

#include "engine/testing/harness.hpp"
#include "engine/testing/script-driver.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using render_test::pixelAt;

namespace {

// Centred on 150 with sides of 300, the square spans 0 to 300 both ways, so it covers the sample
// at (20, 20).
class RedSquare : public Scene {
public:
    void create(Group& view, const SceneParams&) override {
        auto r = std::make_shared<Rect>(300, 300);
        r->x = 150;
        r->y = 150;
        r->fill = {230, 20, 20, 255};
        view.insert(r);
    }
};

}  // namespace

TEST(ScriptShot, ShotsShowTheSceneAndTheAlertDimmingIt) {
    Harness h;
    ASSERT_NE(h.runtime().renderer(), nullptr);
    h.runtime().scenes().registerScene("red", [] { return std::make_unique<RedSquare>(); });
    ScriptDriver driver(h.runtime(), h.clock());
    const auto plain = (h.root() / "plain.png").string(), dimmed = (h.root() / "dimmed.png").string();
    std::istringstream script("goto red\nshot " + plain + "\n");
    ASSERT_EQ(driver.runScript(script).exitCode, 0);
    const SDL_Color red = pixelAt(plain, 20, 20), outside = pixelAt(plain, 400, 310);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 40);
    EXPECT_LT(outside.r, 20);  // nothing drawn there

    h.runtime().alerts().show("Tilsora", "Sure?", {"Ok"}, nullptr);
    // The scene from the first script is still showing, so no goto is needed. Answering after the
    // shot clears the alert, which the last check relies on.
    std::istringstream again("shot " + dimmed + "\nalert 1\n");
    ASSERT_EQ(driver.runScript(again).exitCode, 0);
    // Beside the panel the red square shows through the dimming, darker.
    const SDL_Color underDim = pixelAt(dimmed, 20, 20);
    // Compared with the undimmed shot instead of a fixed value, so the test does not depend on the
    // exact strength of the dimming.
    EXPECT_LT(underDim.r, red.r - 40);
    EXPECT_GT(underDim.r, underDim.g);
    EXPECT_TRUE(h.pendingAlerts().empty());
}

TEST(ScriptShot, AShotThatCannotBeWrittenWholeIsAnError) {
    Harness h;
    ASSERT_NE(h.runtime().renderer(), nullptr);
    h.runtime().scenes().registerScene("red", [] { return std::make_unique<RedSquare>(); });
    ScriptDriver driver(h.runtime(), h.clock());
    // Opening this Linux device succeeds and only writing fails, so the error has to come from
    // checking the writes.
    std::istringstream script("goto red\nshot /dev/full\n");  // every write: no space left
    const ScriptResult r = driver.runScript(script);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.message, "line 2: shot: could not write /dev/full");
}
