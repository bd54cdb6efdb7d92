#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/display.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

TEST(RenderView, FitScalesUniformlyAndCentres) {
    struct Case {
        float cw, ch;
        int pw, ph;
        float scale, ox, oy;
    } cases[] = {
        {480, 320, 960, 640, 2, 0, 0},
        {480, 320, 1000, 640, 2, 20, 0},    // wider screen: margins left and right
        {480, 320, 960, 800, 2, 0, 80},     // taller screen: margins above and below
        {570, 320, 1920, 1080, 1920.0f / 570, 0, (1080 - 320 * (1920.0f / 570)) / 2},  // a sliver of a margin
        {480, 360, 1136, 640, 640.0f / 360, (1136 - 480 * (640.0f / 360)) / 2, 0},
    };
    for (const auto& c : cases) {
        const ViewTransform v = ViewTransform::fit(c.cw, c.ch, c.pw, c.ph);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.pw << "x" << c.ph;
        EXPECT_FLOAT_EQ(v.offsetX, c.ox) << c.pw << "x" << c.ph;
        EXPECT_FLOAT_EQ(v.offsetY, c.oy) << c.pw << "x" << c.ph;
    }
}

TEST(RenderShapes, MarginsStayBlackAndRectFillsItsPixels) {
    auto r = offscreen(100, 100, 240, 200);  // scale 2, 20 px margins left and right
    ASSERT_TRUE(r);
    auto stage = std::make_shared<Group>();
    auto bg = std::make_shared<Rect>(100, 100);
    bg->setReferencePoint(ReferencePoint::TopLeft);
    bg->fill = {0, 0, 255, 255};
    stage->insert(bg);
    auto box = std::make_shared<Rect>(10, 20);  // centred on (50, 50): pixels 110..130, 80..120
    box->x = 50;
    box->y = 50;
    box->fill = {255, 0, 0, 255};
    stage->insert(box);
    r->draw(*stage);
    const Pixels p = read(*r);
    EXPECT_TRUE(p.isBlack(5, 100));
    EXPECT_TRUE(p.isBlack(235, 100));
    EXPECT_EQ(p.at(20, 0).b, 255);
    EXPECT_EQ(p.at(110, 80).r, 255);
    EXPECT_EQ(p.at(129, 119).r, 255);
    EXPECT_EQ(p.at(130, 100).b, 255);  // one past the right edge
    EXPECT_EQ(p.at(120, 120).b, 255);  // one past the bottom edge
    EXPECT_EQ(p.count([](Rgba c) { return c.r == 255; }), 20 * 40);
}

// A rectangle spanning the screen's edges in content units (the wood behind every scene,
// the dimming sheets) paints every pixel of a screen whose margins are fractions of a pixel.
TEST(RenderShapes, ARectToTheScreenEdgesCoversEveryRowAndColumn) {
    for (const auto& [pw, ph] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1000, 601}}) {
        auto r = offscreen(570, 320, pw, ph);
        ASSERT_TRUE(r);
        const ViewTransform& v = r->view();
        auto screen = std::make_shared<Rect>(float(pw) / v.scale, float(ph) / v.scale);
        screen->setReferencePoint(ReferencePoint::TopLeft);
        // the content area centred on the screen: edges half the spare room outside it
        screen->x = -(float(pw) / v.scale - 570) / 2;
        screen->y = -(float(ph) / v.scale - 320) / 2;
        screen->fill = {0, 0, 255, 255};
        r->draw(*screen);
        const Pixels p = read(*r);
        EXPECT_EQ(p.count([](Rgba c) { return c.b == 255; }), pw * ph) << pw << "x" << ph;
    }
}

