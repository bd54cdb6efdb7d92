/*
 * Checks how a picture is scaled to its box and how the pictures of a pile are offset, using a
 * clock that the test moves by hand.
 */
#include <gtest/gtest.h>

#include "catalogue/library-qalt-image.hpp"

using namespace tilsora;

TEST(QaltImage, ThumbnailFactorsTurnWithThePictureAndPilesShareTheirSecond) {
    QaltFs files(QaltFs::Config{});
    std::int64_t now = 1000;
    // 850 x 500 gives a pile scale of 1
    QaltImage img(nullptr, files, 850, 500, [&now] { return now; });
    img.New(500, 850, 0, 64, 96, 300, 510);
    struct Case {
        float rotation;
        float factor;
    } cases[] = {{0, 0.09375f}, {90, 0.0625f}, {-90, 0.0625f}, {180, 0.09375f}, {270, 0.0625f}};
    // Upright, the smaller of 96 / 1024 = 0.09375 and 64 / 576 = 0.111 wins. A quarter turn swaps
    // the box's sides, so 64 / 1024 = 0.0625 wins over 96 / 576.
    for (const Case& c : cases) {
        const auto [fx, fy] = img.GetScaleFactor(1024, 576, c.rotation, QaltImage::Box::Thumbnail);
        EXPECT_FLOAT_EQ(fx, c.factor) << c.rotation;
        EXPECT_FLOAT_EQ(fy, c.factor) << c.rotation;
    }
    // With the last argument false each axis gets its own factor, so the picture fills the box
    // without keeping its proportions.
    const auto [ux, uy] = img.GetScaleFactor(1024, 576, 0, QaltImage::Box::Thumbnail, false);
    EXPECT_FLOAT_EQ(ux, 96.f / 1024);
    EXPECT_FLOAT_EQ(uy, 64.f / 576);
    // 510 / 1020 = 0.5 is smaller than 300 / 300 = 1.
    EXPECT_FLOAT_EQ(img.GetScaleFactor(1020, 300, 0, QaltImage::Box::FullImage).first, 0.5f);

    const auto one = img.CreateRandomPositions(100, 200, 1), two = img.CreateRandomPositions(100, 200, 2);
    EXPECT_FLOAT_EQ(one[1].x, 80);
    EXPECT_FLOAT_EQ(one[1].y, 185);
    EXPECT_FLOAT_EQ(one[2].x, 125);
    EXPECT_FLOAT_EQ(one[2].y, 180);
    EXPECT_FLOAT_EQ(two[1].x, 120);
    EXPECT_FLOAT_EQ(two[2].x, 75);
    EXPECT_FLOAT_EQ(two[0].x, 100);
    // without a set the choice is made afresh from the whole second: same second, same set
    bool seenBoth[3] = {false, false, false};
    // The clock callback holds now by reference, so the loop variable itself moves the time on by
    // one second per round.
    for (now = 1000; now < 1040; ++now) {
        const int set = img.randomSet();
        ASSERT_TRUE(set == 1 || set == 2);
        seenBoth[set] = true;
        EXPECT_EQ(img.randomSet(), set);
        EXPECT_FLOAT_EQ(img.CreateRandomPositions(0, 0)[1].x, set == 1 ? -20.f : 20.f);
    }
    EXPECT_TRUE(seenBoth[1] && seenBoth[2]);
}
