/*
 * Turns a running game into a record, keeps it in a settings group and rebuilds the game from it.
 * captureGame reads the scene, and keptGameToJson gives the form that KeptGame::save stores.
 * KeptGame::load checks the stored group through keptGameFromJson, makes sure the picture exists
 * and takes a later time from the clock file if its stamp fits; restoreGame then fills a prepared
 * scene. Positions in the pieces list tie it together: the board and tray lists name pieces by
 * index, and restoring keeps that order. A group that fails validation is discarded whole, while
 * an unusable clock file is merely ignored.
 */
#include "game/library-keptGame.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "app/app.hpp"
#include "catalogue/library-qalt-fs.hpp"
#include "game/class-board.hpp"
#include "game/class-piece.hpp"
#include "game/class-sidemenu.hpp"
#include "game/game-initialize.hpp"
#include "game/library-keptClock.hpp"
#include "i18n/library-translator.hpp"

namespace tilsora {

using nlohmann::json;

namespace kept_game {

// Bounds a kept value must lie in to be believed (a hostile group can hold anything).
constexpr double kMaxCells = 100;          // a loose piece lies within this many cells of the board
constexpr double kMaxSteps = 1000;         // tray rests and scroll, in steps
constexpr double kMaxElapsedMs = 1e10;     // some 115 days of play
constexpr int kMaxCheats = 1000000;

// A whole number in [lo, hi], or nothing.
std::optional<int> whole(const json& v, int lo, int hi) {
    // A number stored with a fraction part is refused, even 2.0. The bounds are tested in long
    // long before narrowing, so 4294967297 is rejected and does not turn into 1.
    if (!v.is_number_integer() && !v.is_number_unsigned()) return std::nullopt;
    const auto n = v.get<long long>();
    if (n < lo || n > hi) return std::nullopt;
    return int(n);
}

std::optional<double> finite(const json& v, double lo, double hi) {
    if (!v.is_number()) return std::nullopt;
    // The explicit finite test matters for NaN, which would pass both comparisons.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
    return d;
}

// The pointer leads into the object passed in and is good only as long as that object lives and is
// not changed.
const json* member(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// The indices of a list, each once, naming exactly the pieces kept at `where`.
bool exactList(const json* list, const std::vector<KeptPiece>& pieces, KeptPiece::Where where, std::vector<int>& out) {
    // The loop refuses foreign, repeated and out-of-range indices, and the final count refuses
    // missing ones. With pieces 0 and 2 in the tray, [2, 0] passes while [2], [2, 2] and [2, 1]
    // fail. The list's order is kept because it is the stacking or tray order; on failure the
    // output may be partly filled.
    if (!list || !list->is_array()) return false;
    std::set<int> seen;
    for (const json& v : *list) {
        const auto k = whole(v, 0, int(pieces.size()) - 1);
        if (!k || pieces[std::size_t(*k)].where != where || !seen.insert(*k).second) return false;
        out.push_back(*k);
    }
    const auto wanted = std::count_if(pieces.begin(), pieces.end(), [where](const KeptPiece& p) { return p.where == where; });
    return std::ptrdiff_t(out.size()) == wanted;
}

}  // namespace kept_game

// Counted from the pieces themselves, which makes it a check on the separately stored "placed"
// number when capturing and when reading.
int KeptGameRecord::placedCount() const {
    return int(std::count_if(pieces.begin(), pieces.end(),
                             [](const KeptPiece& p) { return p.where == KeptPiece::Where::Placed; }));
}

json keptGameToJson(const KeptGameRecord& r) {
    json pieces = json::array();
    // A piece is stored by position, ten values without names. keptGameFromJson reads them as e[0]
    // to e[9], so order and count must change in both places.
    for (const KeptPiece& p : r.pieces)
        pieces.push_back(json::array({p.i, p.j, p.sides.top, p.sides.bottom, p.sides.left, p.sides.right, int(p.where),
                                      p.x, p.y, p.rotation}));
    return json{{"image", r.image},
                {"sys", r.sys},
                {"diff", r.diff},
                {"columns", r.columns},
                {"rows", r.rows},
                {"pieces", std::move(pieces)},
                {"board", r.board},
                {"tray", r.tray},
                {"trayFirst", r.trayFirst},
                {"trayOffset", r.trayOffset},
                {"elapsed", r.elapsedMs},
                {"lap", r.lapMs},
                {"placed", r.placed},
                {"piecePoints", r.piecePoints},
                {"fastBonus", r.fastBonus},
                {"cheats", json::array({r.spot, r.grid, r.mirage, r.total})},
                {"gridShown", r.gridShown},
                {"mirageShown", r.mirageShown},
                {"currentGame", r.currentGame},
                {"clockStamp", r.clockStamp}};
}

// Elapsed time, lap and clock stamp are left out on purpose. A new record field belongs in this
// comparison, or a change in it would pass for a mere tick of the clock.
bool sameGameButClock(const KeptGameRecord& a, const KeptGameRecord& b) {
    return a.image == b.image && a.sys == b.sys && a.diff == b.diff && a.columns == b.columns && a.rows == b.rows &&
           a.pieces == b.pieces && a.board == b.board && a.tray == b.tray && a.trayFirst == b.trayFirst &&
           a.trayOffset == b.trayOffset && a.placed == b.placed && a.piecePoints == b.piecePoints &&
           a.fastBonus == b.fastBonus && a.spot == b.spot && a.grid == b.grid && a.mirage == b.mirage &&
           a.total == b.total && a.gridShown == b.gridShown && a.mirageShown == b.mirageShown &&
           a.currentGame == b.currentGame;
}

// The checks build on each other: the level gives the grid, the grid gives the piece count and
// ranges, and the pieces give what the lists and the score must agree with. The first failure puts
// its reason in `why` and returns nothing, so a caller does not get a half-read record.
std::optional<KeptGameRecord> keptGameFromJson(const json& g, const DifficultyLevels& levels, std::string& why) {
    using namespace kept_game;
    auto bad = [&why](const char* what) -> std::optional<KeptGameRecord> {
        why = what;
        return std::nullopt;
    };
    if (!g.is_object()) return bad("not a record");
    KeptGameRecord r;
    const json* image = member(g, "image");
    const json* sys = member(g, "sys");
    // The title becomes part of a file path in load(), so it has to pass the title check before it
    // is used.
    if (!image || !image->is_string() || !validPictureTitle(image->get<std::string>())) return bad("picture title");
    r.image = image->get<std::string>();
    if (!sys || !sys->is_string() || (*sys != "resources" && *sys != "documents")) return bad("picture directory");
    r.sys = sys->get<std::string>();
    const auto diff = whole(g.value("diff", json()), 1, 1000);
    const Level* level = diff ? levels.byId(*diff) : nullptr;
    if (!level) return bad("level");
    r.diff = *diff;
    // The grid size comes from the level table, and the stored one must agree with it. A record
    // saved for a level whose grid has since changed is therefore refused.
    r.columns = level->puzzleXpieces;
    r.rows = level->puzzleYpieces;
    if (g.value("columns", json()) != r.columns || g.value("rows", json()) != r.rows) return bad("grid of another level");

    // The cut: every cell once, sides in range, off the picture's edge flat, and every side
    // shared with a neighbour carrying the neighbour's value negated.
    const json* pieces = member(g, "pieces");
    const std::size_t n = std::size_t(r.columns) * std::size_t(r.rows);
    if (!pieces || !pieces->is_array() || pieces->size() != n) return bad("piece count");
    // Pointers into r.pieces are kept here; they are filled in after the last push_back, so no
    // growth of the vector can move what they point to.
    std::vector<const KeptPiece*> cell(n, nullptr);
    r.pieces.reserve(n);
    for (const json& e : *pieces) {
        if (!e.is_array() || e.size() != 10) return bad("piece record");
        KeptPiece p;
        const auto i = whole(e[0], 1, r.columns), j = whole(e[1], 1, r.rows);
        const auto top = whole(e[2], -2, 2), bottom = whole(e[3], -2, 2), left = whole(e[4], -2, 2),
                   right = whole(e[5], -2, 2);
        const auto where = whole(e[6], 0, 2);
        const auto x = finite(e[7], -kMaxCells, kMaxCells), y = finite(e[8], -kMaxCells, kMaxCells);
        const auto rot = whole(e[9], 0, 270);
        if (!i || !j || !top || !bottom || !left || !right || !where || !x || !y || !rot) return bad("piece values");
        p.i = *i;
        p.j = *j;
        p.sides = {*top, *bottom, *left, *right};
        p.where = KeptPiece::Where(*where);
        p.x = float(*x);
        p.y = float(*y);
        p.rotation = *rot;
        // Together with the range above this leaves 0, 90, 180 and 270, and anything but 0 only on
        // a level with rotation.
        if (p.rotation % 90 != 0 || (p.rotation != 0 && !level->hasRotation)) return bad("piece turn");
        if (p.where == KeptPiece::Where::Placed && p.rotation != 0) return bad("placed piece turned");
        r.pieces.push_back(p);
    }
    for (const KeptPiece& p : r.pieces) {
        // Cells are numbered column by column: with 3 rows, piece (2, 3) is at 1 * 3 + 2 = 5. As
        // there are exactly n pieces and no cell is taken twice, all cells are filled, and at()
        // below cannot meet a null.
        const KeptPiece*& slot = cell[std::size_t((p.i - 1) * r.rows + (p.j - 1))];
        if (slot) return bad("piece twice");
        slot = &p;
    }
    auto at = [&](int i, int j) -> const KeptPiece& { return *cell[std::size_t((i - 1) * r.rows + (j - 1))]; };
    for (int i = 1; i <= r.columns; ++i)
        for (int j = 1; j <= r.rows; ++j) {
            const PieceSides& s = at(i, j).sides;
            // Each comparison works both ways: a side on the picture's edge must be 0, and an
            // inner side must not be.
            const bool edgesFlat = (i == 1) == (s.left == 0) && (i == r.columns) == (s.right == 0) &&
                                   (j == 1) == (s.top == 0) && (j == r.rows) == (s.bottom == 0);
            if (!edgesFlat) return bad("cut edge");
            // Looking only right and down compares each shared side once. A right side of 2 needs
            // a left side of -2 in the next column.
            if (i < r.columns && at(i + 1, j).sides.left != -s.right) return bad("cut does not interlock");
            if (j < r.rows && at(i, j + 1).sides.top != -s.bottom) return bad("cut does not interlock");
        }

    if (!exactList(member(g, "board"), r.pieces, KeptPiece::Where::Board, r.board)) return bad("board list");
    if (!exactList(member(g, "tray"), r.pieces, KeptPiece::Where::Tray, r.tray)) return bad("tray list");
    // The tray scroll is stored in tray steps, so it can be applied to a tray with another step
    // size.
    const auto first = finite(g.value("trayFirst", json()), -kMaxSteps, kMaxSteps);
    const auto offset = finite(g.value("trayOffset", json()), -kMaxSteps, kMaxSteps);
    if (!first || !offset) return bad("tray scroll");
    r.trayFirst = float(*first);
    r.trayOffset = float(*offset);

    const auto elapsed = finite(g.value("elapsed", json()), 0, kMaxElapsedMs);
    // The lap is bounded by the elapsed time, because both grow by the same tick and the lap is
    // also set back to zero.
    const auto lap = elapsed ? finite(g.value("lap", json()), 0, *elapsed) : std::nullopt;
    if (!elapsed || !lap) return bad("clock");
    r.elapsedMs = *elapsed;
    r.lapMs = *lap;
    const int placedPieces = r.placedCount();
    // The upper limit is one below the piece count: a game with all its pieces placed is over and
    // is not a kept game.
    const auto placed = whole(g.value("placed", json()), 0, int(n) - 1);
    if (!placed || *placed != placedPieces) return bad("placed count");
    r.placed = *placed;
    const auto piecePoints = whole(g.value("piecePoints", json()), 0, 50 * int(n));
    const auto fast = whole(g.value("fastBonus", json()), 0, 50 * int(n));
    // The points must follow from the placements: 12 placed pieces mean 600 piece points and a
    // fast bonus in steps of 50 up to 600. The 50s here have to match kPiecePoints and kFastPoints
    // of the score.
    if (!piecePoints || *piecePoints != 50 * r.placed || !fast || *fast % 50 != 0 || *fast > 50 * r.placed)
        return bad("score");
    r.piecePoints = *piecePoints;
    r.fastBonus = *fast;

    const json* cheats = member(g, "cheats");
    if (!cheats || !cheats->is_array() || cheats->size() != 4) return bad("cheat counters");
    const auto spot = whole((*cheats)[0], 0, kMaxCheats), grid = whole((*cheats)[1], 0, 1),
               mirage = whole((*cheats)[2], 0, kMaxCheats), total = whole((*cheats)[3], 0, 3 * kMaxCheats);
    // The order is spot, grid, mirage, total, as keptGameToJson writes it. The total must be the
    // sum of the three, and the grid can have been used at most once.
    if (!spot || !grid || !mirage || !total || *total != *spot + *grid + *mirage) return bad("cheat counters");
    r.spot = *spot;
    r.grid = *grid;
    r.mirage = *mirage;
    r.total = *total;
    const json* gridShown = member(g, "gridShown");
    const json* mirageShown = member(g, "mirageShown");
    if (!gridShown || !gridShown->is_boolean() || !mirageShown || !mirageShown->is_boolean()) return bad("cheat views");
    r.gridShown = gridShown->get<bool>();
    r.mirageShown = mirageShown->get<bool>();
    // Each view must be shown exactly when its cheat has been used.
    if (r.gridShown != (r.grid > 0) || r.mirageShown != (r.mirage > 0)) return bad("cheat views");

    const json* current = member(g, "currentGame");
    // This is the copy of "temp"/"currentGame", the entry saveGameOutcome takes picture and level
    // from. It has to name the same ones as the record, or the result would be credited elsewhere.
    if (!current || !current->is_object() || current->value("image", json()) != r.image ||
        current->value("diff", json()) != r.diff)
        return bad("current game record");
    r.currentGame = *current;
    // a stamp that is not one is only a clock not to look for
    if (const json* stamp = member(g, "clockStamp"); stamp && stamp->is_number_unsigned())
        r.clockStamp = stamp->get<std::uint64_t>();
    return r;
}

KeptGame::KeptGame(App& app) : app_(app) {}

std::optional<KeptGameRecord> KeptGame::load() {
    // Loading is not a pure read: a damaged group, or one whose picture is gone, is discarded on
    // the way.
    Settings& store = *app_.settings;
    const json group = store.get(kKeptGameGroup);
    if (group.empty()) {
        // an empty group, or a file the store could not decode (it reads as empty): a damaged
        // file is replaced by an empty group so that it is not read again
        std::error_code ec;
        const auto file = store.documentsDir() / (std::string(kKeptGameGroup) + ".ini");
        // An empty object is the two bytes {}, so a longer file that reads as empty holds
        // something undecodable. file_size returns a huge value on failure, which is why the error
        // code is tested after it.
        if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 2 && !ec)
            discard("the kept game's file is damaged");
        return std::nullopt;
    }
    std::string why;
    auto record = keptGameFromJson(group, app_.levels, why);
    if (!record) {
        discard("the kept game is damaged (" + why + ")");
        return std::nullopt;
    }
    // the picture must still be there, a plain file
    const QaltFs files = QaltFs::forApp(app_);
    const auto kind = files.directoryKindFrom(record->sys);
    const std::string dir = kind ? files.directoryPath(*kind) : std::string();
    struct stat st {};
    const std::string path = dir + "/images/puzzleImages/" + record->image + ".jpg";
    // The empty directory has to be ruled out, since the path would otherwise start at the file
    // system's root.
    if (dir.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        discard("the kept game's picture is gone: " + record->image);
        return std::nullopt;
    }
    // the clock kept since the group's last save, when it is this save's and believable
    if (const auto clock = KeptClock::read(clockFile(), record->clockStamp);
        clock && std::isfinite(clock->elapsedMs) && std::isfinite(clock->lapMs) &&
        clock->elapsedMs >= record->elapsedMs && clock->elapsedMs <= kept_game::kMaxElapsedMs &&
        clock->lapMs >= 0 && clock->lapMs <= clock->elapsedMs) {
        // The clock file may only move the time forward. With 60000 ms in the group, a clock of
        // 75000 ms replaces it, while one of 50000 ms is passed over and the group's time and lap
        // stand.
        record->elapsedMs = clock->elapsedMs;
        record->lapMs = clock->lapMs;
    }
    return record;
}

// Goes through load() and so shares its effects: asking can discard a damaged kept game.
bool KeptGame::matches(const std::string& image, const std::string& sys, int diff) {
    const auto record = load();
    return record && record->image == image && record->sys == sys && record->diff == diff;
}

// Stores the group only. captureGame does not set clockStamp, so it must be filled in before this
// call if load() is to accept times written to the clock file afterwards.
void KeptGame::save(const KeptGameRecord& record) { app_.settings->setGroup(kKeptGameGroup, keptGameToJson(record)); }

void KeptGame::discard(const std::string& why) {
    app_.print("kept game: discarded:", why);
    // The group is emptied before the clock file goes. If the work stops in between, the leftover
    // clock has no group with its stamp and is not used. A clock file that is already missing is
    // no error.
    app_.settings->setGroup(kKeptGameGroup, json::object());
    std::error_code ec;
    std::filesystem::remove(clockFile(), ec);
}

std::filesystem::path KeptGame::clockFile() const { return app_.settings->documentsDir() / kKeptClockFile; }

std::string pictureShownName(const Translator* translator, const std::string& title) {
    // Splits a title into a category and its trailing digits: without a translator, "Animals07"
    // becomes "Animals 7". A title without trailing digits, or made of digits alone, comes back
    // unchanged.
    std::size_t digits = title.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(title[digits - 1]))) --digits;
    if (digits == 0 || digits == title.size()) return title;
    const std::string category = title.substr(0, digits);
    std::string number = title.substr(digits);
    // For "00" the search finds nothing, and the limit of size - 1 leaves the last digit in place.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));  // "07" is 7, "00" is 0
    return (translator ? translator->getString("Cat_", category) : category) + " " + number;
}

