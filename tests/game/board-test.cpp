// The board: the drop rule, the order of placed and loose pieces, the cheats' grid and picture.
#include <gtest/gtest.h>

#include "tests/game/piece-test-game.hpp"

using tilsora::PiecePtr;
using tilsora::testing_support::gridOptions;
using tilsora::testing_support::TestGame;

TEST(BoardDrop, BeyondTheFramesRightEdgeGoesBackToTheTray) {
    TestGame g;
    g.settle();
    tilsora::Board& board = *g.board();
    const float edge = board.rightEdge();
    EXPECT_FLOAT_EQ(edge, board.getZeroX() + g.imageWidth);
    struct Case {
        float x;
        bool toTray;
    } cases[] = {{edge + 1, true}, {edge, false}, {board.getZeroX() - 30, false}};
    for (const Case& k : cases) {
        const PiecePtr p = g.piece(5, 4);
        if (p->getActiveSide() != &board) p->ChangeSides();
        p->x = k.x;
        p->y = 5;  // above the frame: still the board's as long as it is left of the edge
        board.userFinishedMovingPiece(p);
        EXPECT_EQ(p->getActiveSide() == g.sideMenu(), k.toTray) << k.x;
        EXPECT_FALSE(p->_correctPos);
    }
}

TEST(BoardOrder, PlacedUnderThePictureLooseAboveMostRecentOnTop) {
    TestGame g;
    g.settle();
    tilsora::Board& board = *g.board();
    const PiecePtr loose1 = g.piece(1, 1), loose2 = g.piece(2, 1), placed1 = g.piece(3, 3), placed2 = g.piece(4, 3);
    for (const PiecePtr& p : {loose1, loose2, placed1, placed2}) {
        p->ChangeSides();
        p->x = 40;
        p->y = 40;
    }
    // the mirage shows the picture at the frame's position
    auto pic = board.displayFullImage();
    EXPECT_TRUE(pic->isVisible);
    EXPECT_EQ(pic->x, board.border()->x);
    EXPECT_EQ(pic->y, board.border()->y);
    placed1->moveToRightPosition();
    g.settle();
    placed2->moveToRightPosition();
    g.settle();
    board.userStartedMovingPiece(loose1);  // the moved piece goes on top
    const int frame = board.indexOf(board.border().get()), layer = board.indexOf(board.placedLayer().get());
    const int p1 = board.indexOf(placed1.get()), p2 = board.indexOf(placed2.get());
    const int picture = board.indexOf(pic.get());
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(p2, 2);  // the most recently placed lowest
    EXPECT_EQ(p1, 3);
    EXPECT_GT(picture, p1);
    EXPECT_GT(board.indexOf(loose2.get()), picture);
    EXPECT_EQ(board.indexOf(loose1.get()), int(board.numChildren()) - 1);
    // the placed pictures lie in the layer under the faint picture
    EXPECT_EQ(placed1->picture()->parent(), board.placedLayer().get());
    EXPECT_EQ(board.placedLayer()->indexOf(placed2->picture().get()), 0);
}

TEST(BoardGrid, BuiltOnceShownOnTopAtEveryPiecesPlace) {
    TestGame g(gridOptions(7, 5));
    tilsora::Board& board = *g.board();
    auto grid = board.displayGrid();
    ASSERT_EQ(grid->numChildren(), 35u);
    for (std::size_t k = 0; k < grid->numChildren(); ++k) {
        const auto& o = static_cast<const engine::Image&>(*grid->child(k));
        EXPECT_FLOAT_EQ(o.alpha, 0.2f);
    }
    const PiecePtr first = g.PieceGroup().front();
    EXPECT_FLOAT_EQ(grid->child(0)->x, first->targetX());
    EXPECT_FLOAT_EQ(grid->child(0)->y, first->targetY());
    EXPECT_FLOAT_EQ(static_cast<const engine::Image&>(*grid->child(0)).width, first->pieceExtraSizeX);
    grid->alpha = 0.6f;
    // a piece moved afterwards lies above it; the next call puts the grid back on top
    const PiecePtr p = g.piece(1, 1);
    p->ChangeSides();
    EXPECT_GT(board.indexOf(p.get()), board.indexOf(grid.get()));
    auto again = board.displayGrid();
    EXPECT_EQ(again, grid);
    EXPECT_EQ(board.gridBuilds(), 1);
    EXPECT_EQ(grid->numChildren(), 35u);
    EXPECT_EQ(board.indexOf(grid.get()), int(board.numChildren()) - 1);
}
