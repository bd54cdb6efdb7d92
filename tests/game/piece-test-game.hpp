#pragma once
// A small game for the piece, board and tray tests: it lays the board and the tray out as
// the game scene does (board area 0.77 x 0.85 of the content, the picture fitted into it,
// frame 20 units from the left and against the bottom, tray from 0.8 of the width + 20)
// and offers what the three classes read from their game.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/harness.hpp"
#include "game/class-board.hpp"
#include "game/class-piece.hpp"
#include "game/class-sidemenu.hpp"
#include "game/game-options.hpp"
#include "game/piece-sides.hpp"

namespace tilsora::testing_support {

struct TestGameOptions {
    float contentWidth = 480, contentHeight = 320;
    int pixelWidth = 0, pixelHeight = 0;
    int columns = 5, rows = 4;
    bool hasRotation = false;
    std::uint32_t seed = 7;
    // Cell size forced instead of fitted (tray layouts in round numbers).
    float cellWidth = 0, cellHeight = 0;
    std::string systemPath = TILSORA_RESOURCES_DIR;  // holds images/puzzleImages/
    std::string imageCode = "Animals01";
    float pictureWidth = 1024, pictureHeight = 576;  // the picture's 1x pixels
    bool fillTray = true;
    // The picture decoded as the game scene decodes it (for the larger of the board's and
    // the pause screen's size) rather than whole.
    bool decodeAsTheGame = false;
    // Board, pieces and tray made by the constructor; false leaves them to build().
    bool build = true;
};

inline engine::HarnessOptions harnessOptions(const TestGameOptions& o) {
    engine::HarnessOptions h;
    h.contentWidth = o.contentWidth;
    h.contentHeight = o.contentHeight;
    h.pixelWidth = o.pixelWidth;
    h.pixelHeight = o.pixelHeight;
    return h;
}

// Options for a grid of columns x rows.
inline TestGameOptions gridOptions(int columns, int rows, bool hasRotation = false, bool fillTray = true) {
    TestGameOptions o;
    o.columns = columns;
    o.rows = rows;
    o.hasRotation = hasRotation;
    o.fillTray = fillTray;
    return o;
}

class TestGame : public PuzzleGame {
public:
    explicit TestGame(TestGameOptions o = {})
        : options(o),
          harness(harnessOptions(o)),
          random_(o.seed) {
        if (o.build) build();
    }

    // Lays out the board and the tray and makes the pieces.
    void build() {
        const TestGameOptions& o = options;
        engine::Runtime& rt = harness.runtime();
        view = std::make_shared<engine::Group>();
        view->name = "game";
        rt.scenesLayer().insert(view);
        const float W = o.contentWidth, H = o.contentHeight;
        boardHeight = 0.85f * H;
        boardWidth = 0.77f * W;
        const float scale = std::min(0.9f * boardHeight / o.pictureHeight, boardWidth / o.pictureWidth);
        imageWidth = scale * o.pictureWidth;
        imageHeight = scale * o.pictureHeight;
        cellX = o.cellWidth > 0 ? o.cellWidth : imageWidth / float(o.columns);
        cellY = o.cellHeight > 0 ? o.cellHeight : imageHeight / float(o.rows);
        if (o.cellWidth > 0) imageWidth = cellX * float(o.columns);
        if (o.cellHeight > 0) imageHeight = cellY * float(o.rows);

        if (o.decodeAsTheGame)
            decodeFor = gamePictureDecodeSize(W, H, o.pictureWidth, o.pictureHeight, imageWidth, imageHeight);
        picture = makePieceImage(rt, pictureFile(), imageWidth, imageHeight, decodeFor);
        board_ = Board::create(boardHeight, boardWidth, picture, imageWidth, imageHeight, *this);
        board_->border()->x = boardWidth / 2 + 20;
        board_->border()->y = H - boardHeight / 2;
        view->insert(board_);
        tray_ = SideMenu::create(H, W, 0.8f * W + 20, cellY, *this);
        view->insert(tray_);

        for (const PieceStart& s : choosePieceStarts(o.columns, o.rows, o.hasRotation, random_))
            pieces_.push_back(Piece::create(s.i, s.j, *this, s.sides, false, s.rotation));
        made = pieces_;
        if (o.fillTray) tray_->AddAllPieces(pieces_);
    }

    std::string pictureFile() const {
        return (std::filesystem::path(options.systemPath) / "images/puzzleImages" / (options.imageCode + ".jpg")).string();
    }
    PiecePtr piece(int i, int j) const { return made[std::size_t((i - 1) * options.rows + (j - 1))]; }

    // Lets the running glides and bounces finish.
    void settle(double ms = 600) { harness.advance(ms); }

    // PuzzleGame
    engine::Runtime& runtime() override { return harness.runtime(); }
    float pieceSizeX() const override { return cellX; }
    float pieceSizeY() const override { return cellY; }
    int puzzleXpieces() const override { return options.columns; }
    int puzzleYpieces() const override { return options.rows; }
    std::string imageCode() const override { return options.imageCode; }
    std::string systemPath() const override { return options.systemPath; }
    engine::Vec2 pictureDecodeSize() const override { return decodeFor; }
    std::string resourcePath(const std::string& relative) const override {
        return (std::filesystem::path(TILSORA_RESOURCES_DIR) / relative).string();
    }
    Board* board() override { return board_.get(); }
    SideMenu* sideMenu() override { return tray_.get(); }
    std::vector<PiecePtr>& PieceGroup() override { return pieces_; }
    PieceMasks& pieceMasks() override { return masks_; }
    bool buttonsOn() const override { return inputOn; }
    void turnMenuOff() override { ++menusClosed; }
    void gotRightPosition(float x, float y, Piece& piece) override {
        scored.push_back({x, y, &piece, harness.clock().now()});
    }
    bool borderLight() const override { return light; }
    bool isApple() const override { return apple; }
    engine::Random& random() override { return random_; }

    struct Score {
        float x, y;
        Piece* piece;
        double at;
    };

    TestGameOptions options;
    engine::Harness harness;
    engine::GroupPtr view;
    std::shared_ptr<engine::Image> picture;
    float boardWidth = 0, boardHeight = 0, imageWidth = 0, imageHeight = 0, cellX = 0, cellY = 0;
    engine::Vec2 decodeFor{0, 0};  // zero: the picture is decoded whole
    std::vector<PiecePtr> made;  // in the order they were made, column by column
    std::vector<Score> scored;
    bool inputOn = true, light = true, apple = false;
    int menusClosed = 0;

private:
    engine::Random random_;
    PieceMasks masks_;
    std::shared_ptr<Board> board_;
    std::shared_ptr<SideMenu> tray_;
    std::vector<PiecePtr> pieces_;
};

}  // namespace tilsora::testing_support
