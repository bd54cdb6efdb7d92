// The tray: shuffle and fill, slots, re-spacing and bounce, the drag and drop rules, scrolling.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/piece-test-game.hpp"

using tilsora::PiecePtr;
using tilsora::testing_support::gridOptions;
using tilsora::testing_support::TestGame;
using tilsora::testing_support::TestGameOptions;

namespace {

// 20 pieces of cell height 50 on a 480 x 320 content area.
TestGameOptions twentyPieces() {
    TestGameOptions o = gridOptions(5, 4);
    o.cellWidth = 50;
    o.cellHeight = 50;
    return o;
}

float screenY(TestGame& g, const PiecePtr& p) { return p->y + g.sideMenu()->offset(); }

// A point of the tray no piece covers: right of the pieces' hit rectangles.
float emptyTrayX(TestGame& g) { return g.options.contentWidth - 4; }

}  // namespace

TEST(SideMenuFill, ShufflesTheGamesOwnListAndStacksItAboveTheBottom) {
    TestGame g(twentyPieces());
    tilsora::SideMenu& tray = *g.sideMenu();
    EXPECT_FLOAT_EQ(tray.leftEdge(), 404);
    EXPECT_FLOAT_EQ(tray.step(), 100);
    auto list = g.PieceGroup();
    EXPECT_NE(list, g.made);  // shuffled in place
    auto sorted = list, made = g.made;
    std::sort(sorted.begin(), sorted.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(sorted, made);
    EXPECT_EQ(tray.randPieces, list);
    EXPECT_EQ(tray.pieces(), list);  // the column keeps the shuffled order, top first
    g.settle();
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_FLOAT_EQ(screenY(g, list[i]), 270 - float(19 - i) * 100) << i;
        EXPECT_FLOAT_EQ(list[i]->x, tray.lineX());
        EXPECT_EQ(list[i]->getActiveSide(), &tray);
    }
    // the same clock second shuffles the same way
    TestGame again(twentyPieces());
    std::vector<std::pair<int, int>> a, b;
    for (const auto& p : g.PieceGroup()) a.push_back({p->_i, p->_j});
    for (const auto& p : again.PieceGroup()) b.push_back({p->_i, p->_j});
    EXPECT_EQ(a, b);
}

