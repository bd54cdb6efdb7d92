// The shipped scripts on the script driver, as the headless game runs them: a game ends,
// its end screen reveals the score lines in order, the picture is saved to the album,
// replayed and paused; a game of turned pieces is played piece by piece to its end. The
// dumps and shots they write are read back.
#include "game-scene-rig.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/native/native-doubles.hpp"
#include "engine/testing/script-driver.hpp"
#include "i18n/library-translator.hpp"

using namespace tilsora;
using namespace tilsora::testing_support;

namespace {

json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// The state a scene's view adds to the dump, found by the view's name.
json sceneState(const json& node, const std::string& name) {
    if (node.value("name", "") == name && node.contains("state")) return node["state"];
    if (node.contains("children"))
        for (const json& c : node["children"]) {
            json s = sceneState(c, name);
            if (!s.is_null()) return s;
        }
    return nullptr;
}

json nodeNamed(const json& node, const std::string& name) {
    if (node.value("name", "") == name) return node;
    if (node.contains("children"))
        for (const json& c : node["children"]) {
            json s = nodeNamed(c, name);
            if (!s.is_null()) return s;
        }
    return nullptr;
}

// A script from tests/game/scripts, its dumps and shots written to the folder out.
std::stringstream shippedScript(const std::string& name, const std::filesystem::path& out) {
    std::ifstream file(std::string(TILSORA_SOURCE_DIR) + "/tests/game/scripts/" + name);
    EXPECT_TRUE(file.good()) << name;
    std::stringstream script;
    for (std::string line; std::getline(file, line);) {
        for (const char* verb : {"shot ", "dump "})
            if (line.rfind(verb, 0) == 0) line = verb + (out / line.substr(5)).string();
        script << line << "\n";
    }
    return script;
}

std::vector<json> piecesIn(const json& node) {
    std::vector<json> out;
    if (node.contains("pieceCode")) out.push_back(node);
    if (node.contains("children"))
        for (const json& c : node["children"])
            for (json& p : piecesIn(c)) out.push_back(std::move(p));
    return out;
}

}  // namespace

