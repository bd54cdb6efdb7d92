#include "game/game-initialize.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/app.hpp"
#include "catalogue/library-qalt-fs.hpp"
#include "game/board-fit.hpp"
#include "game/class-board.hpp"
#include "game/class-sidemenu.hpp"
#include "game/game-options.hpp"
#include "game/library-keptGame.hpp"
#include "game/piece-sides.hpp"
#include "game/upright-picture.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"
#include "progress/library-money.hpp"

namespace tilsora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPickPuzzle = "game-pickPuzzle";
constexpr const char* kOptionsScene = "game-options";
constexpr const char* kOpening = "game-opening";
constexpr std::size_t kMaxTitleLength = 128;

// The match is exact in case and only at the end: "cat.jpg" becomes "cat", while "cat.JPG" stays
// as it is.
std::string withoutJpg(std::string name) {
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) name.resize(name.size() - 4);
    return name;
}

}  // namespace

// The title becomes part of a file path in build, hence the name test. The limit counts bytes, so
// a title in multi-byte characters reaches 128 sooner.
bool validPictureTitle(const std::string& name) { return name.size() <= kMaxTitleLength && isSafeFileName(name); }

GameScene::GameScene(App& app) : app_(app) {}

// The key and system listeners capture this, so they must be gone before the object is.
GameScene::~GameScene() { removeListeners(); }

engine::Runtime& GameScene::runtime() { return app_.runtime; }
Settings& GameScene::settings() { return *app_.settings; }
std::string GameScene::resourcePath(const std::string& relative) const { return app_.resourcePath(relative); }
bool GameScene::isApple() const { return app_.globals.flags.isApple != 0; }
// Only a stored boolean false switches this off; null or a value of another type compares unequal
// to false and counts as on. soundOn follows the same rule.
bool GameScene::borderLight() const { return app_.settings->get("settings", "borderLight") != false; }
bool GameScene::soundOn() const { return app_.settings->get("settings", "sound") != false; }

void GameScene::logEvent(const std::string& name, const nlohmann::json& params) {
    if (app_.analytics) app_.analytics->logEvent(name, params);
}

// Prefers the ledger the settings point to. Without one, a Credit is built on first use and kept
// by the scene, so later purchases go through the same object.
void GameScene::tryPurchaseVirtualItem_code(const std::string& code, const std::function<void(bool)>& onDone) {
    Credit* credit = app_.settings->credit;
    if (!credit) {
        if (!ownCredit_) {
            Credit::Hooks hooks;
            hooks.logEvent = [this](const std::string& event, const json& params) { logEvent(event, params); };
            ownCredit_ = std::make_unique<Credit>(*app_.settings, app_.translator.get(), hooks);
        }
        credit = ownCredit_.get();
    }
    // The pause is the way out should the ledger ever need the player to leave.
    credit->tryPurchaseVirtualItem_code(code, onDone, [this] { pausegame(); });
}

// An empty result means refusal, which build turns into a failed scene.
std::string GameScene::pictureDirectory(const std::string& sys) const {
    // pictures lie only in the package or the documents
    const QaltFs files = QaltFs::forApp(app_);
    const auto kind = files.directoryKindFrom(sys);
    // An unknown key gives an empty optional, which differs from both values and so leaves here
    // too; the dereference below therefore has a value.
    if (kind != DirectoryKind::Resources && kind != DirectoryKind::Documents) return {};
    return files.directoryPath(*kind);
}

const engine::GroupPtr& GameScene::groupButtoms() const {
    // The method returns a reference, so the empty answer needs an object that outlives the call.
    static const engine::GroupPtr none;
    return controls_ ? controls_->groupButtoms() : none;
}