// The column's line is the tray's centre line unless the widest piece would reach past the
// tray's right edge there; then it moves left just as far as needed, never onto the left edge.
TEST(SideMenuFill, NoPieceReachesOutOfTheTray) {
    struct Case {
        float cell;
        bool centred;
    } cases[] = {{30, true}, {50, false}, {65, false}, {200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        TestGameOptions o = twentyPieces();
        o.cellWidth = o.cellHeight = c.cell;
        TestGame g(o);
        g.settle();
        tilsora::SideMenu& tray = *g.sideMenu();
        const float right = tray.leftEdge() + tray.trayWidth();
        float reach = 0;
        for (const PiecePtr& p : tray.pieces()) {
            EXPECT_FLOAT_EQ(p->x, tray.lineX());
            reach = std::max(reach, p->contentBounds().xMax);
        }
        // on the centre line, inside the tray on both sides: a piece wider than the tray is
        // shown smaller, just as much as it needs
        EXPECT_FLOAT_EQ(tray.lineX(), tray.leftEdge() + tray.trayWidth() / 2);
        float left = right;
        for (const PiecePtr& p : tray.pieces()) left = std::min(left, p->contentBounds().xMin);
        EXPECT_LE(reach, right);
        EXPECT_GE(left, tray.leftEdge());
        if (c.centred) {
            EXPECT_FLOAT_EQ(tray.pieceScale(), 1);
        } else {
            EXPECT_LT(tray.pieceScale(), 1);
            EXPECT_NEAR(std::max(right - reach, left - tray.leftEdge()), 2, 0.01);
        }
    }
}

TEST(SideMenuScroll, HandScrollBouncesBackToTheMargins) {
    TestGame g(twentyPieces());
    g.settle();
    tilsora::SideMenu& tray = *g.sideMenu();
    const PiecePtr first = tray.pieces().front(), last = tray.pieces().back();
    const float x = emptyTrayX(g);
    // down until the first piece lies below 50
    g.harness.drag(x, 20, x, 20 + 1800, 20);
    EXPECT_FLOAT_EQ(screenY(g, first), -1630 + 1800);
    g.settle();
    EXPECT_FLOAT_EQ(screenY(g, first), 50);
    // up until the last piece lies above 270
    g.harness.drag(x, 300, x, 300 - (1730 + 100), 20);
    g.settle();
    EXPECT_FLOAT_EQ(screenY(g, last), 270);
    // not while the game takes no input
    g.inputOn = false;
    const float before = tray.offset();
    g.harness.drag(x, 100, x, 200, 5);
    g.settle();
    EXPECT_FLOAT_EQ(tray.offset(), before);
}

TEST(SideMenuDrag, VerticalDragOverTheTrayScrollsTheColumnWithThePiece) {
    TestGame g(twentyPieces());
    g.settle();
    tilsora::SideMenu& tray = *g.sideMenu();
    const PiecePtr p = tray.pieces()[18];  // at 170
    const float y0 = p->y, off0 = tray.offset();
    g.harness.press(442, 170);
    g.harness.move(442, 150);
    g.harness.move(442, 130);
    EXPECT_FLOAT_EQ(p->y, y0);
    EXPECT_FLOAT_EQ(tray.offset(), off0 - 40);
    g.harness.release(442, 130);
    g.settle();  // released over the tray: it slides back and the column bounces
    EXPECT_FLOAT_EQ(screenY(g, tray.pieces().back()), 270) << "offset " << tray.offset() << " p " << p->y;
    EXPECT_EQ(tray.pieces()[18], p);
}

TEST(SideMenuDrag, ReleasedOverTheTraySlidesBackToTheCentreLineAtItsHeight) {
    TestGame g(twentyPieces());
    g.settle();
    tilsora::SideMenu& tray = *g.sideMenu();
    const auto order = tray.pieces();
    const PiecePtr p = order[18];  // at 170
    g.harness.press(442, 170);
    g.harness.move(300, 160);  // over the board: moves freely
    g.harness.move(200, 150);
    EXPECT_FLOAT_EQ(p->x, tray.lineX() - 242);
    EXPECT_FLOAT_EQ(screenY(g, p), 150);
    g.harness.move(430, 150);  // back over the tray: the others line up around it
    g.harness.release(430, 150);
    g.harness.advance(260);
    EXPECT_FLOAT_EQ(p->x, tray.lineX());
    EXPECT_EQ(tray.pieces(), order);
    EXPECT_FLOAT_EQ(screenY(g, order[19]) - screenY(g, p), 100);
    EXPECT_EQ(p->getActiveSide(), &tray);
}

TEST(SideMenuSlot, PieceFromTheBoardLandsInTheSlotOfItsHeight) {
    TestGame g(twentyPieces());
    g.settle();
    tilsora::SideMenu& tray = *g.sideMenu();
    const auto order = tray.pieces();
    const PiecePtr p = order[19];  // the bottom one goes to the board ...
    g.harness.drag(442, 270, 60, 40, 6);  // beside the picture: it cannot snap
    ASSERT_EQ(p->getActiveSide(), g.board());
    g.settle();
    // ... and comes back between the pieces now at 170 and 270 (after the bounce)
    const float above = screenY(g, order[18]);
    p->x = 500;
    p->y = above + 30;
    g.board()->userFinishedMovingPiece(p);
    auto now = tray.pieces();
    ASSERT_EQ(now.size(), 20u);
    EXPECT_EQ(now[19], p);
    EXPECT_EQ(now[18], order[18]);
    // and one dropped high lands above every piece at or below it
    const PiecePtr q = now[5];
    q->ChangeSides();
    q->x = 500;
    q->y = screenY(g, now[2]) - 1;
    g.board()->userFinishedMovingPiece(q);
    EXPECT_EQ(tray.pieces()[2], q);
}

TEST(SideMenuSlot, EmptyTrayResetsTheOffsetForTheNextPiece) {
    TestGame g(twentyPieces());
    g.settle();
    tilsora::SideMenu& tray = *g.sideMenu();
    tray.column()->y = 37;  // scrolled by hand
    for (const PiecePtr& p : tray.pieces()) p->ChangeSides();
    EXPECT_TRUE(tray.pieces().empty());
    const PiecePtr p = g.piece(1, 1);
    p->x = 500;
    p->y = 123;
    p->ChangeSides();
    EXPECT_EQ(tray.offset(), 0);
    EXPECT_FLOAT_EQ(p->y, 123);
    g.settle();
    EXPECT_FLOAT_EQ(screenY(g, p), 270);  // a short column gathers at the bottom
}
