// What the renderer keeps between frames must show exactly what drawing afresh would: cached
// groups, large scaled images kept at their drawn size, and the bands outline images are
// drawn through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/cached-group.hpp"
#include "engine/render/display.hpp"
#include "engine/render/sdl-renderer.hpp"
#include "engine/scene/scene-manager.hpp"
#include "engine/testing/harness.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// A blob with a wavy rim, in a 100 x 100 square centred at 0.
std::vector<Vec2> blob(float wobble) {
    std::vector<Vec2> out;
    for (int k = 0; k < 90; ++k) {
        const double a = 2 * M_PI * k / 90;
        const double r = 38 + wobble * std::sin(5 * a);
        out.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    return out;
}

// Pixels further apart than a step of the test picture's gradient (a texel chosen one
// over, as the cache's whole-pixel shift may do): a misplaced piece edge or a missing part
// shows as far more.
int farApart(const Pixels& a, const Pixels& b) {
    if (a.w != b.w || a.h != b.h) return -1;
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const Rgba p = a.at(x, y), q = b.at(x, y);
            n += std::abs(p.r - q.r) > 6 || std::abs(p.g - q.g) > 6 || std::abs(p.b - q.b) > 6;
        }
    return n;
}

}  // namespace

// Placed pieces are drawn from a cache: opaque masked pictures over clear space, in a group
// that is scaled and not on whole units. Drawn cached and drawn as a plain group they must
// give the same pixels, before and after a child moves.
TEST(RenderCache, CachedGroupShowsWhatItsChildrenDraw) {
    TempDir dir;
    const std::string picture = dir.file("picture.jpg"), backdrop = dir.file("backdrop.png");
    writePicture(picture, 256, 256, [](int x, int y) { return 0xFF000000u | Uint32(x) << 16 | Uint32(y) << 8 | 0x40u; });
    writeSolid(backdrop, 4, 4, 0xFF2050A0u);
    auto r = offscreen(300, 200, 600, 400);
    Display display(*r);

    auto build = [&](std::shared_ptr<Group> layer) {
        auto stage = display.newGroup();
        auto bg = display.newImageRect(backdrop, 300, 200);
        bg->x = 150;
        bg->y = 100;
        stage->insert(bg);
        layer->x = 20.3f;
        layer->y = 10.7f;
        layer->xScale = layer->yScale = 1.13f;
        const auto mask = Mask::fromPolygon(blob(6), 100, 100);
        for (int k = 0; k < 3; ++k) {
            auto img = display.newImageRect(picture, 100, 100);
            img->x = 50 + 70.5f * float(k);
            img->y = 60 + 11.25f * float(k);
            img->mask = mask;
            layer->insert(img);
        }
        stage->insert(layer);
        return stage;
    };
    auto cached = std::make_shared<CachedGroup>();
    auto plain = std::make_shared<Group>();
    auto withCache = build(cached), withoutCache = build(plain);

    r->draw(*withoutCache);
    const Pixels expected = read(*r);
    r->draw(*withCache);
    EXPECT_EQ(farApart(read(*r), expected), 0);
    r->draw(*withCache);
    EXPECT_EQ(farApart(read(*r), expected), 0);
    EXPECT_EQ(cached->cacheRenders, 1);

    for (auto& layer : {std::static_pointer_cast<Group>(cached), plain}) layer->child(1)->x += 13.4f;
    r->draw(*withoutCache);
    const Pixels moved = read(*r);
    EXPECT_GT(farApart(moved, expected), 100);
    r->draw(*withCache);
    EXPECT_EQ(farApart(read(*r), moved), 0);
    EXPECT_EQ(cached->cacheRenders, 2);
}

