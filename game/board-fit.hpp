#pragma once
// Where a picture lies on the game's board: the board's area on the screen, the size the
// picture is drawn at to fill it, and the size of its pieces. A picture so thin that the
// pieces of the level with the fewest would be slivers cannot be played.
#include "game/data-difficultyLevels.hpp"

namespace tilsora {

// The shortest side, in content units, a piece may have: one that can be seen and picked up.
inline constexpr float kMinPieceSide = 8;

struct BoardFit {
    float boardWidth = 0, boardHeight = 0;  // the area, in the turned frame for `vertical`
    float scale = 0;                        // board units per pixel of the picture
    float imageWidth = 0, imageHeight = 0;  // the picture as shown (turned frame)
    float pieceWidth = 0, pieceHeight = 0;  // of the picture as stored (lying flat)
};

// `pictureWidth` x `pictureHeight`: the file as stored; `vertical`: played turned a quarter.
BoardFit fitOnBoard(float contentWidth, float contentHeight, float pictureWidth, float pictureHeight, bool vertical,
                    int columns, int rows);

// Whether every level's pieces are at least kMinPieceSide each way for this picture: the
// level with the fewest pieces decides, as a picture is offered at every level.
bool playableOnBoard(const DifficultyLevels& levels, float contentWidth, float contentHeight, float pictureWidth,
                     float pictureHeight, bool vertical);

}  // namespace tilsora
