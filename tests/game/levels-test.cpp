/*
 * Checks the table of difficulty levels: its two orders, its lookups and the star limits. Ids and
 * difficulty ranks are separate numberings over the same five records, and the ladder from easy to
 * hard runs through ids 1, 2, 5, 3, 4. Lookups hand out pointers into the table that was asked, so
 * a pointer can be compared to tell whether two lookups reach the same record.
 */
#include "game/data-difficultyLevels.hpp"

#include <gtest/gtest.h>

namespace tilsora {
namespace {

TEST(LevelsTest, BothOrdersShareTheSameRecords) {
    DifficultyLevels levels;
    const auto& byId = levels.levelsOrderedByID();
    const auto& byDiff = levels.levelsOrderedByDifficulty();
    ASSERT_EQ(byId.size(), 5u);
    ASSERT_EQ(byDiff.size(), 5u);
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(byId[id - 1]->id, id);

    std::vector<std::string> labels;
    for (const Level* l : byDiff) labels.push_back(l->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Easy", "Medium", "MediumHard", "Hard", "Impossible"}));

    // Entry 3 of each order, counted from 1.
    EXPECT_EQ(byDiff[2]->id, 5);
    EXPECT_EQ(byId[2]->label, "Hard");
    EXPECT_EQ(byDiff[2], byId[4]);  // one record, not a copy

    // A copy points into its own records.
    DifficultyLevels copy = levels;
    // A copy that kept the old pointers would still show the right labels, so the addresses are
    // compared as well.
    EXPECT_NE(copy.byId(3), levels.byId(3));
    EXPECT_EQ(copy.byId(3)->label, "Hard");
    EXPECT_EQ(copy.levelsOrderedByDifficulty()[2], copy.byId(5));
}

TEST(LevelsTest, LookupsByIdRankAndNextHarder) {
    DifficultyLevels levels;
    struct Case {
        int id;
        int rank;
        int pieces;
        bool rotation;
        int nextId;  // 0: none harder
    };
    // Ranks 4 and 5 both have 60 pieces; only the rotation sets them apart.
    for (const Case& c : std::vector<Case>{{1, 1, 20, false, 2}, {2, 2, 35, false, 5}, {5, 3, 45, false, 3},
                                           {3, 4, 60, false, 4}, {4, 5, 60, true, 0}}) {
        SCOPED_TRACE(c.id);
        const Level* l = levels.byId(c.id);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(levels.byRank(c.rank), l);
        EXPECT_EQ(l->puzzleXpieces * l->puzzleYpieces, c.pieces);
        EXPECT_EQ(l->hasRotation, c.rotation);
        const Level* next = levels.harderThan(*l);
        EXPECT_EQ(next ? next->id : 0, c.nextId);
    }
    // 0 and 6 lie just outside the range at either end; a bad id or rank gives null, not the
    // nearest level.
    for (int bad : {0, 6, -1}) {
        EXPECT_EQ(levels.byId(bad), nullptr);
        EXPECT_EQ(levels.byRank(bad), nullptr);
    }
}

TEST(LevelsTest, StarThresholdsAreStrict) {
    DifficultyLevels levels;
    struct Case {
        int id;
        int score;
        int stars;
    };
    // Each limit is tried from both sides: on level 1 a score of 2700 still earns one star and
    // 2701 earns two.
    for (const Case& c : std::vector<Case>{{1, 0, 1}, {1, 2700, 1}, {1, 2701, 2}, {1, 2950, 2}, {1, 2951, 3},
                                           {4, 3800, 1}, {4, 3801, 2}, {4, 7001, 3}, {3, 7000, 2}, {5, 5151, 3}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.id << " score " << c.score);
        EXPECT_EQ(starsFor(*levels.byId(c.id), c.score), c.stars);
    }
}

}  // namespace
}  // namespace tilsora