std::string keptGameOfferText(App& app, const KeptGameRecord& r) {
    const Translator* tr = app.translator.get();
    // Without a translator the key itself is shown, as in the score's labels.
    auto text = [tr](const std::string& key) { return tr ? tr->getString(key) : key; };
    const Level* level = app.levels.byId(r.diff);
    return text("Game_KeptOffer") + "\n\n" + pictureShownName(tr, r.image) + " \u2013 " + (level ? text(level->label) : std::string()) + "\n" +
           std::to_string(r.placed) + " / " + std::to_string(r.pieces.size()) + " " + text("Game_KeptPlaced");
}

bool offerKeptGame(App& app, std::weak_ptr<const void> owner) {
    KeptGame keeper(app);
    const auto record = keeper.load();
    // The result tells whether an offer was put up, not what the player chose; the answer arrives
    // later in the callback.
    if (!record) return false;
    const Translator* tr = app.translator.get();
    auto text = [tr](const char* key) { return tr ? tr->getString(key) : std::string(key); };
    // The callback runs after this function has returned, so it gets copies of the two strings and
    // a pointer to the App, which must still exist then.
    const std::string image = record->image, sys = record->sys;
    App* a = &app;
    app.runtime.alerts().show(
        app.globals.gameName, keptGameOfferText(app, *record), {text("Game_Continue"), text("Game_NewGame")},
        [a, image, sys](int button) {
            // Buttons count from 1 in the order of the list above: 1 continues, 2 starts anew.
            if (button == 2) {
                KeptGame(*a).discard("the player chose a new game");
                return;
            }
            if (button != 1) return;  // closed without an answer: the game stays kept
            // Switched on before the scene change is asked for, and switched off here only if the
            // change is refused.
            a->runtime.indicators().setActivityIndicator(true);
            engine::SceneOptions o;
            o.effect = "zoomInOut";
            o.time = 500;
            o.params.values = {{"name", image}, {"sys", sys}, {kKeptGameParam, true}};
            if (!a->runtime.scenes().gotoScene(kGameSceneName, std::move(o)))
                a->runtime.indicators().setActivityIndicator(false);
        },
        std::move(owner));
    return true;
}

