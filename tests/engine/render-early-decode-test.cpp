// Pictures decoded before the renderer exists are taken over by it, pixel for pixel.
#include <gtest/gtest.h>

#include "engine/render/display.hpp"
#include "engine/render/image-decodes.hpp"
#include "engine/render/texture-cache.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

Pixels drawn(Renderer& r, const std::string& path) {
    Display display(r);
    auto img = display.newImageRect(path, 64, 40);
    img->setReferencePoint(ReferencePoint::TopLeft);
    r.draw(*img);
    return read(r);
}

}  // namespace

TEST(RenderEarlyDecode, TakenOverPicturesDrawAsIfDecodedByTheRenderer) {
    TempDir dir;
    // An opaque JPEG (converted on the worker) and a PNG with alpha (left as it is), both
    // with detail that a wrong channel order or row step would show.
    const auto pattern = [](int x, int y) {
        return 0xFF000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 6) << 8 | std::uint32_t((x ^ y) * 3);
    };
    ASSERT_TRUE(writePicture(dir.file("field.jpg"), 64, 40, pattern));
    ASSERT_TRUE(writePicture(dir.file("glass.png"), 64, 40, [&](int x, int y) {
        return (pattern(x, y) & 0x00FFFFFFu) | std::uint32_t(x * 4) << 24;
    }));
    for (const char* name : {"field.jpg", "glass.png"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        auto plain = offscreen(64, 40, 64, 40);
        const Pixels expected = drawn(*plain, path);

        auto decodes = std::make_shared<ImageDecodes>();
        decodes->start((dir.path / "." / name).string());  // spelled otherwise: the same file
        decodes->start(path);                            // once per file
        EXPECT_EQ(decodes->pending(), 1);
        auto r = offscreen(64, 40, 64, 40);
        r->takeOverDecodes(decodes);
        const Pixels p = drawn(*r, path);
        EXPECT_EQ(decodes->pending(), 0);  // taken over, not decoded again
        EXPECT_EQ(p.argb, expected.argb);
        EXPECT_EQ(r->textureCount(), 1);
    }
}

TEST(RenderEarlyDecode, OnlyStartedFilesAreHandedOver) {
    TempDir dir;
    ASSERT_TRUE(writeSolid(dir.file("a.png"), 8, 8, 0xFF102030));
    ImageDecodes decodes;
    EXPECT_FALSE(decodes.take(dir.file("a.png")).has_value());
    decodes.start(dir.file("missing.png"));
    auto missing = decodes.take(dir.file("missing.png"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->get(), nullptr);  // a file that cannot be read decodes to nothing
    EXPECT_FALSE(decodes.take(dir.file("missing.png")).has_value());
    decodes.start(dir.file("a.png"));  // never taken: freed with the object
}

TEST(RenderEarlyDecode, AJpegStartedAtTheScaleItIsShownAtIsTakenOverAtThatScale) {
    TempDir dir;
    const std::string path = dir.file("wide.jpg");
    ASSERT_TRUE(writePicture(path, 640, 400, [](int x, int y) { return 0xFF000000u | std::uint32_t(x / 3) << 16 | std::uint32_t(y / 2) << 8; }));
    // shown at 64 x 40 pixels: a tenth of the file each way, decoded at an eighth
    const int eighths = decodeEighthsShown(path, 1, 64, 40);
    EXPECT_EQ(eighths, 1);
    auto plain = offscreen(64, 40, 64, 40);
    const Pixels expected = drawn(*plain, path);

    auto decodes = std::make_shared<ImageDecodes>();
    decodes->start(path, eighths);
    decodes->start(path);  // a whole decode is another
    EXPECT_EQ(decodes->pending(), 2);
    auto r = offscreen(64, 40, 64, 40);
    r->takeOverDecodes(decodes);
    EXPECT_EQ(drawn(*r, path).argb, expected.argb);
    EXPECT_EQ(decodes->pending(), 1);  // the scaled one was taken, the whole one left
    EXPECT_EQ(r->textureCount(), 1);
}
