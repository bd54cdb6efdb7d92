#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/render/cached-group.hpp"
#include "engine/render/damage-region.hpp"
#include "engine/render/display.hpp"
#include "engine/render/sdl-renderer.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// Adds the rectangles up one by one, so pixels shared by two of them would count twice.
long long area(const std::vector<PixelRect>& rects) {
    long long a = 0;
    for (const PixelRect& r : rects) a += r.area();
    return a;
}

// A picture filling the 200 x 120 units behind a row of things seen through a clipped view,
// as the menu's and the picker's rows are: the row, to fill and move.
GroupPtr rowOverPicture(Display& display, Group& root, const std::string& picture, const Bounds& view) {
    auto back = display.newImageRect(picture, 200, 120);
    back->setReferencePoint(ReferencePoint::TopLeft);
    root.insert(back);
    auto cut = display.newGroup();
    cut->clip = view;
    auto row = display.newGroup();
    cut->insert(row);
    root.insert(cut);
    return row;
}

// A small scene with everything the renderer draws: a stretched picture (a scaled copy on the
// software renderer), shapes with strokes, rotated masked pictures, text, a line and a cached
// group, at a fractional pixel scale.
struct Stage {
    // Members are destroyed in reverse order of declaration: the scene objects first, then the
    // display, then the renderer, and the folder with the picture last.
    TempDir dir;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Display> display;
    GroupPtr root = std::make_shared<Group>();
    std::shared_ptr<Image> back, piece;
    std::shared_ptr<Rect> box, under;
    std::shared_ptr<Text> label;
    std::shared_ptr<Line> line;
    std::shared_ptr<CachedGroup> placed = std::make_shared<CachedGroup>();
    std::shared_ptr<Image> placedPiece;

    // Offscreen unless given a renderer (500 x 300 pixels for 200 x 120 units).
    explicit Stage(std::unique_ptr<Renderer> given = nullptr) {
        // Colours change from texel to texel, so a part redrawn slightly aside shows in the
        // comparison, where a flat picture would hide it.
        writePicture(dir.file("pic.png"), 37, 23, [](int x, int y) {
            return 0xFF000000u | std::uint32_t(x * 7) << 16 | std::uint32_t(y * 11) << 8 | std::uint32_t((x ^ y) * 5);
        });
        renderer = given ? std::move(given) : offscreen(200, 120, 500, 300);
        if (!renderer) return;
        display = std::make_unique<Display>(*renderer);
        back = display->newImageRect(dir.file("pic.png"), 200, 120);
        back->setReferencePoint(ReferencePoint::TopLeft);
        root->insert(back);
        under = display->newRoundedRect(40, 30, 6, Color{20, 200, 90, 255});
        under->x = 60;
        under->y = 50;
        under->stroke = Color{250, 250, 0, 200};
        under->strokeWidth = 3;
        root->insert(under);
        // Overlaps the rounded rectangle (x 55..85 against 40..80) and is translucent, so a wrong
        // draw order or a second blend changes the shared pixels.
        box = display->newRect(30, 20, Color{200, 30, 60, 160});
        box->x = 70;
        box->y = 55;
        root->insert(box);
        auto mask = Mask::fromPolygon({{-10, -12}, {12, -9}, {6, 0}, {13, 11}, {-11, 10}, {-4, 0}}, 30, 30);
        piece = display->newImageRect(dir.file("pic.png"), 30, 30);
        piece->mask = mask;
        piece->x = 140.3f;
        piece->y = 40.7f;
        piece->rotation = 20;
        root->insert(piece);
        TextStyle style;
        style.size = 12;
        style.color = Color{255, 255, 255, 255};
        label = display->newText("12:34", style);
        label->x = 30;
        label->y = 12;
        root->insert(label);
        line = std::make_shared<Line>();
        line->points = {{10, 100}, {50, 90}, {90, 110}};
        line->strokeWidth = 2;
        line->color = Color{0, 0, 255, 255};
        root->insert(line);
        placedPiece = display->newImageRect(dir.file("pic.png"), 30, 30);
        placedPiece->mask = mask;
        placedPiece->x = 160;
        placedPiece->y = 90;
        placed->insert(placedPiece);
        root->insert(placed);
    }
    // The cast is unchecked: it holds only as long as the renderer given or made above really is
    // an SdlRenderer.
    SdlRenderer& sdl() { return static_cast<SdlRenderer&>(*renderer); }
};

}  // namespace

