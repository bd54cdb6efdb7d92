#include "game/game-endscore.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/app.hpp"
#include "app/library-reloadScene.hpp"
#include "engine/native/photo-import.hpp"
#include "engine/scene/scene-manager.hpp"
#include "game/class-board.hpp"
#include "game/game-initialize.hpp"
#include "game/library-stars.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"
#include "progress/library-rating.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr engine::Color kEndWhite{255, 255, 255, 255};
constexpr engine::Color kEndYellow{255, 246, 0, 255};
constexpr engine::Color kEndTotalColour{225, 235, 112, 255};
constexpr engine::Color kEndTotalShadow{50, 50, 50, 255};
constexpr const char* kEndButtonBack = "back-button-gray";
constexpr float kEndLineUnitDivisor = 27.77777777777778f;
constexpr float kEndSheetGrowth = 1.2f;  // the sheet is this much wider than its lines
constexpr float kEndSheetGap = 10;      // content units kept clear around the sheet
// The built-in pictures a random game picks from: nine categories of five.
constexpr const char* kEndCategories[] = {"Animals", "Butterflies", "Cars",     "Landscapes", "Music",
                                       "Nature",  "Spiders",     "Universe", "Urban"};
constexpr int kEndPicturesPerCategory = 5;

double endNumber(const json& record, const char* key) {
    return record.is_object() && record.contains(key) && record[key].is_number() ? record[key].get<double>() : 0;
}

long long endWhole(const json& record, const char* key) { return std::llround(endNumber(record, key)); }

std::string endTextField(const json& record, const char* key) {
    return record.is_object() && record.contains(key) && record[key].is_string() ? record[key].get<std::string>()
                                                                                 : std::string();
}

}  // namespace

