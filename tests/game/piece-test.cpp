// Pieces: the cut (side values), touches, taps, the right-position test and snapping.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/testing/script-driver.hpp"
#include "game/data-difficultyLevels.hpp"
#include "tests/engine/render-fixture.hpp"
#include "tests/game/piece-test-game.hpp"

using tilsora::Piece;
using tilsora::PiecePtr;
using tilsora::testing_support::TestGame;
using tilsora::testing_support::TestGameOptions;
using tilsora::testing_support::gridOptions;

namespace {

// A piece's x and y are relative to its parent, and the tray's column scrolls, so a touch needs
// the point converted to content coordinates. A piece without a parent has nothing to convert
// through and gives its own x and y.
engine::Vec2 onScreen(const PiecePtr& p) { return p->parent() ? p->parent()->localToContent(p->x, p->y) : engine::Vec2{p->x, p->y}; }

// Moves a piece from the tray onto the board by hand: press on it, drag to (x, y), release.
void dragTo(TestGame& g, const PiecePtr& p, float x, float y) {
    // Taken once, before the press, because the piece's own x and y change as soon as it is
    // dragged. The move goes through the midpoint, so the drag arrives in two steps and is already
    // at its end when the finger lifts.
    const engine::Vec2 s = onScreen(p);
    g.harness.press(s.x, s.y);
    g.harness.move((s.x + x) / 2, (s.y + y) / 2);
    g.harness.move(x, y);
    g.harness.release(x, y);
}

}  // namespace

// Runs the cut without a game or a renderer: each level's grid is dealt with 150 fixed seeds, so a
// failure repeats exactly. ASSERT is used throughout because one wrong side would otherwise be
// reported thousands of times.
TEST(PieceSides, NeighboursAgreeOnEveryLevelOverManySeeds) {
    tilsora::DifficultyLevels levels;
    std::set<std::string> codes;
    for (const std::string& c : tilsora::allPieceCodes()) codes.insert(c);
    for (const tilsora::Level* level : levels.levelsOrderedByID()) {
        const int cols = level->puzzleXpieces, rows = level->puzzleYpieces;
        for (std::uint32_t seed = 1; seed <= 150; ++seed) {
            engine::Random random(seed);
            const auto starts = tilsora::choosePieceStarts(cols, rows, level->hasRotation, random);
            ASSERT_EQ(starts.size(), std::size_t(cols * rows));
            // The starts are ordered column by column, with i and j counted from 1. On a grid of 4
            // rows, (3, 2) is at 2 * 4 + 1 = 9. TestGame::piece relies on the same order.
            auto at = [&](int i, int j) { return starts[std::size_t((i - 1) * rows + (j - 1))]; };
            for (int i = 1; i <= cols; ++i)
                for (int j = 1; j <= rows; ++j) {
                    const auto s = at(i, j).sides;
                    // Comparing two truth values checks both directions: a side on the rim must be
                    // flat, and a side inside the grid must not be.
                    ASSERT_EQ(s.left == 0, i == 1);
                    ASSERT_EQ(s.right == 0, i == cols);
                    ASSERT_EQ(s.top == 0, j == 1);
                    ASSERT_EQ(s.bottom == 0, j == rows);
                    if (i > 1) {
                        // Touching sides carry opposite values, so a 2 on one piece meets a -2 on
                        // its neighbour. Looking only left and up is enough, since each inner edge
                        // is then visited once, from its right or lower piece.
                        ASSERT_EQ(s.left, -at(i - 1, j).sides.right);
                    }
                    if (j > 1) {
                        ASSERT_EQ(s.top, -at(i, j - 1).sides.bottom);
                    }
                    for (int v : {s.top, s.bottom, s.left, s.right}) ASSERT_TRUE(v >= -2 && v <= 2);
                    // every code that occurs has its shape images
                    ASSERT_TRUE(codes.count(tilsora::pieceCode(s))) << tilsora::pieceCode(s);
                    const float r = at(i, j).rotation;
                    if (level->hasRotation) {
                        // On a turning level upright is written 360, not 0; a piece made with 0
                        // belongs to a level without rotation. No piece starts at 90.
                        ASSERT_TRUE(r == 180 || r == 270 || r == 360) << r;
                    } else {
                        ASSERT_EQ(r, 0);
                    }
                }
        }
    }
}

