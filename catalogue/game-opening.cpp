#include "catalogue/game-opening.hpp"

#include "app/app.hpp"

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

}  // namespace tilsora
