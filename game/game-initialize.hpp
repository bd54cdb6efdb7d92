#pragma once
// The puzzle game itself: cuts the picture into the pieces of the selected level, lays out
// the board and the tray, runs the clock and the score, carries the controls, reacts to
// the device keys and to suspension, asks before the player leaves, and shows the
// end-of-game overlay once the last piece is placed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/runtime-listeners.hpp"
#include "engine/scene/scene.hpp"
#include "game/class-piece.hpp"
#include "game/game-controls.hpp"
#include "game/library-gameRunner.hpp"
#include "game/library-keptClock.hpp"
#include "game/library-keptGame.hpp"
#include "game/puzzle-game.hpp"
#include "game/upright-picture.hpp"

namespace tilsora {

struct App;
class Credit;
struct Level;

inline constexpr const char* kGameSceneName = "game-initialize";
inline constexpr const char* kEndScoreSceneName = "game-endscore";
inline constexpr double kEndOverlayDelayMs = 1000;

// A picture title from the outside, checked before it becomes part of a path: no
// separators, no "..", no control characters, bounded length. The ".jpg" is removed.
bool validPictureTitle(const std::string& name);

class GameScene : public engine::Scene, public PuzzleGame, public ScoreHost, public ControlsHost {
public:
    explicit GameScene(App& app);
    ~GameScene() override;

    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void didShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    // --- the game view's operations
    bool buttonsOn() const override { return inputOn_; }
    void turnMenuOff() override;
    void pausegame() override;
    void leaveSoon(const std::string& reason);
    void gotRightPosition(float x, float y, Piece& piece) override;
    void pieceLetGo(Piece& piece) override;
    void endGame(const json& result) override;
    Board* getBoard() { return board_.get(); }
    const std::shared_ptr<engine::Image>& getImage() const { return imagePuzzle_; }
    bool soundOn() const override;
    void startShakeCountdown();
    void stopShakeCountdown();

    // --- PuzzleGame
    engine::Runtime& runtime() override;
    float pieceSizeX() const override { return pieceSizeX_; }
    float pieceSizeY() const override { return pieceSizeY_; }
    int puzzleXpieces() const override { return puzzleXpieces_; }
    int puzzleYpieces() const override { return puzzleYpieces_; }
    std::string imageCode() const override { return imageCode_; }
    std::string systemPath() const override { return systemPath_; }
    engine::Vec2 pictureDecodeSize() const override { return pictureDecode_; }
    std::string picturePath() const override { return picturePath_; }
    std::string resourcePath(const std::string& relative) const override;
    Board* board() override { return board_.get(); }
    SideMenu* sideMenu() override { return sideMenu_.get(); }
    std::vector<PiecePtr>& PieceGroup() override { return pieces_; }
    PieceMasks& pieceMasks() override { return masks_; }
    bool borderLight() const override;
    bool isApple() const override;
    engine::Random& random() override { return random_; }

    // --- ControlsHost
    engine::TimerScope& controlTimers() override { return timers(); }
    Settings& settings() override;
    void logEvent(const std::string& name, const nlohmann::json& params) override;
    void tryPurchaseVirtualItem_code(const std::string& code, const std::function<void(bool)>& onDone) override;
    void controlsChanged() override { keepGame(); }

    // --- the kept game
    // Writes what the game is now as the kept game (nothing once it has ended).
    void keepGame();
    // The clock's second: only the kept clock is written when nothing else of the game
    // changed since it was last kept; otherwise, the whole game.
    void keepClock();
    // Forgets the kept game: the player left, restarted, or the game ended.
    void discardKeptGame(const std::string& why);
    // This game went on from a kept one.
    bool continuedKeptGame() const { return continued_; }
    // "resources" or "documents": the directory kind of the picture.
    std::string sysKind() const;

    // --- state, for the other scenes and for tests
    bool gameOn() const { return gameOn_; }
    bool isVertical() const { return vertical_; }
    // A quarter-turned picture shown upright in the normal layout (a screen that does not turn).
    bool isShownUpright() const { return turn_.upright; }
    bool failed() const { return failed_; }
    const std::string& imagePuzzlePath() const { return imagePuzzlePath_; }
    int sizePuzzle() const { return puzzleXpieces_ * puzzleYpieces_; }
    int difficulty() const { return diff_; }
    float boardWidth() const { return boardWidth_; }
    float boardHeight() const { return boardHeight_; }
    float imageWidth() const { return imageWidth_; }
    float imageHeight() const { return imageHeight_; }
    // Content units a pixel of the stored picture is shown at.
    float pictureScale() const { return pictureScale_; }
    const std::shared_ptr<GameClock>& objTimer() const { return objTimer_; }
    const std::shared_ptr<GameScore>& objPoints() const { return objPoints_; }
    GameControls* controls() { return controls_.get(); }
    const engine::GroupPtr& groupButtoms() const;

private:
    bool build(engine::Group& view, const engine::SceneParams& params);
    void layoutDisplays(engine::Group& view);
    void fail(const std::string& why);
    bool onKey(const engine::KeyEvent& key);
    void onSystem(engine::SystemEventType type);
    void removeListeners();
    std::string pictureDirectory(const std::string& sys) const;

    App& app_;
    bool gameOn_ = false, inputOn_ = false, vertical_ = false, failed_ = false;
    bool continued_ = false, pauseOnEntry_ = false;
    std::string imageCode_, systemPath_, sysName_, imagePuzzlePath_;
    std::string picturePath_;  // the file the pieces show: the stored picture or its upright copy
    PictureTurn turn_;
    int diff_ = 0, puzzleXpieces_ = 0, puzzleYpieces_ = 0;
    const Level* level_ = nullptr;
    float pieceSizeX_ = 0, pieceSizeY_ = 0, boardWidth_ = 0, boardHeight_ = 0;
    engine::Vec2 pictureDecode_{0, 0};
    float imageWidth_ = 0, imageHeight_ = 0, pictureScale_ = 0;
    std::shared_ptr<engine::Image> imagePuzzle_;
    std::shared_ptr<Board> board_;
    std::shared_ptr<SideMenu> sideMenu_;
    std::vector<PiecePtr> pieces_;
    PieceMasks masks_;
    engine::Random random_;
    std::shared_ptr<GameClock> objTimer_;
    std::shared_ptr<GameScore> objPoints_;
    std::unique_ptr<GameControls> controls_;
    std::unique_ptr<Credit> ownCredit_;  // when start-up attached no ledger
    engine::RuntimeListeners::Id keyListener_ = 0, systemListener_ = 0;
    std::unique_ptr<KeptClock> keptClock_;
    std::optional<KeptGameRecord> lastKept_;  // as saved last, with its clock's stamp
};

}  // namespace tilsora