// The code holds top, bottom, left and right at offsets 0, 3, 6 and 9. The first start is the top
// left corner, so its top and left are flat; the last is the bottom right corner.
TEST(PieceSides, CornerCodesOfAFiveByFour) {
    engine::Random random(3);
    const auto starts = tilsora::choosePieceStarts(5, 4, false, random);
    const std::string first = tilsora::pieceCode(starts.front().sides), last = tilsora::pieceCode(starts.back().sides);
    EXPECT_EQ(first.substr(0, 3), "B0-");
    EXPECT_EQ(first.substr(6, 2), "B0");
    EXPECT_EQ(last.substr(3, 2), "B0");  // bottom
    EXPECT_EQ(last.substr(9, 2), "B0");  // right
}

TEST(PieceMake, EveryOutlineIsCutIntoTrianglesThatCoverItExactly) {
    for (const std::string& code : tilsora::allPieceCodes()) {
        std::vector<engine::Vec2> poly;
        for (const tilsora::ShapePoint& q : tilsora::pieceOutline(*tilsora::parsePieceCode(code))) poly.push_back({q.x, q.y});
        const std::vector<int> t = tilsora::triangulatePiece(poly);
        // A simple polygon of n points splits into n - 2 triangles, three indices each. A wrong
        // count means an ear was skipped or cut twice.
        ASSERT_EQ(t.size(), 3 * (poly.size() - 2)) << code;
        // Signed area, whose sign tells the winding. The differences are taken in double so that
        // summing many small float triangles does not use up the tolerance below.
        auto area = [&](int a, int b, int c) {
            const engine::Vec2 p = poly[std::size_t(a)], q = poly[std::size_t(b)], r = poly[std::size_t(c)];
            return ((double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x)) / 2;
        };
        double outline = 0, covered = 0;
        // A fan from point 0 gives the outline's area even where the outline is concave, because
        // the parts that fall outside are counted again with the opposite sign.
        for (std::size_t i = 1; i + 1 < poly.size(); ++i) outline += area(0, int(i), int(i + 1));
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const double a = area(t[i], t[i + 1], t[i + 2]);
            // The product is negative only if the triangle winds against the outline. Without this
            // check an overlap could be cancelled by a reversed triangle and the sum would still
            // match.
            EXPECT_GE(a * outline, 0) << code << ": a triangle turned over";
            covered += a;
        }
        EXPECT_NEAR(covered, outline, 1e-2) << code;
    }
}

TEST(PieceMake, OneSharedPictureThroughEachPiecesOwnMask) {
    TestGame g(gridOptions(10, 6));
    const PiecePtr p = g.piece(3, 2);
    EXPECT_FLOAT_EQ(p->pieceExtraSizeX, 1.8f * g.cellX);
    EXPECT_FLOAT_EQ(p->_xCorrect, g.board()->getZeroX() + 2 * g.cellX);
    EXPECT_FLOAT_EQ(p->_yCorrect, g.board()->getZeroY() + 1 * g.cellY);
    // the picture spans the displayed picture, the cell's centre on the piece's origin
    EXPECT_FLOAT_EQ(p->picture()->width, g.imageWidth);
    // With 10 columns the picture's centre is 5 cells from its left edge and the centre of column
    // 3 is 2.5 cells from it, so the picture sits 2.5 cells to the right of the piece's origin.
    // The mask is shifted back by the same amount, which keeps it on the cell.
    EXPECT_FLOAT_EQ(p->picture()->x, (4.5f - 2) * g.cellX);
    EXPECT_FLOAT_EQ(p->picture()->y, (2.5f - 1) * g.cellY);
    EXPECT_FLOAT_EQ(p->picture()->maskX, -p->picture()->x);
    EXPECT_EQ(p->outline()->requestedPath, g.resourcePath("images/borders/Border - " + p->pieceCode + ".png"));
    EXPECT_FLOAT_EQ(p->outline()->alpha, 0.3f);
    std::set<std::string> pictures;
    std::set<const engine::Mask*> masks;
    std::set<std::string> codes;
    for (const PiecePtr& q : g.PieceGroup()) {
        pictures.insert(q->picture()->path);
        masks.insert(q->pieceMask().get());
        codes.insert(q->pieceCode);
        ASSERT_EQ(q->picture()->mask, q->pieceMask());
    }
    EXPECT_EQ(pictures.size(), 1u);
    EXPECT_EQ(masks.size(), codes.size());  // one mask per code, shared

    // drawn: the one picture is one texture
    g.harness.runtime().draw();
    std::set<std::string> paths;
    engine::forEachInTree(g.harness.runtime().stage(), [&](const engine::ObjectPtr& o) {
        if (o->kind() == engine::Kind::Image) paths.insert(static_cast<engine::Image&>(*o).path);
    });
    // An upper bound, as several objects may name one path. Were the picture uploaded once for
    // each of the 60 pieces, the count would go far past it.
    EXPECT_LE(g.harness.runtime().renderer()->textureCount(), int(paths.size()));
}