void GameScene::create(engine::Group& view, const engine::SceneParams& params) {
    gameOn_ = true;
    auto& scenes = manager();
    for (const char* n : {kPickPuzzle, "game-pickPuzzle-slideView", "game-pickPuzzle-create", kEndScoreSceneName})
        scenes.removeScene(n);
    if (!scenes.previousName().empty() && scenes.previousName() != name()) scenes.removeScene(scenes.previousName());
    // A failed build does not abort the scene: clearing gameOn_ keeps willShow from starting a
    // clock that may not exist.
    if (!build(view, params)) gameOn_ = false;
    app_.runtime.indicators().setActivityIndicator(false);
}

bool GameScene::build(engine::Group& view, const engine::SceneParams& params) {
    engine::Runtime& rt = app_.runtime;
    Settings& store = *app_.settings;
    const float W = rt.contentWidth(), H = rt.contentHeight();

    // 2. The title and the level.
    imageCode_ = withoutJpg(params.getString("name"));
    sysName_ = params.getString("sys");
    systemPath_ = pictureDirectory(sysName_);
    if (!validPictureTitle(imageCode_)) return fail("picture title refused"), false;
    if (systemPath_.empty()) return fail("unknown picture directory '" + sysName_ + "'"), false;
    // Going on with the kept game of this very picture, at its own level.
    std::optional<KeptGameRecord> kept;
    if (params.values.value(kKeptGameParam, json()) == true) {
        KeptGame keeper(app_);
        kept = keeper.load();
        if (kept && (kept->image != imageCode_ || kept->sys != sysKind())) {
            app_.print("game scene: the kept game is of another picture; a new game starts");
            kept.reset();
        }
    }
    const json storedDiff = store.get("settings", "difficulty");
    diff_ = kept ? kept->diff : int(storedWhole(storedDiff, 0, 1000000).value_or(0));
    level_ = app_.levels.byId(diff_);
    if (!level_) {
        // a level id that no level has: play the easiest rather than nothing
        level_ = app_.levels.byRank(1);
        diff_ = level_->id;
    }

    // 3. The picture, hidden, centred. A player's picture stored with a quarter turn is
    // played upright from a turned copy where the screen does not turn with the device.
    imagePuzzlePath_ = "images/puzzleImages/" + imageCode_ + ".jpg";
    std::string file = (fs::path(systemPath_) / imagePuzzlePath_).string();
    engine::Display* display = rt.display();
    if (!display) return fail("no display to draw the picture"), false;
    turn_ = pictureTurnOf(app_, imageCode_);
    if (turn_.upright) {
        const std::string upright = uprightPictureFile(app_, file, imageCode_, turn_.quarterTurns);
        if (!upright.empty()) {
            file = upright;
        } else {
            // no copy to be had: played lying as stored, in the vertical layout, rather than not at all
            turn_.upright = false;
            turn_.vertical = true;
        }
    }
    picturePath_ = file;
    // Only the size is asked here: the file to draw is chosen once the shown size is known.
    const engine::ImageInfo probe = display->imageSize(file);
    if (!probe.loaded || probe.width <= 0 || probe.height <= 0)
        return fail("picture cannot be read: " + imagePuzzlePath_), false;

    // 4. and 5.
    logEvent("difficulty", {{"diff", diff_}, {"maximo", store.get("settings", "currentDifficultyLevel")}});
    puzzleXpieces_ = level_->puzzleXpieces;
    puzzleYpieces_ = level_->puzzleYpieces;
    // A picture shown upright rather than lying as stored is cut across the other way, so
    // its pieces have the shapes the level gives a picture lying flat, only turned.
    if (turn_.upright) std::swap(puzzleXpieces_, puzzleYpieces_);

    // 6. A custom picture turned a quarter is laid out vertically where the screen turns.
    vertical_ = turn_.vertical;

    // 7. to 9. Board area, fit and cells (the vertical layout measures in the turned frame).
    // A picture too thin for the pieces of any level is not played.
    const float pw = float(probe.width), ph = float(probe.height);
    if (!playableOnBoard(app_.levels, W, H, pw, ph, vertical_))
        return fail("picture too thin for its pieces: " + imagePuzzlePath_), false;
    const BoardFit fit = fitOnBoard(W, H, pw, ph, vertical_, puzzleXpieces_, puzzleYpieces_);
    boardHeight_ = fit.boardHeight;
    boardWidth_ = fit.boardWidth;
    imageWidth_ = fit.imageWidth;
    imageHeight_ = fit.imageHeight;
    pictureScale_ = fit.scale;
    const float storedW = vertical_ ? imageHeight_ : imageWidth_;
    const float storedH = vertical_ ? imageWidth_ : imageHeight_;
    pieceSizeX_ = fit.pieceWidth;
    pieceSizeY_ = fit.pieceHeight;
    // One decode for every size the game shows its picture at: the pieces and the faint
    // picture on the board, and the larger picture of the pause screen. It holds a pixel for
    // each screen pixel of the larger, so a big photo is decoded at a fraction of its size.
    pictureDecode_ = gamePictureDecodeSize(W, H, pw, ph, storedW, storedH);
    imagePuzzle_ = makePieceImage(rt, file, storedW, storedH, pictureDecode_);
    imagePuzzle_->name = "imagePuzzle";
    imagePuzzle_->isVisible = false;
    imagePuzzle_->x = W / 2;
    imagePuzzle_->y = H / 2;

    // 10. The current game record, read by the score when the game ends.
    store.set("temp", "currentGame",
              kept ? kept->currentGame
                   : json{{"mode", "single"},
                          {"image", imageCode_},
                          {"timer", 0},
                          {"diff", diff_},
                          {"typeImage", systemPath_ == app_.system->resourcesDirectory() ? "game" : "extra"}});

    // 11. Board and tray.
    // The frame measures the turned frame's picture, imageWidth x imageHeight: turned with
    // its group it covers the picture lying as stored.
    board_ = Board::create(boardHeight_, boardWidth_, imagePuzzle_, imageWidth_, imageHeight_, *this);
    if (vertical_) {
        board_->border()->rotation = -90;
        board_->border()->x = 0.45f * W;
        board_->border()->y = 0.5f * H;
    } else {
        board_->border()->x = boardWidth_ / 2 + 20;
        board_->border()->y = H - boardHeight_ / 2;
    }
    view.insert(board_);
    sideMenu_ = SideMenu::create(H, W, 0.8f * W + 20, pieceSizeY_, *this);
    sideMenu_->setEdgesFirst(edgesFirstOn(store));
    view.insert(sideMenu_);

    // 12. The pieces, column by column, then the shuffled tray (a kept game lays out its
    // own below, once the clock and the score it goes on with are there).
    random_.seed(std::uint32_t(std::llround(rt.clock().epochSeconds())));
    if (!kept) {
        for (const PieceStart& s : choosePieceStarts(puzzleXpieces_, puzzleYpieces_, level_->hasRotation, random_))
            pieces_.push_back(Piece::create(s.i, s.j, *this, s.sides, vertical_, s.rotation));
        sideMenu_->AddAllPieces(pieces_);
    }

    // 13. Clock and score; 14. the controls.
    const GameRunnerContext context = GameRunnerContext::of(app_, timers(), app_.audio.get());
    objTimer_ = newTimer(context, level_->gameTimerLength, kLapLengthMs);
    objTimer_->name = "objTimer";
    objPoints_ = newScore(context, *this, objTimer_, puzzleXpieces_, puzzleYpieces_);
    objPoints_->name = "objPoints";
    view.insert(objTimer_);
    view.insert(objPoints_);
    UiKit kit(*display, rt.transitions(), rt.touches(), W, H, app_.resourcePath("images"));
    controls_ = std::make_unique<GameControls>(*this, kit);
    view.insert(controls_->groupButtoms());
    layoutDisplays(view);
    objTimer_->onSecond = [this] { keepClock(); };
    if (kept) {
        restoreGame(*this, *kept, level_->hasRotation);
        continued_ = true;
        // as after a suspend, the pause screen first (unless coming back from it)
        pauseOnEntry_ = params.values.value("paused", json(true)) != false;
        app_.print("game scene: going on with the kept game of", imageCode_);
    }
    return true;
}

