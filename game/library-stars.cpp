/*
 * Keeps picture records in the settings store, keyed by title and level, and shows a star count as
 * a row of three fading images. Stars holds no copy of the records: reads and writes go through
 * the Settings reference, so that object must outlive it. StarsDisplay asks Stars for a count,
 * then rebuilds its whole row and keeps the fade handles so it can cancel them later.
 */
#include "game/library-stars.hpp"

#include <algorithm>

#include "app/library-settings.hpp"
#include "engine/core/runtime.hpp"

namespace tilsora {

namespace {

constexpr float kStarSpacing = 60;
constexpr float kStarNaturalSize = 41;  // the star art's size: the row scales to `size` by it
constexpr double kStarFadeMs = 500;

// Title "boat" at level 2 gives "boat_2".
std::string recordKey(const std::string& title, int levelId) { return title + "_" + std::to_string(levelId); }

std::shared_ptr<engine::Image> starImage(engine::Runtime& runtime, const std::string& path) {
    if (auto* display = runtime.display()) return display->newImage(path);
    // Logic-only runtime: an image that remembers its path and is never drawn.
    auto img = std::make_shared<engine::Image>();
    img->path = img->requestedPath = path;
    img->width = img->height = kStarNaturalSize;
    return img;
}

}  // namespace

Stars::Stars(Settings& settings) : settings_(settings) { load(); }

void Stars::load() { settings_.get(kStarsGroup); }

int Stars::selectedLevel() {
    // A level that storedWhole yields no value for counts as level 0, so reads and writes still
    // agree on one key.
    const json level = settings_.get("settings", "difficulty");
    return int(storedWhole(level, 0, 1000000).value_or(0));
}

void Stars::setImageScore(const json& record, const std::string& title) {
    setImageScore(record, title, selectedLevel());
}

void Stars::setImageScore(const json& record, const std::string& title, int levelId) {
    if (title.empty()) return;
    settings_.set(kStarsGroup, recordKey(title, levelId), record);
}

json Stars::getRecord(const std::string& title, int levelId) {
    const json record = settings_.get(kStarsGroup, recordKey(title, levelId));
    // Anything but an object becomes null, so callers need only one test before reading fields.
    return record.is_object() ? record : json();
}

int Stars::getStars(const std::string& title) {
    const json record = getRecord(title, selectedLevel());
    if (record.is_null()) return 0;
    // value() throws on a non-object, which the null test above rules out; a missing "stars" field
    // counts as 0.
    const json stars = record.value("stars", json(0));
    return int(storedWhole(stars, 0, 3).value_or(0));
}

void Stars::removeStars(const std::string& title) {
    // The store's key removal also takes a custom picture's "<title>_<level>" family.
    if (!title.empty()) settings_.removeKey(kStarsGroup, title);
}

std::shared_ptr<StarsDisplay> Stars::new3StarsDisplay(engine::Runtime& runtime, float x, float y, float size,
                                                     double firstDelay, double delayBetween) {
    auto row = std::make_shared<StarsDisplay>(runtime, *this, firstDelay, delayBetween);
    row->x = x;
    row->y = y;
    // The scale also applies to the spacing: size 82 doubles the stars and puts their centres 120
    // apart.
    row->xScale = row->yScale = size / kStarNaturalSize;
    row->displayStars(0);
    return row;
}

StarsDisplay::StarsDisplay(engine::Runtime& runtime, Stars& stars, double firstDelay, double delayBetween)
    : runtime_(runtime), stars_(stars), firstDelay_(firstDelay), delayBetween_(delayBetween) {
    name = "threeStars";
}

StarsDisplay::~StarsDisplay() {
    // The handles are cancelled here so that no fade started by this row runs on after it.
    for (auto t : fades_) runtime_.transitions().cancel(t);
}

void StarsDisplay::displayStars(int count) {
    // Old fades are cancelled before their stars are removed and the new handles stored.
    for (auto t : fades_) runtime_.transitions().cancel(t);
    fades_.clear();
    removeAll();
    count_ = std::clamp(count, 0, 3);
    for (int i = 1; i <= 3; ++i) {
        auto star = starImage(runtime_, (stars_.settings().resourcesDir() / (i <= count_ ? kStarFullImage : kStarEmptyImage)).string());
        star->name = i <= count_ ? "starFull" : "starEmpty";
        // Offsets are -60, 0 and 60, which centres the row on its own origin.
        star->x = float(i - 2) * kStarSpacing;
        star->y = 0;
        star->alpha = 0;
        insert(star);
        engine::TransitionParams fade;
        fade.alpha = 1;
        fade.time = kStarFadeMs;
        // With a first delay of 1000 and 300 between, the fades start at 1000, 1300 and 1600 ms.
        fade.delay = firstDelay_ + double(i - 1) * delayBetween_;
        fades_.push_back(runtime_.transitions().to(star, fade));
    }
}

void StarsDisplay::displayStars(const std::string& title, bool fromRecord) {
    // Without fromRecord the title is ignored and three empty stars fade in.
    displayStars(fromRecord ? stars_.getStars(title) : 0);
}

void StarsDisplay::describe(json& out) const { out["stars"] = count_; }

}  // namespace tilsora
