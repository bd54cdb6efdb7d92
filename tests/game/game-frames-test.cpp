// The game drawn frame by frame, each frame drawing again only what changed, against the
// same moments drawn whole: a dragged piece leaves no trail, a snapped one no ghost.
#include <gtest/gtest.h>

#include "engine/render/sdl-renderer.hpp"
#include "game/library-gameRunner.hpp"
#include "tests/engine/render-fixture.hpp"
#include "tests/game/game-scene-rig.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;
using render_test::differing;
using render_test::Pixels;

namespace {

long long area(const std::vector<engine::PixelRect>& rects) {
    long long a = 0;
    for (const auto& r : rects) a += r.area();
    return a;
}

}  // namespace

TEST(GameFrames, DragSnapAndClockDrawnInPartsLookAsDrawnWhole) {
    GameRig rig;
    GameScene* g = rig.open("Animals01");
    ASSERT_NE(g, nullptr);
    engine::Runtime& rt = rig.app->runtime;
    auto* sdl = dynamic_cast<engine::SdlRenderer*>(rt.renderer());
    ASSERT_NE(sdl, nullptr);
    // the frame as the last steps left it, then the same moment drawn whole
    auto sameAsWhole = [&](const char* when) {
        const Pixels stepped = render_test::read(*sdl);
        rt.draw();
        EXPECT_EQ(differing(stepped, render_test::read(*sdl)), 0) << when;
    };
    sameAsWhole("opened");

    // the lowest piece of the tray: the ones above it lie above the screen
    const PiecePtr piece = g->sideMenu()->pieces().back();
    const engine::Vec2 from = piece->parent()->localToContent(piece->x, piece->y);
    ASSERT_GT(from.y, 0);
    const engine::Vec2 to{piece->targetX(), piece->targetY()};
    rig.harness->press(from.x, from.y);
    for (int k = 1; k <= 20; ++k) {
        const float f = float(k) / 20;
        rig.harness->move(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
        if (k == 14) {
            EXPECT_LT(area(sdl->damageLastFrame()) * 2, 480LL * 320) << "a drag frame draws the piece's way";
            sameAsWhole("over the board");
        }
    }
    rig.harness->release(to.x, to.y);
    rig.harness->advance(120);
    sameAsWhole("snapping");
    rig.harness->advance(1500);
    ASSERT_TRUE(piece->_correctPos);
    sameAsWhole("placed, the tray closed up and the score shown");

    // an idle second: the clock's figures and little else
    rig.harness->advance(3000);
    const long long drawn = rt.framesDrawn();
    rig.until([&] { return rt.framesDrawn() > drawn && area(sdl->damageLastFrame()) > 0; }, 1100);
    ASSERT_GT(rt.framesDrawn(), drawn);
    EXPECT_LT(area(sdl->damageLastFrame()) * 10, 480LL * 320);
    sameAsWhole("the clock ticked");
}
