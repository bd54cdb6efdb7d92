/*
 * Checks the display tree's geometry and ownership of children: bounds and points carried through
 * nested transforms, a transform that follows each rotation change, and child order as objects
 * move within and between groups.
 */
#include <gtest/gtest.h>

#include "engine/display/display-object.hpp"

using namespace engine;

TEST(DisplayTree, ContentBoundsUnderNestedRotationAndScale) {
    auto outer = std::make_shared<Group>();
    outer->x = 100;
    outer->y = 50;
    outer->rotation = 90;
    auto inner = std::make_shared<Group>();
    inner->xScale = 2;
    outer->insert(inner);
    auto r = std::make_shared<Rect>(10, 4);
    r->x = 5;
    inner->insert(r);
    // r spans x 0..10, y -2..2 in inner; scaled: 0..20, -2..2; turned 90: x -2..2, y 0..20.
    const Bounds b = r->contentBounds();
    EXPECT_NEAR(b.xMin, 98, 1e-4);
    EXPECT_NEAR(b.xMax, 102, 1e-4);
    EXPECT_NEAR(b.yMin, 50, 1e-4);
    EXPECT_NEAR(b.yMax, 70, 1e-4);
    // The way back: (100,60) less outer's position is (0,10), turned back (10,0), halved in x
    // (5,0), less r's x (0,0).
    const Vec2 back = r->contentToLocal(100, 60);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST(DisplayTree, ATurnChangedBetweenTransformsIsTheNewOne) {
    auto r = std::make_shared<Rect>(10, 4);
    r->x = 3;
    // The same object is reused so that a stale rotation would show, and the comparison is exact,
    // not approximate.
    for (const float turn : {30.0f, 90.0f, 0.0f, 30.0f, -45.0f, 720.0f}) {
        SCOPED_TRACE(turn);
        r->rotation = turn;
        const Affine want = turn == 0 ? Affine::translate(3, 0) : Affine::translate(3, 0) * Affine::rotateDegrees(turn);
        const Affine got = r->localTransform();
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.c, want.c);
        EXPECT_EQ(got.d, want.d);
        EXPECT_EQ(got.tx, want.tx);
        EXPECT_EQ(got.ty, want.ty);
    }
}

TEST(DisplayTree, InsertMovesAndReorders) {
    auto a = std::make_shared<Group>(), b = std::make_shared<Group>();
    auto r1 = std::make_shared<Rect>(1, 1), r2 = std::make_shared<Rect>(1, 1), r3 = std::make_shared<Rect>(1, 1);
    a->insert(r1);
    a->insert(r2);
    a->insert(r3);
    // Order runs back to front: r1,r2,r3 becomes r2,r3,r1 here, then r3,r2,r1, and r3,r1,r2 after
    // the indexed insert.
    r1->toFront();
    EXPECT_EQ(a->indexOf(r1.get()), 2);
    r3->toBack();
    EXPECT_EQ(a->indexOf(r3.get()), 0);
    a->insert(1, r1);  // move within the same parent
    EXPECT_EQ(a->indexOf(r1.get()), 1);
    b->insert(r2);
    EXPECT_EQ(a->numChildren(), 2u);
    EXPECT_EQ(r2->parent(), b.get());
    r2->removeSelf();
    EXPECT_EQ(r2->parent(), nullptr);
    EXPECT_EQ(b->numChildren(), 0u);
}
