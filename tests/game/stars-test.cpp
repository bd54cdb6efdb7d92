// Picture records in the "stars" group and the three-star row's fade timings.
#include <gtest/gtest.h>

#include "app/library-settings.hpp"
#include "engine/testing/harness.hpp"
#include "game/library-stars.hpp"
#include "../app/temp-dir.hpp"

using namespace tilsora;
using tilsora::testing_support::TempDir;

namespace {

struct StarsTest : ::testing::Test {
    engine::Harness harness{engine::HarnessOptions{850, 500, 0, 0, false}};
    TempDir res;
    Settings settings{harness.documentsDir(), res.path};
    Stars stars{settings};

    static json record(int n) {
        const json none{{"score", 0}, {"timer", 10000000}};
        return json{{"stars", n}, {"maxScore", none}, {"minTiming", none}};
    }
};

}  // namespace

TEST_F(StarsTest, RecordsFollowTheSelectedLevel) {
    settings.set("settings", "difficulty", 5);
    EXPECT_EQ(stars.getStars("Animals01"), 0);
    stars.setImageScore(record(2), "Animals01");
    EXPECT_EQ(stars.getStars("Animals01"), 2);
    EXPECT_EQ(settings.get(kStarsGroup, "Animals01_5"), record(2));

    settings.set("settings", "difficulty", 1);
    EXPECT_EQ(stars.getStars("Animals01"), 0);
    stars.setImageScore(record(1), "Animals01", 3);  // keyed by the level played
    settings.set("settings", "difficulty", 3);
    EXPECT_EQ(stars.getStars("Animals01"), 1);

    // A fresh store over the same files sees the same records.
    Settings again(harness.documentsDir(), res.path);
    again.set("settings", "difficulty", 5);
    EXPECT_EQ(Stars(again).getStars("Animals01"), 2);

    // Whatever a damaged file holds, the answer stays in 0..3: a count out of range is
    // damaged and reads as no stars, as one never written does.
    settings.set(kStarsGroup, "Animals01_3", json{{"stars", 9}});
    EXPECT_EQ(stars.getStars("Animals01"), 0);
    settings.set(kStarsGroup, "Animals01_3", "lots");
    EXPECT_EQ(stars.getStars("Animals01"), 0);
}

TEST_F(StarsTest, RemovingACustomPictureTakesEveryLevelAndNoOtherPicture) {
    for (int level = 1; level <= 5; ++level) {
        stars.setImageScore(record(1), "My Custom Puzzles04", level);
        stars.setImageScore(record(2), "My Custom Puzzles14", level);
    }
    stars.setImageScore(record(3), "Animals01", 1);
    stars.removeStars("My Custom Puzzles04");
    const json left = settings.get(kStarsGroup);
    for (const char* level : {"1", "2", "3", "4", "5"}) {
        EXPECT_FALSE(left.contains(std::string("My Custom Puzzles04_").append(level)));
        EXPECT_TRUE(left.contains(std::string("My Custom Puzzles14_").append(level)));
    }
    EXPECT_TRUE(left.contains("Animals01_1"));
}

TEST_F(StarsTest, ThreeStarRowFadesInStarByStar) {
    auto row = stars.new3StarsDisplay(harness.runtime(), 400, 300, 82, 2500, 200);
    harness.runtime().top().insert(row);
    EXPECT_EQ(row->x, 400);
    EXPECT_FLOAT_EQ(row->xScale, 2);
    ASSERT_EQ(row->numChildren(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(row->child(i)->name, "starEmpty");
        EXPECT_EQ(row->child(i)->x, (float(i) - 1) * 60);
    }

    row->displayStars(2);
    ASSERT_EQ(row->numChildren(), 3u);
    EXPECT_EQ(row->child(0)->name, "starFull");
    EXPECT_EQ(row->child(1)->name, "starFull");
    EXPECT_EQ(row->child(2)->name, "starEmpty");
    EXPECT_EQ(static_cast<engine::Image&>(*row->child(0)).requestedPath, (res.path / kStarFullImage).string());

    auto alpha = [&](int i) { return row->child(i)->alpha; };
    harness.advance(2900);
    EXPECT_NEAR(alpha(0), 0.8, 0.05);
    EXPECT_NEAR(alpha(1), 0.4, 0.05);
    EXPECT_EQ(alpha(2), 0);  // the third starts now
    harness.advance(500);
    EXPECT_EQ(alpha(2), 1);

    // Again from a picture's record: the same delays from the call.
    settings.set("settings", "difficulty", 2);
    stars.setImageScore(record(3), "Animals07");
    row->displayStars("Animals07", true);
    EXPECT_EQ(row->shownCount(), 3);
    EXPECT_EQ(alpha(0), 0);
    harness.advance(3400);
    EXPECT_EQ(alpha(2), 1);

    // A row taken down mid-fade leaves no transition behind.
    row->displayStars(1);
    EXPECT_EQ(harness.runtime().transitions().size(), 3u);
    row->removeSelf();
    row.reset();
    EXPECT_EQ(harness.runtime().transitions().size(), 0u);
}