// The outline is drawn through a band along the cut; turned (drawn as triangles, not from
// its pixel-scale copy) the band must still hold all the ink of every outline image.
TEST(PieceMake, OutlineBandHoldsTheOutlineImagesInk) {
    // 1280 x 720 pixels over 569 x 320 units is about 2.25 pixels to a unit, so the outline images
    // are drawn scaled.
    TestGameOptions o = gridOptions(10, 6);
    o.contentWidth = 569;
    o.pixelWidth = 1280;
    o.pixelHeight = 720;
    TestGame g(o);
    g.settle();
    int k = 0;
    for (const PiecePtr& p : g.PieceGroup()) {
        p->ChangeSides();
        // The shifts cycle through three columns and two heights, which pulls neighbours apart so
        // their outlines do not simply lie on each other.
        p->x = p->targetX() + float(k % 3 - 1) * 0.3f * g.cellX;
        p->y = p->targetY() + (k % 2 ? 0.3f : -0.3f) * g.cellY;
        p->rotation = 3;
        p->picture()->isVisible = false;
        ++k;
        // Without a band the first two frames would be the same drawing and the comparison would
        // prove nothing.
        ASSERT_TRUE(p->outline()->mask && p->outline()->mask->band);
    }
    // over grey both the dark contour and the light bevel show, wherever they fall
    auto grey = std::make_shared<engine::Rect>(o.contentWidth, o.contentHeight);
    grey->fill = {128, 128, 128, 255};
    grey->x = o.contentWidth / 2;
    grey->y = o.contentHeight / 2;
    g.view->insert(0, grey);
    engine::Renderer& r = *g.runtime().renderer();
    auto frame = [&] {
        g.runtime().draw();
        return render_test::read(r);
    };
    // The three frames must be taken in this order, since each step strips the outlines further:
    // with the band, without the mask, then hidden. The last is the background that ink is
    // measured against.
    const render_test::Pixels banded = frame();
    for (const PiecePtr& p : g.PieceGroup()) p->outline()->mask = nullptr;
    const render_test::Pixels whole = frame();
    for (const PiecePtr& p : g.PieceGroup()) p->outline()->isVisible = false;
    const render_test::Pixels plain = frame();
    auto ink = [&](const render_test::Pixels& px, int x, int y) {
        const render_test::Rgba a = px.at(x, y), c = plain.at(x, y);
        return std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b);
    };
    int inked = 0, lost = 0;
    long long inkWhole = 0, inkBanded = 0;
    // The margin of 2 pixels keeps the 5 x 5 search below inside the frame.
    for (int y = 2; y + 2 < whole.h; ++y)
        for (int x = 2; x + 2 < whole.w; ++x) {
            const int here = ink(whole, x, y);
            inkWhole += here;
            inkBanded += ink(banded, x, y);
            // Faint pixels still count in the two totals above, but are too weak to be judged one
            // by one.
            if (here <= 40) continue;
            ++inked;
            // both are triangles here, each placing texels up to a pixel aside
            int near = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) near = std::max(near, ink(banded, x + dx, y + dy));
            // Lost means that even the strongest banded pixel nearby has less than a third of the
            // ink: for 90 here, anything under 30.
            lost += near < here / 3;
        }
    EXPECT_GT(inked, 10000);
    EXPECT_EQ(lost, 0);
    EXPECT_NEAR(double(inkBanded) / double(inkWhole), 1.0, 0.03);  // nothing shaved off the ink's edges
}

// The game's setting is read when the piece is made; setBorderLight then changes the finished
// piece, although g.light stays false.
TEST(PieceMake, StrongOutlineWhenTheLightOneIsOff) {
    TestGame g(gridOptions(5, 4, false, false));
    g.light = false;
    auto p = Piece::create(1, 1, g, {0, 1, 0, -1}, false, 0);
    EXPECT_FLOAT_EQ(p->outline()->alpha, 0.6f);
    p->setBorderLight(true);
    EXPECT_FLOAT_EQ(p->outline()->alpha, 0.3f);
}