std::string plainNumber(double value) {
    if (!std::isfinite(value)) return "0";
    if (std::fabs(value - std::round(value)) < 1e-9) return std::to_string(std::llround(value));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::vector<ScoreLine> endScoreLines(const json& result, const std::function<std::string(const char*)>& text) {
    const long long pieces = endWhole(result, "p_score_pieces");
    const long long fast = endWhole(result, "p_score_fast");
    const long long timeBonus = endWhole(result, "p_score_finaltime");
    const long long total = endWhole(result, "p_score_total");
    const json saved = result.is_object() && result.contains("p_savedParameters") ? result["p_savedParameters"] : json();
    const json tops = saved.is_object() && saved.contains("tops") ? saved["tops"] : json();
    const bool newRecord = tops.is_object() && tops.contains("score") && tops["score"] == true;

    // "pts" is the player's language's abbreviation of points
    const std::string pts = text("EndGame_Points");
    std::vector<ScoreLine> lines = {
        {text("EndGame_PiecesRight"), 0, 1, kEndWhite},
        {"  50 " + pts + " x " + std::to_string(pieces / 50) + text("EndGame_AmountOfPieces") + std::to_string(pieces),
         1, 1, kEndYellow},
        {text("EndGame_Fast"), 2.5f, 1, kEndWhite},
        {"  50 " + pts + " x " + std::to_string(fast / 50) + text("EndGame_AmountOfPieces") + std::to_string(fast),
         3.5f, 1, kEndYellow},
        {text("EndGame_TimeLeft") + plainNumber(endNumber(result, "timer")) + text("EndGame_Minutes"), 5, 1, kEndWhite},
        {"  10 " + pts + " x " + std::to_string(timeBonus / 10) + text("EndGame_Seconds") + std::to_string(timeBonus),
         6, 1, kEndYellow},
        {text("EndGame_TotalScore") + addComma(total), 8, 1.5f, kEndTotalColour},
    };
    if (newRecord) {
        lines.push_back({text("EndGame_NewRecord"), 9.7f, 1, kEndWhite});
    } else {
        lines.push_back({text("EndGame_OldRecord") + addComma(endWhole(tops, "scoreMax")), 9.7f, 1, kEndWhite});
        lines.push_back({text("EndGame_TryAgain"), 10.7f, 1, kEndWhite});
    }
    return lines;
}

EndScoreScene::EndScoreScene(App& app) : app_(app) {}

EndScoreScene::~EndScoreScene() { stop(); }

std::string EndScoreScene::text(const char* key) const {
    return app_.translator ? app_.translator->getString(key) : std::string(key);
}

void EndScoreScene::logEvent(const std::string& name, const json& params) {
    if (app_.analytics) app_.analytics->logEvent(name, params);
}

std::string EndScoreScene::savedPicturePath() const {
    return (fs::path(app_.system->temporaryDirectory()) / kSavedPuzzleFile).string();
}

std::string EndScoreScene::albumFileName() const {
    const engine::DateRecord d = app_.system->localDate();
    char day[32];
    std::snprintf(day, sizeof day, " %04d-%02d-%02d.jpg", d.year, d.month, d.day);
    // the title came with the result record: only a plain file name of its own is used
    return (validPictureTitle(image_) ? image_ : std::string("Puzzle")) + day;
}

void EndScoreScene::create(engine::Group& view, const engine::SceneParams& params) {
    active_ = true;
    result_ = params.values;
    image_ = endTextField(result_, "image");
    sys_ = endTextField(result_, "sysPath");
    vertical_ = result_.contains("isVertical") && result_["isVertical"] == true;
    total_ = int(endWhole(result_, "p_score_total"));
    timeBonus_ = int(endWhole(result_, "p_score_finaltime"));
    difficulty_ = int(endWhole(result_, "difficulty"));
    const json saved = result_.contains("p_savedParameters") ? result_["p_savedParameters"] : json();
    starsEarned_ = int(endWhole(saved, "stars"));

    engine::Runtime& rt = app_.runtime;
    engine::Display* display = rt.display();
    if (!display) return;
    const float W = rt.contentWidth(), H = rt.contentHeight();
    const float shortSide = std::min(W, H), longSide = std::max(W, H);
    const float u = shortSide / kEndLineUnitDivisor;

    // The score lines, each placed by its top-left corner; all hidden until revealed.
    auto linesGroup = display->newGroup();
    linesGroup->name = "scoreLines";
    float linesWidth = 0, linesHeight = 0;
    // Long lines (German, French, ...) are drawn smaller rather than widen the sheet past
    // the room the screen has for it.
    const float room = vertical_ ? float(app_.globals.BOTTOM_Y - app_.globals.TOP_Y)
                                 : float(app_.globals.RIGHT_X - app_.globals.LEFT_X) - 2 * kEndSheetGap;
    const float widest = room > 0 ? room / kEndSheetGrowth : 0;
    auto buildLines = [&](float unit) {
    linesGroup->removeAll();
    lines_.clear();
    totalShadow_.reset();
    linesWidth = linesHeight = 0;
    const float u = unit;
    for (const ScoreLine& line : endScoreLines(result_, [this](const char* key) { return text(key); })) {
        engine::TextStyle style;
        style.bold = true;
        style.size = u * line.size;
        style.color = line.color;
        if (line.color == kEndTotalColour) {
            engine::TextStyle shadow = style;
            shadow.color = kEndTotalShadow;
            totalShadow_ = display->newText(line.text, shadow);
            totalShadow_->setReferencePoint(engine::ReferencePoint::TopLeft);
            totalShadow_->x = 2;
            totalShadow_->y = u * line.row + 2;
            totalShadow_->isVisible = false;
            linesGroup->insert(totalShadow_);
        }
        auto t = display->newText(line.text, style);
        t->setReferencePoint(engine::ReferencePoint::TopLeft);
        t->x = 0;
        t->y = u * line.row;
        t->isVisible = false;
        t->name = "scoreLine" + std::to_string(lines_.size() + 1);
        linesWidth = std::max(linesWidth, t->width);
        linesHeight = std::max(linesHeight, t->y + t->height);
        linesGroup->insert(t);
        lines_.push_back(t);
    }
    };
    buildLines(u);
    if (widest > 0 && linesWidth > widest) buildLines(u * widest / linesWidth * 0.98f);
    linesGroup->x = -linesWidth / 2;
    linesGroup->y = 0.35f * shortSide - linesHeight / 2;

    // The panel: the dimmed sheet, the lines, the stars, the buttons.
    panel_ = display->newGroup();
    panel_->name = "endPanel";
    const float visibleWidth = float(app_.globals.RIGHT_X - app_.globals.LEFT_X);
    const float sheetHeight = vertical_ && visibleWidth > 0 ? visibleWidth : shortSide;
    const float sheetWidth = kEndSheetGrowth * linesWidth;
    background_ = display->newRect(sheetWidth, sheetHeight, {0, 0, 0, 255});
    background_->alpha = 0.5f;
    background_->name = "endPanelBackground";
    background_->x = 0;
    background_->y = H / 2;
    // the sheet keeps touches from the finished game below it
    background_->onTouch = [](engine::TouchEvent&) { return true; };
    panel_->insert(background_);
    panel_->insert(linesGroup);

    if (app_.stars) {
        stars_ = app_.stars->new3StarsDisplay(rt, 0, 0.7f * H, 40, kStarsDelayMs, kStarsStepMs);
        stars_->name = "endStars";
        panel_->insert(stars_);
    }

    UiKit kit(*display, rt.transitions(), rt.touches(), W, H, app_.resourcePath("images"));
    std::weak_ptr<int> alive = alive_;
    auto makeButton = [&](const char* icon, const char* name, void (EndScoreScene::*action)(), float x) {
        auto b = kit.createButtomQALT(kEndButtonBack, std::string(icon),
                                      [this, alive, action](const ButtonEvent& e) -> std::optional<bool> {
                                          if (alive.expired() || !active_) return false;
                                          if (e.phase == "release") (this->*action)();
                                          return true;
                                      });
        b->name = name;
        b->xScale *= 0.8f;
        b->yScale *= 0.8f;
        b->x = x;
        b->y = vertical_ ? 0.62f * W : 0.85f * H;
        panel_->insert(b);
        return b;
    };
    replay_ = makeButton("buttom-replay-off.png", "endReplay", &EndScoreScene::replay, -0.08f * longSide);
    save_ = makeButton("buttom-save-off.png", "endSave", &EndScoreScene::savePicture, 0);
    forward_ = makeButton("buttom-fwd-off.png", "endForward", &EndScoreScene::toMenu, 0.08f * longSide);

    if (vertical_) {
        // Turned across the top of the screen: the sheet centred horizontally, its top edge
        // against the top of the screen.
        panel_->rotation = -90;
        const engine::Vec2 c = background_->localToContent(0, 0);
        panel_->x = W / 2 - c.x;
        panel_->y = sheetWidth / 2 - c.y;
        // The turned score and clock run up the left edge: the sheet begins right of them.
        if (auto* game = dynamic_cast<GameScene*>(manager().find(kGameSceneName))) {
            float right = -1e9f;
            for (const engine::DisplayObject* o : {static_cast<const engine::DisplayObject*>(game->objTimer().get()),
                                                   static_cast<const engine::DisplayObject*>(game->objPoints().get())})
                if (o) right = std::max(right, o->contentBounds().xMax);
            const engine::Bounds sheet = background_->contentBounds();
            const float cut = right + kEndSheetGap / 4 - sheet.xMin;
            if (cut > 0 && cut < sheet.width() / 2) {
                // the sheet's own height runs along the screen's width, one way or the other
                background_->height -= cut;
                background_->y += cut / 2;
                if (background_->contentBounds().xMin < sheet.xMin + cut / 2) background_->y -= cut;
            }
        }
    } else {
        // Over the tray: the sheet's top-right corner at the visible screen's top-right corner.
        const float right = app_.globals.RIGHT_X > 0 ? float(app_.globals.RIGHT_X) : W;
        panel_->x = right - sheetWidth / 2;
        panel_->y = -(H / 2 - sheetHeight / 2);
        // A screen taller than the content area shows bands above and below it: the sheet
        // reaches into them, so it runs the screen's full height (what it holds stays put).
        const float top = float(app_.globals.TOP_Y), bottom = float(app_.globals.BOTTOM_Y);
        if (bottom - top > sheetHeight) {
            background_->height = bottom - top;
            background_->y = (top + bottom) / 2 - panel_->y;
        }
        // The finished game's score and clock stay in sight above the sheet, whatever its
        // width: it begins below them, and its lines keep inside it.
        if (auto* game = dynamic_cast<GameScene*>(manager().find(kGameSceneName))) {
            float below = -1e9f;
            for (const engine::DisplayObject* o : {static_cast<const engine::DisplayObject*>(game->objTimer().get()),
                                                   static_cast<const engine::DisplayObject*>(game->objPoints().get())})
                if (o) below = std::max(below, o->contentBounds().yMax);
            const float sheetBottom = panel_->y + background_->y + background_->height / 2;
            const float sheetTop = below + kEndSheetGap / 4;
            if (sheetTop > panel_->y + background_->y - background_->height / 2 && sheetTop < sheetBottom) {
                background_->height = sheetBottom - sheetTop;
                background_->y = (sheetTop + sheetBottom) / 2 - panel_->y;
                const float linesTop = panel_->y + linesGroup->y;
                if (linesTop < sheetTop + 0.3f * u) linesGroup->y += sheetTop + 0.3f * u - linesTop;
            }
        }
        // When the window changes shape the sheet and what it holds keep to the screen's
        // right edge. Down, the sheet keeps to the screen's bottom edge, and to its top edge
        // if it began there; one that begins below the score and clock keeps its top.
        for (const auto& piece : panel_->children()) piece->pins = engine::PinRight;
        const bool toTop = std::fabs(panel_->y + background_->y - background_->height / 2 - top) < 0.5f;
        std::weak_ptr<engine::Rect> sheet = background_;
        std::weak_ptr<engine::Group> panel = panel_;
        screenListener_ = rt.listeners().addScreenListener([sheet, panel, toTop](const engine::Bounds& screen) {
            auto b = sheet.lock();
            auto p = panel.lock();
            if (!b || !p) return;
            const float y0 = toTop ? screen.yMin : p->y + b->y - b->height / 2, y1 = screen.yMax;
            if (y1 <= y0) return;
            b->height = y1 - y0;
            b->y = (y0 + y1) / 2 - p->y;
        });
    }
    view.insert(panel_);
}

void EndScoreScene::willShow(const engine::SceneParams&) {
    if (!active_ || leaving_) return;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const double at = kLineStepMs * double(i + 1) + kFirstLineMs;
        std::weak_ptr<engine::Text> line = lines_[i];
        std::weak_ptr<engine::Text> shadow = lines_[i]->style().color == kEndTotalColour ? totalShadow_ : nullptr;
        timers().performWithDelay(at, [line, shadow] {
            if (auto l = line.lock()) l->isVisible = true;
            if (auto s = shadow.lock()) s->isVisible = true;
        });
    }
    if (stars_) stars_->displayStars(starsEarned_);
    if (!keyListener_)
        keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& k) { return onKey(k); });
    timers().performWithDelay(kRatingDelayMs, [this] {
        if (!active_ || leaving_) return;
        engine::Runtime& rt = app_.runtime;
        App& app = app_;
        RatingHooks hooks;
        hooks.showAlert = [&rt](const std::string& title, const std::string& message,
                                const std::vector<std::string>& buttons, std::function<void(int)> onAnswer) {
            rt.alerts().show(title, message, buttons, [onAnswer](int index) {
                if (onAnswer) onAnswer(index);
            });
        };
        hooks.logEvent = [&app](const std::string& event, const json& params) {
            if (app.analytics) app.analytics->logEvent(event, params);
        };
        hooks.openUrl = [&app](const std::string& url) {
            if (!app.native.urls) return false;
            const bool opened = app.native.urls->openURL(url);
            if (!opened) app.print("could not open the store page");
            return opened;
        };
        hooks.storeLink = app_.globals.flags.storeLink;
        hooks.gameName = app_.globals.gameName;
        Rating(*app_.settings, app_.translator.get(), std::move(hooks)).askRank();
    });
}

