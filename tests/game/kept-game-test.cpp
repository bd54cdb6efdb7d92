// The unfinished game kept between runs, through the real scenes: a game with pieces
// placed, loose and turned on the board and in a scrolled tray, with cheats used, goes on
// in a second run exactly as it was and ends with the total and records of one game;
// every way of leaving it discards it; a damaged kept game starts a clean one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/game-pickPuzzle.hpp"
#include "game/game-options.hpp"
#include "game/library-keptGame.hpp"
#include "i18n/library-translator.hpp"
#include "tests/game/game-scene-rig.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::GameRig;

constexpr int kImpossibleId = 4;  // 60 pieces that start turned

// Everything a player sees of a game, keyed by the piece's cell.
struct BoardState {
    struct P {
        std::string where;
        float x = 0, y = 0;  // content units; tray pieces by their place in the column
        int rotation = 0;
        bool operator==(const P&) const = default;
    };
    std::map<std::pair<int, int>, P> pieces;
    std::vector<std::pair<int, int>> tray, board;  // the tray top first, the board bottom first
    std::vector<std::pair<int, int>> shuffled;     // the spot cheat's list
    double clock = 0, lap = 0;
    int placed = 0, total = 0, fast = 0;
    std::vector<int> cheats;
    bool grid = false, mirage = false;
};

BoardState stateOf(GameScene& g) {
    BoardState s;
    SideMenu& tray = *g.sideMenu();
    for (const auto& p : g.PieceGroup()) {
        BoardState::P e;
        const auto cell = std::make_pair(p->_i, p->_j);
        if (Board::settled(*p)) {
            e.where = "placed";
        } else if (p->getActiveSide() == &tray) {
            e.where = "tray";
        } else {
            e.where = "board";
            e.x = p->x;
            e.y = p->y;
        }
        e.rotation = e.where == "placed" ? 0 : p->fastRotation;
        s.pieces[cell] = e;
    }
    for (const auto& p : tray.pieces()) s.tray.emplace_back(p->_i, p->_j);
    for (const auto& c : g.board()->children())
        if (auto* p = dynamic_cast<const Piece*>(c.get()); p && !Board::settled(*p)) s.board.emplace_back(p->_i, p->_j);
    for (const auto& p : tray.randPieces) s.shuffled.emplace_back(p->_i, p->_j);
    s.clock = g.objTimer()->getMasterTimer();
    s.lap = g.objTimer()->lapTime();
    s.placed = g.objPoints()->piecesPlaced();
    s.total = g.objPoints()->total();
    s.fast = g.objPoints()->fastBonus();
    const GameControls& c = *g.controls();
    s.cheats = {c.numCheatsSpotUsed, c.numCheatsGridUsed, c.numCheatsMirageUsed, c.numCheatsTotalUsed};
    s.grid = g.board()->grid() && g.board()->grid()->isVisible;
    s.mirage = g.board()->picture()->isVisible;
    return s;
}

void expectSameGame(const BoardState& a, const BoardState& b) {
    EXPECT_EQ(a.tray, b.tray);
    EXPECT_EQ(a.board, b.board);
    EXPECT_EQ(a.shuffled, b.shuffled);
    for (const auto& [cell, p] : a.pieces) {
        const auto& q = b.pieces.at(cell);
        EXPECT_EQ(p.where, q.where) << cell.first << "," << cell.second;
        EXPECT_EQ(p.rotation, q.rotation) << cell.first << "," << cell.second;
        EXPECT_NEAR(p.x, q.x, 0.01) << cell.first << "," << cell.second;
        EXPECT_NEAR(p.y, q.y, 0.01) << cell.first << "," << cell.second;
    }
    EXPECT_NEAR(a.clock, b.clock, 1000);
    EXPECT_EQ(a.lap, b.lap);
    EXPECT_EQ(a.placed, b.placed);
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.fast, b.fast);
    EXPECT_EQ(a.cheats, b.cheats);
    EXPECT_EQ(a.grid, b.grid);
    EXPECT_EQ(a.mirage, b.mirage);
}

