/*
 * Builds the settings screen: a scrolling list with sound, difficulty, language and picture-order
 * choices, under a fixed title bar and beside a back button. The create method chains four section
 * builders; each takes the y where its section starts and returns the y where it ends, and keeps
 * its tappable objects in a list of value and object pairs. A tap goes through makeChoosable to
 * one of the choose methods. For sound, difficulty and picture order these store the setting and
 * then repaint the matching list by opacity, so the rows need not be rebuilt. The key listener
 * lives only from willShow to willHide, destroy or the destructor.
 */
#include "progress/game-config.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "engine/scene/scene-manager.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"
#include "progress/library-money.hpp"

namespace tilsora {

// Named rather than anonymous: the unity build puts this file in one unit with others.
namespace config_scene {

constexpr const char* kPickPuzzle = "game-pickPuzzle";
constexpr const char* kGrayBack = "back-button-gray";
constexpr engine::Color kGold{255, 200, 10, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
constexpr engine::Color kBarGrey{150, 150, 150, 255};
// Opacity is what marks a choice: 1 for the chosen one, 0.3 for other icons and 0.5 for other
// texts.
constexpr float kChosen = 1, kNotChosen = 0.3f, kTextNotChosen = 0.5f;
// A touch that wanders further than this from where it began is a scroll, not a choice.
constexpr float kScrollSlop = 5;
// Stars to be collected at the highest open level; chooseLevel uses it to tell the player how many
// are still missing.
constexpr int kUnlockStars = 10;
constexpr int kGerman = 6;  // the language's number

// Lower case for the scripts the game's texts use (Latin, Latin-1 letters, Cyrillic);
// anything else is kept as it is.
std::string lowerCase(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        // The cast to unsigned matters: bytes of 0x80 and above could otherwise be negative and
        // pass the ASCII test below.
        const unsigned char c = (unsigned char)in[i];
        if (c < 0x80) {
            out += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++i;
            continue;
        }
        // Two-byte UTF-8 sequences are decoded, shifted and encoded again. A lead byte at the very
        // end of the string fails the length test and is copied as it is, so nothing is read past
        // the end.
        if ((c & 0xE0) == 0xC0 && i + 1 < in.size()) {
            // Joins five bits of the lead byte with six of the next. For example D0 A0 gives
            // 0x420, which the А..Я case turns into 0x440.
            unsigned cp = ((c & 0x1Fu) << 6) | ((unsigned char)in[i + 1] & 0x3Fu);
            if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 0x20;        // À..Þ
            else if (cp >= 0x410 && cp <= 0x42F) cp += 0x20;              // А..Я
            else if (cp >= 0x400 && cp <= 0x40F) cp += 0x50;              // Ѐ..Џ
            // The lead byte has to be worked out again, as the shift can cross into another block
            // of 64: 0x420 was written D0 A0, but 0x440 is D1 80.
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
            i += 2;
            continue;
        }
        // Longer sequences pass through here byte by byte, which leaves them unchanged.
        out += char(c);
        ++i;
    }
    return out;
}

// Levels are compared by their place in the order of difficulty, not by id. An id that names no
// level gives 0.
int positionOf(const DifficultyLevels& levels, int id) {
    const Level* l = levels.byId(id);
    return l ? l->ascendentDifficultyOrderID : 0;
}

int numberOr(const nlohmann::json& v, int fallback) {
    return v.is_number() ? int(v.get<double>()) : fallback;
}

}  // namespace config_scene

// The key listener's callback holds a bare pointer to this scene, so it must be gone before the
// scene is.
ConfigScene::~ConfigScene() { removeListener(); }

// Without a translator the key itself is shown, so the screen can still be built.
std::string ConfigScene::tr(const std::string& key) const {
    return app_.translator ? app_.translator->getString(key) : key;
}

// Uses the display without a check; create returns early when there is none, before any builder
// can call this.
std::shared_ptr<engine::Text> ConfigScene::text(const std::string& s, float size, engine::Color color, bool bold) const {
    engine::TextStyle st;
    st.size = size;
    st.color = color;
    st.bold = bold;
    return app_.runtime.display()->newText(s, st);
}

// Puts an icon over the grey button picture in one group, so both move and fade together. Heights
// are fixed shares of the screen, 0.1 H for the button and 0.06 H for the icon.
engine::GroupPtr ConfigScene::iconButton(const std::string& icon) const {
    engine::Display& d = *app_.runtime.display();
    auto g = std::make_shared<engine::Group>();
    const float h = 0.1f * H_;
    const engine::ImageInfo bi = d.imageSize(app_.resourcePath("images/back-button-gray-off.png"));
    // The width follows the picture's own proportions: at H = 320 a 120 by 100 picture is drawn
    // 38.4 by 32. A picture with no height falls back to a square instead of dividing by zero.
    const float bw = bi.height > 0 ? h * float(bi.width) / float(bi.height) : h;
    g->insert(d.newImageRect(app_.resourcePath("images/back-button-gray-off.png"), bw, h));
    const std::string iconPath = app_.resourcePath("images/" + icon);
    const engine::ImageInfo ii = d.imageSize(iconPath);
    const float ih = 0.06f * H_;
    const float iw = ii.height > 0 ? ih * float(ii.width) / float(ii.height) : ih;
    auto img = d.newImageRect(iconPath, iw, ih);
    img->name = icon;
    g->insert(img);
    return g;
}

// Turns an object into a tap target that still lets the list scroll. It takes the touch focus on
// Began and acts only on Ended, so a drag in between can go to the list. It copies list_, which
// must therefore be set before any section is built.
void ConfigScene::makeChoosable(const engine::ObjectPtr& item, std::function<void()> choose) {
    // A plain pointer is enough because the handler is stored in the item itself; a shared pointer
    // there would make the item own itself and never be freed.
    engine::DisplayObject* self = item.get();
    engine::TouchDispatcher& touches = app_.runtime.touches();
    // Held weakly because the list owns its content, which owns this item; a strong reference
    // would close the circle.
    std::weak_ptr<engine::ScrollView> list = list_;
    item->onTouch = [this, self, &touches, list, choose = std::move(choose)](engine::TouchEvent& e) {
        switch (e.phase) {
            case engine::TouchPhase::Began: touches.setFocus(self, e.id); return true;
            case engine::TouchPhase::Moved:
                if (std::fabs(e.x - e.xStart) > config_scene::kScrollSlop || std::fabs(e.y - e.yStart) > config_scene::kScrollSlop) {
                    // the list takes the touch over: this item hears it cancelled
                    if (auto l = list.lock()) l->takeFocus(e);
                }
                return true;
            case engine::TouchPhase::Ended: {
                // Focus is given up before choose runs, since a choice may change the scene this
                // item belongs to.
                touches.setFocus(nullptr, e.id);
                // The finger must lift inside the item's bounds, and the scene must still be
                // showing, for the tap to count.
                if (onShow_ && self->contentBounds().contains({e.x, e.y})) choose();
                return true;
            }
            case engine::TouchPhase::Cancelled: touches.setFocus(nullptr, e.id); return true;
        }
        return true;
    };
}

// Draws the dividing line and heading, and returns the centre of the first row, not its top. With
// top at 0.05 H the heading starts at 0.10 H and the first row is centred at 0.27 H.
float ConfigScene::sectionHeader(engine::Group& into, float top, const std::string& key) {
    auto line = std::make_shared<engine::Line>();
    line->points = {{0, top}, {listWidth_, top}};
    line->strokeWidth = std::max(1.0f, 1.5f * s_);
    line->color = engine::Color{255, 255, 255, 200};
    into.insert(line);
    auto heading = text(tr(key), 36 * s_, config_scene::kWhite, true);
    heading->setReferencePoint(engine::ReferencePoint::TopCenter);
    heading->x = listWidth_ / 2;
    heading->y = top + 0.05f * H_;
    heading->name = "heading-" + key;
    // a long heading in some language is narrowed to the list rather than cut
    if (heading->width > listWidth_) heading->xScale = heading->yScale = listWidth_ / heading->width;
    into.insert(heading);
    return top + 0.22f * H_;  // where the first row is centred
}

float ConfigScene::buildSound(engine::Group& into, float top) {
    const float row = sectionHeader(into, top, "Config_Sound");
    // Only a stored false means off; a setting that was never written is null, which differs from
    // false, so sound counts as on.
    const bool on = app_.settings->get("settings", "sound") != false;
    const float gap = 0.09f * H_;
    const struct {
        bool value;
        const char* icon;
        const char* name;
    } buttons[] = {{true, "buttom-volume_on-off.png", "soundOn"}, {false, "buttom-volume_muted-off.png", "soundOff"}};
    for (const auto& b : buttons) {
        auto g = iconButton(b.icon);
        g->name = b.name;
        // The two buttons stand 0.09 H to either side of the middle, on at the left and off at the
        // right.
        g->x = listWidth_ / 2 + (b.value ? -gap : gap);
        g->y = row;
        g->alpha = b.value == on ? config_scene::kChosen : config_scene::kNotChosen;
        const bool value = b.value;
        makeChoosable(g, [this, value] { chooseSound(value); });
        into.insert(g);
        sound_.push_back({value ? 1 : 0, g});
    }
    // Buttons are 0.1 H high, so 0.06 H below their centre leaves 0.01 H clear beneath them.
    return row + 0.06f * H_;
}

// Lays out one row per level in three columns: icon, puzzle size and lock state. The selected
// level and the highest open level are separate settings: the first decides which icon is bright,
// the second which rows are locked.
float ConfigScene::buildLevels(engine::Group& into, float top) {
    float row = sectionHeader(into, top, "Config_Difficulty");
    const int selected = config_scene::numberOr(app_.settings->get("settings", "difficulty"), 0);
    const int stored = config_scene::numberOr(app_.settings->get("settings", "currentDifficultyLevel"), 0);
    // an id that names no level counts as Medium, the lowest top level the scene offers
    const int topPosition = config_scene::positionOf(app_.levels, stored) > 0 ? config_scene::positionOf(app_.levels, stored) : config_scene::positionOf(app_.levels, 2);
    const float iconColumn = 0.12f * H_;
    const float lockColumn = 0.34f * listWidth_;
    // The size text gets what the icon and lock columns leave, less 2% of the list width on each
    // side. With W = 480 and H = 320 the list is 288 wide and the size column runs from about 44
    // to 184.
    const float sizeLeft = iconColumn + 0.02f * listWidth_, sizeRight = listWidth_ - lockColumn - 0.02f * listWidth_;
    float last = row;
    for (const Level* level : app_.levels.levelsOrderedByDifficulty()) {
        auto icon = iconButton(level->iconFilename);
        icon->name = "level-" + std::to_string(level->id);
        icon->x = iconColumn / 2;
        icon->y = row;
        icon->alpha = level->id == selected ? config_scene::kChosen : config_scene::kNotChosen;
        const int id = level->id;
        makeChoosable(icon, [this, id] { chooseLevel(id); });
        into.insert(icon);
        levels_.push_back({id, icon});

        const int across = level->puzzleXpieces, down = level->puzzleYpieces;
        // the word in lower case, but for German, which writes every noun with a capital
        const bool german = app_.translator && app_.translator->getLanguageNumber() == config_scene::kGerman;
        const std::string word = german ? tr("Words_Pieces") : config_scene::lowerCase(tr("Words_Pieces"));
        // A level of 4 by 3 reads "4x3(12 " followed by the word and a closing bracket.
        auto size = text(std::to_string(across) + "x" + std::to_string(down) + "(" + std::to_string(across * down) + " " +
                             word + ")",
                         30 * s_, config_scene::kWhite);
        size->name = "size-" + std::to_string(id);
        size->x = (sizeLeft + sizeRight) / 2;
        size->y = row;
        // Texts wider than their column are shrunk in both directions, so they stay in proportion
        // and off the neighbouring columns.
        if (size->width > sizeRight - sizeLeft) size->xScale = size->yScale = (sizeRight - sizeLeft) / size->width;
        into.insert(size);
        last = row;
        // The rotation note sits half a row step below the size text. Moving last down with it
        // keeps the next section clear when the final level has such a note.
        if (level->hasRotation) {
            auto rot = text(tr("Config_WithRotation"), 22 * s_, config_scene::kWhite);
            rot->x = size->x;
            rot->y = row + 0.06f * H_;
            if (rot->width > sizeRight - sizeLeft) rot->xScale = rot->yScale = (sizeRight - sizeLeft) / rot->width;
            into.insert(rot);
            last = row + 0.06f * H_;
        }

        const bool locked = level->ascendentDifficultyOrderID > topPosition;
        // The colour also carries the state: describe lists a level as locked when this text is
        // white, so a change of colours here must be made there too.
        auto lock = text(tr(locked ? "Tutorial_difficultyLocked" : "Tutorial_difficultyUnlocked"), 30 * s_,
                         locked ? config_scene::kWhite : config_scene::kGold);
        lock->name = "lock-" + std::to_string(id);
        lock->setReferencePoint(engine::ReferencePoint::CenterRight);
        lock->x = listWidth_;
        lock->y = row;
        if (lock->width > lockColumn) lock->xScale = lock->yScale = lockColumn / lock->width;
        into.insert(lock);
        lockTexts_.push_back({id, lock});
        row += 0.12f * H_;
    }
    return last + 0.06f * H_;
}

// Language numbers start at 1, so the first name in the translator's list is number 1. The current
// one is larger, bold and fully opaque.
float ConfigScene::buildLanguages(engine::Group& into, float top) {
    float row = sectionHeader(into, top, "Config_Language");
    const int current = app_.translator ? app_.translator->getLanguageNumber() : 1;
    const std::vector<std::string> names =
        app_.translator ? app_.translator->getLanguages() : std::vector<std::string>{"English"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int number = int(i) + 1;
        auto name = text(names[i], (number == current ? 36 : 30) * s_, config_scene::kGold, number == current);
        name->name = "language-" + std::to_string(number);
        name->x = listWidth_ / 2;
        name->y = row;
        name->alpha = number == current ? config_scene::kChosen : config_scene::kTextNotChosen;
        makeChoosable(name, [this, number] { chooseLanguage(number); });
        into.insert(name);
        languages_.push_back({number, name});
        row += 0.084f * H_;
    }
    // The loop leaves row one step beyond the last name, so that step is taken back before the
    // margin is added. With three names from r, row ends at r + 0.252 H and the result is r +
    // 0.228 H, which is 0.06 H below the last name.
    return row - 0.084f * H_ + 0.06f * H_;
}

float ConfigScene::buildRandom(engine::Group& into, float top) {
    const float row = sectionHeader(into, top, "Config_RandImgTitle");
    // Only a stored 1 selects the alternating order; a missing value or anything else reads as
    // fixed.
    const int current = app_.settings->get("settings", "isRandomPickPuzzle") == 1 ? 1 : 0;
    const struct {
        int value;
        const char* key;
        const char* name;
    } choices[] = {{0, "Config_RandImgFixed", "randomFixed"}, {1, "Config_RandImgAlt", "randomAlternating"}};
    float y = row;
    for (const auto& c : choices) {
        auto t = text(tr(c.key), 36 * s_, config_scene::kGold);
        t->name = c.name;
        t->x = listWidth_ / 2;
        t->y = y;
        t->alpha = c.value == current ? config_scene::kChosen : config_scene::kTextNotChosen;
        if (t->width > listWidth_) t->xScale = t->yScale = listWidth_ / t->width;
        const int value = c.value;
        makeChoosable(t, [this, value] { chooseRandom(value); });
        into.insert(t);
        random_.push_back({value, t});
        y += 0.084f * H_;
    }
    return y - 0.084f * H_ + 0.06f * H_;
}

void ConfigScene::create(engine::Group& view, const engine::SceneParams& params) {
    engine::Runtime& rt = app_.runtime;
    W_ = rt.contentWidth();
    H_ = rt.contentHeight();
    s_ = interfaceScale(W_, H_);
    engine::SceneManager& scenes = manager();
    // Drops the scene the player came from. The name check keeps this scene from removing itself
    // when it was also the previous one.
    if (!scenes.previousName().empty() && scenes.previousName() != name()) scenes.removeScene(scenes.previousName());
    engine::Display* display = rt.display();
    // Leaves list_ and back_ empty, which is why later uses of list_ test it first.
    if (!display) return;
    const Globals& g = app_.globals;
    const float top = float(g.TOP_Y), bottom = float(g.BOTTOM_Y), left = float(g.LEFT_X), right = float(g.RIGHT_X);

    // Everything hangs from the screen's top edge and the back button stands on its bottom
    // edge, so a screen taller than the content area shows no empty band above the bar.
    // The list starts right under the title bar, its first line 0.2 H from the top, and
    // reaches the bottom of the screen; what scrolls up is cut at the bar's lower edge.
    listWidth_ = 0.6f * W_;
    engine::ScrollViewOptions so;
    so.left = 0.2f * W_;
    so.top = top + 0.15f * H_;
    so.width = listWidth_;
    so.height = bottom - so.top;
    list_ = engine::ScrollView::create(rt.widgets(), so);
    list_->name = "settingsList";
    engine::Group& content = list_->content();
    float y = 0.05f * H_;
    // Each section starts 0.05 H below the end of the one before. The sound section runs from 0.05
    // H to 0.33 H, so the levels start at 0.38 H.
    y = buildSound(content, y) + 0.05f * H_;
    y = buildLevels(content, y) + 0.05f * H_;
    y = buildLanguages(content, y) + 0.05f * H_;
    y = buildRandom(content, y) + 0.05f * H_;
    // room at the end, so the last choice can be scrolled clear of the screen's edge
    auto end = std::make_shared<engine::Rect>(listWidth_, 0.05f * H_);
    end->setReferencePoint(engine::ReferencePoint::TopLeft);
    end->y = y;
    end->isVisible = false;
    content.insert(end);
    view.insert(list_);
    // An offset handed over by chooseLanguage is restored here, after the rows are in, so the
    // content already has its height.
    if (params.values.contains("yScroll") && params.values["yScroll"].is_number())
        list_->scrollTo(params.values["yScroll"].get<float>());

    // The title bar lies over the list.
    auto bar = display->newRect(right - left, 0.15f * H_, config_scene::kBarGrey);
    bar->setReferencePoint(engine::ReferencePoint::TopLeft);
    bar->x = left;
    bar->y = top;
    bar->name = "titleBar";
    bar->pins = engine::PinAcross;
    view.insert(bar);
    // The black copy lies one unit up and left of the white title and is inserted first, so the
    // title is drawn over it.
    auto shadow = text(tr("Config_Title"), 28 * s_, config_scene::kBlack, true);
    shadow->setReferencePoint(engine::ReferencePoint::TopLeft);
    shadow->x = 0.05f * W_ - 1;
    shadow->y = top + 0.05f * H_ - 1;
    view.insert(shadow);
    auto title = text(tr("Config_Title"), 28 * s_, config_scene::kWhite, true);
    title->setReferencePoint(engine::ReferencePoint::TopLeft);
    title->x = 0.05f * W_;
    title->y = top + 0.05f * H_;
    title->name = "title";
    view.insert(title);

    UiKit kit(*display, rt.transitions(), rt.touches(), W_, H_, app_.resourcePath("images"));
    back_ = kit.createButtomQALT(config_scene::kGrayBack, std::string("buttom-back-off.png"), [this](const ButtonEvent& e) -> std::optional<bool> {
        // A press that arrives while the scene is not showing is refused, so it cannot start a
        // second scene change.
        if (!onShow_) return false;
        if (e.phase == "release") back();
        return true;
    });
    back_->name = "backButton";
    // Multiplied rather than assigned, so a scale the kit has already set is kept.
    back_->xScale *= 0.8f;
    back_->yScale *= 0.8f;
    back_->x = 0.05f * W_;
    back_->y = bottom - 0.07f * H_;
    back_->pins = engine::PinLeft | engine::PinBottom;
    view.insert(back_);
}

void ConfigScene::willShow(const engine::SceneParams&) {
    onShow_ = true;
    // Removing first means that being shown twice in a row never leaves two listeners, which would
    // handle each key twice.
    removeListener();
    keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& k) { return onKey(k); });
}