void EndScoreScene::willHide() { stop(); }

void EndScoreScene::destroy() { stop(); }

void EndScoreScene::stop() {
    active_ = false;
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    keyListener_ = 0;
    if (screenListener_) app_.runtime.listeners().remove(screenListener_);
    screenListener_ = 0;
    // A board lent for the picture goes home before this view is discarded with it.
    returnBoard();
}

bool EndScoreScene::onKey(const engine::KeyEvent& key) {
    // an alert on top (where to save, the rating) is answered first
    if (!active_ || leaving_ || key.keyName != "back" || app_.runtime.alerts().any()) return false;
    if (key.phase == engine::KeyPhase::Up) toMenu();
    return true;
}

void EndScoreScene::sendFinished() {
    logEvent("Finished puzzle", {{"img", image_}, {"timer", timeBonus_}, {"score", total_}, {"diff", difficulty_}});
}

void EndScoreScene::reload(const std::string& name, const std::string& sys) {
    engine::SceneOptions o;
    o.params.values["sceneName"] = kGameSceneName;
    o.params.values["reloadOptions"] = {{"effect", "zoomInOut"}, {"time", 500}, {"params", {{"name", name}, {"sys", sys}}}};
    manager().gotoScene(kReloadSceneName, o);
}

void EndScoreScene::replay() {
    if (!active_ || leaving_) return;
    leaving_ = true;  // one way out per overlay, however fast the taps come
    sendFinished();
    logEvent("Replay", {{"img", image_}, {"type", "endOfGame"}});
    reload(image_, sys_);
}

