// Images made at a fixed size decode their JPEG no larger than the screen shows it: one
// texture per file and scale, drawn as the whole picture would be, decoded ahead on workers.
#include <gtest/gtest.h>

#include "engine/render/display.hpp"
#include "engine/render/texture-cache.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// 800 x 600 with detail a wrong scale or texture coordinate would move.
std::uint32_t bands(int x, int y) {
    return 0xFF000000u | std::uint32_t((x / 100) * 30) << 16 | std::uint32_t((y / 75) * 30) << 8 | std::uint32_t(x * 255 / 799);
}

struct Photo {
    TempDir dir;
    std::string path = dir.file("photo.jpg");
    Photo() { writePicture(path, 800, 600, bands); }
};

Pixels drawnAt(Renderer& r, const std::string& path, float w, float h, ImageDecode decode) {
    Display display(r);
    auto img = display.newImageRect(path, w, h, decode);
    img->setReferencePoint(ReferencePoint::TopLeft);
    r.draw(*img);
    return read(r);
}

}  // namespace

TEST(RenderScaledImage, JpegTextureHasThePixelsTheScreenShowsAndNoMore) {
    Photo photo;
    auto r = offscreen(400, 300, 800, 600);  // 2 pixels a unit
    TextureCache cache(r->sdlRenderer());
    struct Case {
        float w, h;  // content units
        bool whole;
        int texW, texH;
    };
    for (const Case& c : {Case{50, 37.5f, false, 100, 75}, Case{51, 38, false, 200, 150}, Case{150, 112.5f, false, 300, 225},
                          Case{350, 262.5f, false, 700, 525}, Case{400, 300, false, 800, 600}, Case{0, 0, false, 800, 600},
                          Case{50, 37.5f, true, 800, 600}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.whole ? " whole" : ""));
        const ImageInfo info = cache.info(photo.path, 2, c.w, c.h, false, c.whole);
        ASSERT_TRUE(info.loaded);
        EXPECT_EQ(info.width, 800);  // the file's own size, whatever the decode
        const TextureCache::Entry* e = cache.get(info.pathShown, 1, false, info.decodeEighths);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->width, c.texW);
        EXPECT_EQ(e->height, c.texH);
        EXPECT_TRUE(e->opaque);
    }
    // one texture per scale: the thumbnails asked twice share theirs
    EXPECT_EQ(cache.countOf(photo.path), 5);
    EXPECT_EQ(cache.count(), 5);

    // a small PNG is always decoded whole; a large one (the splash) is shrunk only to a size
    // exactly an eighth of its own that the screen shows it at, else whole
    ASSERT_TRUE(writeSolid(photo.dir.file("flat.png"), 64, 64, 0xFF336699));
    const ImageInfo png = cache.info(photo.dir.file("flat.png"), 2, 8, 8);
    EXPECT_EQ(png.decodeEighths, 8);
    const std::string splash = photo.dir.file("splash.png");
    ASSERT_TRUE(writeSolid(splash, 1024, 512, 0xFF336699));
    struct PngCase {
        float w, h;
        int eighths, texW;
    };
    for (const PngCase& c : {PngCase{384, 192, 6, 768}, PngCase{256, 128, 4, 512}, PngCase{300, 150, 8, 1024},
                             PngCase{384, 150, 8, 1024}, PngCase{512, 256, 8, 1024}}) {
        SCOPED_TRACE(testing::Message() << "png " << c.w << "x" << c.h);
        const ImageInfo info = cache.info(splash, 2, c.w, c.h);
        EXPECT_EQ(info.decodeEighths, c.eighths);
        const TextureCache::Entry* e = cache.get(info.pathShown, 1, false, info.decodeEighths);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->width, c.texW);
    }
}

TEST(RenderScaledImage, ThumbnailDrawsAsTheWholePictureScaledDown) {
    Photo photo;
    // a quarter of the picture's pixels each way on screen: decoded at 2/8
    auto small = offscreen(400, 300, 400, 300);
    const Pixels thumb = drawnAt(*small, photo.path, 200, 150, ImageDecode::AtShownSize);
    auto big = offscreen(400, 300, 400, 300);
    const Pixels whole = drawnAt(*big, photo.path, 200, 150, ImageDecode::Whole);
    int far = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const Rgba a = thumb.at(x, y), b = whole.at(x, y);
            far += std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24;
        }
    EXPECT_LT(far, 200 * 150 / 50);  // edges of the bands may blur differently; nothing moves
    EXPECT_EQ(thumb.at(250, 20).r, 0);  // the frame beyond the image is untouched
    EXPECT_EQ(thumb.at(20, 200).g, 0);
    EXPECT_NEAR(thumb.at(120, 80).r, 30 * 4, 12);  // band 4 across (x 400..499 of the file)
    EXPECT_NEAR(thumb.at(120, 80).g, 30 * 4, 12);
}

TEST(RenderScaledImage, ManyPicturesDecodedAheadEachKeepTheirOwnPixels) {
    TempDir dir;
    auto r = offscreen(480, 320, 480, 320);
    Display display(*r);
    auto root = display.newGroup();
    // more files than worker threads, asked for ahead and then made and drawn at once: some
    // are taken from a worker, some decoded by the drawing thread before a worker got to them
    std::vector<ImageRequest> ahead;
    for (int i = 0; i < 24; ++i) {
        const std::string path = dir.file(std::string("p").append(std::to_string(i)).append(i % 3 ? ".jpg" : ".png"));
        ASSERT_TRUE(writeSolid(path, 160, 120, 0xFF000000u | std::uint32_t(i * 10) << 16 | std::uint32_t(250 - i * 10)));
        ahead.push_back({path, 40, 30});
    }
    display.prefetch(ahead);
    for (int i = 0; i < 24; ++i) {
        auto img = display.newImageRect(ahead[std::size_t(i)].path, 40, 30);
        img->setReferencePoint(ReferencePoint::TopLeft);
        img->x = float(i % 8) * 60;
        img->y = float(i / 8) * 50;
        root->insert(img);
    }
    r->draw(*root);
    EXPECT_EQ(r->textureCount(), 24);
    const Pixels p = read(*r);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const Rgba c = p.at((i % 8) * 60 + 20, (i / 8) * 50 + 15);
        EXPECT_NEAR(c.r, i * 10, 3);
        EXPECT_NEAR(c.b, 250 - i * 10, 3);
    }
}