TEST(RenderShapes, NestedRotationAndNonUniformScaleAreExact) {
    auto r = offscreen(200, 200, 200, 200);
    auto outer = std::make_shared<Group>();
    outer->x = 100;
    outer->y = 100;
    outer->rotation = 90;
    auto inner = std::make_shared<Group>();
    inner->xScale = 3;
    outer->insert(inner);
    auto bar = std::make_shared<Rect>(20, 4);  // 60 x 4 after scaling, then turned upright
    bar->fill = {0, 255, 0, 255};
    inner->insert(bar);
    r->draw(*outer);
    const Pixels p = read(*r);
    EXPECT_EQ(p.count([](Rgba c) { return c.g == 255; }), 4 * 60);
    EXPECT_EQ(p.at(99, 71).g, 255);
    EXPECT_EQ(p.at(100, 128).g, 255);
    EXPECT_TRUE(p.isBlack(130, 100));
}

TEST(RenderShapes, AlphaMultipliesDownTheTreeAndHiddenObjectsAreSkipped) {
    auto r = offscreen(100, 100, 100, 100);
    auto stage = std::make_shared<Group>();
    auto g = std::make_shared<Group>();
    g->alpha = 0.5f;
    stage->insert(g);
    auto a = std::make_shared<Rect>(10, 10);
    a->x = 20;
    a->y = 20;
    a->alpha = 0.5f;
    a->fill = {255, 255, 255, 255};
    g->insert(a);
    auto hidden = std::make_shared<Rect>(10, 10);
    hidden->x = 60;
    hidden->y = 60;
    hidden->isVisible = false;
    stage->insert(hidden);
    auto clear = std::make_shared<Rect>(10, 10);
    clear->x = 60;
    clear->y = 20;
    clear->alpha = 0;
    stage->insert(clear);
    r->draw(*stage);
    const Pixels p = read(*r);
    EXPECT_NEAR(p.at(20, 20).r, 64, 2);  // white at 0.25 over black
    EXPECT_TRUE(p.isBlack(60, 60));
    EXPECT_TRUE(p.isBlack(60, 20));
    EXPECT_EQ(r->trianglesLastFrame(), 2);  // only the visible rectangle
}

TEST(RenderShapes, CirclesRoundedRectsStrokesAndLines) {
    auto r = offscreen(100, 100, 200, 200);
    Display display(*r);
    auto stage = display.newGroup();
    auto circle = display.newCircle(20, {255, 0, 0, 255});
    circle->x = 30;
    circle->y = 30;
    stage->insert(circle);
    auto rounded = display.newRoundedRect(40, 30, 10, {0, 255, 0, 255});
    rounded->x = 70;
    rounded->y = 30;
    stage->insert(rounded);
    auto framed = display.newRect(30, 30, {0, 0, 0, 0});
    framed->x = 30;
    framed->y = 75;
    framed->stroke = {0, 0, 255, 255};
    framed->strokeWidth = 4;
    stage->insert(framed);
    auto line = std::make_shared<Line>();
    line->points = {{60, 60}, {90, 60}, {90, 90}};
    line->strokeWidth = 2;
    line->color = {255, 255, 0, 255};
    stage->insert(line);
    r->draw(*stage);
    const Pixels p = read(*r);
    // circle of radius 40 px: area close to pi r^2, corners of its square empty
    const int red = p.count([](Rgba c) { return c.r == 255 && c.g == 0; });
    EXPECT_NEAR(red, 3.14159 * 40 * 40, 60);
    EXPECT_TRUE(p.isBlack(22, 22));
    // rounded corners cut off, middle filled
    EXPECT_EQ(p.at(140, 60).g, 255);
    EXPECT_TRUE(p.isBlack(101, 31));
    // the stroke straddles the edge (4 units = 8 px wide), the inside stays empty
    EXPECT_EQ(p.at(30, 150).b, 255);
    EXPECT_EQ(p.at(33, 150).b, 255);
    EXPECT_TRUE(p.isBlack(60, 150));
    // polyline with its corner
    EXPECT_EQ(p.at(150, 120).r, 255);
    EXPECT_EQ(p.at(180, 150).g, 255);
    EXPECT_EQ(p.at(180, 120).b, 0);
}