void EndScoreScene::toMenu() {
    if (!active_ || leaving_) return;
    leaving_ = true;
    sendFinished();
    if (!manager().gotoScene(kPickPuzzleSceneName)) playRandomPicture();
}

void EndScoreScene::playRandomPicture() {
    // Until there is a menu to go back to, a new game starts on a built-in picture.
    engine::Random& rnd = app_.system->random();
    const int n = int(std::size(kEndCategories));
    const std::string category = kEndCategories[rnd.random(1, n) - 1];
    const std::string name = category + "0" + std::to_string(rnd.random(1, kEndPicturesPerCategory));
    reload(name, "resources");
}

void EndScoreScene::savePicture() {
    if (!active_ || leaving_ || borrowed_) return;
    logEvent("SavePuzzle", {{"image", image_}});
    auto* game = dynamic_cast<GameScene*>(manager().find(kGameSceneName));
    Board* board = game ? game->getBoard() : nullptr;
    auto home = game ? std::static_pointer_cast<engine::Group>(game->viewPtr()) : nullptr;
    if (!board || !home || board->parent() != home.get()) {
        app_.print("end of game: no board to save");
        return;
    }
    // The board is drawn above the panel while its picture is taken.
    borrowed_ = board->shared_from_this();
    boardHome_ = home;
    boardIndex_ = home->indexOf(board);
    view().insert(borrowed_);
    timers().performWithDelay(kCaptureDelayMs, [this] { writeSavedPicture(); });
}