void ConfigScene::willHide() {
    onShow_ = false;
    removeListener();
}

void ConfigScene::destroy() {
    onShow_ = false;
    removeListener();
}

// An id of 0 stands for no listener, so this can be called any number of times, as willHide,
// destroy and the destructor do in turn.
void ConfigScene::removeListener() {
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    keyListener_ = 0;
}

bool ConfigScene::onKey(const engine::KeyEvent& key) {
    // an alert on top (the missing stars) is answered first
    if (!onShow_ || app_.runtime.alerts().any()) return false;
    // the arrow, page and home/end keys scroll the list, as on any desktop
    if (key.keyName != "back") return key.phase == engine::KeyPhase::Down && list_ && list_->scrollByKey(key.keyName);
    // The scene is left when the key comes up; the press before it is claimed too, by the return
    // of true, but does nothing.
    if (key.phase == engine::KeyPhase::Up) back();
    return true;
}

void ConfigScene::back() { manager().gotoScene(config_scene::kPickPuzzle); }

void ConfigScene::chooseSound(bool on) {
    app_.settings->set("settings", "sound", on);
    // An item is the chosen one when its value, 1 for on and 0 for off, agrees with the new
    // setting.
    for (const Item& i : sound_) i.object->alpha = (i.value == 1) == on ? config_scene::kChosen : (on ? 0.5f : config_scene::kNotChosen);
}