TEST(RenderShapes, AThinOutlineOfAWideBoxIsWholeOnEverySide) {
    // Drawn as a ring of long thin triangles, the software renderer left half of each side
    // out (a button's outline broken in the middle).
    auto r = offscreen(200, 100, 200, 100);
    Display display(*r);
    auto stage = display.newGroup();
    auto box = display.newRect(160, 28, {0, 0, 0, 0});
    box->x = 100;
    box->y = 50;
    box->stroke = {0, 0, 255, 255};
    box->strokeWidth = 2;
    stage->insert(box);
    r->draw(*stage);
    const Pixels p = read(*r);
    // outer 162 x 30 less inner 158 x 26, every pixel once
    EXPECT_EQ(p.count([](Rgba c) { return c.b == 255; }), 162 * 30 - 158 * 26);
    for (int x = 19; x < 181; ++x) {
        EXPECT_EQ(p.at(x, 35).b, 255) << "top edge at x " << x;
        EXPECT_EQ(p.at(x, 64).b, 255) << "bottom edge at x " << x;
    }
    for (int y = 35; y < 65; ++y) {
        EXPECT_EQ(p.at(19, y).b, 255) << "left edge at y " << y;
        EXPECT_EQ(p.at(180, y).b, 255) << "right edge at y " << y;
    }
}

TEST(RenderShapes, ObjectsOffScreenAreNotDrawn) {
    auto r = offscreen(100, 100, 100, 100);
    auto stage = std::make_shared<Group>();
    for (int i = 0; i < 10; ++i) {
        auto rect = std::make_shared<Rect>(10, 10);
        rect->x = 50;
        rect->y = -100.0f - 30 * float(i);  // a column of pieces above the screen
        stage->insert(rect);
    }
    auto onScreen = std::make_shared<Rect>(10, 10);
    onScreen->x = 50;
    onScreen->y = 50;
    stage->insert(onScreen);
    r->draw(*stage);
    EXPECT_EQ(r->trianglesLastFrame(), 2);
}

// The outline of a rounded button: where its straight sides meet the corners, no pixel of
// the wood shows through and no side steps out by a pixel (the sides' upright triangle pairs
// were filled as rectangles, rounded apart from the corners' triangles).
TEST(RenderShapes, ARoundedOutlineMeetsItsCornersWithoutAGapOrAStep) {
    for (const auto& [pw, ph] : {std::pair{1536, 864}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        auto r = offscreen(570, 320, pw, ph);
        ASSERT_TRUE(r);
        Display display(*r);
        auto stage = display.newGroup();
        auto button = display.newRoundedRect(171, 32, 6, {50, 150, 50, 255});
        button->x = 437.3f;
        button->y = 249.6f;
        button->stroke = {200, 250, 200, 255};
        button->strokeWidth = 2;
        stage->insert(button);
        r->draw(*stage);
        const Pixels p = read(*r);
        auto isStroke = [&](int x, int y) { return p.at(x, y).r == 200 && p.at(x, y).b == 200; };
        // the sides' rows and columns, read off the middle of each side
        const ViewTransform& v = r->view();
        const int midX = int(v.offsetX + 437.3f * v.scale), midY = int(v.offsetY + 249.6f * v.scale);
        int top = 0, bottom = ph - 1, left = 0, right = pw - 1;
        while (!isStroke(midX, top)) ++top;
        while (!isStroke(midX, bottom)) --bottom;
        while (!isStroke(left, midY)) ++left;
        while (!isStroke(right, midY)) --right;
        const int corner = int(std::floor(7 * v.scale)) - 1;  // to a pixel from where the corners begin
        for (int x = left + corner; x <= right - corner; ++x) {
            EXPECT_TRUE(isStroke(x, top) && !isStroke(x, top - 1)) << pw << "x" << ph << " top side at x " << x;
            EXPECT_TRUE(isStroke(x, bottom) && !isStroke(x, bottom + 1)) << pw << "x" << ph << " bottom side at x " << x;
        }
        for (int y = top + corner; y <= bottom - corner; ++y) {
            EXPECT_TRUE(isStroke(left, y) && !isStroke(left - 1, y)) << pw << "x" << ph << " left side at y " << y;
            EXPECT_TRUE(isStroke(right, y) && !isStroke(right + 1, y)) << pw << "x" << ph << " right side at y " << y;
        }
    }
}