// The centre of a piece on screen.
engine::Vec2 centreOf(const Piece& p) {
    const engine::Bounds b = p.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// The game files of one run copied into another's documents, as the next start finds them.
void carryOver(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(from))
        if (e.path().extension() == ".ini" || e.path().filename() == kKeptClockFile) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

json keptGroup(GameRig& rig) { return rig.app->settings->get(kKeptGameGroup); }

// Plays into a game at the Impossible level: two pieces placed by the spot cheat, the grid
// and the faint picture shown, two pieces loose on the board (one tapped a quarter
// further), the tray scrolled by the wheel, a few seconds on the clock.
GameScene* playSome(GameRig& rig) {
    rig.app->settings->set("settings", "difficulty", kImpossibleId);
    GameScene* g = rig.open("Animals01");
    EXPECT_NE(g, nullptr);
    if (!g) return nullptr;
    rig.harness->advance(1200);
    GameControls& c = *g->controls();
    c.useCheat("spot");
    rig.harness->advance(700);
    c.useCheat("spot");
    c.useCheat("grid");
    c.useCheat("mirage");
    rig.harness->advance(700);
    for (float x : {150.0f, 250.0f}) {
        const auto tray = g->sideMenu()->pieces();
        const engine::Vec2 at = centreOf(*tray.back());
        rig.harness->drag(at.x, at.y, x, 200, 12);
        rig.harness->advance(400);
    }
    // taps turn the last piece dropped a quarter further each, until it lies turned
    const auto top = std::static_pointer_cast<Piece>(g->board()->children().back());
    for (int k = 0; k < 2 && top->fastRotation == 0; ++k) {
        const engine::Vec2 at = centreOf(*top);
        rig.harness->tap(at.x, at.y);
        rig.harness->advance(300);
    }
    rig.harness->wheel(g->sideMenu()->leftEdge() + 20, 150, 2);
    rig.harness->advance(2600);
    return g;
}

// Shows the menu as a fresh start does and answers the offer with a button.
void answerOffer(GameRig& rig, int button) {
    rig.app->runtime.scenes().gotoScene(kPickPuzzleScene);
    rig.harness->advance(1500);
    ASSERT_TRUE(rig.app->runtime.alerts().any());
    rig.harness->runtime().alerts().answer(button);
    rig.harness->advance(1200);
}

TEST(KeptGame, ASecondRunGoesOnWithTheSameBoardAndEndsWithOneGamesTotal) {
    GameRig first;
    GameScene* g = playSome(first);
    ASSERT_NE(g, nullptr);
    const BoardState before = stateOf(*g);
    ASSERT_EQ(before.placed, 2);
    ASSERT_EQ(before.board.size(), 2u);
    ASSERT_NE(before.pieces.at(before.board.back()).rotation, 0);  // loose and turned

    GameRig second;
    carryOver(first.harness->documentsDir(), second.harness->documentsDir());
    // the offer names the picture, the level and the placed pieces
    second.app->runtime.scenes().gotoScene(kPickPuzzleScene);
    second.harness->advance(1500);
    const auto alerts = second.app->runtime.alerts().pending();
    ASSERT_FALSE(alerts.empty());
    const std::string message = alerts.back().message;
    EXPECT_NE(message.find("Animals 1 \u2013 Impossible"), std::string::npos) << message;
    EXPECT_NE(message.find("2 / 60"), std::string::npos) << message;
    second.app->runtime.alerts().answer(1);
    second.harness->advance(1200);

    // paused first, as after a suspend; resumed, the board is as it was
    EXPECT_EQ(second.app->runtime.scenes().currentName(), "game-options");
    GameScene* h = second.scene();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->continuedKeptGame());
    EXPECT_EQ(h->difficulty(), kImpossibleId);
    EXPECT_FALSE(h->objTimer()->running());
    expectSameGame(before, stateOf(*h));
    auto* pause = dynamic_cast<OptionsScene*>(second.app->runtime.scenes().current());
    ASSERT_NE(pause, nullptr);
    second.tapCentre(*pause->resumeButton());
    second.harness->advance(600);
    ASSERT_EQ(second.app->runtime.scenes().currentName(), kGameSceneName);
    EXPECT_TRUE(h->objTimer()->running());

    // played to the end: one game's total over both sittings, and its records
    const double kept = h->objTimer()->getMasterTimer();
    for (int k = 0; k < 58; ++k) {
        h->controls()->useCheat("spot");
        second.harness->advance(20);
    }
    second.until([&] { return !h->gameOn(); });
    ASSERT_FALSE(h->gameOn());
    const GameScore& score = *h->objPoints();
    const double elapsed = h->objTimer()->getMasterTimer();
    EXPECT_GT(elapsed, kept);
    EXPECT_EQ(score.piecePoints(), 60 * 50);
    EXPECT_GE(score.fastBonus(), before.fast);
    EXPECT_EQ(score.timeBonus(), int(std::max(0.0, 900000 - elapsed) / 100));
    EXPECT_EQ(score.total(), score.piecePoints() + score.fastBonus() + score.timeBonus());
    const json scores = second.app->settings->get("scores");
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0]["score"], score.total());
    EXPECT_EQ(scores[0]["timer"], elapsed);
    const json record = second.app->settings->get("stars", "Animals01_4");
    EXPECT_EQ(record["maxScore"]["score"], score.total());
    EXPECT_GE(second.app->settings->get("starSum", "diff4").get<int>(), 1);
    // a finished game is no longer kept
    EXPECT_TRUE(keptGroup(second).empty());
}