TEST(FinishedGameScript, EndsRevealsInOrderSavesReplaysAndPauses) {
    GameRig rig(570, 320);
    const std::filesystem::path out = rig.harness->root() / "out", album = rig.harness->root() / "album";
    std::filesystem::create_directories(out);
    engine::DesktopPhotoConfig albumConfig;
    albumConfig.searchPath = (rig.harness->root() / "bin").string();
    albumConfig.picturesDirectory = album.string();
    rig.app->native.photos = std::make_unique<engine::DesktopPhotoLibrary>(albumConfig);
    rig.app->native.mailer = std::make_unique<engine::FakeMailer>();

    // The script as shipped, its files written to this test's folder.
    std::stringstream script = shippedScript("finished-game.script", out);
    engine::ScriptDriver driver(rig.app->runtime, rig.harness->clock());
    driver.addDumpSection("events", [&](json& o) { o = rig.app->analyticsLog->dump(); });
    const engine::ScriptResult result = driver.runScript(script);
    ASSERT_EQ(result.exitCode, 0) << result.message;

    // The end screen over the finished game: lines appear one after another, in order.
    int lastShown = 0;
    std::set<int> counts;
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        const json dump = readJson(out / ("end-" + std::to_string(k) + ".json"));
        ASSERT_EQ(dump["overlay"], "game-endscore");
        const json game = sceneState(dump["tree"], "game-initialize");
        EXPECT_EQ(game["gameOn"], false);
        const json end = sceneState(dump["tree"], "game-endscore");
        ASSERT_EQ(end["lines"].size(), 8u);  // a first game sets a record
        int shown = 0;
        bool hiddenSeen = false;
        for (const json& line : end["lines"]) {
            const bool visible = line["visible"];
            EXPECT_FALSE(visible && hiddenSeen) << "a line shows before the one above it";
            hiddenSeen |= !visible;
            shown += visible;
        }
        EXPECT_GE(shown, lastShown);
        lastShown = shown;
        counts.insert(shown);
    }
    EXPECT_EQ(lastShown, 8);
    EXPECT_GE(counts.size(), 4u);  // seen part-way, not only before and after
    const json last = readJson(out / "end-9.json");
    EXPECT_EQ(nodeNamed(last["tree"], "endStars")["stars"], 3) << nodeNamed(last["tree"], "endStars").dump();
    for (int k : {2, 4, 6, 9}) EXPECT_TRUE(std::filesystem::exists(out / ("end-" + std::to_string(k) + ".png")));

    // Saved: the picture in the temporary folder, and in the album at its own size under its
    // title and the day; the notice says the folder.
    EXPECT_TRUE(std::filesystem::exists(rig.harness->temporaryDir() / "savedPuzzle.jpg"));
    std::vector<std::string> inAlbum;
    for (const auto& e : std::filesystem::directory_iterator(album)) inAlbum.push_back(e.path().filename().string());
    ASSERT_EQ(inAlbum.size(), 1u);
    EXPECT_EQ(inAlbum[0].rfind("Animals01 20", 0), 0u) << inAlbum[0];
    const json saved = readJson(out / "saved.json");
    ASSERT_EQ(saved["alerts"].size(), 1u);
    EXPECT_EQ(saved["alerts"][0]["message"],
              rig.app->translator->getString("SavePuzzle_PuzzleSavedIn") + "\n" + album.string());

    // Replayed: a new game on the same picture, the end screen gone.
    const json replay = readJson(out / "replay.json");
    EXPECT_EQ(replay["scene"], "game-initialize");
    EXPECT_EQ(replay["overlay"], nullptr);
    const json fresh = sceneState(replay["tree"], "game-initialize");
    EXPECT_EQ(fresh["gameOn"], true);
    EXPECT_EQ(fresh["imageCode"], "Animals01");
    EXPECT_EQ(nodeNamed(replay["tree"], "objPoints")["piecesPlaced"], 0);

    // Paused, then resumed by the back key with the clock going on.
    const json pause = readJson(out / "pause.json");
    EXPECT_EQ(pause["scene"], "game-options");
    EXPECT_EQ(sceneState(pause["tree"], "game-options")["pictureShown"], true);
    const json resumed = readJson(out / "resumed.json");
    EXPECT_EQ(resumed["scene"], "game-initialize");
    EXPECT_EQ(nodeNamed(resumed["tree"], "objTimer")["running"], true);
    EXPECT_GT(nodeNamed(resumed["tree"], "objTimer")["elapsed"].get<double>(),
              nodeNamed(pause["tree"], "objTimer")["elapsed"].get<double>());

    // The events of the whole run, in the order they came.
    std::vector<std::string> names;
    for (const json& e : resumed["events"])
        if (e["name"] == "Finished puzzle" || e["name"] == "SavePuzzle" || e["name"] == "Replay") names.push_back(e["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"SavePuzzle", "Finished puzzle", "Replay"}));
}

TEST(TurnedGameScript, EveryPieceDraggedAndTurnedUprightToTheEnd) {
    GameRig rig(570, 320);
    rig.app->settings->set("settings", "difficulty", 4);
    const std::filesystem::path out = rig.harness->root() / "out";
    std::filesystem::create_directories(out);
    std::stringstream script = shippedScript("turned-game.script", out);
    engine::ScriptDriver driver(rig.app->runtime, rig.harness->clock());
    driver.addDumpSection("events", [&](json& o) { o = rig.app->analyticsLog->dump(); });
    const engine::ScriptResult result = driver.runScript(script);
    ASSERT_EQ(result.exitCode, 0) << result.message;

    // The start: 60 pieces in the tray, many of them turned, the clock going.
    const json start = readJson(out / "start.json");
    const json game = sceneState(start["tree"], "game-initialize");
    ASSERT_EQ(game["difficulty"], 4);
    const std::vector<json> first = piecesIn(start["tree"]);
    ASSERT_EQ(first.size(), 60u);
    int turned = 0;
    for (const json& p : first) {
        EXPECT_EQ(p["side"], "tray");
        turned += p["fastRotation"] != 0;
    }
    EXPECT_GT(turned, 1) << "the spot cheat places one piece: the others were turned by taps";
    EXPECT_EQ(nodeNamed(start["tree"], "objTimer")["running"], true);

    // Outlines switched to strong show so on every loose piece.
    for (const json& p : piecesIn(readJson(out / "outlines-strong.json")["tree"]))
        EXPECT_FLOAT_EQ(nodeNamed(p, "outline")["alpha"].get<float>(), 0.6f) << p["name"];
    const json controls = sceneState(readJson(out / "cheats.json")["tree"], "game-initialize")["controls"];
    EXPECT_EQ(controls["numCheatsSpotUsed"], 1);
    EXPECT_EQ(controls["numCheatsGridUsed"], 1);
    EXPECT_EQ(controls["numCheatsMirageUsed"], 1);

    // Paused: the clock holds still for three seconds and goes on once the game is back.
    const json paused = readJson(out / "paused.json"), later = readJson(out / "paused-later.json"),
               resumed = readJson(out / "resumed.json");
    EXPECT_EQ(paused["scene"], "game-options");
    EXPECT_EQ(nodeNamed(later["tree"], "objTimer")["elapsed"], nodeNamed(paused["tree"], "objTimer")["elapsed"]);
    EXPECT_EQ(resumed["scene"], "game-initialize");
    EXPECT_EQ(nodeNamed(resumed["tree"], "objTimer")["running"], true);

    // The end: every piece upright in its place, the clock stopped, the score counted in
    // full, and the end screen showing all its lines.
    const json ended = readJson(out / "ended.json"), end = readJson(out / "end.json");
    EXPECT_EQ(sceneState(ended["tree"], "game-initialize")["gameOn"], false);
    for (const json& p : piecesIn(ended["tree"])) {
        EXPECT_EQ(p["_correctPos"], true) << p["name"];
        EXPECT_EQ(p["fastRotation"], 0) << p["name"];
    }
    const json score = nodeNamed(end["tree"], "objPoints"), clock = nodeNamed(end["tree"], "objTimer");
    EXPECT_EQ(score["piecesPlaced"], 60);
    EXPECT_EQ(score["piecePoints"], 3000);
    EXPECT_EQ(score["total"], score["piecePoints"].get<int>() + score["fastBonus"].get<int>() + score["timeBonus"].get<int>());
    EXPECT_GT(score["timeBonus"], 0);
    EXPECT_EQ(clock["running"], false);
    EXPECT_EQ(clock["elapsed"], nodeNamed(ended["tree"], "objTimer")["elapsed"]);
    EXPECT_GT(clock["elapsed"].get<double>(), nodeNamed(resumed["tree"], "objTimer")["elapsed"].get<double>());
    ASSERT_EQ(end["overlay"], "game-endscore");
    const json lines = sceneState(end["tree"], "game-endscore")["lines"];
    for (const json& line : lines) EXPECT_EQ(line["visible"], true) << line["text"];
    EXPECT_EQ(sceneState(end["tree"], "game-endscore")["total"], score["total"]);
    for (const char* shot : {"start.png", "paused.png", "end.png"}) EXPECT_TRUE(std::filesystem::exists(out / shot)) << shot;
    EXPECT_EQ(rig.app->settings->get("settings", "sound"), true);
    EXPECT_EQ(rig.app->settings->get("settings", "borderLight"), true);
}
