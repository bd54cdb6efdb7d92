#pragma once
// The tray: a vertical strip along the right edge holding the loose pieces not on the
// board, one above the other, scrolled up and down under the finger.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/transitions.hpp"
#include "engine/display/display-object.hpp"
#include "game/puzzle-game.hpp"

namespace tilsora {

// A piece with a side on the picture's edge, corners included.
bool isEdgePiece(const PiecePtr& piece);

class SideMenu : public engine::Group, public PieceSide {
    struct Key {};

public:
    static constexpr double kGlideMs = 250;

    // `width` plays no part: the tray runs from `leftEdge` to the content area's right edge.
    static std::shared_ptr<SideMenu> create(float height, float width, float leftEdge, float cellHeight,
                                            PuzzleGame& game);
    SideMenu(Key, PuzzleGame& game);

    const char* sideName() const override { return "tray"; }

    // Shuffles the list in place (20 n swaps) and fills the tray with it.
    void AddAllPieces(std::vector<PiecePtr>& pieces);
    void addPiece(const PiecePtr& piece) override { addPiece(piece, false); }
    void addPiece(const PiecePtr& piece, bool skipRespacing);
    void removePiece(const PiecePtr& piece) override;
    void userStartedMovingPiece(const PiecePtr& piece) override;
    void userIsMovingPiece(const PiecePtr& piece) override;
    void userFinishedMovingPiece(const PiecePtr& piece) override;

    // Lines the column up around the anchor, bouncing the scroll back into range first
    // when no piece is being dragged.
    void respace(const PiecePtr& anchor);

    // Edge and corner pieces above the inner ones, each group in the order it had; off, the
    // column goes back to the shuffled order. Applies at once, re-spaced as after a drop.
    void setEdgesFirst(bool on);
    bool edgesFirst() const { return edgesFirst_; }
    // Fills the tray as a kept game left it: `all` is the shuffled list, `column` the tray's
    // pieces top first; the first rests at `firstY` in the column's units, the column's
    // offset is `offset`. The scroll is bounced back into range if the screen changed.
    void restorePieces(const std::vector<PiecePtr>& all, const std::vector<PiecePtr>& column, float firstY,
                       float offset);
    // Where the column comes to rest: the first piece's y in the column's units and the
    // offset the scroll is heading for.
    float restingFirstY() const { return restTop_; }
    float restingOffset() const;
    // The wheel or the Up/Down/Page keys: steps of one piece (positive shows what lies
    // above), then the bounce back into range a released drag gets.
    bool scrollSteps(float steps);
    bool scrollByKey(const std::string& key);

    // All pieces in shuffled order, kept once the tray is filled (the spot cheat draws from it).
    std::vector<PiecePtr> randPieces;

    float leftEdge() const { return left_; }
    float trayHeight() const { return height_; }
    float trayWidth() const { return width_; }
    float margin() const { return margin_; }
    float step() const { return step_; }
    // x of the column's line, where the pieces of the tray rest.
    float lineX() const;
    // The scale pieces are shown at while they lie in the tray: below 1 when the widest piece
    // would otherwise reach out of the tray, over the board's frame and the top row.
    float pieceScale() const { return scale_; }
    // The column's vertical offset (the scroll position).
    float offset() const { return column_->y; }
    const engine::GroupPtr& column() const { return column_; }
    const std::shared_ptr<engine::Rect>& scrollArea() const { return scrollArea_; }
    // The pieces in the column, top first.
    std::vector<PiecePtr> pieces() const;
    const PiecePtr& draggedPiece() const { return dragged_; }

private:
    bool scrollTouch(engine::TouchEvent& e);
    void measureReach(const std::vector<PiecePtr>& list);
    void respaceFrom(float y0);
    void bounce();
    void glide(const PiecePtr& piece, float x, float y);
    // Shows a piece at the given scale at once, cancelling a glide's change of scale.
    void setPieceScale(const PiecePtr& piece, float scale);
    void scrollTo(float offset);
    void stopScroll();

    PuzzleGame& game_;
    float left_ = 0, height_ = 0, width_ = 0, margin_ = 0, step_ = 0;
    float reach_ = 0;  // of the widest piece from its centre, at full size
    float scale_ = 1;  // of the pieces while in the tray
    std::shared_ptr<engine::Rect> scrollArea_;
    engine::GroupPtr column_;
    PiecePtr dragged_;
    bool respaceRequested_ = false;
    bool edgesFirst_ = false;
    float restTop_ = 0, scrollTarget_ = 0;
    bool scrolling_ = false;
    int scrollTouchId_ = 0;
    float scrollLastY_ = 0;
    engine::Transition scroll_;
    std::map<const Piece*, engine::Transition> glides_;
};

}  // namespace tilsora
