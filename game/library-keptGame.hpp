#pragma once
// The unfinished game kept between runs: a group of its own in the settings store, one
// game at most, replaced whole (the store's atomic replace) after every change to the
// board, the clock's every second, pauses and exits. A window closed or a process killed
// loses at most the move in flight; the next run offers the game again.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/library-debugger.hpp"
#include "game/piece-shape.hpp"

namespace tilsora {

struct App;
class DifficultyLevels;
class GameScene;
class Settings;
class Translator;

inline constexpr const char* kKeptGameGroup = "keptGame";
// Scene parameter: the game scene goes on with the kept game instead of a new cut.
inline constexpr const char* kKeptGameParam = "keptGame";

struct KeptPiece {
    enum class Where { Placed = 0, Board = 1, Tray = 2 };
    int i = 1, j = 1;
    PieceSides sides;
    Where where = Where::Tray;
    // On the board: the centre from the board's top-left corner, in cells.
    float x = 0, y = 0;
    int rotation = 0;  // 0, 90, 180 or 270
    bool operator==(const KeptPiece&) const = default;
};

struct KeptGameRecord {
    std::string image;  // picture title
    std::string sys;    // "resources" or "documents"
    int diff = 0;       // level id
    int columns = 0, rows = 0;
    std::vector<KeptPiece> pieces;  // in the tray's shuffled order (the spot cheat's list)
    std::vector<int> board;         // loose pieces on the board, bottom first (indices into pieces)
    std::vector<int> tray;          // the tray's column, top first
    float trayFirst = 0, trayOffset = 0;  // the first piece's rest and the scroll, in tray steps
    double elapsedMs = 0, lapMs = 0;
    int placed = 0, piecePoints = 0, fastBonus = 0;
    int spot = 0, grid = 0, mirage = 0, total = 0;
    bool gridShown = false, mirageShown = false;
    nlohmann::json currentGame = nlohmann::json::object();
    // Names this save for the clock kept beside it (KeptClock); 0: none.
    std::uint64_t clockStamp = 0;

    int placedCount() const;
};

// Whether two records keep the same game apart from its clock (and the clock's stamp).
bool sameGameButClock(const KeptGameRecord& a, const KeptGameRecord& b);

nlohmann::json keptGameToJson(const KeptGameRecord& record);
// The record when the group holds a whole, consistent game (a cut whose sides interlock,
// every piece once, counts that agree); otherwise nothing, and `why` says what is wrong.
std::optional<KeptGameRecord> keptGameFromJson(const nlohmann::json& group, const DifficultyLevels& levels,
                                               std::string& why);

// The group in the store, with the checks against the installation (the picture's file),
// and the clock kept beside it.
class KeptGame {
public:
    explicit KeptGame(App& app);

    // The kept game, usable, with the clock kept since its last save when that clock is its
    // own; a damaged one, or one whose picture or level is gone, is discarded with a line on
    // the diagnostic print, and nothing is returned.
    std::optional<KeptGameRecord> load();
    // Whether a kept game of this picture and level exists (checked as load does).
    bool matches(const std::string& image, const std::string& sys, int diff);
    void save(const KeptGameRecord& record);
    // Forgets the kept game; `why` goes to the diagnostic print.
    void discard(const std::string& why);
    // Where the clock is kept between saves of the game (KeptClock).
    std::filesystem::path clockFile() const;

private:
    App& app_;
};

// The offer when a run starts with a kept game: an alert naming the picture, the level and
// the pieces placed, with "Continue" (the game scene goes on with it, paused) and "New
// game" (it is discarded). Returns whether there was a game to offer. The alert goes with
// the owner (the menu) should that be unloaded first.
bool offerKeptGame(App& app, std::weak_ptr<const void> owner);
// Its message, in the player's language.
std::string keptGameOfferText(App& app, const KeptGameRecord& record);
// A picture's title as the player knows it: its category's name in the player's language
// and its number ("Animals03" shows as "Animals 3", "Tiere 3" in German). A title without
// a number after a name shows as it is.
std::string pictureShownName(const Translator* translator, const std::string& title);

// What a running game scene would keep now; nothing when it has no game to keep.
std::optional<KeptGameRecord> captureGame(GameScene& game);
// Makes the kept game's pieces and lays them out on the game's board and tray, and sets
// its clock, score and cheats as they were. The scene has made its board, tray, clock,
// score and controls, and no pieces.
void restoreGame(GameScene& game, const KeptGameRecord& record, bool hasRotation);

}  // namespace tilsora