// A large translucent image stretched over the screen (the board's frame) is kept at its
// drawn size: its opaque half stays opaque, its translucent half blends once, not twice.
// A large picture drawn only into a cached group (the background behind every scene) is
// held by the group's texture alone; drawn anywhere else, or small, it stays a texture. A
// group drawn again reads its file again and shows the same pixels.
TEST(RenderCache, LargePictureDrawnOnlyIntoACachedGroupIsHeldByTheGroupAlone) {
    TempDir dir;
    const std::string large = dir.file("large.jpg"), small = dir.file("small.png");
    writePicture(large, 800, 600, [](int x, int y) { return 0xFF000000u | Uint32(x % 256) << 16 | Uint32(y % 256) << 8; });
    writeSolid(small, 64, 64, 0xFF20A050u);
    struct Case {
        const char* what;
        std::string path;
        bool alsoDirect;
        int texturesLeft;
    } cases[] = {{"large, only in the group", large, false, 0},
                 {"large, also shown directly", large, true, 1},
                 {"small, only in the group", small, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // drawn plainly and through the cache, each by a renderer of its own
        struct Scene {
            std::unique_ptr<Renderer> r = offscreen(400, 300, 800, 600);
            Display display{*r};
            std::shared_ptr<Group> stage = display.newGroup();
            std::shared_ptr<Image> img;
        };
        auto build = [&](Scene& s, std::shared_ptr<Group> layer) {
            s.img = s.display.newImageRect(c.path, 400, 300);
            s.img->x = 200;
            s.img->y = 150;
            layer->insert(s.img);
            s.stage->insert(layer);
            if (c.alsoDirect) {
                auto again = s.display.newImageRect(c.path, 40, 30);
                again->x = again->y = 50;
                s.stage->insert(again);
            }
        };
        Scene plain, cached;
        build(plain, std::make_shared<Group>());
        build(cached, std::make_shared<CachedGroup>());
        plain.r->draw(*plain.stage);
        cached.r->draw(*cached.stage);
        EXPECT_EQ(read(*cached.r).argb, read(*plain.r).argb);
        cached.r->draw(*cached.stage);
        EXPECT_EQ(cached.r->textureCount(), c.texturesLeft);
        EXPECT_EQ(read(*cached.r).argb, read(*plain.r).argb);
        // moved: the group's texture is drawn again from the file
        plain.img->x = cached.img->x = 210;
        plain.r->draw(*plain.stage);
        cached.r->draw(*cached.stage);
        EXPECT_EQ(read(*cached.r).argb, read(*plain.r).argb);
        EXPECT_EQ(cached.r->textureCount(), c.texturesLeft);
    }
}

TEST(RenderCache, LargeScaledImageKeepsItsColoursAndPlace) {
    TempDir dir;
    const std::string frame = dir.file("frame.png"), backdrop = dir.file("backdrop.png");
    writePicture(frame, 64, 32, [](int x, int) { return x < 32 ? 0xFFFF0000u : 0x80FFFFFFu; });
    writeSolid(backdrop, 4, 4, 0xFF0000FFu);
    auto r = offscreen(400, 200, 800, 400);
    Display display(*r);
    auto stage = display.newGroup();
    auto bg = display.newImageRect(backdrop, 400, 200);
    bg->x = 200;
    bg->y = 100;
    stage->insert(bg);
    auto img = display.newImageRect(frame, 320, 160);  // 640 x 320 pixels from 64 x 32
    img->x = 200.2f;
    img->y = 100.1f;
    stage->insert(img);
    for (int pass = 0; pass < 2; ++pass) {
        r->draw(*stage);
        const Pixels p = read(*r);
        // the image spans pixels 80..720 x 40..360
        const Rgba red = p.at(100, 100), mixed = p.at(600, 300), outside = p.at(79, 200), below = p.at(400, 360);
        EXPECT_EQ(red.r, 255);
        EXPECT_EQ(red.b, 0);
        EXPECT_NEAR(mixed.r, 128, 3);
        EXPECT_NEAR(mixed.b, 255, 3);
        EXPECT_EQ(outside.r, 0);
        EXPECT_EQ(below.r, 0);
        EXPECT_GT(p.at(80, 200).r, 200);
        EXPECT_GT(p.at(719, 359).r, 100);
    }
}

// An outline image (a dark ring on a light bevel, clear elsewhere) drawn through the band
// around its contour leaves out no ink: upright (from the pixel-scale copy) and turned
// (as triangles) it matches the whole image drawn over the same picture.
TEST(RenderCache, OutlineThroughItsBandMatchesTheWholeImage) {
    TempDir dir;
    const std::string ring = dir.file("ring.png"), backdrop = dir.file("backdrop.jpg");
    const std::vector<Vec2> contour = blob(4);
    auto inside = [&](float x, float y) {
        bool in = false;
        for (std::size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++)
            if ((contour[i].y > y) != (contour[j].y > y) &&
                x < (contour[j].x - contour[i].x) * (y - contour[i].y) / (contour[j].y - contour[i].y) + contour[i].x)
                in = !in;
        return in;
    };
    auto distance = [&](float x, float y) {
        float best = 1e9f;
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Vec2 a = contour[i], b = contour[(i + 1) % contour.size()];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
        }
        return best;
    };
    // a 100 x 100 image of four texels a unit (finer than the pixels, so that the whole
    // image's own two triangles stay in register when turned): dark within 1 unit of the
    // cut, light up to 3 inside
    writePicture(ring, 400, 400, [&](int x, int y) -> Uint32 {
        const float cx = (float(x) + 0.5f) / 4 - 50, cy = (float(y) + 0.5f) / 4 - 50;
        const float d = distance(cx, cy);
        if (d <= 1) return 0xF0201008u;
        if (inside(cx, cy) && d <= 3) return 0x90FFFFFFu;
        return 0x00000000u;
    });
    writePicture(backdrop, 64, 64, [](int x, int y) { return 0xFF000000u | Uint32(x * 4) << 16 | Uint32(y * 4) << 8 | 0x60u; });
    const auto band = Mask::bandAround(contour, 2.5f, 4.5f, 100, 100);

    for (float turn : {0.0f, 7.0f}) {
        auto r = offscreen(240, 160, 720, 480);
        Display display(*r);
        auto stage = display.newGroup();
        auto bg = display.newImageRect(backdrop, 240, 160);
        bg->x = 120;
        bg->y = 80;
        stage->insert(bg);
        std::vector<std::shared_ptr<Image>> outlines;
        for (int k = 0; k < 2; ++k) {
            auto o = display.newImageRect(ring, 100, 100);
            o->x = 60.3f + 110 * float(k);
            o->y = 80.6f;
            o->rotation = turn;
            o->alpha = k ? 0.6f : 0.3f;
            stage->insert(o);
            outlines.push_back(o);
        }
        r->draw(*stage);
        const Pixels whole = read(*r);
        for (auto& o : outlines) o->mask = band;
        r->draw(*stage);
        r->draw(*stage);  // the second frame from what was kept
        const Pixels banded = read(*r);
        if (turn == 0) {
            // upright, each band is kept as its inked parts, packed: far less than its box
            const auto [kept, boxes] = dynamic_cast<SdlRenderer&>(*r).bandCacheTexels();
            EXPECT_GT(kept, 0);
            EXPECT_LT(kept, boxes / 2);
        }
        const Pixels plain = [&] {
            for (auto& o : outlines) o->isVisible = false;
            r->draw(*stage);
            return read(*r);
        }();
        auto inkAt = [&](const Pixels& p, int x, int y) {
            const Rgba a = p.at(x, y), c = plain.at(x, y);
            return std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b);
        };
        long long diff = 0, ink = 0;
        int lost = 0;
        for (int y = 1; y + 1 < whole.h; ++y)
            for (int x = 1; x + 1 < whole.w; ++x) {
                const Rgba a = whole.at(x, y), b = banded.at(x, y);
                const int inkHere = inkAt(whole, x, y);
                ink += inkHere;
                diff += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                // turned, both are triangles, each placing texels up to a pixel aside
                int near = inkAt(banded, x, y);
                if (turn != 0)
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            if (x + dx >= 0 && x + dx < whole.w && y + dy >= 0 && y + dy < whole.h)
                                near = std::max(near, inkAt(banded, x + dx, y + dy));
                if (inkHere > 60 && near < inkHere / 3) ++lost;
            }
        ASSERT_GT(ink, 0);
        EXPECT_EQ(lost, 0) << "turned " << turn;
        EXPECT_LT(double(diff) / double(ink), turn == 0 ? 0.1 : 0.5) << "turned " << turn;
    }
}