std::optional<KeptGameRecord> captureGame(GameScene& game) {
    Board* board = game.board();
    SideMenu* tray = game.sideMenu();
    const auto& clock = game.objTimer();
    const auto& score = game.objPoints();
    GameControls* controls = game.controls();
    // Nothing is captured unless the scene has all its parts and the game is on; the caller must
    // expect an empty result.
    if (!board || !tray || !clock || !score || !controls || !game.gameOn()) return std::nullopt;
    KeptGameRecord r;
    r.image = game.imageCode();
    r.sys = game.sysKind();
    r.diff = game.difficulty();
    r.columns = game.puzzleXpieces();
    r.rows = game.puzzleYpieces();
    const float cw = game.pieceSizeX(), ch = game.pieceSizeY();
    // The cell size divides the positions below, so a size that is not positive ends the capture.
    if (cw <= 0 || ch <= 0 || r.sys.empty()) return std::nullopt;
    const float zx = board->getZeroX(), zy = board->getZeroY();
    const float step = tray->step() > 0 ? tray->step() : 1;

    // The order of whichever list is used here fixes the indices that the board and tray lists
    // refer to.
    const auto& all = tray->randPieces.empty() ? game.PieceGroup() : tray->randPieces;
    std::map<const Piece*, int> index;
    r.pieces.reserve(all.size());
    for (const PiecePtr& p : all) {
        index[p.get()] = int(r.pieces.size());
        KeptPiece k;
        k.i = p->_i;
        k.j = p->_j;
        k.sides = p->_borders;
        k.rotation = p->fastRotation;
        // Being settled is asked first, so a piece in its place counts as placed whatever side it
        // reports. Placed and tray pieces keep the default position, as theirs follows from the
        // grid or the tray order.
        if (Board::settled(*p)) {
            k.where = KeptPiece::Where::Placed;
            k.rotation = 0;
        } else if (p->getActiveSide() == tray) {
            k.where = KeptPiece::Where::Tray;
        } else {
            // on the board; a piece on its way into its place is kept lying there, and
            // snaps (and is scored) when the game goes on
            k.where = KeptPiece::Where::Board;
            const float x = p->_correctPos ? p->targetX() : p->x;
            const float y = p->_correctPos ? p->targetY() : p->y;
            if (p->_correctPos) k.rotation = 0;
            // Positions are kept in cells from the board's zero point, so they carry over to
            // another screen size: x = 250 with the zero at 100 and cells 50 wide is kept as 3.
            k.x = (x - zx) / cw;
            k.y = (y - zy) / ch;
        }
        r.pieces.push_back(k);
    }
    // The children are walked in their order in the group, which restoreGame repeats with addPiece
    // to rebuild the stacking. A child that is not a piece casts to null, which the index does not
    // contain.
    for (const auto& child : board->children())
        if (auto it = index.find(dynamic_cast<const Piece*>(child.get())); it != index.end() &&
                                                                           r.pieces[std::size_t(it->second)].where == KeptPiece::Where::Board)
            r.board.push_back(it->second);
    // a piece on the way from the tray to the board, or held over it, belongs to neither list
    // yet: it is kept on the board where it is
    for (std::size_t k = 0; k < r.pieces.size(); ++k)
        if (r.pieces[k].where == KeptPiece::Where::Board && std::find(r.board.begin(), r.board.end(), int(k)) == r.board.end())
            r.board.push_back(int(k));
    for (const PiecePtr& p : tray->pieces())
        if (auto it = index.find(p.get()); it != index.end()) r.tray.push_back(it->second);
    // Divided by the step here and multiplied by the then current step in restoreGame.
    r.trayFirst = tray->restingFirstY() / step;
    r.trayOffset = tray->restingOffset() / step;
    r.elapsedMs = clock->getMasterTimer();
    r.lapMs = clock->lapTime();
    r.placed = score->piecesPlaced();
    r.piecePoints = score->piecePoints();
    r.fastBonus = score->fastBonus();
    r.spot = controls->numCheatsSpotUsed;
    r.grid = controls->numCheatsGridUsed;
    r.mirage = controls->numCheatsMirageUsed;
    r.total = controls->numCheatsTotalUsed;
    r.gridShown = board->grid() && board->grid()->isVisible;
    r.mirageShown = board->picture() && board->picture()->isVisible;
    r.currentGame = game.settings().get("temp", "currentGame");
    if (!r.currentGame.is_object()) r.currentGame = json::object();
    // a game whose placements and score disagree (a snap between its award and its settling)
    // is not kept this time; the next change keeps it
    if (r.placedCount() != r.placed) return std::nullopt;
    return r;
}