TEST(RenderDamage, ChangedAreasRedrawnMatchAWholeRedrawPixelForPixel) {
    struct Case {
        const char* what;
        std::function<void(Stage&)> change;
        bool small;  // the areas drawn stay well under the whole target
    } cases[] = {
        {"move a rectangle", [](Stage& s) { s.box->x += 3.3f; }, true},
        {"new text", [](Stage& s) { s.label->setText("12:35"); }, true},
        {"longer text", [](Stage& s) { s.label->setText("1:02:35 and more"); }, true},
        {"rotate a masked picture", [](Stage& s) { s.piece->rotation += 7; }, true},
        {"draw order", [](Stage& s) { s.under->toFront(); }, true},
        {"hide", [](Stage& s) { s.box->isVisible = false; }, true},
        {"remove", [](Stage& s) { s.piece->removeSelf(); }, true},
        {"fade", [](Stage& s) { s.under->alpha = 0.4f; }, true},
        {"recolour", [](Stage& s) { s.under->fill = Color{1, 2, 3, 255}; }, true},
        {"add", [](Stage& s) {
             auto c = s.display->newCircle(5, Color{255, 128, 0, 255});
             c->x = 20;
             c->y = 60;
             s.root->insert(2, c);
         }, true},
        {"move inside a cached group", [](Stage& s) { s.placedPiece->x -= 1.5f; }, true},
        {"two far-apart changes", [](Stage& s) {
             // The rectangle between the centres of label and piece alone is 130 x 78 units, 63375
             // pixels at scale 2.5. That is over the limit for small changes, so the two must be
             // redrawn as separate areas.
             s.label->setText("00:01");
             s.placedPiece->rotation = 3;
         }, true},
        {"off the target and back", [](Stage& s) { s.piece->x = 400; }, true},
        {"everything moves", [](Stage& s) { s.root->x = 1.4f; }, false},
    };
    for (const auto& c : cases) {
        Stage s;
        ASSERT_TRUE(s.renderer);
        s.renderer->draw(*s.root);
        c.change(s);
        s.renderer->drawChanges(*s.root);
        const Pixels changed = read(*s.renderer);
        // Taken before the whole draw below, which is a frame too and would become the last one.
        const long long drawn = area(s.sdl().damageLastFrame());
        s.renderer->draw(*s.root);
        const Pixels whole = read(*s.renderer);
        EXPECT_EQ(differing(changed, whole), 0) << c.what;
        EXPECT_GT(drawn, 0) << c.what;
        // The limit is a quarter of the target: of 500 x 300 = 150000 pixels, fewer than 37500 may
        // be drawn. Moving the root shifts every object, so there the sum must be exactly the
        // whole.
        if (c.small) EXPECT_LT(drawn * 4, 500LL * 300) << c.what;
        else EXPECT_EQ(drawn, 500LL * 300) << c.what;
    }
}

// Groups within groups: a frame draws again only the subtrees whose pixels reach a damaged
// area, so a change deep in one subtree, or an object moved between subtrees, must still
// leave what a whole redraw gives (each case with a change far off as well, so that the
// areas drawn lie apart).
TEST(RenderDamage, ChangesDeepInNestedGroupsStayExact) {
    struct Nest {
        GroupPtr left = std::make_shared<Group>(), right = std::make_shared<Group>();
        GroupPtr deep = std::make_shared<Group>(), cut = std::make_shared<Group>();
        std::shared_ptr<Rect> leaf, other, clipped;
    };
    auto build = [](Stage& s, Nest& n) {
        n.left->x = 20;
        n.left->y = 70;
        n.deep->x = 5;
        n.deep->rotation = 10;
        n.leaf = s.display->newRect(12, 9, Color{240, 240, 20, 255});
        n.deep->insert(n.leaf);
        n.left->insert(n.deep);
        n.right->x = 150;
        n.right->y = 20;
        n.other = s.display->newRoundedRect(14, 10, 3, Color{20, 240, 240, 200});
        n.right->insert(n.other);
        n.cut->clip = Bounds{-8, -8, 8, 8};
        n.cut->y = 30;
        n.clipped = s.display->newCircle(12, Color{250, 90, 200, 255});
        n.cut->insert(n.clipped);
        n.right->insert(n.cut);
        s.root->insert(n.left);
        s.root->insert(n.right);
    };
    struct Case {
        const char* what;
        std::function<void(Stage&, Nest&)> change;
    } cases[] = {
        {"a deep child moves", [](Stage&, Nest& n) { n.leaf->x += 2.5f; }},
        {"a deep child recoloured", [](Stage&, Nest& n) { n.leaf->fill = Color{9, 9, 9, 255}; }},
        {"a deep group turns", [](Stage&, Nest& n) { n.deep->rotation += 15; }},
        {"moved into a far subtree", [](Stage&, Nest& n) { n.right->insert(n.leaf); }},
        {"a subtree moved under another", [](Stage&, Nest& n) { n.right->insert(0, n.deep); }},
        {"a deep child removed", [](Stage&, Nest& n) { n.leaf->removeSelf(); }},
        {"a subtree hidden", [](Stage&, Nest& n) { n.left->isVisible = false; }},
        {"a subtree faded out", [](Stage&, Nest& n) { n.right->alpha = 0; }},
        {"a clip widened", [](Stage&, Nest& n) { n.cut->clip = Bounds{-14, -14, 14, 14}; }},
        {"clipped child moved out of its cut", [](Stage&, Nest& n) { n.clipped->x = 40; }},
        {"a hidden subtree shown again", [](Stage& s, Nest& n) {
             n.left->isVisible = false;
             s.renderer->drawChanges(*s.root);
             n.left->isVisible = true;
         }},
    };
    for (const auto& c : cases) {
        Stage s;
        ASSERT_TRUE(s.renderer);
        Nest n;
        build(s, n);
        s.renderer->draw(*s.root);
        s.renderer->drawChanges(*s.root);
        c.change(s, n);
        s.label->setText("00:07");  // far off: a second area
        s.renderer->drawChanges(*s.root);
        const Pixels changed = read(*s.renderer);
        EXPECT_LT(area(s.sdl().damageLastFrame()) * 2, 500LL * 300) << c.what;
        s.renderer->draw(*s.root);
        EXPECT_EQ(differing(changed, read(*s.renderer)), 0) << c.what;
    }
}