// Bands never fold over, even round turns tighter than their width, and reach out from
// every edge of the contour on both sides.
TEST(RenderCache, BandAroundAContourCoversItsReachWithoutFolding) {
    std::vector<Vec2> notch{{-40, -40}, {-2, -40}, {-2, 0}, {2, 0}, {2, -40}, {40, -40}, {40, 40}, {-40, 40}};
    for (const auto& [contour, outside, inside] : {std::tuple{blob(6), 2.0f, 4.0f}, std::tuple{notch, 2.5f, 3.9f}}) {
        const auto band = Mask::bandAround(contour, outside, inside, 100, 100);
        ASSERT_TRUE(band->band);
        double area2 = 0;
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Vec2 a = contour[i], b = contour[(i + 1) % contour.size()];
            area2 += double(a.x) * b.y - double(b.x) * a.y;
        }
        auto cross = [](Vec2 a, Vec2 b, Vec2 c) {
            return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        };
        auto covered = [&](Vec2 p) {
            for (std::size_t k = 0; k + 2 < band->triangles.size(); k += 3) {
                const Vec2 a = band->outline[std::size_t(band->triangles[k])];
                const Vec2 b = band->outline[std::size_t(band->triangles[k + 1])];
                const Vec2 c = band->outline[std::size_t(band->triangles[k + 2])];
                const double s1 = cross(a, b, p), s2 = cross(b, c, p), s3 = cross(c, a, p);
                if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
            }
            return false;
        };
        for (std::size_t k = 0; k + 2 < band->triangles.size(); k += 3) {
            const double c = cross(band->outline[std::size_t(band->triangles[k])],
                                   band->outline[std::size_t(band->triangles[k + 1])],
                                   band->outline[std::size_t(band->triangles[k + 2])]);
            EXPECT_TRUE((c > 0) == (area2 > 0)) << "triangle " << k / 3 << " turned over";
        }
        // points on the contour's edges, and moved along the edge normal to the band's reach
        const float turnSign = area2 < 0 ? -1.0f : 1.0f;
        int missed = 0;
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Vec2 a = contour[i], b = contour[(i + 1) % contour.size()];
            const float len = std::hypot(b.x - a.x, b.y - a.y);
            const Vec2 n{turnSign * (b.y - a.y) / len, -turnSign * (b.x - a.x) / len};
            const Vec2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
            // (the notch is 4 wide: its two walls share what lies between them)
            for (float off : {0.0f, std::min(outside, 1.9f), -std::min(inside, 1.9f)})
                if (!covered({m.x + n.x * off, m.y + n.y * off})) ++missed;
        }
        EXPECT_EQ(missed, 0);
    }
}

