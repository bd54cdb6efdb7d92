#include "game/class-board.hpp"

#include "engine/render/cached-group.hpp"
#include "game/class-piece.hpp"

namespace tilsora {

namespace {

constexpr float kGridOutlineAlpha = 0.2f;
constexpr float kShapeSize = 180.0f;
constexpr float kCellUnits = 100.0f;  // a cell in the units of the shape images

}  // namespace

std::shared_ptr<Board> Board::create(float /*boardHeight*/, float /*boardWidth*/,
                                     std::shared_ptr<engine::DisplayObject> picture, float imageWidth,
                                     float imageHeight, PuzzleGame& game) {
    auto b = std::make_shared<Board>(Key{}, game);
    b->name = "board";
    b->imageWidth_ = imageWidth;
    b->imageHeight_ = imageHeight;
    b->border_ = std::make_shared<engine::Group>();
    b->border_->name = "border";
    auto frame = makePieceImage(game.runtime(), game.resourcePath("images/BorderImage.png"), imageWidth, imageHeight);
    frame->name = "frame";
    b->border_->insert(frame);
    b->insert(b->border_);
    b->placed_ = std::make_shared<engine::CachedGroup>();  // placed pieces never move: drawn from a cache
    b->placed_->name = "placed";
    b->insert(b->placed_);
    b->picture_ = std::move(picture);
    if (b->picture_) {
        b->picture_->isVisible = false;
        b->insert(b->picture_);
    }
    return b;
}

Board::Board(Key, PuzzleGame& game) : game_(game) {}

float Board::getZeroX() const { return border_->contentBounds().xMin; }
float Board::getZeroY() const { return border_->contentBounds().yMin; }
float Board::rightEdge() const { return border_->contentBounds().xMax; }

void Board::addPiece(const PiecePtr& piece) {
    piece->setActiveSide(this);
    insert(piece);  // on top
    piece->isRightPosition();
}

void Board::removePiece(const PiecePtr& piece) {
    remove(piece.get());
    piece->setActiveSide(nullptr);
}

void Board::userStartedMovingPiece(const PiecePtr& piece) { piece->toFront(); }

void Board::userIsMovingPiece(const PiecePtr& piece) { piece->updatePieceMovingPosition(); }

void Board::userFinishedMovingPiece(const PiecePtr& piece) {
    // only the right edge counts: a piece left of it stays on the board wherever it lies
    if (piece->x > rightEdge()) piece->ChangeSides();
    else piece->isRightPosition();
}

void Board::gotRightPosition(const PiecePtr& piece, float x, float y) {
    settle(piece);
    game_.gotRightPosition(x, y, *piece);
}

void Board::restorePlaced(const PiecePtr& piece) {
    piece->setActiveSide(this);
    piece->placeAtOnce();
    settle(piece);
}

bool Board::settled(const Piece& piece) {
    const auto& pic = piece.picture();
    return piece._correctPos && pic && pic->parent() != &piece;
}

void Board::settle(const PiecePtr& piece) {
    // just above the frame and the placed layer, below the picture and every loose piece
    insert(std::size_t(indexOf(placed_.get()) + 1), piece);
    // The picture moves into the placed layer, drawn in the units of the whole picture
    // from one common centre and scale: neighbours then share every edge vertex bit for
    // bit and the assembled picture shows no seam. Nothing moves there again, so the
    // layer may be drawn from a cache.
    if (const auto& pic = piece->picture(); pic && pic->parent() == piece.get()) {
        const int cols = game_.puzzleXpieces(), rows = game_.puzzleYpieces();
        const float dx = float(piece->_i - 1) * kCellUnits + kCellUnits / 2 - float(cols) * kCellUnits / 2;
        const float dy = float(piece->_j - 1) * kCellUnits + kCellUnits / 2 - float(rows) * kCellUnits / 2;
        pic->mask = PieceMasks::shifted(*piece->pieceMask(), dx, dy);
        pic->maskX = pic->maskY = 0;
        pic->maskScaleX = piece->pieceExtraSizeX / kShapeSize;
        pic->maskScaleY = piece->pieceExtraSizeY / kShapeSize;
        pic->x = getZeroX() + pic->width / 2;
        pic->y = getZeroY() + pic->height / 2;
        placed_->insert(0, pic);
    }
}

std::shared_ptr<engine::DisplayObject> Board::displayFullImage() {
    if (!picture_) return nullptr;
    picture_->x = border_->x;
    picture_->y = border_->y;
    picture_->isVisible = true;
    return picture_;
}

engine::GroupPtr Board::displayGrid() {
    if (!grid_) {
        grid_ = std::make_shared<engine::Group>();
        grid_->name = "grid";
        ++gridBuilds_;
        for (const PiecePtr& p : game_.PieceGroup()) {
            auto o = makePieceImage(game_.runtime(), game_.resourcePath(pieceOutlinePath(p->pieceCode)),
                                    p->pieceExtraSizeX, p->pieceExtraSizeY);
            o->alpha = kGridOutlineAlpha;
            o->x = p->targetX();
            o->y = p->targetY();
            grid_->insert(o);
        }
    }
    grid_->isVisible = true;
    insert(grid_);  // to the top of the board
    return grid_;
}

}  // namespace tilsora
