#pragma once
// The random cut of a game: every piece's four side values and its starting angle, chosen
// column by column from the left and, within a column, row by row from the top, so that
// every side a piece shares with a neighbour carries the neighbour's value negated.
#include <vector>

#include "engine/system/random.hpp"
#include "game/piece-shape.hpp"

namespace tilsora {

struct PieceStart {
    int i = 1, j = 1;     // column and row, from 1
    PieceSides sides;
    float rotation = 0;   // initial angle in degrees: 0, or 180, 270 or 360 on a turning level
};

// One of 1, 2, -2, -1 with equal chances: a side off the picture's edge.
int randomSideValue(engine::Random& random);
// 180, 270 or 360 with equal chances on a level with rotation, else 0.
float initialRotation(bool hasRotation, engine::Random& random);

// Every cell in the order the pieces are made: index (i - 1) * rows + (j - 1). For each cell
// the right value is drawn, then the bottom value, then the angle. Empty for a grid
// without cells.
std::vector<PieceStart> choosePieceStarts(int columns, int rows, bool hasRotation, engine::Random& random);

}  // namespace tilsora