int ConfigScene::topLevelId() const {
    // a stored 0 or 1 still lets the player choose Medium; so does an id of no level
    const int id = std::max(config_scene::numberOr(app_.settings->get("settings", "currentDifficultyLevel"), 0), 2);
    return app_.levels.byId(id) ? id : 2;
}

// Selects a level at or below the highest open one; for a harder one it changes nothing and tells
// the player how many stars are missing.
void ConfigScene::chooseLevel(int levelId) {
    const int topId = topLevelId();
    const int topPosition = config_scene::positionOf(app_.levels, topId);
    if (config_scene::positionOf(app_.levels, levelId) <= topPosition) {
        app_.settings->set("settings", "difficulty", levelId);
        for (const Item& i : levels_) i.object->alpha = i.value == levelId ? config_scene::kChosen : config_scene::kNotChosen;
        return;
    }
    // Star sums are stored per level under names such as "diff2", and the one that counts is that
    // of the highest open level, not of the level tapped.
    const nlohmann::json sum = app_.settings->get("starSum", "diff" + std::to_string(topId));
    const int have = sum.is_number() ? int(sum.get<double>()) : 0;
    // a sum already at the goal (the unlock waits for the next visit to the menu) needs none
    const int missing = std::max(0, config_scene::kUnlockStars - have);
    // The number is joined to the two texts without spaces, so the translated strings must bring
    // their own.
    app_.runtime.alerts().show(app_.globals.gameName,
                               tr("Tutorial_difficultyMissing1") + std::to_string(missing) + tr("Tutorial_difficultyMissing2"),
                               {"Ok"}, nullptr);
}

