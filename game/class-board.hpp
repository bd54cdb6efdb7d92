#pragma once
// The board: the area, exactly the displayed picture's size, where the picture is
// assembled. Loose pieces lie above placed ones; a piece dropped beyond the frame's right
// edge goes back to the tray; every other drop is tested against the piece's place.
#include <memory>

#include "engine/display/display-object.hpp"
#include "game/puzzle-game.hpp"

namespace tilsora {

class Board : public engine::Group, public PieceSide {
    struct Key {};

public:
    // The board's height and width play no part. The frame is made imageWidth x
    // imageHeight in its group's own units (the game turns the group in the vertical
    // layout). `picture` is the game's whole picture, already scaled to its displayed size
    // as stored, never turned; it stays hidden until asked for.
    static std::shared_ptr<Board> create(float boardHeight, float boardWidth,
                                         std::shared_ptr<engine::DisplayObject> picture, float imageWidth,
                                         float imageHeight, PuzzleGame& game);
    Board(Key, PuzzleGame& game);

    const char* sideName() const override { return "board"; }

    // The frame group; the game scene places its centre (and turns it in the vertical layout).
    const engine::GroupPtr& border() const { return border_; }
    const std::shared_ptr<engine::DisplayObject>& picture() const { return picture_; }
    // Placed pictures, drawn as one layer just above the frame (see gotRightPosition).
    const engine::GroupPtr& placedLayer() const { return placed_; }
    // The grid of outlines; null until first shown.
    const engine::GroupPtr& grid() const { return grid_; }
    int gridBuilds() const { return gridBuilds_; }

    // The board's top-left corner and right edge on screen (the frame group's bounds).
    float getZeroX() const;
    float getZeroY() const;
    float rightEdge() const;

    void addPiece(const PiecePtr& piece) override;
    void removePiece(const PiecePtr& piece) override;
    void userStartedMovingPiece(const PiecePtr& piece) override;
    void userIsMovingPiece(const PiecePtr& piece) override;
    void userFinishedMovingPiece(const PiecePtr& piece) override;

    // A piece has just snapped: it goes under the picture and every loose piece, and the
    // game scores it.
    void gotRightPosition(const PiecePtr& piece, float x, float y);
    // A piece placed in an earlier sitting: in its place at once, neither flashed nor scored.
    void restorePlaced(const PiecePtr& piece);
    // Whether the piece has come to rest in its place (its picture joined the placed layer).
    static bool settled(const Piece& piece);
    // The whole picture, shown at the frame's position.
    std::shared_ptr<engine::DisplayObject> displayFullImage();
    // The outlines of every piece at its place, built on the first call, shown on top.
    engine::GroupPtr displayGrid();

private:
    void settle(const PiecePtr& piece);

    PuzzleGame& game_;
    engine::GroupPtr border_, placed_, grid_;
    std::shared_ptr<engine::DisplayObject> picture_;
    float imageWidth_ = 0, imageHeight_ = 0;
    int gridBuilds_ = 0;
};

}  // namespace tilsora
