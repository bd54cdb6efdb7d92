/*
 * Works out how large a picture is drawn on the board and how big its pieces become, then uses
 * that to decide whether the picture can be played. playableOnBoard() runs fitOnBoard() with the
 * grid of the level that has the fewest pieces.
 */
#include "game/board-fit.hpp"

#include <algorithm>
#include <cmath>

namespace tilsora {

BoardFit fitOnBoard(float W, float H, float pictureWidth, float pictureHeight, bool vertical, int columns, int rows) {
    BoardFit f;
    f.boardHeight = vertical ? 0.8f * W : 0.85f * H;
    f.boardWidth = vertical ? 0.95f * H : 0.77f * W;
    // The negated tests also catch NaN. Scale and piece sides stay 0, which playableOnBoard() then
    // refuses.
    if (!(pictureWidth > 0) || !(pictureHeight > 0) || columns <= 0 || rows <= 0) return f;
    const float w = vertical ? pictureHeight : pictureWidth, h = vertical ? pictureWidth : pictureHeight;
    // The tighter side wins: a 1000 x 500 picture on a 770 x 510 board gets min(0.918, 0.77) =
    // 0.77.
    const float scale = std::min(0.9f * f.boardHeight / h, f.boardWidth / w);
    f.scale = scale;
    f.imageWidth = scale * w;
    f.imageHeight = scale * h;
    const float storedW = vertical ? f.imageHeight : f.imageWidth;
    const float storedH = vertical ? f.imageWidth : f.imageHeight;
    f.pieceWidth = storedW / float(columns);
    f.pieceHeight = storedH / float(rows);
    return f;
}

bool playableOnBoard(const DifficultyLevels& levels, float W, float H, float pictureWidth, float pictureHeight,
                     bool vertical) {
    const Level* fewest = nullptr;
    for (const Level* l : levels.levelsOrderedByID())
        if (!fewest || l->puzzleXpieces * l->puzzleYpieces < fewest->puzzleXpieces * fewest->puzzleYpieces) fewest = l;
    if (!fewest) return false;
    const BoardFit f = fitOnBoard(W, H, pictureWidth, pictureHeight, vertical, fewest->puzzleXpieces, fewest->puzzleYpieces);
    return std::isfinite(f.pieceWidth) && std::isfinite(f.pieceHeight) && f.pieceWidth >= kMinPieceSide &&
           f.pieceHeight >= kMinPieceSide;
}

}  // namespace tilsora