// A frame takes over from the last one each group subtree in which nothing changed: a
// change of any value of any object in such a subtree, however deep, must still be seen and
// drawn as a whole redraw draws it.
TEST(RenderDamage, ASubtreeTakenOverSeesEveryChangeInIt) {
    struct Kept {
        GroupPtr outer = std::make_shared<Group>(), inner = std::make_shared<Group>();
        std::shared_ptr<Circle> dot;
        std::shared_ptr<Image> missing;
    };
    auto build = [](Stage& s, Kept& k) {
        // everything but the background two groups down
        for (const ObjectPtr& o : std::vector<ObjectPtr>{s.under, s.box, s.piece, s.label, s.line, s.placed})
            k.inner->insert(o);
        k.dot = s.display->newCircle(6, Color{255, 128, 0, 255});
        k.dot->x = 110;
        k.dot->y = 95;
        k.inner->insert(k.dot);
        k.missing = s.display->newImageRect(s.dir.file("later.png"), 20, 20);
        k.missing->x = 30;
        k.missing->y = 80;
        k.outer->insert(k.missing);  // beside it: a subtree with a missing picture is not kept
        k.inner->x = 2;
        k.outer->insert(k.inner);
        s.root->insert(k.outer);
    };
    const auto otherMask = Mask::fromPolygon({{-12, -12}, {12, -12}, {0, 12}}, 30, 30);
    struct Case {
        const char* what;
        std::function<void(Stage&, Kept&)> change;
    } cases[] = {
        {"a fill", [](Stage& s, Kept&) { s.box->fill = Color{1, 2, 3, 160}; }},
        {"a stroke", [](Stage& s, Kept&) { s.under->stroke = Color{0, 0, 250, 255}; }},
        {"a stroke's width", [](Stage& s, Kept&) { s.under->strokeWidth = 1; }},
        {"a corner's radius", [](Stage& s, Kept&) { static_cast<RoundedRect&>(*s.under).radius = 12; }},
        {"a circle's radius", [](Stage&, Kept& k) { k.dot->setRadius(9); }},
        {"a width", [](Stage& s, Kept&) { s.box->width = 24; }},
        {"a scale", [](Stage& s, Kept&) { s.box->xScale = 1.3f; }},
        {"an anchor", [](Stage& s, Kept&) { s.box->anchorX = 0.2f; }},
        {"hidden", [](Stage& s, Kept&) { s.box->isVisible = false; }},
        {"faded", [](Stage& s, Kept&) { s.box->alpha = 0.5f; }},
        {"a mask moved", [](Stage& s, Kept&) { s.piece->maskX = 3; }},
        {"a mask scaled", [](Stage& s, Kept&) { s.piece->maskScaleY = 0.8f; }},
        {"another mask", [&](Stage& s, Kept&) { s.piece->mask = otherMask; }},
        {"another picture", [](Stage& s, Kept&) {
             writePicture(s.dir.file("other.png"), 16, 16, [](int x, int) { return 0xFF00FF00u | std::uint32_t(x * 9); });
             s.piece->path = s.dir.file("other.png");
         }},
        {"a missing picture's file written", [](Stage& s, Kept&) { writeSolid(s.dir.file("later.png"), 8, 8, 0xFF3366FFu); }},
        {"new text", [](Stage& s, Kept&) { s.label->setText("12:35"); }},
        {"a text's colour", [](Stage& s, Kept&) { s.label->setColor(Color{255, 0, 0, 255}); }},
        {"a text's size", [](Stage& s, Kept&) {
             TextStyle st = s.label->style();
             st.size = 15;
             s.label->setStyle(st);
         }},
        {"a line's point", [](Stage& s, Kept&) { s.line->points[1].y = 70; }},
        {"a line's colour", [](Stage& s, Kept&) { s.line->color = Color{255, 255, 0, 255}; }},
        {"draw order", [](Stage& s, Kept&) { s.under->toFront(); }},
        {"a child added", [](Stage& s, Kept& k) {
             auto c = s.display->newRect(8, 8, Color{0, 255, 0, 255});
             c->x = 100;
             c->y = 20;
             k.inner->insert(0, c);
         }},
        {"inside a cached group", [](Stage& s, Kept&) { s.placedPiece->x -= 1.5f; }},
        {"a group's cut", [](Stage&, Kept& k) { k.inner->clip = Bounds{0, 0, 120, 80}; }},
        {"the subtree moved", [](Stage&, Kept& k) { k.inner->y = 0.5f; }},
    };
    for (const auto& c : cases) {
        Stage s;
        ASSERT_TRUE(s.renderer);
        Kept k;
        build(s, k);
        // the first frame loads the pictures, the next keeps what it collected
        s.renderer->draw(*s.root);
        s.renderer->drawChanges(*s.root);
        s.renderer->drawChanges(*s.root);
        ASSERT_TRUE(s.sdl().damageLastFrame().empty()) << c.what;
        ASSERT_GE(s.sdl().subtreesTakenOverLastFrame(), 1) << c.what;
        c.change(s, k);
        s.renderer->drawChanges(*s.root);
        const Pixels changed = read(*s.renderer);
        EXPECT_GT(area(s.sdl().damageLastFrame()), 0) << c.what;
        s.renderer->draw(*s.root);
        EXPECT_EQ(differing(changed, read(*s.renderer)), 0) << c.what;
    }
}