void EndScoreScene::writeSavedPicture() {
    if (!borrowed_) return;
    engine::Renderer* renderer = app_.runtime.renderer();
    std::error_code ec;
    fs::create_directories(app_.system->temporaryDirectory(), ec);
    // The picture spans the frame: the pieces' images reach beyond it with empty margins
    // that would come out black in a JPEG.
    engine::Bounds area = borrowed_->contentBounds();
    if (auto* board = dynamic_cast<Board*>(borrowed_.get()); board && board->border()) {
        const engine::Bounds frame = board->border()->contentBounds();
        if (!frame.empty()) area = frame;
    }
    // The vertical layout is read with the device held turned a quarter clockwise: the
    // picture is saved as the player saw it there, upright, not lying as it is stored.
    const bool written = renderer && renderer->capture(*borrowed_, savedPicturePath(), area, vertical_ ? 1 : 0);
    if (!written) app_.print("end of game: the picture could not be written", savedPicturePath());
    timers().performWithDelay(kReturnBoardMs, [this] { returnBoard(); });
    // Nothing to offer when there is no picture.
    if (written) timers().performWithDelay(kAskWhereMs, [this] { askWhereToSave(); });
}

void EndScoreScene::returnBoard() {
    if (!borrowed_) return;
    if (auto home = boardHome_.lock()) home->insert(std::size_t(std::max(0, boardIndex_)), borrowed_);
    borrowed_.reset();
}