void restoreGame(GameScene& game, const KeptGameRecord& r, bool hasRotation) {
    Board* board = game.board();
    SideMenu* tray = game.sideMenu();
    // Only board and tray are tested. The scene must already have its clock, score and controls,
    // and the record must have come through the checks of keptGameFromJson.
    if (!board || !tray) return;
    std::vector<PiecePtr>& pieces = game.PieceGroup();
    // The pieces are rebuilt in the record's order, so that index k means the same piece in both
    // lists from here on.
    pieces.clear();
    for (const KeptPiece& k : r.pieces) {
        // on a turning level 360 stands for upright-but-turnable
        const float turn = hasRotation ? float(k.rotation == 0 ? 360 : k.rotation) : 0.0f;
        pieces.push_back(Piece::create(k.i, k.j, game, k.sides, game.isVertical(), turn));
    }
    for (std::size_t k = 0; k < r.pieces.size(); ++k)
        if (r.pieces[k].where == KeptPiece::Where::Placed) board->restorePlaced(pieces[k]);
    // loose pieces where they lay, bottom first; one kept off the screen is brought back in
    const float zx = board->getZeroX(), zy = board->getZeroY();
    const float W = game.runtime().contentWidth(), H = game.runtime().contentHeight();
    for (const int k : r.board) {
        const KeptPiece& kp = r.pieces[std::size_t(k)];
        const PiecePtr& p = pieces[std::size_t(k)];
        // The reverse of the capture: 3 cells of 40 units from a zero at 80 give x = 200. The
        // clamp then keeps the point within the content area.
        p->x = std::clamp(zx + kp.x * game.pieceSizeX(), 0.0f, W);
        p->y = std::clamp(zy + kp.y * game.pieceSizeY(), 0.0f, H);
        board->addPiece(p);
    }
    // The tray gets the full list as well as its own column, which follows the kept order.
    std::vector<PiecePtr> column;
    for (const int k : r.tray) column.push_back(pieces[std::size_t(k)]);
    const float step = tray->step() > 0 ? tray->step() : 1;
    tray->restorePieces(pieces, column, r.trayFirst * step, r.trayOffset * step);

    // This sets the times without starting the tick.
    game.objTimer()->restore(r.elapsedMs, r.lapMs);
    game.objPoints()->restore(r.placed, r.piecePoints, r.fastBonus);
    GameControls& controls = *game.controls();
    // The counters are put back directly from the record, so cheats used before the break still
    // count.
    controls.numCheatsSpotUsed = r.spot;
    controls.numCheatsGridUsed = r.grid;
    controls.numCheatsMirageUsed = r.mirage;
    controls.numCheatsTotalUsed = r.total;
    // Views that were showing are put up again with their alpha set directly; a board that returns
    // none is left without.
    if (r.gridShown)
        if (auto g = board->displayGrid()) g->alpha = kGridAlpha;
    if (r.mirageShown)
        if (auto pic = board->displayFullImage()) pic->alpha = kMirageAlpha;
}

}  // namespace tilsora