// A renderer keeps the vertices of objects drawn through a mask from frame to frame: after
// any change to such an object it must draw what a renderer meeting the scene afresh draws.
TEST(RenderDamage, KeptMaskedVerticesFollowEveryChangeOfTheirObject) {
    const auto otherMask = Mask::fromPolygon({{-12, -12}, {12, -12}, {0, 12}}, 30, 30);
    struct Case {
        const char* what;
        std::function<void(Stage&)> change;
    } cases[] = {
        {"moved by a fraction of a pixel", [](Stage& s) { s.piece->x += 0.3f; }},
        {"moved by whole pixels", [](Stage& s) {
             s.piece->x += 2;  // 5 pixels
             s.piece->y -= 4;
         }},
        {"turned", [](Stage& s) { s.piece->rotation += 11; }},
        {"faded", [](Stage& s) { s.piece->alpha = 0.5f; }},
        {"another mask", [&](Stage& s) { s.piece->mask = otherMask; }},
        {"mask moved and scaled", [](Stage& s) {
             s.piece->maskX = 3;
             s.piece->maskScaleY = 0.7f;
         }},
        {"resized and anchored elsewhere", [](Stage& s) {
             s.piece->width = 24;
             s.piece->setReferencePoint(ReferencePoint::TopLeft);
         }},
        {"parent moved", [](Stage& s) { s.root->x = -2.6f; }},
        {"masked rectangle recoloured", [&](Stage& s) { s.box->fill = Color{10, 250, 10, 255}; }},
        {"mask taken off", [](Stage& s) { s.piece->mask = nullptr; }},
    };
    for (const auto& c : cases) {
        Stage kept, fresh;
        ASSERT_TRUE(kept.renderer && fresh.renderer);
        for (Stage* s : {&kept, &fresh}) s->box->mask = otherMask;
        kept.renderer->draw(*kept.root);
        kept.renderer->draw(*kept.root);
        c.change(kept);
        kept.renderer->draw(*kept.root);
        c.change(fresh);
        fresh.renderer->draw(*fresh.root);
        EXPECT_EQ(differing(read(*kept.renderer), read(*fresh.renderer)), 0) << c.what;
    }
}