TEST(PieceTouch, DragFromTrayOntoItsPlaceSnaps) {
    TestGame g;
    g.settle();
    const PiecePtr p = g.sideMenu()->pieces().back();  // the one on screen
    // The default cell is about 74 units wide, which makes the snapping tolerance nearly 15, so
    // letting go 3 and 2 units off is well inside it. _correctPos is set on release, while the
    // score arrives only after the glide.
    dragTo(g, p, p->targetX() + 3, p->targetY() - 2);
    EXPECT_EQ(p->getActiveSide(), g.board());
    EXPECT_TRUE(p->_correctPos);
    EXPECT_GT(g.menusClosed, 0);
    g.settle();
    EXPECT_FLOAT_EQ(p->x, p->targetX());
    EXPECT_FLOAT_EQ(p->y, p->targetY());
    ASSERT_EQ(g.scored.size(), 1u);
    EXPECT_EQ(g.scored[0].piece, p.get());
    // a placed piece no longer takes touches
    g.harness.press(p->x, p->y);
    EXPECT_NE(g.runtime().touches().focus(0), p.get());
    g.harness.release(p->x, p->y);
}

// The centre is clamped to the content area on each axis separately: a release at (200, 410)
// leaves the piece at (200, 320). The last case lies inside and must not be moved.
TEST(PieceTouch, LetGoPastTheScreensEdgeItStaysWhereItCanBePickedUpAgain) {
    const float W = 480, H = 320;
    struct Case {
        float x, y;      // where the finger (a mouse outside the window) lets go
        float cx, cy;    // where the piece's centre ends up
    } cases[] = {{200, H + 90, 200, H}, {-70, 150, 0, 150}, {-40, -60, 0, 0}, {300, 200, 300, 200}};
    for (const Case& k : cases) {
        TestGame g;
        g.settle();
        const PiecePtr p = g.sideMenu()->pieces().back();
        dragTo(g, p, k.x, k.y);
        g.settle();
        ASSERT_EQ(p->getActiveSide(), g.board()) << k.x << "," << k.y;
        const engine::Vec2 c = onScreen(p);
        EXPECT_NEAR(c.x, k.cx, 0.01f) << k.x << "," << k.y;
        EXPECT_NEAR(c.y, k.cy, 0.01f) << k.x << "," << k.y;
        EXPECT_TRUE(c.x >= 0 && c.x <= W && c.y >= 0 && c.y <= H);
        // and it is still the piece a touch at its centre picks up
        g.harness.press(c.x, c.y);
        EXPECT_EQ(g.runtime().touches().focus(0), p.get());
        g.harness.release(c.x, c.y);
    }
}

TEST(PieceTouch, HitRectangleReachesSeventyTwoHundredthsOfTheCellFromTheCentre) {
    TestGame g;
    g.settle();
    const PiecePtr p = g.sideMenu()->pieces().back();
    const engine::Vec2 c = onScreen(p);
    struct Case {
        float dx, dy;
        bool taken;
    } cases[] = {{-0.70f, 0, true}, {0, -0.70f, true}, {-0.74f, 0, false}, {0, 0.74f, false}, {-0.74f, 0.1f, false}};
    // of the cell as shown: a piece the tray shows smaller takes touches as far as it shows
    const float cx = g.cellX * p->xScale, cy = g.cellY * p->yScale;
    for (const Case& k : cases) {
        g.harness.press(c.x + k.dx * cx, c.y + k.dy * cy);
        EXPECT_EQ(g.runtime().touches().focus(0) == p.get(), k.taken) << k.dx << "," << k.dy;
        g.harness.release(c.x + k.dx * cx, c.y + k.dy * cy);
        // A taken press may have moved the piece or the column; they must be at rest again because
        // the centre c was read only once.
        g.settle();
    }
    // while the game takes no input the piece lets every touch pass
    g.inputOn = false;
    g.harness.press(c.x, c.y);
    EXPECT_EQ(g.runtime().touches().focus(0), nullptr);
    g.harness.release(c.x, c.y);
}

TEST(PieceTouch, TouchInsideThePictureButOutsideEveryHitRectangleIsNotTaken) {
    TestGame g;
    g.settle();
    // two loose pieces side by side on the board at their places, a little apart
    const PiecePtr a = g.piece(2, 2), b = g.piece(3, 2);
    for (const PiecePtr& p : {a, b}) {
        p->ChangeSides();
        p->x = p->targetX() + (p == a ? -0.3f : 0.3f) * g.cellX;
        p->y = p->targetY();
    }
    // The centres are 1.6 cells apart, so the midpoint is 0.8 from each: past the 0.72 of the hit
    // rectangle, yet within the 0.9 that half of pieceExtraSizeX covers.
    const float between = (a->x + b->x) / 2;
    g.harness.press(between, a->y);
    EXPECT_EQ(g.runtime().touches().focus(0), nullptr);
    g.harness.release(between, a->y);
}