void EndScoreScene::askWhereToSave() {
    if (!active_) return;
    std::weak_ptr<int> alive = alive_;
    app_.runtime.alerts().show(app_.globals.gameName, text("SavePuzzle_SavePuzzleTo"),
                               {text("General_Album"), text("General_Email")}, [this, alive](int button) {
                                   if (alive.expired()) return;
                                   if (button == 1) saveToAlbum();
                                   if (button == 2) sendByMail();
                               }, owner());
}

std::string EndScoreScene::writeFullPicture() {
    auto* game = dynamic_cast<GameScene*>(manager().find(kGameSceneName));
    const std::string source = game ? game->picturePath() : std::string();
    if (source.empty()) return {};
    std::error_code ec;
    fs::create_directories(app_.system->temporaryDirectory(), ec);
    const std::string path = (fs::path(app_.system->temporaryDirectory()) / albumFileName()).string();
    // The finished picture is the whole picture, so it is written from the file the pieces
    // show, decoded whole: the board's texture holds only as many pixels as the screen
    // draws. Turned upright as the player saw it; the decode is let go once it is written.
    const engine::PhotoResult r = engine::turnPictureFile(source, path, vertical_ ? 1 : 0);
    if (!r.delivered()) {
        app_.print("end of game: the full picture could not be written", r.detail);
        return {};
    }
    return path;
}

void EndScoreScene::saveToAlbum() {
    // Saving needs no chooser, only somewhere to write: the album's presence test is about
    // picking photos from it, so it is not asked here. The album gets the picture at its own
    // resolution; the mail keeps the screen-sized one.
    engine::PhotoLibrary* photos = app_.native.photos.get();
    const std::string full = photos ? writeFullPicture() : std::string();
    const engine::AlbumSaveResult r = !full.empty() ? photos->saveToAlbum(full) : engine::AlbumSaveResult{};
    if (!full.empty()) {
        std::error_code ec;
        fs::remove(full, ec);
    }
    if (!r.ok) {
        // The player is told it failed rather than that it was saved.
        app_.print("end of game: the album refused the picture", full.empty() ? "(not written)" : r.error);
        showNotice("SavePuzzle_PuzzleNotSaved");
        return;
    }
    // Where it went, when the album is a folder the player can look in.
    const std::string folder = r.path.empty() || r.path == full ? std::string() : fs::path(r.path).parent_path().string();
    std::weak_ptr<int> alive = alive_;
    timers().performWithDelay(kSavedAlertMs, [this, alive, folder] {
        if (alive.expired()) return;
        if (folder.empty()) showNotice("SavePuzzle_PuzzleSaved");
        else
            app_.runtime.alerts().show(app_.globals.gameName, text("SavePuzzle_PuzzleSavedIn") + "\n" + folder,
                                       {text("General_OK")}, nullptr);
    });
}

void EndScoreScene::sendByMail() {
    engine::Mailer* mailer = app_.native.mailer.get();
    engine::MailMessage m;
    m.subject = text("General_Puzzle");
    m.body = text("SavePuzzle_EmailContent");
    m.attachment = savedPicturePath();
    m.attachmentType = "jpg";
    // The mail tool may be there and still find no mail program: it says so when it ends.
    std::weak_ptr<int> alive = alive_;
    auto failedLater = [this, alive] {
        if (alive.expired()) return;
        app_.print("end of game: the mail tool found no mail program");
        showNotice("SavePuzzle_NoEmail");
    };
    if (!mailer || !mailer->isAvailable() || !mailer->compose(m, failedLater)) {
        app_.print("end of game: no mail composer");
        showNotice("SavePuzzle_NoEmail");
    }
}

void EndScoreScene::showNotice(const char* key) {
    app_.runtime.alerts().show(app_.globals.gameName, text(key), {text("General_OK")}, nullptr);
}

void EndScoreScene::describe(json& out) const {
    out["total"] = total_;
    out["result"] = result_;
    out["active"] = active_;
    out["vertical"] = vertical_;
    out["saving"] = borrowed_ != nullptr;
    json lines = json::array();
    for (const auto& l : lines_) lines.push_back({{"text", l->text()}, {"visible", l->isVisible}});
    out["lines"] = std::move(lines);
}

}  // namespace tilsora