// A masked picture dragged by whole pixels is drawn from a copy of its triangles: every
// frame must show what a renderer drawing the triangles afresh shows, under and beside
// other objects, cut by a group and half off the target, and when the drag goes on by a
// fraction of a pixel or turns it.
TEST(RenderDamage, APictureDraggedByWholePixelsLooksAsItsTrianglesDrawn) {
    struct Step {
        float dx, dy, turn;  // units: 2.5 pixels each
    } steps[] = {{-2, 0, 0},   {-2, 0, 0},   {-0.4f, 0.8f, 0}, {-4, 0, 0},    {-4, 0.4f, 0}, {-8, 0, 0},
                 {-8, -2, 0},  {-12, 0, 0},  {-0.3f, 0, 0},    {-2, 0, 0},    {-2, 0, 0},    {0, 0, 9},
                 {-2, 0, 0},   {-2, 0, 0},   {-30, 20, 0},     {-40, 0, 0},   {-40, 0, 0},   {-40, 0, 0}};
    Stage kept, fresh;
    ASSERT_TRUE(kept.renderer && fresh.renderer);
    for (Stage* s : {&kept, &fresh}) {
        // an opaque photo, drawn without blending
        writePicture(s->dir.file("photo.jpg"), 37, 23, [](int x, int y) {
            return 0xFF000000u | std::uint32_t(x * 7) << 16 | std::uint32_t(y * 11) << 8 | std::uint32_t((x ^ y) * 5);
        });
        s->piece->path = s->piece->requestedPath = s->dir.file("photo.jpg");
        // the box, drawn after it, lies over its path; a group's cut on the way
        s->box->toFront();
        auto cut = std::make_shared<Group>();
        cut->clip = Bounds{20, 30, 120, 110};
        s->root->insert(cut);
        cut->insert(s->piece);
    }
    kept.renderer->draw(*kept.root);
    int copied = 0;
    for (const Step& st : steps) {
        for (Stage* s : {&kept, &fresh}) {
            s->piece->x += st.dx;
            s->piece->y += st.dy;
            s->piece->rotation += st.turn;
        }
        kept.renderer->drawChanges(*kept.root);
        copied = std::max(copied, kept.sdl().movedCopyCount());
        fresh.renderer->invalidate();
        fresh.renderer->draw(*fresh.root);
        ASSERT_EQ(differing(read(*kept.renderer), read(*fresh.renderer)), 0) << st.dx << ", " << st.dy;
    }
    EXPECT_GT(copied, 0);
}

TEST(RenderDamage, NothingChangedDrawsNothingAndAnInvalidatedFrameIsWhole) {
    Stage s;
    s.renderer->draw(*s.root);
    s.renderer->drawChanges(*s.root);
    EXPECT_TRUE(s.sdl().damageLastFrame().empty());
    EXPECT_EQ(s.sdl().trianglesLastFrame(), 0);
    // The scene is still unchanged, so the whole area drawn next can only come from the
    // invalidation.
    s.renderer->invalidate();
    s.renderer->drawChanges(*s.root);
    EXPECT_EQ(area(s.sdl().damageLastFrame()), 500LL * 300);
    // a resized target keeps nothing of the old frame
    s.renderer->resize(400, 240);
    s.renderer->drawChanges(*s.root);
    EXPECT_EQ(area(s.sdl().damageLastFrame()), 400LL * 240);
}

TEST(RenderDamage, SeveralFramesOfSmallChangesStayExact) {
    Stage s;
    s.renderer->draw(*s.root);
    // Each partial frame builds on the pixels the one before left, so an early error can last
    // until the whole draw at the end reveals it. Some steps coincide: at k = 9 the picture moves,
    // the text changes and the box is sent to the front in one frame.
    for (int k = 0; k < 12; ++k) {
        s.piece->rotation += 5;
        s.piece->x -= 2.7f;
        if (k % 3 == 0) s.label->setText(std::to_string(k));
        if (k % 4 == 1) s.box->toFront();
        s.renderer->drawChanges(*s.root);
    }
    const Pixels changed = read(*s.renderer);
    s.renderer->draw(*s.root);
    EXPECT_EQ(differing(changed, read(*s.renderer)), 0);
}