// The limit itself does not snap. With a cell 60 wide it is 12 units, so 0.19 or 11.4 units passes
// on both axes, though a fifth of the 40 high cell would be just 8.
TEST(PieceSnap, ToleranceIsOneFifthOfTheCellWidthOnBothAxes) {
    struct Case {
        float dx, dy;  // in cell widths
        bool snaps;
    } cases[] = {{0.2f, 0, false}, {-0.2f, 0, false}, {0, 0.2f, false},  {0.19f, -0.19f, true},
                 {-0.19f, 0.19f, true}, {0, 0, true},    {0.21f, 0.1f, false}};
    for (const Case& k : cases) {
        TestGameOptions o;
        o.cellWidth = 60;
        o.cellHeight = 40;  // the width serves for the height too
        TestGame g(o);
        const PiecePtr p = g.piece(2, 3);
        p->ChangeSides();
        p->x = p->targetX() + k.dx * g.cellX;
        // The vertical offset is deliberately in cell widths too, as the tolerance is.
        p->y = p->targetY() + k.dy * g.cellX;
        g.board()->userFinishedMovingPiece(p);
        EXPECT_EQ(p->_correctPos, k.snaps) << k.dx << "," << k.dy;
    }
}

TEST(PieceSnap, GlideFlashAndReportFollowTheirTimes) {
    TestGame g;
    g.settle();
    const PiecePtr p = g.piece(1, 1);
    p->ChangeSides();
    p->x = p->targetX() + 9;
    p->y = p->targetY() + 12;  // 15 units away: t = 5 ms
    const double t0 = g.harness.clock().now();
    // This is more than a question: a true answer also starts the glide and adds the flash, so the
    // times below count from this call.
    ASSERT_TRUE(p->isRightPosition());
    ASSERT_TRUE(p->flash());
    EXPECT_EQ(p->numChildren(), 3u);
    EXPECT_EQ(p->child(2), p->flash());
    EXPECT_EQ(p->flash()->alpha, 0);
    EXPECT_EQ(p->rotation, 0);
    g.harness.step();  // 16 ms: the glide is done, the flash rising
    EXPECT_FLOAT_EQ(p->x, p->targetX());
    EXPECT_GT(p->flash()->alpha, 0);
    EXPECT_TRUE(g.scored.empty());
    // Advances to exactly 105 ms after the start: 5 for the glide and 100 for the flash to rise.
    // The score is reported at that moment, with the flash at its peak and the outline gone.
    g.harness.advance(t0 + 5 + 100 - g.harness.clock().now());
    ASSERT_EQ(g.scored.size(), 1u);
    EXPECT_NEAR(g.scored[0].at - t0, 105, 1e-6);
    EXPECT_EQ(p->outline()->alpha, 0);
    EXPECT_NEAR(p->flash()->alpha, 0.8f, 1e-3);
    // placed: just above the frame and its layer, below the picture
    EXPECT_EQ(g.board()->indexOf(p.get()), g.board()->indexOf(g.board()->placedLayer().get()) + 1);
    // Now at 395 ms, with the flash still there; one frame later, at 411, it has been removed.
    g.harness.advance(290);
    ASSERT_TRUE(p->flash());
    g.harness.advance(16);
    EXPECT_FALSE(p->flash());
    EXPECT_EQ(p->numChildren(), 1u);  // the outline; the picture is drawn by the placed layer
}