// A whole frame under an opaque picture that fills most of the screen (the opening splash
// over the wood) leaves out what lies wholly beneath it, so its picture is not even
// decoded; what reaches out from under the cover is drawn, and a see-through cover hides
// nothing.
TEST(RenderCache, OpaqueCoverLeavesOutOnlyWhatLiesWhollyBeneathIt) {
    TempDir dir;
    const std::string wood = dir.file("wood.jpg"), peek = dir.file("peek.png"), splash = dir.file("splash.jpg");
    writeSolid(wood, 8, 8, 0xFF804020u);
    writeSolid(peek, 8, 8, 0xFF00FF00u);
    writeSolid(splash, 8, 8, 0xFF0000FFu);
    auto r = offscreen(200, 100, 400, 200);
    Display display(*r);
    auto stage = display.newGroup();
    auto background = std::make_shared<CachedGroup>();
    auto hidden = display.newImageRect(wood, 180, 100);  // under the cover, in a kept picture
    hidden->x = 110;
    hidden->y = 50;
    background->insert(hidden);
    stage->insert(background);
    auto out = display.newImageRect(peek, 40, 20);  // half of it left of the cover
    out->x = 20;
    out->y = 50;
    stage->insert(out);
    auto cover = display.newImageRect(splash, 190, 100);  // all but the left 20 pixels
    cover->x = 105;
    cover->y = 50;
    stage->insert(cover);

    r->draw(*stage);
    Pixels p = read(*r);
    EXPECT_EQ(r->textureCount(), 2);  // the peeking picture and the cover: no wood
    EXPECT_GT(p.at(10, 100).g, 200);   // the part that reaches out
    EXPECT_GT(p.at(100, 100).b, 200);  // the cover over the rest of it
    EXPECT_TRUE(p.isBlack(10, 20));    // nothing else left of the cover
    EXPECT_GT(p.at(200, 100).b, 200);

    cover->alpha = 0.5f;
    r->draw(*stage);
    p = read(*r);
    EXPECT_EQ(r->textureCount(), 3);
    EXPECT_GT(p.at(200, 100).r, 40);  // the wood shows through
}

namespace {

// A scene showing one picture over the whole screen.
class PictureScene : public Scene {
public:
    PictureScene(Display& display, std::string path, std::string purge)
        : display_(display), path_(std::move(path)), purge_(std::move(purge)) {}
    void create(Group& view, const SceneParams&) override {
        auto img = display_.newImageRect(path_, 480, 320);
        img->x = 240;
        img->y = 160;
        view.insert(img);
        if (!purge_.empty()) manager().removeScene(purge_);
    }

private:
    Display& display_;
    std::string path_, purge_;
};

}  // namespace