// A row of opaque pictures, each over its outline, moving inside a cut over the wood: what
// a picture drawn later covers of the wood and of the outlines is left out (a translucent
// picture hides nothing), and every frame shows what a whole frame shows.
TEST(RenderDamage, OpaquePicturesMovingLeaveOutWhatTheyCoverAndStayExact) {
    TempDir dir;
    writePicture(dir.file("wood.jpg"), 500, 300, [](int x, int y) {
        return 0xFF000000u | std::uint32_t(x % 251) << 16 | std::uint32_t(y % 241) << 8 | std::uint32_t((x * y) % 239);
    });
    writePicture(dir.file("opaque.jpg"), 64, 40, [](int x, int y) {
        return 0xFF000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 6) << 8 | 0x40u;
    });
    writePicture(dir.file("clear.png"), 64, 40, [](int x, int y) {
        return std::uint32_t(x < 8 ? 0x60 : 0xFF) << 24 | std::uint32_t(y * 6) << 16 | 0x80u << 8 | std::uint32_t(x * 4);
    });
    struct Scene {
        std::unique_ptr<Renderer> renderer = offscreen(200, 120, 500, 300);
        std::unique_ptr<Display> display;
        Group root;
        GroupPtr row;
        SdlRenderer& sdl() { return static_cast<SdlRenderer&>(*renderer); }
    };
    // all pictures translucent: nothing is hidden
    auto build = [&](Scene& s, bool allClear) {
        s.display = std::make_unique<Display>(*s.renderer);
        s.row = rowOverPicture(*s.display, s.root, dir.file("wood.jpg"), Bounds{15, 10, 185, 110});
        for (int i = 0; i < 4; ++i) {
            auto outline = s.display->newRect(28, 18.4f, Color{250, 250, 250, 255});
            outline->x = 30 + 40 * float(i);
            outline->y = 60;
            s.row->insert(outline);
            // one texel to a pixel (2.5 pixels a unit)
            const bool clear = allClear || i == 2;
            auto picture = s.display->newImageRect(dir.file(clear ? "clear.png" : "opaque.jpg"), 25.6f, 16);
            picture->x = outline->x;
            picture->y = outline->y;
            s.row->insert(picture);
        }
    };
    Scene opaque, clear;
    ASSERT_TRUE(opaque.renderer && clear.renderer);
    build(opaque, false);
    build(clear, true);
    opaque.renderer->draw(opaque.root);
    clear.renderer->draw(clear.root);
    for (int k = 0; k < 8; ++k) {
        const float dx = k < 4 ? -3.7f : 5.1f;  // out past the cut's left edge and back
        opaque.row->x += dx;
        clear.row->x += dx;
        opaque.renderer->drawChanges(opaque.root);
        clear.renderer->drawChanges(clear.root);
        ASSERT_EQ(opaque.sdl().damageLastFrame(), clear.sdl().damageLastFrame());
        // under each of the three opaque pictures: its wood and most of its outline
        EXPECT_GT(clear.sdl().pixelsLastFrame() - opaque.sdl().pixelsLastFrame(), 3 * 64 * 40) << "frame " << k;
        Scene whole;
        build(whole, false);
        whole.row->x = opaque.row->x;
        whole.renderer->draw(whole.root);
        EXPECT_EQ(differing(read(*opaque.renderer), read(*whole.renderer)), 0) << "frame " << k;
    }
}

// A word with a translucent dark shadow of the same words under it (a card's caption): both
// are drawn from one block of text, the shadow tinted. Moving in an area where an opaque
// picture is still to come, the white words are copied one to one and stay white.
TEST(RenderDamage, WhiteWordsOverTheirTintedShadowStayWhiteWhereAreasLeaveThingsOut) {
    TempDir dir;
    writePicture(dir.file("opaque.jpg"), 100, 60, [](int x, int y) {
        return 0xFF000000u | std::uint32_t(x * 2) << 16 | std::uint32_t(y * 3) << 8 | 0x30u;
    });
    writePicture(dir.file("back.jpg"), 500, 300, [](int x, int y) {
        return 0xFF000000u | std::uint32_t(x % 200) << 16 | std::uint32_t(y % 150) << 8 | 0x50u;
    });
    struct Scene {
        std::unique_ptr<Renderer> renderer = offscreen(200, 120, 500, 300);
        std::unique_ptr<Display> display;
        Group root;
        GroupPtr row;
    };
    auto build = [&](Scene& s, float rowX) {
        s.display = std::make_unique<Display>(*s.renderer);
        s.row = rowOverPicture(*s.display, s.root, dir.file("back.jpg"), Bounds{10, 10, 190, 110});
        s.row->x = rowX;
        TextStyle st;
        st.size = 10;
        st.bold = true;
        st.color = Color{0, 0, 0, 100};
        auto shadow = s.display->newText("Album", st);
        st.color = Color{255, 255, 255, 255};
        auto words = s.display->newText("Album", st);
        for (auto* t : {&shadow, &words}) {
            (*t)->setReferencePoint(ReferencePoint::TopLeft);
            (*t)->y = 20;  // whole pixels at 2.5 pixels a unit
        }
        shadow->x = 40.4f;
        shadow->y = 20.4f;
        words->x = 40;
        s.row->insert(shadow);
        s.row->insert(words);
        // an opaque picture drawn after the words and meeting them: one area holds both
        auto picture = s.display->newImageRect(dir.file("opaque.jpg"), 40, 24);
        picture->setReferencePoint(ReferencePoint::TopLeft);
        picture->x = 36;
        picture->y = 28;
        s.row->insert(picture);
    };
    Scene moving;
    ASSERT_TRUE(moving.renderer);
    build(moving, 0);
    moving.renderer->draw(moving.root);
    for (int k = 1; k <= 4; ++k) {
        moving.row->x = -2.0f * float(k);  // five whole pixels a frame
        moving.renderer->drawChanges(moving.root);
        ASSERT_FALSE(static_cast<SdlRenderer&>(*moving.renderer).damageLastFrame().empty());
        Scene whole;
        build(whole, moving.row->x);
        whole.renderer->draw(whole.root);
        EXPECT_EQ(differing(read(*moving.renderer), read(*whole.renderer)), 0) << "frame " << k;
    }
}