// Places the clock first and then centres the score in the gap between clock and controls, so the
// order of the anchor calls matters.
void GameScene::layoutDisplays(engine::Group&) {
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    const float s = float(app_.globals.interfaceScale > 0 ? app_.globals.interfaceScale : 1);
    const auto& controls = controls_->groupButtoms();
    // Places an object so that a point of its on-screen bounds lands at (x, y); fx and fy
    // pick the point (0 left or top, 0.5 centre, 1 right or bottom).
    auto anchor = [](engine::DisplayObject& o, float fx, float fy, float x, float y) {
        const engine::Bounds b = o.contentBounds();
        // Moves by the difference between wanted and measured point, so the object's own reference
        // point, turn and scale need no separate handling. With bounds from 100 to 160, fx 1 and x
        // 400, the object shifts by 240. This holds while its parent is neither turned nor scaled.
        o.x += x - (b.xMin + fx * (b.xMax - b.xMin));
        o.y += y - (b.yMin + fy * (b.yMax - b.yMin));
    };
    if (!vertical_) {
        anchor(*objTimer_, 1, 0, board_->rightEdge(), 10);
        const float left = controls->contentBounds().xMax, right = objTimer_->contentBounds().xMin;
        // level with the clock: centred on y 10 the text would leave the screen
        const engine::Bounds clock = objTimer_->contentBounds();
        anchor(*objPoints_, 0.5f, 0.5f, (left + right) / 2, (clock.yMin + clock.yMax) / 2);
        return;
    }
    // Turned a quarter so that the game reads with the device held turned.
    controls->rotation = -90;
    controls->x = 0;
    // The quarter turn lays the group's x axis along the screen's left edge, so its origin goes to
    // the bottom-left corner to keep the buttons on screen.
    controls->y = H;
    // Turned and shrunk before anchoring, since anchor measures the bounds as they are at that
    // moment.
    for (auto* o : {static_cast<engine::DisplayObject*>(objTimer_.get()), static_cast<engine::DisplayObject*>(objPoints_.get())}) {
        o->rotation = -90;
        o->xScale = o->yScale = 0.8f;
    }
    // centre-right of the turned clock: its top end on screen
    anchor(*objTimer_, 0.5f, 0, 40 * s, 2);
    // y grows downwards, so lower is the clock's bottom edge and upper the top of the controls.
    // With 90 and 250 the score is centred at 170.
    const float lower = objTimer_->contentBounds().yMax, upper = controls->contentBounds().yMin;
    anchor(*objPoints_, 0.5f, 0.5f, 40 * s, (lower + upper) / 2);
    (void)W;
}

