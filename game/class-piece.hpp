#pragma once
// One puzzle piece: the shared picture drawn through the piece's mask, its outline over it
// and, for a moment after it snaps, a flash. The piece follows the finger, turns a quarter
// on a tap on turning levels, and snaps into its place when dropped close enough to it.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/transitions.hpp"
#include "engine/display/display-object.hpp"
#include "game/piece-shape.hpp"
#include "game/puzzle-game.hpp"

namespace tilsora {

// Paths of the shape images a code selects, relative to the resources.
std::string pieceMaskPath(const std::string& code);     // "images/masks/Mask - CODE.png"
std::string pieceOutlinePath(const std::string& code);  // "images/borders/Border - CODE.png"

// An image of the given file stretched to w x h; a plain record when nothing is drawn. It is
// decoded whole, or, given `decodeFor` (content units), no larger than that size needs: the
// largest the game shows its picture at, so that every object showing it shares one decode.
std::shared_ptr<engine::Image> makePieceImage(engine::Runtime& runtime, const std::string& path, float w, float h,
                                              engine::Vec2 decodeFor = {0, 0});

// Outline alpha of a loose piece: light (0.3) unless the player chose the strong outline.
inline constexpr float kOutlineLight = 0.3f;
inline constexpr float kOutlineStrong = 0.6f;

// One triangulated mask per piece code, made on first use and shared by every object of
// the game drawn through it (pictures, flashes).
class PieceMasks {
public:
    // The piece outline in the 180 x 180 units of the shape images, centre at 0.
    std::shared_ptr<const engine::Mask> get(const PieceSides& sides);
    // The same outline moved by (dx, dy) units: a placed piece is drawn in the units of the
    // whole picture, where neighbours share their edge points bit for bit.
    static std::shared_ptr<const engine::Mask> shifted(const engine::Mask& mask, float dx, float dy);
    // The strip along the same outline that holds all the ink of the piece's outline image:
    // the outline is drawn through it instead of as its whole, mostly clear square.
    std::shared_ptr<const engine::Mask> outlineBand(const PieceSides& sides);
    std::size_t size() const { return masks_.size(); }

private:
    std::map<std::string, std::shared_ptr<const engine::Mask>> masks_, bands_;
};

// Triangles for a piece outline with small bounding boxes (the software rasteriser visits
// every pixel of a triangle's box): greedy ear clipping that cuts the shortest ear first.
// As with engine::triangulate, no two triangles in a row share an edge.
std::vector<int> triangulatePiece(const std::vector<engine::Vec2>& outline);

class Piece : public engine::Group {
    struct Key {};

public:
    // The board must be placed already: the right position is counted from its corner.
    // `vertical` plays no part. A non-zero `rotation` (180, 270 or 360) marks a turning
    // level: the piece starts at that angle modulo 360 and turns on taps.
    static std::shared_ptr<Piece> create(int i, int j, PuzzleGame& game, const PieceSides& sides, bool vertical,
                                         float rotation);
    Piece(Key, PuzzleGame& game);
    ~Piece() override;

    int _i = 1, _j = 1;
    float pieceRightSizeX = 0, pieceRightSizeY = 0;
    float pieceExtraSizeX = 0, pieceExtraSizeY = 0;
    PieceSides _borders;
    std::string pieceCode;
    float _xCorrect = 0, _yCorrect = 0;
    bool _correctPos = false;
    int fastRotation = 0;  // the logical angle: 0, 90, 180 or 270

    // Moves the piece to the other side: board -> tray (re-spaced) or tray -> board.
    void ChangeSides();
    // Snaps the piece when it lies within the tolerance of its place, upright; returns
    // whether it snapped.
    bool isRightPosition();
    void moveToRightPosition();
    // In its place at once, as a snap leaves it: no glide, no flash, no award.
    void placeAtOnce();
    void setActiveSide(PieceSide* side) { activeSide_ = side; }
    PieceSide* getActiveSide() const { return activeSide_; }
    // Moves the piece by the finger's movement since the previous touch event.
    void updatePieceMovingPosition();
    // The movement the last update applied (the tray scrolls by it instead).
    engine::Vec2 lastMovement() const { return lastMovement_; }

    // The outline of a loose piece follows the player's choice at once.
    void setBorderLight(bool light);
    bool tapEnabled() const { return tapEnabled_; }
    bool dragging() const { return dragging_; }

    const std::shared_ptr<engine::Image>& picture() const { return picture_; }
    const std::shared_ptr<engine::Image>& outline() const { return outline_; }
    const std::shared_ptr<engine::Rect>& flash() const { return flash_; }
    const std::shared_ptr<const engine::Mask>& pieceMask() const { return mask_; }
    PuzzleGame& game() const { return game_; }

    // The right position: the centre of the piece's cell on the board.
    float targetX() const { return _xCorrect + pieceRightSizeX / 2; }
    float targetY() const { return _yCorrect + pieceRightSizeY / 2; }

    void describe(nlohmann::json& out) const override;

private:
    std::shared_ptr<Piece> self() { return std::static_pointer_cast<Piece>(shared_from_this()); }
    bool touch(engine::TouchEvent& event);
    void turnQuarter();
    void release();
    void keepInView();

    PuzzleGame& game_;
    PieceSide* activeSide_ = nullptr;
    std::shared_ptr<engine::Image> picture_, outline_;
    std::shared_ptr<engine::Rect> flash_;
    std::shared_ptr<const engine::Mask> mask_;
    bool tapEnabled_ = false;
    bool dragging_ = false;
    int touchId_ = 0;
    double tapStartTime_ = 0;
    float tapStartX_ = 0;
    engine::Vec2 touchPrev_, touchNow_, lastMovement_;
    engine::Transition turn_, glide_;
};

}  // namespace tilsora