TEST(KeptGame, TheOfferNamesThePictureByItsCategoryInThePlayersLanguageAndItsNumber) {
    GameRig rig;
    const Translator* english = rig.app->translator.get();
    ASSERT_NE(english, nullptr);
    const std::vector<std::tuple<const Translator*, std::string, std::string>> cases = {
        {english, "Animals01", "Animals 1"},
        {english, "My Custom Puzzles12", "My Puzzles 12"},
        {english, "Landscapes10", "Landscapes 10"},
        {english, "Dogs007", "Dogs 7"},     // a bundle's category without a text of its own
        {nullptr, "Animals00", "Animals 0"},
        {nullptr, "Sunset", "Sunset"},      // no number: shown as it is
        {nullptr, "2027", "2027"},          // no name before the number
        {nullptr, "", ""},
    };
    for (const auto& [translator, title, shown] : cases) EXPECT_EQ(pictureShownName(translator, title), shown) << title;
}

TEST(KeptGame, EveryChangeToTheBoardIsKeptAtOnce) {
    GameRig rig;
    rig.app->settings->set("settings", "difficulty", kImpossibleId);
    GameScene* g = rig.open("Animals01");
    ASSERT_NE(g, nullptr);
    auto placedKept = [&] { return keptGroup(rig).value("placed", -1); };
    auto loose = [&] {
        int n = 0;
        const json kept = keptGroup(rig);
        for (const auto& p : kept["pieces"]) n += p[6] == 1;
        return n;
    };
    // a drop on the board, then a turn, each written before the next frame
    const engine::Vec2 at = centreOf(*g->sideMenu()->pieces().back());
    rig.harness->drag(at.x, at.y, 200, 200, 8);
    EXPECT_EQ(loose(), 1);
    const json turnedBefore = keptGroup(rig)["pieces"];
    rig.harness->tap(200, 200);
    EXPECT_NE(keptGroup(rig)["pieces"], turnedBefore);
    // a cheat, and the snap it leads to
    g->controls()->useCheat("mirage");
    EXPECT_EQ(keptGroup(rig)["cheats"][2], 1);
    g->controls()->useCheat("spot");
    rig.until([&] { return g->objPoints()->piecesPlaced() == 1; });  // a piece from high up glides a while
    EXPECT_EQ(placedKept(), 1);
    // the clock, every second: into its own file while nothing else changes, the game's
    // group as it was; the next change keeps the whole game again, its clock with it
    const json group = keptGroup(rig);
    const double clock = group["elapsed"].get<double>();
    rig.harness->advance(2000);
    EXPECT_EQ(keptGroup(rig), group);
    ASSERT_TRUE(KeptGame(*rig.app).load());
    EXPECT_EQ(KeptGame(*rig.app).load()->elapsedMs, clock + 2000);
    g->controls()->useCheat("spot");
    EXPECT_EQ(keptGroup(rig)["elapsed"].get<double>(), clock + 2000);
    EXPECT_NE(keptGroup(rig)["clockStamp"], group["clockStamp"]);
    rig.harness->advance(1000);
    EXPECT_EQ(KeptGame(*rig.app).load()->elapsedMs, clock + 3000);
}

// Each way the player leaves a game for good discards it; closing the window keeps it.
TEST(KeptGame, LeavingRestartingOrANewGameDiscardsItAndNothingElseDoes) {
    enum Path { LeaveByBackKey, LeaveFromPause, Restart, NewGameOffered, Exit, Suspend };
    for (Path path : {LeaveByBackKey, LeaveFromPause, Restart, NewGameOffered, Exit, Suspend}) {
        SCOPED_TRACE(int(path));
        GameRig rig;
        GameScene* g = rig.open("Animals01");
        ASSERT_NE(g, nullptr);
        rig.harness->advance(1500);
        ASSERT_FALSE(keptGroup(rig).empty());
        bool discarded = true;
        auto& alerts = rig.app->runtime.alerts();
        switch (path) {
            case LeaveByBackKey:
                rig.harness->key("back");
                alerts.answer(1);
                rig.harness->advance(100);
                break;
            case LeaveFromPause:
            case Restart: {
                g->pausegame();
                rig.harness->advance(100);
                auto* pause = dynamic_cast<OptionsScene*>(rig.app->runtime.scenes().current());
                ASSERT_NE(pause, nullptr);
                rig.tapCentre(path == Restart ? *pause->restartButton() : *pause->leaveButton());
                alerts.answer(1);
                rig.harness->advance(1500);
                break;
            }
            case NewGameOffered: {
                // the next run offers it; "New game" discards it
                GameRig next;
                carryOver(rig.harness->documentsDir(), next.harness->documentsDir());
                answerOffer(next, 2);
                EXPECT_TRUE(keptGroup(next).empty());
                EXPECT_NE(next.app->runtime.scenes().currentName(), kGameSceneName);
                continue;
            }
            case Exit:
                rig.app->runtime.input().push(engine::InputEvent::systemEvent(engine::SystemEventType::Exit));
                rig.harness->step();
                discarded = false;
                break;
            case Suspend:
                rig.harness->input().suspend();
                rig.harness->input().resume();
                rig.harness->advance(100);
                discarded = false;
                break;
        }
        EXPECT_EQ(keptGroup(rig).empty(), discarded);
    }
}

