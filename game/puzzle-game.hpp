#pragma once
// What the pieces, the board and the tray need from the game they belong to. The game
// scene implements it; tests implement it with a small game of their own.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/system/random.hpp"

namespace tilsora {

class Piece;
class Board;
class SideMenu;
class PieceMasks;
using PiecePtr = std::shared_ptr<Piece>;

// A place a piece can belong to: the board or the tray. The piece reports every drag to
// the side it belongs to, and the side decides what the movement means.
class PieceSide {
public:
    virtual ~PieceSide() = default;
    virtual const char* sideName() const = 0;  // "board" or "tray", for dumps
    virtual void addPiece(const PiecePtr& piece) = 0;
    virtual void removePiece(const PiecePtr& piece) = 0;
    virtual void userStartedMovingPiece(const PiecePtr& piece) = 0;
    virtual void userIsMovingPiece(const PiecePtr& piece) = 0;
    virtual void userFinishedMovingPiece(const PiecePtr& piece) = 0;
};

class PuzzleGame {
public:
    virtual ~PuzzleGame() = default;

    // The engine services: clock, timers, transitions, touch focus, the display factory.
    virtual engine::Runtime& runtime() = 0;

    // Cell width and height in content units.
    virtual float pieceSizeX() const = 0;
    virtual float pieceSizeY() const = 0;
    virtual int puzzleXpieces() const = 0;
    virtual int puzzleYpieces() const = 0;
    // The picture's title and the directory holding its "images/puzzleImages/" folder.
    virtual std::string imageCode() const = 0;
    virtual std::string systemPath() const = 0;
    // The size (content units, as stored) the picture is decoded for: the largest it is shown
    // at in this game. Zero: decoded whole.
    virtual engine::Vec2 pictureDecodeSize() const { return {0, 0}; }
    // The file the pieces show: by default the picture as stored in that folder.
    virtual std::string picturePath() const { return systemPath() + "/images/puzzleImages/" + imageCode() + ".jpg"; }
    // A file of the game's own resources (piece outlines, the frame image).
    virtual std::string resourcePath(const std::string& relative) const = 0;

    virtual Board* board() = 0;
    virtual SideMenu* sideMenu() = 0;
    // All pieces of the game; the tray shuffles this very list.
    virtual std::vector<PiecePtr>& PieceGroup() = 0;
    // The one mask per piece code of this game.
    virtual PieceMasks& pieceMasks() = 0;

    // Whether the game takes input now (false while paused or ended).
    virtual bool buttonsOn() const = 0;
    // Closes the game's menus (a piece was touched).
    virtual void turnMenuOff() = 0;
    // A piece has just snapped into place.
    virtual void gotRightPosition(float x, float y, Piece& piece) = 0;
    // The player let go of a piece (dropped, or tapped to turn it); the board may have changed.
    virtual void pieceLetGo(Piece& piece) { (void)piece; }

    // "settings"/"borderLight" is not false: loose pieces show a light outline.
    virtual bool borderLight() const = 0;
    // The global isApple flag: taps are shorter on those devices.
    virtual bool isApple() const = 0;
    // The generator the tray shuffles with (seeded by the game from the clock's seconds).
    virtual engine::Random& random() = 0;
};

}  // namespace tilsora