// Only records the failure; the player is told in willShow, once the scene is coming on screen.
void GameScene::fail(const std::string& why) {
    failed_ = true;
    app_.print("game scene:", why);
}

void GameScene::willShow(const engine::SceneParams&) {
    inputOn_ = true;
    if (gameOn_ && !pauseOnEntry_) {
        objTimer_->timerOn();
        objPoints_->start();
        startShakeCountdown();
    }
    removeListeners();
    keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& k) { return onKey(k); });
    systemListener_ = app_.runtime.listeners().addSystemListener([this](engine::SystemEventType t) { onSystem(t); });
    auto& scenes = manager();
    if (!scenes.previousName().empty() && scenes.previousName() != name()) scenes.removeScene(scenes.previousName());

    if (failed_) {
        // Nothing to play: say so and go back to where pictures are chosen.
        inputOn_ = false;
        app_.runtime.alerts().show(
            app_.globals.gameName, "This picture cannot be opened.", {"Ok"},
            [this](int) {
                if (!manager().gotoScene(kPickPuzzle)) manager().gotoScene(kOpening);
            },
            owner());
    }
}

void GameScene::didShow(const engine::SceneParams&) {
    if (!pauseOnEntry_) return;
    pauseOnEntry_ = false;
    if (gameOn_ && !failed_) pausegame();
}

