#include "catalogue/game-opening.hpp"

#include "app/app.hpp"
#include "catalogue/content-refresh.hpp"

namespace tilsora {

void OpeningScene::create(engine::Group& view, const engine::SceneParams&) {
    auto* display = app_.runtime.display();
    if (!display) return;
    const auto& g = app_.globals;
    auto splash = display->newImageRect(app_.resourcePath(kSplashImage), float(g.SCREEN_WIDTH),
                                        float(g.SCREEN_HEIGHT));
    splash->name = "splash";
    splash->x = float(g.CENTER_X);
    splash->y = float(g.CENTER_Y);
    view.insert(splash);
}

void OpeningScene::didShow(const engine::SceneParams&) { startContentRefresh(); }

void OpeningScene::startContentRefresh() {
    if (refresh_) return;
    refresh_ = ContentRefresh::start(app_, {&view(), {}, &timers(), [this](bool can) { canGoToNextScreen_ = can; }});
}

}  // namespace tilsora