void ConfigScene::chooseLanguage(int number) {
    if (!app_.translator) return;
    // Read before the language changes, and passed along under the name create looks for, so the
    // player can return to the same place in the list.
    const float y = list_ ? list_->scrollY() : 0;
    app_.translator->setLanguageNumber(number, {{"yScroll", y}});
    // The item list stores finished texts, not keys, so it has to be rebuilt after the new
    // language is set.
    if (app_.credit) app_.credit->ProductList.update();
}

void ConfigScene::chooseRandom(int value) {
    app_.settings->set("settings", "isRandomPickPuzzle", value);
    for (const Item& i : random_) i.object->alpha = i.value == value ? config_scene::kChosen : config_scene::kTextNotChosen;
    // Analytics is optional, and the event is sent on every tap, even when the choice is the one
    // already in force.
    if (app_.analytics) app_.analytics->logEvent("thumnails", {{"mode", value == 0 ? "fixed" : "alternating"}});
}

// Gives null for an id without a row, as lockText and languageName also do.
engine::ObjectPtr ConfigScene::levelIcon(int levelId) const {
    for (const Item& i : levels_)
        if (i.value == levelId) return i.object;
    return nullptr;
}

std::shared_ptr<engine::Text> ConfigScene::lockText(int levelId) const {
    // The cast is sound because buildLevels puts nothing but text objects into this list.
    for (const Item& i : lockTexts_)
        if (i.value == levelId) return std::static_pointer_cast<engine::Text>(i.object);
    return nullptr;
}

std::shared_ptr<engine::Text> ConfigScene::languageName(int number) const {
    for (const Item& i : languages_)
        if (i.value == number) return std::static_pointer_cast<engine::Text>(i.object);
    return nullptr;
}

// Reports the state as shown on screen, not as stored: the locked ids come from the colour of the
// lock texts.
void ConfigScene::describe(nlohmann::json& out) const {
    out["onShow"] = onShow_;
    out["yScroll"] = list_ ? list_->scrollY() : 0;
    auto& locks = out["locked"] = nlohmann::json::array();
    for (const Item& i : lockTexts_)
        if (static_cast<const engine::Text&>(*i.object).style().color == config_scene::kWhite) locks.push_back(i.value);
}

}  // namespace tilsora
