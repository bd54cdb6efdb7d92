/*
 * Draws a dimmed panel with a caption and the score total, and on a tap hands the picture's name
 * and directory key to the reload scene. create copies what it needs from the parameters into
 * members before it looks for a display, so describe can report the total and the whole record
 * even when nothing was drawn.
 */
#include "game/game-endscore-placeholder.hpp"

#include "app/app.hpp"
#include "app/library-reloadScene.hpp"
#include "i18n/library-translator.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

void EndScorePlaceholder::create(engine::Group& view, const engine::SceneParams& params) {
    engine::Runtime& rt = app_.runtime;
    engine::Display* display = rt.display();
    total_ = int(params.getNumber("p_score_total"));
    result_ = params.values;
    replay_ = {{"name", params.getString("image")}, {"sys", params.getString("sysPath")}};
    if (!display) return;
    const float W = rt.contentWidth(), H = rt.contentHeight();
    auto panel = display->newRoundedRect(0.5f * W, 0.4f * H, 12, {0, 0, 0, 160});
    panel->name = "panel";
    panel->x = W / 2;
    panel->y = H / 2;
    // a tap anywhere replays the picture through the reload scene
    panel->onTouch = [this](engine::TouchEvent& e) {
        // Earlier phases are consumed too, so the touch stays with the panel and only its end
        // starts the replay.
        if (e.phase != engine::TouchPhase::Ended) return true;
        engine::SceneOptions o;
        o.params.values["sceneName"] = "game-initialize";
        o.params.values["reloadOptions"] = {{"effect", "zoomInOut"}, {"time", 500}, {"params", replay_}};
        manager().gotoScene(kReloadSceneName, o);
        return true;
    };
    view.insert(panel);
    const std::string label = app_.translator ? app_.translator->getString("EndGame_TotalScore") : "Total";
    engine::TextStyle style;
    style.bold = true;
    style.size = 0.08f * H;
    auto title = display->newText(label, style);
    title->x = W / 2;
    // Caption and total sit 0.06 H either side of the middle: with H = 320 they land at y 140.8
    // and 179.2.
    title->y = H / 2 - 0.06f * H;
    view.insert(title);
    auto total = display->newText(addComma(total_), style);
    total->name = "total";
    total->x = W / 2;
    total->y = H / 2 + 0.06f * H;
    view.insert(total);
}

void EndScorePlaceholder::describe(nlohmann::json& out) const { out["total"] = total_;
    out["result"] = result_;
}

}  // namespace tilsora