// Translucent pictures stretched every frame (not kept at their drawn size), one inside the
// target and one across its edge, with a small box moving over their edges: every frame
// still shows what a whole frame shows, wherever an area cuts a stretched picture.
TEST(RenderDamage, StretchedPicturesCutByAreasStayExact) {
    TempDir dir;
    writePicture(dir.file("pic.png"), 37, 23, [](int x, int y) {
        return 0xFF000000u | std::uint32_t(x * 7) << 16 | std::uint32_t(y * 11) << 8 | std::uint32_t((x ^ y) * 5);
    });
    struct Scene {
        std::unique_ptr<Renderer> renderer = offscreen(200, 120, 500, 300);
        std::unique_ptr<Display> display;
        Group root;
        std::shared_ptr<Rect> box;
    };
    auto build = [&](Scene& s) {
        s.display = std::make_unique<Display>(*s.renderer);
        for (float x : {20.f, 150.f}) {
            auto picture = s.display->newImageRect(dir.file("pic.png"), 80, 50.3f);
            picture->setReferencePoint(ReferencePoint::TopLeft);
            picture->x = x + 0.3f;
            picture->y = 30.2f;
            picture->alpha = 0.8f;
            s.root.insert(picture);
        }
        s.box = s.display->newRect(6, 40, Color{200, 30, 60, 255});
        s.box->x = 14;
        s.box->y = 55;
        s.root.insert(s.box);
    };
    Scene scene;
    ASSERT_TRUE(scene.renderer);
    build(scene);
    scene.renderer->draw(scene.root);
    auto& sdl = static_cast<SdlRenderer&>(*scene.renderer);
    // over the first picture's left edge, its right edge, then the second's left edge
    for (int k = 0; k < 50; ++k) {
        scene.box->x += 3.3f;
        scene.renderer->drawChanges(scene.root);
        EXPECT_LT(area(sdl.damageLastFrame()) * 20, 500LL * 300) << "frame " << k;
        Scene whole;
        build(whole);
        whole.box->x = scene.box->x;
        whole.renderer->draw(whole.root);
        EXPECT_EQ(differing(read(*scene.renderer), read(*whole.renderer)), 0) << "frame " << k;
        // every other frame, a whole one: no area's clip is left on the frame
        if (k % 2 == 0) continue;
        scene.renderer->invalidate();
        scene.renderer->drawChanges(scene.root);
        EXPECT_EQ(differing(read(*scene.renderer), read(*whole.renderer)), 0) << "whole frame after " << k;
    }
}

// Without a graphics processor a window is drawn by the software renderer into its own
// pixels, which keep the last frame: the changed areas alone are drawn and sent.
TEST(RenderDamage, SoftwareWindowKeepsItsFrameBetweenPartialFrames) {
    // Units and pixels match the offscreen scene, so its positions and the 500 x 300 limit below
    // hold for the window too.
    auto window = Renderer::createWindow(ViewTransform::fit(200, 120, 500, 300), WindowOptions{});
    if (!window) GTEST_SKIP() << "no window can open here";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window->sdlRenderer(), &info);
    if (!(info.flags & SDL_RENDERER_SOFTWARE)) GTEST_SKIP() << "this window has a graphics processor";
    Stage s(std::move(window));
    s.renderer->draw(*s.root);
    for (int k = 0; k < 3; ++k) {
        s.box->x += 3.3f;
        s.label->setText("12:3" + std::to_string(k));
        s.renderer->drawChanges(*s.root);
        // Checked in every frame, since a needless whole repaint would still leave the right
        // pixels at the end.
        EXPECT_LT(area(s.sdl().damageLastFrame()) * 4, 500LL * 300);
    }
    const Pixels changed = read(*s.renderer);
    s.renderer->draw(*s.root);
    EXPECT_EQ(differing(changed, read(*s.renderer)), 0);
}

