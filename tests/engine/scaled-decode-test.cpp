// Pictures read by their header, JPEGs decoded at the smallest scale that covers a size, and
// hostile files whose header claims a huge size refused before anything is decoded.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>


#include "engine/render/image-decodes.hpp"
#include "engine/render/scaled-decode.hpp"
#include "tests/engine/render-fixture.hpp"

using namespace engine;
using namespace render_test;

namespace {

// A smooth gradient: a scaled decode must keep its colours where they were.
std::uint32_t gradient(int x, int y) { return 0xFF000000u | std::uint32_t(x * 255 / 399) << 16 | std::uint32_t(y * 255 / 299) << 8 | 0x40u; }

// A copy of a JPEG with an EXIF block holding one orientation entry, in either byte order.
std::vector<unsigned char> withOrientation(const std::vector<unsigned char>& jpeg, bool bigEndian, int orientation) {
    std::vector<unsigned char> tiff;
    auto u16 = [&](unsigned v) {
        if (bigEndian) tiff.insert(tiff.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else tiff.insert(tiff.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto u32 = [&](unsigned v) {
        if (bigEndian) { u16(v >> 16); u16(v & 0xFFFF); }
        else { u16(v & 0xFFFF); u16(v >> 16); }
    };
    tiff.insert(tiff.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'} : std::initializer_list<std::uint8_t>{'I', 'I'});
    u16(42);
    u32(8);       // the first directory follows the header
    u16(1);       // one entry
    u16(0x0112);  // orientation
    u16(3);       // a short
    u32(1);
    u16(unsigned(orientation));
    u16(0);
    u32(0);  // no next directory
    std::vector<unsigned char> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    const unsigned length = unsigned(app1.size()) + 2;
    std::vector<unsigned char> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Pixels pixelsOf(SDL_Surface* s) {
    Pixels p;
    p.w = s->w;
    p.h = s->h;
    p.argb.resize(std::size_t(p.w) * std::size_t(p.h));
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.argb[std::size_t(y) * std::size_t(p.w)], static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                    std::size_t(p.w) * 4);
    return p;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

TEST(ScaledDecode, HeadersOfEachFormatWithoutDecoding) {
    TempDir dir;
    ASSERT_TRUE(writePicture(dir.file("a.jpg"), 400, 300, gradient));
    ASSERT_TRUE(writePicture(dir.file("b.png"), 37, 21, [](int x, int) { return std::uint32_t(x * 6) << 24 | 0x102030u; }));
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 19, 7, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_EQ(SDL_SaveBMP(bmp, dir.file("c.bmp").c_str()), 0);
    SDL_FreeSurface(bmp);
    const auto jpeg = bytesOf(dir.file("a.jpg"));
    writeBytes(dir.file("right.jpg"), withOrientation(jpeg, false, 6));
    writeBytes(dir.file("left.jpg"), withOrientation(jpeg, true, 8));
    writeBytes(dir.file("odd.jpg"), withOrientation(jpeg, false, 9));
    writeBytes(dir.file("cut.jpg"), std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 20));
    writeBytes(dir.file("text.jpg"), {'h', 'e', 'l', 'l', 'o'});
    writeBytes(dir.file("empty.png"), {});
    std::filesystem::create_directory(dir.file("folder.png"));

    struct Case {
        const char* name;
        int width, height, orientation;  // width 0: not a picture
    };
    for (const Case& c : {Case{"a.jpg", 400, 300, 1}, Case{"b.png", 37, 21, 1}, Case{"c.bmp", 19, 7, 1},
                          Case{"right.jpg", 400, 300, 6}, Case{"left.jpg", 400, 300, 8}, Case{"odd.jpg", 400, 300, 1},
                          Case{"cut.jpg", 0, 0, 0}, Case{"text.jpg", 0, 0, 0}, Case{"empty.png", 0, 0, 0},
                          Case{"folder.png", 0, 0, 0}, Case{"missing.jpg", 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        const auto h = readPictureHeader(dir.file(c.name));
        if (c.width == 0) {
            EXPECT_FALSE(h.has_value());
            EXPECT_EQ(decodePictureScaled(dir.file(c.name), 0, 0), nullptr);
            continue;
        }
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->width, c.width);
        EXPECT_EQ(h->height, c.height);
        EXPECT_EQ(h->orientation, c.orientation);
    }
}

TEST(ScaledDecode, JpegDecodedAtTheSmallestScaleThatCovers) {
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    ASSERT_TRUE(writePicture(path, 400, 300, gradient));
    struct Case {
        int minW, minH, w, h;
    };
    for (const Case& c : {Case{0, 0, 400, 300}, Case{50, 38, 50, 38}, Case{51, 38, 100, 75}, Case{50, 39, 100, 75},
                          Case{1, 0, 50, 38}, Case{150, 0, 150, 113}, Case{351, 1, 400, 300}, Case{400, 300, 400, 300},
                          Case{4000, 3000, 400, 300}}) {
        SCOPED_TRACE(testing::Message() << c.minW << "x" << c.minH);
        Surface s(decodePictureScaled(path, c.minW, c.minH));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, c.w);
        EXPECT_EQ(s->h, c.h);
        EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
        EXPECT_TRUE(isOpaque(s.get()));
        // the colours stay where the picture has them, at every scale
        const Pixels p = pixelsOf(s.get());
        for (auto [fx, fy] : {std::pair{0.2, 0.3}, std::pair{0.8, 0.7}}) {
            const int x = int(fx * p.w), y = int(fy * p.h);
            const Rgba got = p.at(x, y);
            const std::uint32_t want = gradient(int((x + 0.5) * 400 / p.w), int((y + 0.5) * 300 / p.h));
            EXPECT_NEAR(got.r, int(want >> 16 & 0xFF), 8);
            EXPECT_NEAR(got.g, int(want >> 8 & 0xFF), 8);
            EXPECT_NEAR(got.b, int(want & 0xFF), 8);
            EXPECT_EQ(got.a, 255);
        }
    }
    // at full size the pixels are SDL_image's own: the game's picture looks as it did
    Surface full(decodePictureScaled(path, 0, 0));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(differing(pixelsOf(full.get()), load(path)), 0);
}

TEST(ScaledDecode, OtherFormatsDecodedWholeWithTheirTransparency) {
    TempDir dir;
    const std::string path = dir.file("glass.png");
    ASSERT_TRUE(writePicture(path, 37, 21, [](int x, int y) { return std::uint32_t(x * 6) << 24 | std::uint32_t(y) << 8 | 0x80u; }));
    Surface s(decodePictureScaled(path, 5, 5));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 37);
    EXPECT_EQ(s->h, 21);
    EXPECT_FALSE(isOpaque(s.get()));
    EXPECT_EQ(pixelsOf(s.get()).at(10, 3).a, 60);
}

// PNGs of every kind read as SDL_image reads them (the plain ones by libpng straight into
// 32-bit pixels, the rest by SDL_image), and one asked for at fewer eighths holds the pixels
// of the whole picture stretched to that size by the filter a scaled draw uses.
TEST(ScaledDecode, PngsReadAsSdlImageDoesAndShrunkAsAScaledDrawWould) {
    TempDir dir;
    const auto color = [](int x, int y) { return std::uint32_t(x * 9 % 256) << 24 | (gradient(x * 3, y * 4) & 0xFFFFFFu); };
    struct Case {
        const char* name;
        SDL_PixelFormatEnum format;  // of the surface saved: RGBA, RGB or a palette
        bool opaque;                 // saved without alpha
        bool drawnOpaque;            // decoded marked not to blend (a palette picture blends)
    } cases[] = {{"rgba.png", SDL_PIXELFORMAT_ARGB8888, false, false},
                 {"rgb.png", SDL_PIXELFORMAT_RGB24, true, true},
                 {"palette.png", SDL_PIXELFORMAT_INDEX8, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        Surface argb(SDL_CreateRGBSurfaceWithFormat(0, 101, 61, 32, SDL_PIXELFORMAT_ARGB8888));
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 101; ++x)
                static_cast<std::uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] = c.opaque ? color(x, y) | 0xFF000000u : color(x, y);
        Surface saved(SDL_ConvertSurfaceFormat(argb.get(), c.format, 0));
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(IMG_SavePNG(saved.get(), path.c_str()), 0);
        Surface whole(decodePictureAtEighths(path, 8));
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->format->format, Uint32(SDL_PIXELFORMAT_ARGB8888));
        EXPECT_EQ(isOpaque(whole.get()), c.drawnOpaque);
        EXPECT_EQ(differing(pixelsOf(whole.get()), load(path)), 0);
        Surface half(decodePictureAtEighths(path, 4));
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(half->w, 51);
        EXPECT_EQ(half->h, 31);
        EXPECT_EQ(isOpaque(half.get()), c.drawnOpaque);
        Surface stretched(SDL_CreateRGBSurfaceWithFormat(0, 51, 31, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_EQ(SDL_SoftStretchLinear(whole.get(), nullptr, stretched.get(), nullptr), 0);
        EXPECT_EQ(differing(pixelsOf(half.get()), pixelsOf(stretched.get())), 0);
    }
    // a PNG cut off half way leaves the reader cleanly (nothing leaked under the sanitizers)
    const std::string cut = dir.file("cut.png");
    std::vector<unsigned char> bytes = bytesOf(dir.file("rgb.png"));
    bytes.resize(bytes.size() / 2);
    writeBytes(cut, bytes);
    Surface s(decodePictureAtEighths(cut, 8));
    if (s) {
        EXPECT_EQ(s->w, 101);  // what SDL_image makes of it, if anything
    }
}

TEST(ScaledDecode, PicturesClaimingTooManyPixelsAreNeverDecoded) {
    TempDir dir;
    ASSERT_TRUE(writePicture(dir.file("small.jpg"), 16, 16, gradient));
    ASSERT_TRUE(writePicture(dir.file("small.png"), 16, 16, gradient));
    const auto jpeg = bytesOf(dir.file("small.jpg"));
    writeBytes(dir.file("20000.jpg"), jpegClaimingSize(jpeg, 20000, 20000));
    writeBytes(dir.file("65535.jpg"), jpegClaimingSize(jpeg, 65535, 65535));
    auto png = bytesOf(dir.file("small.png"));
    for (int i : {16, 17, 20, 21}) png[std::size_t(i)] = 0;
    png[18] = png[19] = png[22] = png[23] = 0xFF;
    writeBytes(dir.file("65535.png"), png);

    for (const char* name : {"20000.jpg", "65535.jpg", "65535.png"}) {
        SCOPED_TRACE(name);
        // the header reads as it claims, or not at all (past the JPEG library's own limit) ...
        if (const auto h = readPictureHeader(dir.file(name))) {
            EXPECT_GE(h->width, 20000);
            EXPECT_GE(h->height, 20000);
        }
        EXPECT_TRUE(readPictureHeader(dir.file(name)).has_value() || std::string(name) == "65535.jpg");
        EXPECT_EQ(decodePictureScaled(dir.file(name), 0, 0), nullptr);    // ... and is refused
        EXPECT_EQ(decodePictureScaled(dir.file(name), 64, 64), nullptr);  // even for a thumbnail
    }
    // the limit counts the header's pixels, whatever the scale asked for
    Surface atLimit(decodePictureScaled(dir.file("small.jpg"), 2, 2, 256));
    ASSERT_NE(atLimit, nullptr);
    EXPECT_EQ(atLimit->w, 2);
    EXPECT_EQ(decodePictureScaled(dir.file("small.jpg"), 2, 2, 255), nullptr);
}

TEST(ScaledDecode, PictureCheckFindsCutBombedAndFalsePictures) {
    TempDir dir;
    ASSERT_TRUE(writePicture(dir.file("whole.jpg"), 400, 300, gradient));
    ASSERT_TRUE(writePicture(dir.file("whole.png"), 400, 300, gradient));
    const auto jpeg = bytesOf(dir.file("whole.jpg"));
    const auto png = bytesOf(dir.file("whole.png"));
    writeBytes(dir.file("half.jpg"), {jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)});
    writeBytes(dir.file("half.png"), {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)});
    // a whole file that only claims a huge size: its pixels would be gigabytes
    writeBytes(dir.file("bomb.jpg"), jpegClaimingSize(jpeg, 20000, 20000));
    auto bombPng = png;
    for (int at : {16, 20}) {  // 30000 x 30000 in the header
        bombPng[std::size_t(at + 2)] = 0x75;
        bombPng[std::size_t(at + 3)] = 0x30;
    }
    writeBytes(dir.file("bomb.png"), bombPng);
    writeBytes(dir.file("text.jpg"), {'<', 'h', 't', 'm', 'l', '>'});
    std::filesystem::create_directory(dir.file("folder.jpg"));

    const std::pair<const char*, PictureCheck> cases[] = {
        {"whole.jpg", PictureCheck::Whole},        {"whole.png", PictureCheck::Whole},
        {"half.jpg", PictureCheck::CutShort},      {"half.png", PictureCheck::CutShort},
        {"bomb.jpg", PictureCheck::TooManyPixels}, {"bomb.png", PictureCheck::TooManyPixels},
        {"text.jpg", PictureCheck::NotAPicture},   {"folder.jpg", PictureCheck::Missing},
        {"absent.jpg", PictureCheck::Missing},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(checkPictureFile(dir.file(name)), expected) << name;
    // the limit is the caller's: the same whole picture is too large for a smaller one
    EXPECT_EQ(checkPictureFile(dir.file("whole.jpg"), 400 * 299), PictureCheck::TooManyPixels);
}