// The cases enclose the limits: a press of 150 ms turns the piece except on Apple, where 96 still
// does, and 208 is too long elsewhere. Sideways travel of 2 units is allowed and 2.5 is not, while
// 30 units of vertical travel do not matter.
TEST(PieceRotation, TapThresholdsPerPlatform) {
    struct Case {
        bool apple;
        double ms;
        float dx, dy;
        bool turns;
    } cases[] = {
        {false, 150, 1, 0, true},  {true, 150, 1, 0, false}, {true, 96, 1, 0, true},   {false, 192, 2, 0, true},
        {false, 208, 0, 0, false}, {false, 96, 2.5f, 0, false}, {false, 96, -2, 30, true},
    };
    for (const Case& k : cases) {
        TestGame g(gridOptions(5, 4, true));
        g.apple = k.apple;
        g.settle();
        const PiecePtr p = g.sideMenu()->pieces().back();
        const int before = p->fastRotation;
        const engine::Vec2 s = onScreen(p);
        g.harness.press(s.x, s.y);
        g.harness.advance(k.ms - 16);  // the release adds one frame
        g.harness.release(s.x + k.dx, s.y + k.dy);
        // fastRotation takes the new angle at the release, ahead of the visible turn, and wraps at
        // a full circle: 270 becomes 0.
        EXPECT_EQ(p->fastRotation, k.turns ? (before + 90) % 360 : before)
            << k.apple << " " << k.ms << "ms dx " << k.dx;
    }
}

// Each tap counts from fastRotation and not from the angle shown, so taps during a running turn
// are not lost. The shown angle may end a full circle further, such as 540 for 180, hence the
// remainder.
TEST(PieceRotation, FourQuickTapsComeBackToTheStartAngle) {
    TestGame g(gridOptions(5, 4, true));
    g.settle();
    const PiecePtr p = g.sideMenu()->pieces().back();
    const int start = p->fastRotation;
    for (int k = 0; k < 4; ++k) {
        const engine::Vec2 s = onScreen(p);
        g.harness.tap(s.x, s.y);
    }
    EXPECT_EQ(p->fastRotation, start);
    g.settle();
    EXPECT_NEAR(std::fmod(p->rotation + 360, 360.0f), float(start), 1e-3);
}

TEST(PieceRotation, TurnedPieceOnItsPlaceSnapsAfterTheTapThatTurnsItUpright) {
    TestGame g(gridOptions(5, 4, true, false));
    // A second piece for the same cell, turned to 270 so that a single tap brings it upright. The
    // tray is left empty, so nothing else is involved.
    auto p = Piece::create(2, 2, g, g.piece(2, 2)->_borders, false, 270);
    ASSERT_TRUE(p->tapEnabled());
    EXPECT_EQ(p->fastRotation, 270);
    g.board()->addPiece(p);
    p->x = p->targetX();
    p->y = p->targetY();
    g.board()->userFinishedMovingPiece(p);
    // Position alone is not enough: a turned piece stays loose even exactly on its place.
    EXPECT_FALSE(p->_correctPos);
    g.harness.tap(p->x, p->y);
    EXPECT_EQ(p->fastRotation, 0);
    // The tap runs the position test again with the new fastRotation, so the piece is placed
    // before its turn has been shown to the end.
    EXPECT_TRUE(p->_correctPos);
    g.settle();
    EXPECT_EQ(p->rotation, 0);
    // an upright start on a turning level still turns on a tap
    auto q = Piece::create(3, 3, g, g.piece(3, 3)->_borders, false, 360);
    // A start of 360 shows as 0 but keeps taps enabled, which is how it differs from a start of 0.
    EXPECT_TRUE(q->tapEnabled());
    EXPECT_EQ(q->rotation, 0);
}

TEST(PieceDump, FieldsBesideTheBounds) {
    TestGame g;
    const nlohmann::json tree = engine::ScriptDriver::describeTree(*g.view);
    const nlohmann::json* found = nullptr;
    // A std::function because the walk calls itself. It keeps a pointer into tree, so tree must
    // stay alive and unchanged while found is in use.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
        if (n.value("name", "") == "piece-2-3") found = &n;
        if (n.contains("children"))
            for (const auto& c : n["children"]) walk(c);
    };
    walk(tree);
    ASSERT_NE(found, nullptr);
    const PiecePtr p = g.piece(2, 3);
    EXPECT_EQ((*found)["_i"], 2);
    EXPECT_EQ((*found)["_j"], 3);
    EXPECT_EQ((*found)["pieceCode"], p->pieceCode);
    EXPECT_FLOAT_EQ((*found)["_xCorrect"].get<float>(), p->_xCorrect);
    EXPECT_EQ((*found)["_correctPos"], false);
    EXPECT_EQ((*found)["fastRotation"], 0);
    // The default options fill the tray, so the piece is still there and not yet placed.
    EXPECT_EQ((*found)["side"], "tray");
    EXPECT_TRUE((*found)["bounds"].is_object());
    EXPECT_TRUE(found->contains("pieceRightSizeX") && found->contains("pieceRightSizeY") && found->contains("_yCorrect"));
}