// Objects kept in order are the longest run found in both frames; every object that left
// it is drawn again, so overlaps change order correctly.
TEST(RenderDamage, TrackerFindsMovesInDrawOrder) {
    // Only the addresses are used, as identities; the values are never read.
    int a, b, c, d;
    const PixelRect ra{0, 0, 10, 10}, rb{20, 0, 30, 10}, rc{40, 0, 50, 10}, rd{60, 0, 70, 10};
    const PixelRect target{0, 0, 1000, 1000};
    DamageTracker t;
    // One call is one frame: begin, the objects in draw order with fingerprint 1, then finish,
    // which reports what differs from the frame before. The tracker carries over between calls, so
    // the checks below depend on their order.
    auto frame = [&](std::initializer_list<std::pair<const void*, PixelRect>> objects) {
        t.begin();
        for (const auto& [id, r] : objects) t.add(id, 1, r);
        return t.finish(target, 8);
    };
    EXPECT_EQ(frame({{&a, ra}, {&b, rb}, {&c, rc}, {&d, rd}}), std::vector<PixelRect>{target});  // nothing known
    EXPECT_TRUE(frame({{&a, ra}, {&b, rb}, {&c, rc}, {&d, rd}}).empty());
    // A B C D -> C D A B: one pair keeps its place, the other is drawn again (the two
    // objects of a pair lie close: one area)
    auto moved = frame({{&c, rc}, {&d, rd}, {&a, ra}, {&b, rb}});
    ASSERT_EQ(moved.size(), 1u);
    // Both runs are two long, so either may be the one kept. The other comes back as one
    // rectangle, x 0..30 or 40..70, gap included.
    EXPECT_TRUE(moved[0] == unite(ra, rb) || moved[0] == unite(rc, rd)) << moved[0].x0 << "," << moved[0].x1;
    // one object gone, one new
    int e;
    auto swapped = frame({{&c, rc}, {&d, rd}, {&a, ra}, {&e, PixelRect{500, 500, 510, 510}}});
    ASSERT_EQ(swapped.size(), 2u);
    // C, D and A keep their order. B's old place and E's new one are 100 pixels each and are not
    // joined across the distance between them.
    EXPECT_EQ(area(swapped), 200);
    // a changed fingerprint in place
    t.begin();
    // Same object and same place, but fingerprint 2 instead of 1.
    t.add(&c, 2, rc);
    t.add(&d, 1, rd);
    t.add(&a, 1, ra);
    t.add(&e, 1, PixelRect{500, 500, 510, 510});
    EXPECT_EQ(t.finish(target, 8), std::vector<PixelRect>{rc});
}

TEST(RenderDamage, MergeKeepsAtMostTheAskedNumberOfAreas) {
    std::vector<PixelRect> rects;
    // Ten separate squares along a diagonal: getting down to 3 areas means joining some across
    // empty ground.
    for (int k = 0; k < 10; ++k) rects.push_back({k * 100, k * 100, k * 100 + 10, k * 100 + 10});
    const auto merged = mergeRects(rects, 3);
    EXPECT_EQ(merged.size(), 3u);
    for (const PixelRect& r : rects) {
        bool covered = false;
        // The intersection equals the square only when one merged area holds all of it; being
        // pieced together from several would not count.
        for (const PixelRect& m : merged) covered |= intersect(m, r) == r;
        EXPECT_TRUE(covered);
    }
    // overlapping areas always become one
    EXPECT_EQ(mergeRects({{0, 0, 100, 100}, {50, 50, 300, 300}}, 4).size(), 1u);
}

// The frame loop draws only what changed; a frame drawn whole on demand looks the same.
TEST(RenderDamage, RuntimeStepsDrawOnlyTheChangedText) {
    TempDir dir;
    writeSolid(dir.file("bg.png"), 16, 16, 0xFF336699);
    RuntimeOptions o;
    o.contentWidth = 480;
    o.contentHeight = 320;
    // Nothing advances this clock, so the text is all the test changes between the two steps.
    o.clock = std::make_shared<ManualClock>();
    o.renderer = offscreen(480, 320, 960, 640);
    Runtime rt(std::move(o));
    auto bg = rt.display()->newImageRect(dir.file("bg.png"), 480, 320);
    bg->setReferencePoint(ReferencePoint::TopLeft);
    rt.background().insert(bg);
    TextStyle st;
    st.size = 14;
    auto clock = rt.display()->newText("0:00", st);
    clock->x = 240;
    clock->y = 20;
    rt.scenesLayer().insert(clock);
    ASSERT_TRUE(rt.step());
    auto& sdl = static_cast<SdlRenderer&>(*rt.renderer());
    EXPECT_EQ(area(sdl.damageLastFrame()), 960LL * 640);
    clock->setText("0:01");
    rt.markDirty();
    ASSERT_TRUE(rt.step());
    ASSERT_EQ(sdl.damageLastFrame().size(), 1u);
    // Under 16000 of the 614400 pixels: the background is repainted only around the text.
    EXPECT_LT(area(sdl.damageLastFrame()), 200LL * 80);
    const Pixels stepped = read(*rt.renderer());
    rt.draw();
    EXPECT_EQ(differing(stepped, read(*rt.renderer())), 0);
}
