#pragma once
// The five difficulty levels, fixed for the life of the game. Ids are what the settings
// keep; they are not in order of difficulty, so the table is offered in both orders.
#include <array>
#include <string>
#include <vector>

namespace tilsora {

struct Level {
    int id;                          // 1..5, the position in the table by id
    int ascendentDifficultyOrderID;  // 1..5, 1 = easiest
    std::string label;               // also the string key of its translated name
    std::string iconFilename;        // in "images/"
    int puzzleXpieces;               // columns
    int puzzleYpieces;               // rows
    int gameTimerLength;             // ms; the time bonus counts what is left of it
    bool hasRotation;
    std::array<int, 3> pointsForStars;  // [0] plays no part; > [1] two stars, > [2] three
};

// Entry n of either order (counted from 1, as the game's texts count) is element n - 1
// of the vector: levelsOrderedByID()[k - 1] is the level with id k, and
// levelsOrderedByDifficulty()[r - 1] the level of rank r. Both hold the same records.
class DifficultyLevels {
public:
    DifficultyLevels();
    DifficultyLevels(const DifficultyLevels&);
    DifficultyLevels& operator=(const DifficultyLevels&);

    const std::vector<const Level*>& levelsOrderedByID() const { return byId_; }
    const std::vector<const Level*>& levelsOrderedByDifficulty() const { return byDifficulty_; }

    // nullptr for an id or rank outside 1..5.
    const Level* byId(int id) const;
    const Level* byRank(int ascendentDifficultyOrderID) const;
    // The next harder level, nullptr after the hardest.
    const Level* harderThan(const Level& level) const;

private:
    void index();

    std::array<Level, 5> levels_;
    std::vector<const Level*> byId_, byDifficulty_;
};

// Stars a finished game earns: 3 above the third threshold, else 2 above the second, else 1.
int starsFor(const Level& level, int score);

}  // namespace tilsora
