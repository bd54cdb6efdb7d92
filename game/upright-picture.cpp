/*
 * Works out how a picture stored with a quarter turn is to be shown and, when asked, supplies a
 * turned copy of its file. pictureTurnOf fetches the stored angle and the screen's ability to turn
 * and hands both to pictureTurnFor, which reduces them to a number of quarters and at most one
 * layout flag. uprightPictureFile takes no part in that decision: it turns by the count it is
 * given and reuses an earlier copy while that is at least as new as the stored picture. Nothing is
 * kept in memory between calls, only the copies on disk.
 */
#include "game/upright-picture.hpp"

#include <cmath>
#include <filesystem>

#include "app/app.hpp"
#include "engine/native/photo-import.hpp"

namespace tilsora {

namespace fs = std::filesystem;

// Needs neither App nor a device, so any angle can be tried with either kind of screen. An angle
// that is not a finite multiple of 90, such as 45, gives the default result: no turn and both
// flags false.
PictureTurn pictureTurnFor(const nlohmann::json& storedTurn, bool screenTurns) {
    PictureTurn t;
    const double degrees = storedTurn.is_number() ? storedTurn.get<double>() : 0;
    if (!std::isfinite(degrees) || std::fmod(degrees, 90.0) != 0) return t;
    // Brings any multiple of 90 into 0..3. The + 4 is needed because % keeps the sign in C++: -90
    // gives -1, then 3, while 450 gives 5, then 1.
    t.quarterTurns = int(((long long)(degrees / 90) % 4 + 4) % 4);
    // Only an odd count swaps width and height. A half turn therefore keeps quarterTurns at 2 but
    // sets neither flag, and the two flags can never both be true.
    const bool quarter = t.quarterTurns % 2 == 1;
    t.vertical = quarter && screenTurns;
    t.upright = quarter && !screenTurns;
    return t;
}

PictureTurn pictureTurnOf(const App& app, const std::string& title) {
    return pictureTurnFor(app.settings->get("customRotation", title + "_rotation"), app.system->screenTurns());
}

// An empty result means there is no usable file, so callers must test for it before opening the
// path.
std::string uprightPictureFile(const App& app, const std::string& storedFile, const std::string& title,
                               int quarterTurns) {
    if (quarterTurns % 4 == 0) return storedFile;
    const fs::path dir = fs::path(app.system->cachesDirectory()) / "upright";
    // The reduced turn is part of the name, so copies of one title for 1 and 3 quarters do not
    // overwrite each other, while -1 and 3 share the same file.
    const fs::path copy = dir / (title + "-" + std::to_string(((quarterTurns % 4) + 4) % 4) + ".jpg");
    std::error_code ec;
    // Without the stored file's time the age of a copy cannot be judged, so the call fails here
    // even if an older copy exists.
    const auto stored = fs::last_write_time(storedFile, ec);
    if (ec) return {};
    // An error here is normal, as it is what a missing copy gives; it only leads on to making one.
    // Equal times count as up to date.
    const auto made = fs::last_write_time(copy, ec);
    if (!ec && made >= stored) return copy.string();
    // The error code is not looked at: whether a copy was made is decided by the result of the
    // turn below.
    fs::create_directories(dir, ec);
    const engine::PhotoResult r = engine::turnPictureFile(storedFile, copy.string(), quarterTurns);
    if (!r.delivered()) {
        app.print("upright picture:", r.detail);
        return {};
    }
    return copy.string();
}

}  // namespace tilsora