// Clock and score are not stopped here; pausegame, leaveSoon and destroy do that.
void GameScene::willHide() {
    inputOn_ = false;
    stopShakeCountdown();
    removeListeners();
}

void GameScene::destroy() {
    inputOn_ = false;
    // After a failed build these may be null, hence the tests.
    if (objTimer_) objTimer_->stop();
    if (objPoints_) objPoints_->stop();
    removeListeners();
    manager().removeScene(kOptionsScene);
    manager().removeScene(kEndScoreSceneName);
}

// An id of 0 means nothing is registered. Resetting both makes repeated calls harmless, which
// matters because showing, hiding, destroying and the destructor all come through here.
void GameScene::removeListeners() {
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    if (systemListener_) app_.runtime.listeners().remove(systemListener_);
    keyListener_ = systemListener_ = 0;
}

void GameScene::turnMenuOff() {
    if (controls_) controls_->turnMenuOff();
}

void GameScene::startShakeCountdown() {
    if (controls_) controls_->startShakeCountdown();
}

void GameScene::stopShakeCountdown() {
    if (controls_) controls_->stopShakeCountdown();
}

void GameScene::pausegame() {
    if (objTimer_) objTimer_->stop();
    if (objPoints_) objPoints_->stop();
    keepGame();
    engine::SceneOptions o;
    o.params.values = {{"imagePath", imagePuzzlePath_},
                       {"sys", sysName_},
                       {"imageTitle", imageCode_},
                       {"isVertical", vertical_}};
    // the pause screen shows the picture upright as the game does (from the stored file);
    // else it shares the game's decode of it
    if (turn_.upright) {
        o.params.values["uprightTurns"] = turn_.quarterTurns;
    } else {
        o.params.values["pictureDecodeWidth"] = pictureDecode_.x;
        o.params.values["pictureDecodeHeight"] = pictureDecode_.y;
    }
    if (manager().gotoScene(kOptionsScene, o)) return;
    // No pause screen to show: rather than freeze, the game goes on.
    app_.print("game scene: no pause scene registered");
    if (gameOn_) {
        objTimer_->timerOn();
        objPoints_->start();
    }
}

void GameScene::leaveSoon(const std::string& reason) {
    const std::string cancel = app_.translator ? app_.translator->getString("General_Cancel") : "Cancel";
    const std::string text = app_.translator ? app_.translator->getString("Game_Leave") : "Game_Leave";
    app_.runtime.alerts().show(app_.globals.gameName, text, {"Ok", cancel}, [this, reason](int button) {
        if (button != 1) return;  // Cancel: the game goes on
        logEvent("Left game", {{"img", imageCode_}, {"type", reason}});
        if (objTimer_) objTimer_->stop();
        if (objPoints_) objPoints_->stop();
        discardKeptGame("the player left the game");
        if (!manager().gotoScene(kPickPuzzle)) manager().gotoScene(kOpening);
    }, owner(), 2);  // the question goes with the game if the game is unloaded meanwhile; the back key cancels it
}

void GameScene::gotRightPosition(float x, float y, Piece& piece) {
    if (objPoints_) objPoints_->saveNewPieceScore(x, y, &piece);
    if (gameOn_) {
        startShakeCountdown();
        keepGame();
    }
}

void GameScene::pieceLetGo(Piece&) { keepGame(); }

std::string GameScene::sysKind() const {
    const auto kind = QaltFs::forApp(app_).directoryKindFrom(sysName_);
    return kind ? directoryKindName(*kind) : std::string();
}

void GameScene::keepGame() {
    if (!gameOn_ || failed_ || !objPoints_) return;
    auto record = captureGame(*this);
    if (!record) return;
    KeptGame keeper(app_);
    if (!keptClock_) keptClock_ = std::make_unique<KeptClock>(keeper.clockFile());
    record->clockStamp = keptClock_->nextStamp();
    keeper.save(*record);
    lastKept_ = std::move(record);
}