// The large picture of a scene that is unloaded (the splash, once the menu purges it) or
// hidden by the next scene (the menu behind the picker) goes with the first frame drawn
// without it; under an overlay the scene stays on show and keeps its picture.
TEST(RenderCache, LargePictureOfASceneLeftGoesWithTheFirstFrameWithoutIt) {
    TempDir dir;
    const std::string large = dir.file("splash.png"), small = dir.file("menu.png");
    writePicture(large, 800, 600, [](int x, int y) { return 0xFF000000u | Uint32(x % 256) << 16 | Uint32(y % 256); });
    writeSolid(small, 48, 32, 0xFF20A050u);
    struct Case {
        const char* what;
        bool purge, overlay;
        int texturesLeft;
    } cases[] = {{"splash unloaded", true, false, 1}, {"splash hidden", false, false, 1}, {"overlay over the splash", false, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        SceneManager& scenes = h.runtime().scenes();
        Display& display = *h.runtime().display();
        scenes.registerScene("splash", [&] { return std::make_unique<PictureScene>(display, large, ""); });
        scenes.registerScene("menu", [&] { return std::make_unique<PictureScene>(display, small, c.purge ? "splash" : ""); });
        scenes.gotoScene("splash");
        h.advance(100);
        EXPECT_EQ(h.runtime().renderer()->textureCount(), 1);
        if (c.overlay) scenes.showOverlay("menu");
        else scenes.gotoScene("menu");
        h.advance(100);  // several frames: a purge runs with the next frame's requests
        EXPECT_EQ(scenes.isLoaded("splash"), !c.purge);
        EXPECT_EQ(h.runtime().renderer()->textureCount(), c.texturesLeft);
    }
}

// A large picture drawn at another size than its file's gets its copy at that size only when
// drawn so a second time; an outline gets its band at once. While the image stays on screen
// unchanged, its copy (or band) stays through frames that draw other parts, and its file's
// texture goes; drawn again from the copy, or afresh at another size with the file decoded
// again, it shows what a renderer of its own shows.
TEST(RenderCache, ImageShownFromItsCopyLetsItsFilesTextureGo) {
    TempDir dir;
    const std::string frame = dir.file("frame.png"), ring = dir.file("ring.png");
    // 1.1 MB of texture, a translucent half beside an opaque one
    writePicture(frame, 600, 450, [](int x, int y) {
        return (x < 300 ? 0xFF000000u : 0x80000000u) | Uint32(x % 256) << 16 | Uint32(y % 256) << 8 | 0x40u;
    });
    writePicture(ring, 200, 200, [](int x, int y) {
        const float d = std::hypot(float(x) - 100, float(y) - 100);
        return d > 70 && d < 80 ? 0xE0301810u : 0x00000000u;
    });
    const auto band = Mask::bandAround(blob(0), 2.5f, 4.5f, 100, 100);
    for (bool outline : {false, true}) {
        SCOPED_TRACE(outline ? "outline through its band" : "large scaled picture");
        const std::string& file = outline ? ring : frame;
        struct Scene {
            std::unique_ptr<Renderer> r = offscreen(400, 300, 800, 600);
            Display display{*r};
            std::shared_ptr<Group> stage = display.newGroup();
            std::shared_ptr<Image> img;
            std::shared_ptr<Rect> dot;
            SdlRenderer& sdl() { return static_cast<SdlRenderer&>(*r); }
        };
        auto build = [&](Scene& s) {
            auto bg = s.display.newRect(400, 300, Color{40, 90, 160, 255});
            bg->x = 200;
            bg->y = 150;
            s.stage->insert(bg);
            s.img = outline ? s.display.newImageRect(file, 100, 100) : s.display.newImageRect(file, 360, 270);
            s.img->x = outline ? 120 : 190;
            s.img->y = 150;
            if (outline) s.img->mask = band;
            s.stage->insert(s.img);
            s.dot = s.display.newRect(6, 6, Color{250, 250, 0, 255});
            s.dot->x = 390;
            s.dot->y = 10;
            s.stage->insert(s.dot);
        };
        auto fresh = [&](const Scene& like) {
            Scene s;
            build(s);
            s.img->xScale = like.img->xScale;
            s.img->yScale = like.img->yScale;
            s.dot->x = like.dot->x;
            s.dot->y = like.dot->y;
            s.r->draw(*s.stage);
            return read(*s.r);
        };
        Scene s;
        build(s);
        s.r->draw(*s.stage);
        EXPECT_EQ(s.sdl().pixelCacheCount(), outline ? 1 : 0) << "a picture drawn at a size once has no copy";
        s.r->draw(*s.stage);
        EXPECT_EQ(s.sdl().pixelCacheCount(), 1);
        // frames that draw only the dot, far from the image
        for (int k = 0; k < 40; ++k) {
            s.dot->y = 10 + float(k % 2);
            s.r->drawChanges(*s.stage);
        }
        EXPECT_EQ(s.sdl().pixelCacheCount(), 1) << "the copy stays while its image is on screen";
        EXPECT_EQ(s.sdl().textureCountWith(file), 0) << "the copy holds the image's pixels";
        // the dot over the image: its area drawn again from the copy
        s.dot->x = outline ? 120 : 100;
        s.dot->y = outline ? 80 : 150;
        s.r->drawChanges(*s.stage);
        EXPECT_EQ(differing(read(*s.r), fresh(s)), 0);
        EXPECT_EQ(s.sdl().textureCountWith(file), 0);
        // at another size the file is decoded again
        s.img->xScale = s.img->yScale = 0.9f;
        s.r->drawChanges(*s.stage);
        s.r->drawChanges(*s.stage);
        EXPECT_EQ(differing(read(*s.r), fresh(s)), 0);
    }
}

namespace {

// A scene of small pictures side by side; the last is hidden when `hideLast`.
class PicturesScene : public Scene {
public:
    PicturesScene(Display& display, std::vector<std::string> paths, bool hideLast)
        : display_(display), paths_(std::move(paths)), hideLast_(hideLast) {}
    void create(Group& view, const SceneParams&) override {
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            auto img = display_.newImageRect(paths_[i], 48, 32);
            img->x = 40 + 60 * float(i);
            img->y = 40;
            img->isVisible = !(hideLast_ && i + 1 == paths_.size());
            view.insert(img);
        }
    }

private:
    Display& display_;
    std::vector<std::string> paths_;
    bool hideLast_;
};

}  // namespace