// A kept game that cannot be used is discarded and a normal game starts: never a crash,
// never missing or doubled pieces.
TEST(KeptGame, ADamagedOrHostileKeptGameIsDiscardedAndAGameStartsClean) {
    GameRig source;
    GameScene* g = source.open("Animals01");
    ASSERT_NE(g, nullptr);
    source.harness->advance(1500);
    const json good = keptGroup(source);
    ASSERT_FALSE(good.empty());
    auto with = [&](const std::function<void(json&)>& change) {
        json k = good;
        change(k);
        return k.dump();
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "{\"image\": \"Anim"},
        {"a list", "[1, 2, 3]"},
        {"picture gone", with([](json& k) { k["image"] = "Animals99"; })},
        {"path in the title", with([](json& k) { k["image"] = "../../etc/passwd"; })},
        {"no such level", with([](json& k) { k["diff"] = 9; })},
        {"fewer pieces", with([](json& k) { k["pieces"].erase(k["pieces"].begin()); })},
        {"a piece twice", with([](json& k) { k["pieces"][1] = k["pieces"][0]; })},
        {"sides that do not interlock", with([](json& k) {
             for (auto& p : k["pieces"])
                 if (p[0] == 1 && p[1] == 1) p[3] = p[3].get<int>() == 1 ? 2 : 1;
         })},
        {"placed count off", with([](json& k) { k["placed"] = 3; })},
        {"tray list short", with([](json& k) { k["tray"].erase(k["tray"].begin()); })},
        {"huge clock", with([](json& k) { k["elapsed"] = 1e300; })},
        {"turn on a level without turns", with([](json& k) { k["pieces"][0][9] = 90; })},
        {"wrong types", with([](json& k) { k["pieces"][0][0] = "1"; })},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        GameRig rig;
        std::ofstream(rig.harness->documentsDir() / "keptGame.ini") << text;
        // the menu offers nothing, the picker's open starts a new game
        rig.app->runtime.scenes().gotoScene(kPickPuzzleScene);
        rig.harness->advance(1500);
        EXPECT_FALSE(rig.app->runtime.alerts().any());
        EXPECT_TRUE(keptGroup(rig).empty());
        std::ofstream(rig.harness->documentsDir() / "keptGame.ini") << text;
        engine::SceneOptions o;
        o.params.values = {{"name", "Animals01"}, {"sys", "resources"}, {kKeptGameParam, true}};
        rig.app->runtime.scenes().gotoScene(kGameSceneName, o);
        rig.harness->advance(300);
        GameScene* fresh = rig.scene();
        ASSERT_NE(fresh, nullptr);
        EXPECT_FALSE(fresh->continuedKeptGame());
        EXPECT_EQ(rig.app->runtime.scenes().currentName(), kGameSceneName);
        EXPECT_EQ(fresh->sideMenu()->pieces().size(), 20u);
        std::set<std::pair<int, int>> cells;
        for (const auto& p : fresh->PieceGroup()) cells.emplace(p->_i, p->_j);
        EXPECT_EQ(cells.size(), 20u);
    }
}

TEST(KeptGame, ThePickerGoesOnWithItOnlyForTheSamePictureAndLevel) {
    GameRig first;
    ASSERT_NE(first.open("Animals01"), nullptr);
    first.harness->advance(1500);
    GameRig second;
    carryOver(first.harness->documentsDir(), second.harness->documentsDir());
    KeptGame keeper(*second.app);
    EXPECT_TRUE(keeper.matches("Animals01", "resources", testing_support::kEasyId));
    EXPECT_FALSE(keeper.matches("Animals01", "resources", 2));
    EXPECT_FALSE(keeper.matches("Animals02", "resources", testing_support::kEasyId));
    EXPECT_FALSE(keeper.matches("Animals01", "documents", testing_support::kEasyId));
}

}  // namespace
}  // namespace tilsora
