/*
 * Cuts the grid by drawing just a cell's right and bottom sides and taking its left and top,
 * negated, from neighbours filled earlier, which is why both loops must count upwards.
 */
#include "game/piece-sides.hpp"

namespace tilsora {

int randomSideValue(engine::Random& random) {
    static constexpr int kValues[4] = {1, 2, -2, -1};
    return kValues[random.random(1, 4) - 1];
}

float initialRotation(bool hasRotation, engine::Random& random) {
    if (!hasRotation) return 0;
    static constexpr float kAngles[3] = {180, 270, 360};
    return kAngles[random.random(1, 3) - 1];
}

std::vector<PieceStart> choosePieceStarts(int columns, int rows, bool hasRotation, engine::Random& random) {
    std::vector<PieceStart> out;
    if (columns <= 0 || rows <= 0) return out;
    out.resize(std::size_t(columns) * std::size_t(rows));
    auto at = [&](int i, int j) -> PieceStart& { return out[std::size_t((i - 1) * rows + (j - 1))]; };
    for (int i = 1; i <= columns; ++i) {
        for (int j = 1; j <= rows; ++j) {
            PieceStart& p = at(i, j);
            p.i = i;
            p.j = j;
            // A left neighbour with right = 2 gives -2 here; if it were not filled yet, its
            // default 0 would be read.
            p.sides.left = i == 1 ? 0 : -at(i - 1, j).sides.right;
            p.sides.right = i == columns ? 0 : randomSideValue(random);
            p.sides.top = j == 1 ? 0 : -at(i, j - 1).sides.bottom;
            // An edge side draws nothing, so the random sequence also depends on the grid's size.
            p.sides.bottom = j == rows ? 0 : randomSideValue(random);
            p.rotation = initialRotation(hasRotation, random);
        }
    }
    return out;
}

}  // namespace tilsora
