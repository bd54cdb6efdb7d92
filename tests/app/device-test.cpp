/*
 * Table-driven checks of the functions that turn a model name and a screen size into layout and
 * device facts. contentAreaFor picks the area the game draws in and screenEdgesFor places that
 * area on the real screen. classifyDevice and describeDevice then sort devices separately and can
 * disagree: an iPod touch is Android to the first and Apple to the second.
 */
#include <gtest/gtest.h>

#include "app/device-flags.hpp"
#include "app/qalt-device.hpp"

namespace tilsora {
namespace {

// The area is landscape whichever way round the screen is given. In the Desktop rows with a
// screen, the width is 320 times the side ratio rounded to two decimals: 1920/1080 gives 1.78, and
// 1.78 x 320 = 569.6 becomes 570.
TEST(DeviceTest, ContentAreaPerModelAndScreen) {
    struct Case {
        std::string model;
        int w, h;
        int cw, ch;
    };
    for (const Case& c : std::vector<Case>{
             {"iPhone", 640, 1136, 568, 320},
             {"iPhone", 640, 960, 480, 320},      // long side exactly 960
             {"iPod touch", 1136, 640, 568, 320},
             {"iPad", 768, 1024, 480, 360},
             {"iPad", 2048, 2732, 480, 360},
             {"Desktop", 1080, 1920, 570, 320},   // 1.78
             {"Desktop", 800, 1280, 512, 320},    // 1.6
             {"KFTT", 1280, 800, 512, 320},
             {"Desktop", 0, 0, 512, 320},         // headless: no screen to measure
         }) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.w << "x" << c.h);
        const ContentArea a = contentAreaFor(c.model, c.w, c.h);
        EXPECT_EQ(a.width, c.cw);
        EXPECT_EQ(a.height, c.ch);
    }
}

TEST(DeviceTest, LetterboxedScreenEdges) {
    // 4:3 around 16:10: the whole width fills, extra margin above and below.
    const ScreenEdges e = screenEdgesFor({512, 320}, 1024, 768);
    // The smaller of 1024/512 = 2 and 768/320 = 2.4 wins, so the whole area fits. The screen is
    // then 768/2 = 384 units high, 64 more than the area, which leaves 32 above and 32 below.
    EXPECT_DOUBLE_EQ(e.scale, 2);
    EXPECT_DOUBLE_EQ(e.LEFT_X, 0);
    EXPECT_DOUBLE_EQ(e.RIGHT_X, 512);
    EXPECT_DOUBLE_EQ(e.TOP_Y, -32);
    EXPECT_DOUBLE_EQ(e.BOTTOM_Y, 352);
    EXPECT_DOUBLE_EQ(screenEdgesFor({512, 320}, 768, 1024).TOP_Y, -32);  // reported in portrait
    // A wider screen than the area: margin left and right.
    const ScreenEdges f = screenEdgesFor({480, 320}, 1136, 640);
    // Here the height decides: 640/320 = 2 is less than 1136/480. The screen is 568 units wide, 88
    // more than the area, so 44 lie on either side.
    EXPECT_DOUBLE_EQ(f.scale, 2);
    EXPECT_DOUBLE_EQ(f.LEFT_X, -44);
    EXPECT_DOUBLE_EQ(f.RIGHT_X, 524);
    EXPECT_DOUBLE_EQ(f.SCREEN_WIDTH, 568);
    EXPECT_DOUBLE_EQ(f.SCREEN_HEIGHT, 320);
    EXPECT_DOUBLE_EQ(f.CENTER_X, 240);
    EXPECT_DOUBLE_EQ(f.CENTER_Y, 160);
}

// The Apple names must match exactly: "iPhone5,2" falls through to Android. A Kindle sets the
// Android flag as well, yet its store page is the Amazon one.
TEST(DeviceTest, GlobalFlagsAndStorePage) {
    const StoreLinks links{"apple-page", "amazon-page", "google-page"};
    struct Case {
        std::string model;
        int apple, iphone, ipad, android, kindle;
        std::string link;
    };
    for (const Case& c : std::vector<Case>{
             {"iPhone", 1, 1, 0, 0, 0, "apple-page"},
             {"iPad", 1, 0, 1, 0, 0, "apple-page"},
             {"iPod touch", 0, 0, 0, 1, 0, "google-page"},
             {"iPhone5,2", 0, 0, 0, 1, 0, "google-page"},
             {"Kindle Fire", 0, 0, 0, 1, 1, "amazon-page"},
             {"KFTT", 0, 0, 0, 1, 1, "amazon-page"},
             {"Nexus 7", 0, 0, 0, 1, 0, "google-page"},
         }) {
        SCOPED_TRACE(c.model);
        const DeviceFlags f = classifyDevice(c.model, links);
        EXPECT_EQ(std::vector<int>({f.isApple, f.isIphone, f.isIpad, f.isAndroid, f.isKindle}),
                  std::vector<int>({c.apple, c.iphone, c.ipad, c.android, c.kindle}));
        EXPECT_EQ(f.storeLink, c.link);
    }
}

TEST(DeviceTest, DeviceDescriptionClassifiesItsOwnWay) {
    struct Case {
        std::string environment, platform, model;
        int w, h;
        std::vector<std::string> trueFields;
    };
    for (const Case& c : std::vector<Case>{
             {"device", "iPhone OS", "iPod touch", 640, 1136, {"isApple", "isTall"}},
             {"device", "iPhone OS", "iPad", 768, 1024, {"isApple", "is_iPad"}},
             {"simulator", "Mac OS X", "iPhone", 640, 960, {"isSimulator", "isSimulatorMac", "isApple"}},
             {"simulator", "Win", "Droid", 480, 720, {"isSimulator", "isSimulatorWin", "isAndroid", "isGoogle"}},
             {"device", "Android", "KFTT", 800, 1280, {"isAndroid", "isKindleFire", "isTall"}},
             {"device", "Android", "WFJWI", 600, 1024, {"isAndroid", "isKindleFire", "isTall"}},
             {"device", "Android", "BNRV200", 600, 900, {"isAndroid", "isNook"}},      // exactly 1.5
             {"device", "Android", "NookColor", 600, 1024, {"isAndroid", "isNook", "isTall"}},
             {"device", "Linux", "Desktop", 0, 0, {"isAndroid", "isGoogle"}},
         }) {
        SCOPED_TRACE(c.model);
        const nlohmann::json d = describeDevice(c.environment, c.platform, c.model, c.w, c.h);
        // The loop below visits just the fields that are present, so this count is what catches a
        // missing one.
        ASSERT_EQ(d.size(), 10u);
        for (const auto& [field, value] : d.items()) {
            const bool expected = std::find(c.trueFields.begin(), c.trueFields.end(), field) != c.trueFields.end();
            EXPECT_EQ(value.get<bool>(), expected) << field;
        }
    }
}

}  // namespace
}  // namespace tilsora
