/*
 * Runs one-time tutorial windows, each gated by a flag in the settings store, and moves the
 * player's stored difficulty level up. displayTut checks the flag, has makeWindow build a
 * touch-blocking layer, and passes that layer to the routine matching the name. Those routines
 * pick a level and leave the drawing to drawCongratulation. The level change is written to
 * settings apart from the drawing, so it happens even with nothing to draw on.
 */
#include "progress/library-tutorial.hpp"

#include <algorithm>

#include "app/library-settings.hpp"
#include "game/data-difficultyLevels.hpp"
#include "i18n/library-translator.hpp"

namespace tilsora {

Tutorial::Tutorial(Settings& settings, const DifficultyLevels& levels, const Translator* translator,
                   engine::Runtime& runtime, Hooks hooks)
    : settings_(settings), levels_(levels), translator_(translator), rt_(runtime), hooks_(std::move(hooks)) {}

std::string Tutorial::text(const std::string& key) const { return translator_ ? translator_->getString(key) : key; }

void Tutorial::displayTut(const std::string& name) {
    // Anything but a stored 1 ends here, so the flag must be set to 1 before the call.
    if (settings_.get(kTutorialGroup, name) != 1) return;
    engine::Group* host = hooks_.host ? hooks_.host() : nullptr;
    if (host && rt_.display()) {
        const engine::GroupPtr w = makeWindow(*host);
        if (name == kTutNewDifficulty)
            newDifficulty(*w);
        else if (name == kTutFirstDifficulty)
            firstDifficulty(*w);
    } else if (name == kTutNewDifficulty) {
        // Nothing to draw on: the level still opens.
        engine::Group none;
        // Called for its settings writes: without a display the drawing returns early, and without
        // a host the pieces go into this unattached group.
        newDifficulty(none);
    }
    // Cleared whichever branch ran; a flag left at 1 would open one more level on the next call.
    settings_.set(kTutorialGroup, name, 0);
}

// The display must exist, since it is dereferenced unchecked; displayTut tests it first.
engine::GroupPtr Tutorial::makeWindow(engine::Group& host) {
    engine::Display& d = *rt_.display();
    const float W = rt_.contentWidth(), H = rt_.contentHeight();
    auto layer = d.newGroup();
    layer->name = "tutorialWindow";
    // A faint veil over the whole screen takes every touch; the touch that ends closes it.
    auto veil = d.newRect(1.5f * W, 1.5f * H, {255, 255, 255, 255});
    veil->alpha = 0.1f;
    veil->x = W / 2;
    veil->y = H / 2;
    veil->name = "tutorialVeil";
    // The layer holds the veil and the veil holds this handler, so a shared pointer here would
    // form a cycle and keep the window alive.
    std::weak_ptr<engine::Group> weak = layer;
    veil->onTouch = [weak](engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled)
            if (auto l = weak.lock()) l->removeSelf();
        // Earlier phases are consumed too, though only the end of the touch closes the window.
        return true;
    };
    layer->insert(veil);
    // Ten units larger than the panel and sharing its centre, which leaves a 5-unit white frame on
    // each side.
    auto border = d.newRect(0.6f * W + 10, 0.6f * H + 10, {255, 255, 255, 255});
    border->x = W / 2;
    border->y = H / 2;
    layer->insert(border);
    auto panel = d.newImageRect(hooks_.resourcePath ? hooks_.resourcePath("images/wood-background2.jpg")
                                                    : "images/wood-background2.jpg",
                                0.6f * W, 0.6f * H);
    panel->x = W / 2;
    panel->y = H / 2;
    layer->insert(panel);
    host.insert(layer);
    window_ = layer;
    return layer;
}

void Tutorial::drawCongratulation(engine::Group& window, const Level& level) {
    engine::Display* d = rt_.display();
    if (!d) return;
    const float W = rt_.contentWidth(), H = rt_.contentHeight();
    // The tighter dimension sets the text scale: 1275 by 1000 gives min(2, 1.5) = 1.5, so the size
    // 32 title becomes 48.
    const float s = std::min(H / 500.f, W / 850.f);
    auto path = [this](const std::string& p) { return hooks_.resourcePath ? hooks_.resourcePath(p) : p; };
    auto line = [&](const std::string& t, float size, engine::Color c, bool bold, float y, const char* name) {
        engine::TextStyle st;
        st.size = size;
        st.bold = bold;
        st.color = c;
        // long translations wrap inside the panel instead of running over its border
        st.wrapWidth = 0.56f * W;
        st.align = engine::TextAlign::Center;
        auto txt = d->newText(t, st);
        txt->x = W / 2;
        txt->y = y;
        txt->name = name;
        if (txt->height > 1.5f * size) {
            // a wrapped line grows downwards from where one line would stand
            txt->anchorY = 0;
            // With size 32 and y 125 the top edge sits at 105.8, and further lines extend below
            // it.
            txt->y = y - 0.6f * size;
        }
        window.insert(txt);
    };
    line(text("Tutorial_difficultyCongrats"), 32 * s, {255, 255, 255, 255}, true, 0.25f * H, "tutorialTitle");
    auto badge = d->newImage(path("images/back-button-gray-off.png"));
    // The height test avoids dividing by zero; a picture 200 high on a 500-high screen gets scale
    // 0.5.
    if (badge->height > 0) badge->xScale = badge->yScale = 0.2f * H / badge->height;
    badge->x = W / 2;
    badge->y = 0.45f * H;
    window.insert(badge);
    auto icon = d->newImage(path("images/" + level.iconFilename));
    if (icon->height > 0) icon->xScale = icon->yScale = 0.12f * H / icon->height;
    icon->x = W / 2;
    icon->y = 0.45f * H;
    icon->name = "tutorialLevelIcon";
    window.insert(icon);
    line(text("Tutorial_difficultyNivel") + " " + text(level.label), 22 * s, {255, 255, 255, 255}, false, 0.59f * H,
         "tutorialLevel");
    line(text("Tutorial_difficultyUnlocked"), 36 * s, {255, 200, 10, 255}, true, 0.65f * H, "tutorialUnlocked");
    // The hint shows while a harder level is still locked.
    if (levels_.harderThan(level))
        line(text("Tutorial_difficultyHowTo2"), 18 * s, {255, 100, 100, 255}, false, 0.72f * H, "tutorialHint");
}

// Steps one level up from the stored one, or from rank 1 when the stored id matches no level. With
// keepLevels the window is drawn but settings stay as they are.
void Tutorial::newDifficulty(engine::Group& window, bool keepLevels) {
    const json stored = settings_.get("settings", "currentDifficultyLevel");
    const Level* highest = levels_.byId(int(storedWhole(stored, 0, 1000000).value_or(0)));  // damaged: none
    if (!highest) highest = levels_.byRank(1);
    const Level* next = levels_.harderThan(*highest);
    if (!next) next = highest;  // already at the top: nothing more to open
    if (!keepLevels) {
        // Both keys get the same id, and the next call climbs from the second; at the top level
        // the same id is written again.
        settings_.set("settings", "difficulty", next->id);
        settings_.set("settings", "currentDifficultyLevel", next->id);
    }
    drawCongratulation(window, *next);
}

// Shows the rank 1 level and writes no settings.
void Tutorial::firstDifficulty(engine::Group& window) {
    if (const Level* first = levels_.byRank(1)) drawCongratulation(window, *first);
}

}  // namespace tilsora
