/*
 * Supplies the fixed table of level records and two sorted views of it. Each object copies the
 * table, then index() builds pointer lists into that copy, one by id and one by rank, which the
 * lookups read by position. The star rating needs only a level's thresholds and a score.
 */
#include "game/data-difficultyLevels.hpp"

#include <algorithm>

namespace tilsora {

namespace {
// Ids and ranks must each run 1 to 5 without gaps or repeats, because the lookups use them as
// positions.
const std::array<Level, 5> kLevels = {{
    {1, 1, "Easy", "buttom-diff-smiley.png", 5, 4, 240000, false, {0, 2700, 2950}},
    {2, 2, "Medium", "buttom-diff-geek.png", 7, 5, 300000, false, {0, 3050, 4650}},
    {3, 4, "Hard", "buttom-diff-ninja.png", 10, 6, 600000, false, {0, 4600, 7400}},
    {4, 5, "Impossible", "buttom-diff-skull.png", 10, 6, 900000, true, {0, 3800, 7000}},
    {5, 3, "MediumHard", "buttom-diff-medium-hard.png", 9, 5, 420000, false, {0, 3550, 5150}},
}};
}  // namespace

DifficultyLevels::DifficultyLevels() : levels_(kLevels) { index(); }

// The orders point into this object's own records, so a copy re-points them.
DifficultyLevels::DifficultyLevels(const DifficultyLevels&) : DifficultyLevels() {}
// Every object holds the same records, so keeping its own leaves its pointers valid.
DifficultyLevels& DifficultyLevels::operator=(const DifficultyLevels&) { return *this; }

void DifficultyLevels::index() {
    byId_.clear();
    for (const Level& l : levels_) byId_.push_back(&l);
    std::sort(byId_.begin(), byId_.end(), [](const Level* a, const Level* b) { return a->id < b->id; });
    byDifficulty_ = byId_;
    std::sort(byDifficulty_.begin(), byDifficulty_.end(), [](const Level* a, const Level* b) {
        return a->ascendentDifficultyOrderID < b->ascendentDifficultyOrderID;
    });
}

const Level* DifficultyLevels::byId(int id) const {
    if (id < 1 || id > static_cast<int>(byId_.size())) return nullptr;
    return byId_[static_cast<size_t>(id - 1)];
}

const Level* DifficultyLevels::byRank(int rank) const {
    if (rank < 1 || rank > static_cast<int>(byDifficulty_.size())) return nullptr;
    return byDifficulty_[static_cast<size_t>(rank - 1)];
}

// Medium has rank 2, so this gives rank 3, MediumHard; rank 5 asks for 6 and gets nullptr.
const Level* DifficultyLevels::harderThan(const Level& level) const {
    return byRank(level.ascendentDifficultyOrderID + 1);
}

// The comparisons are strict: on Easy, 2700 earns one star, 2701 two and 2951 three.
int starsFor(const Level& level, int score) {
    if (score > level.pointsForStars[2]) return 3;
    if (score > level.pointsForStars[1]) return 2;
    return 1;
}

}  // namespace tilsora