// The small pictures of a scene that stays hidden go too a moment later, unless a picture
// on show shows them; asked to, the renderer decodes them ahead again (what the hidden scene
// itself hides stays out) and the scene's next frame draws those. A scene unloaded on its way
// out leaves its pictures to the cache.
TEST(RenderCache, PicturesOfAHiddenSceneGoAndAreDecodedAheadForItsReturn) {
    TempDir dir;
    const std::string own = dir.file("own.png"), shared = dir.file("shared.png"), hidden = dir.file("hidden.png"),
                      other = dir.file("other.png");
    for (const std::string& f : {own, shared, hidden, other}) writeSolid(f, 48, 32, 0xFF20A050u);
    Harness h;
    SceneManager& scenes = h.runtime().scenes();
    Display& display = *h.runtime().display();
    auto* r = dynamic_cast<SdlRenderer*>(h.runtime().renderer());
    ASSERT_NE(r, nullptr);
    scenes.registerScene("menu", [&] { return std::make_unique<PicturesScene>(display, std::vector{own, shared, hidden}, true); });
    scenes.registerScene("picker", [&] { return std::make_unique<PicturesScene>(display, std::vector{other, shared}, false); });
    scenes.gotoScene("menu");
    h.advance(100);
    EXPECT_EQ(r->textureCountWith(own), 1);
    scenes.gotoScene("picker");
    h.advance(200);
    ASSERT_TRUE(scenes.isLoaded("menu"));
    EXPECT_EQ(r->textureCountWith(own), 0);
    EXPECT_EQ(r->textureCountWith(shared), 1);
    EXPECT_EQ(r->textureCountWith(other), 1);
    const int before = r->decodesAhead();
    r->decodeAheadOf(scenes.find("menu")->view());
    EXPECT_EQ(r->decodesAhead(), before + 1);  // its own picture: the shared one is a texture, the hidden one waits
    scenes.gotoScene("menu");
    h.advance(100);
    EXPECT_EQ(r->textureCountWith(own), 1);
    EXPECT_EQ(r->textureCountWith(hidden), 0);
    EXPECT_EQ(r->decodesAhead(), before);
    // hidden and unloaded on its way out: what it showed stays for its next build
    scenes.gotoScene("picker");
    scenes.removeScene("menu");
    h.advance(200);
    EXPECT_FALSE(scenes.isLoaded("menu"));
    EXPECT_EQ(r->textureCountWith(own), 1);
}