void GameScene::keepClock() {
    if (!gameOn_ || failed_ || !objPoints_) return;
    const auto record = captureGame(*this);
    if (!record) return;
    if (lastKept_ && keptClock_ && sameGameButClock(*record, *lastKept_) &&
        keptClock_->write(record->elapsedMs, record->lapMs))
        return;
    keepGame();
}

void GameScene::discardKeptGame(const std::string& why) {
    KeptGame(app_).discard(why);
    if (keptClock_) keptClock_->forget();
    lastKept_.reset();
}

void GameScene::endGame(const json& result) {
    if (const auto& g = groupButtoms()) g->isVisible = false;
    stopShakeCountdown();
    if (controls_) {
        controls_->configList()->turnListOff();
        controls_->cheatList()->turnListOff();
    }
    gameOn_ = false;
    discardKeptGame("the game has ended");
    json record = result.is_object() ? result : json::object();
    record["image"] = imageCode_;
    record["sysPath"] = sysName_;
    record["isVertical"] = vertical_;
    record["timer"] = level_ ? level_->gameTimerLength / 60000.0 : 0.0;
    record["difficulty"] = diff_;
    timers().performWithDelay(kEndOverlayDelayMs, [this, record] {
        engine::SceneOptions o;
        o.effect = "fade";
        o.time = 400;
        o.params.values = record;
        manager().showOverlay(kEndScoreSceneName, o);
    });
}

bool GameScene::onKey(const engine::KeyEvent& key) {
    if (!inputOn_) return false;
    // the arrow and page keys scroll the tray while the pointer rests over it
    if (key.phase == engine::KeyPhase::Down && key.hasPointer && sideMenu_ && gameOn_ &&
        key.pointerX > sideMenu_->leftEdge() && sideMenu_->scrollByKey(key.keyName))
        return true;
    const bool handles = key.keyName == "menu" || (key.keyName == "back" && gameOn_);
    if (key.phase != engine::KeyPhase::Up) return handles;
    if (key.keyName == "menu") {
        if (controls_) controls_->toggleConfigList();
        return true;
    }
    turnMenuOff();
    if (key.keyName == "back" && gameOn_) {
        leaveSoon("backButton");
        return true;
    }
    return false;
}

void GameScene::onSystem(engine::SystemEventType type) {
    if (type == engine::SystemEventType::Suspend && gameOn_ && inputOn_) pausegame();
    // the window closed: the game is kept as it is now, to go on with next time
    if (type == engine::SystemEventType::Exit) keepGame();
}

void GameScene::describe(nlohmann::json& out) const {
    out["gameOn"] = gameOn_;
    out["buttonsOn"] = inputOn_;
    out["isVertical"] = vertical_;
    out["uprightTurns"] = turn_.upright ? turn_.quarterTurns : 0;
    out["failed"] = failed_;
    out["imageCode"] = imageCode_;
    out["imagePuzzlePath"] = imagePuzzlePath_;
    out["systemPath"] = systemPath_;
    out["difficulty"] = diff_;
    out["puzzleXpieces"] = puzzleXpieces_;
    out["puzzleYpieces"] = puzzleYpieces_;
    out["sizePuzzle"] = puzzleXpieces_ * puzzleYpieces_;
    out["pieceSizeX"] = pieceSizeX_;
    out["pieceSizeY"] = pieceSizeY_;
    out["boardWidth"] = boardWidth_;
    out["boardHeight"] = boardHeight_;
    out["imageWidth"] = imageWidth_;
    out["imageHeight"] = imageHeight_;
    if (objTimer_) out["clock"] = objTimer_->text();
    if (objPoints_) out["score"] = objPoints_->total();
    if (objTimer_) out["elapsed"] = objTimer_->getMasterTimer();
    if (objPoints_) out["placed"] = objPoints_->piecesPlaced();
    if (objPoints_) out["fastBonus"] = objPoints_->fastBonus();
    if (controls_) controls_->describe(out["controls"]);
    out["continuedKeptGame"] = continued_;
}

}  // namespace tilsora
