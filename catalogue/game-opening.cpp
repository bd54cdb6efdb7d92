#include "catalogue/game-opening.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "catalogue/content-refresh.hpp"
#include "catalogue/game-pickPuzzle.hpp"

namespace tilsora {

void OpeningScene::create(engine::Group& view, const engine::SceneParams&) {
    auto* display = app_.runtime.display();
    if (!display) return;
    const auto& g = app_.globals;
    const float SW = float(g.SCREEN_WIDTH), SH = float(g.SCREEN_HEIGHT);
    splash_ = display->newGroup();
    splash_->name = "splashGroup";
    auto splash = display->newImageRect(app_.resourcePath(kSplashImage), SW, SH);
    splash->name = "splash";
    splash->x = float(g.CENTER_X);
    splash->y = float(g.CENTER_Y);
    splash_->insert(splash);
    background_ = splash;
    auto logo = display->newImage(app_.resourcePath(kSplashLogo));
    logo->name = "splashLogo";
    logo->x = float(g.CENTER_X);
    logo->y = 0.5f * SH - 10;
    // Scales the logo to 70% of the screen width: a 1000 wide picture on a 500 wide screen gets
    // 0.35. A picture of width 0 keeps its scale, which avoids a division by zero.
    if (logo->width > 0) logo->xScale = logo->yScale = 0.7f * SW / logo->width;
    splash_->insert(logo);
    logo_ = logo;
    auto byLine = display->newImage(app_.resourcePath(kSplashByLine));
    byLine->name = "splashByLine";
    byLine->x = 0.65f * SW;
    byLine->y = 0.8f * SH;
    if (byLine->width > 0) byLine->xScale = byLine->yScale = 0.3f * SW / byLine->width;
    splash_->insert(byLine);
    byLine_ = byLine;
    splash_->alpha = 0;
    view.insert(splash_);
}

void OpeningScene::didShow(const engine::SceneParams&) {
    if (!splash_) {
        entered();
        return;
    }
    engine::TransitionParams tp;
    tp.alpha = 1;
    tp.time = kFadeInMs;
    tp.onComplete = [this] { entered(); };
    app_.runtime.transitions().to(splash_, tp);
}

void OpeningScene::entered() {
    canGoToNextScreen_ = true;
    startContentRefresh();
    // The menu is built now, behind the splash, so the hand-over has nothing left to build.
    // Its pictures decode once the splash has slid away (see startLeaving), not beside it.
    engine::Renderer* renderer = app_.runtime.renderer();
    if (renderer) renderer->holdDecodesAhead(true);
    manager().loadScene(kPickPuzzleScene);
    if (renderer) renderer->holdDecodesAhead(false);
    poll_ = timers().performWithDelay(
        kPollMs,
        [this] {
            if (!canGoToNextScreen_ || leaving_) return;
            timers().cancel(poll_);
            startLeaving();
        },
        0);
}

void OpeningScene::startContentRefresh() {
    if (refresh_) return;
    RefreshHost host{&view(), logo_ ? logo_->contentBounds() : engine::Bounds{}, &timers(),
                     guard([this](bool can) { setCanGoToNextScreen(can); }), {}};
    // The list may come after the splash has gone: the menu, built or on show, takes it then.
    App* app = &app_;
    host.contentChanged = [app] {
        if (auto* menu = dynamic_cast<PickPuzzleScene*>(app->runtime.scenes().find(kPickPuzzleScene)))
            menu->contentChanged();
    };
    refresh_ = ContentRefresh::start(app_, std::move(host));
}

void OpeningScene::startLeaving() {
    leaving_ = true;
    if (!splash_ || !logo_) {
        manager().gotoScene(kPickPuzzleScene);
        return;
    }
    const auto& g = app_.globals;
    const float SW = float(g.SCREEN_WIDTH);
    // the menu lays its logo out in the content area
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    const float s = std::min(H / 500.f, W / 850.f);
    auto& tr = app_.runtime.transitions();
    for (const auto& o : {background_, byLine_}) {
        engine::TransitionParams away;
        away.x = 5 * SW;
        away.time = 1500;
        away.delay = 200;
        tr.to(o, away);
    }
    // The logo ends where and as large as the menu shows it.
    engine::TransitionParams glide;
    glide.x = 0.5f * W;
    glide.y = 0.12f * H;
    glide.xScale = glide.yScale = 0.5f * s;
    glide.time = 1000;
    glide.delay = 700;
    glide.easing = engine::easing::inOutQuad;
    glide.onComplete = [this] {
        if (background_) background_->removeSelf();
        if (byLine_) byLine_->removeSelf();
        manager().gotoScene(kPickPuzzleScene);
    };
    tr.to(logo_, glide);
    // Slid off the screen, the background and the by-line are hidden: their pixels go, and
    // the menu's pictures decode in their place while the logo still glides.
    splashGone_ = timers().performWithDelay(
        kSlidOffPollMs,
        [this] {
            const float right = app_.globals.RIGHT_X;
            for (const auto& o : {background_, byLine_})
                if (o && o->isVisible && o->contentBounds().xMin < right) return;
            timers().cancel(splashGone_);
            for (const auto& o : {background_, byLine_})
                if (o) o->isVisible = false;
            engine::Renderer* renderer = app_.runtime.renderer();
            if (!renderer) return;
            renderer->picturesLeft();
            timers().performWithDelay(kSlidOffPollMs, [this] { decodeMenuAhead(app_); });
        },
        0);
}

void OpeningScene::destroy() {
    timers().cancel(poll_);
    timers().cancel(splashGone_);
    if (refresh_) refresh_->detachHost();
}

void OpeningScene::describe(nlohmann::json& out) const {
    out["canGoToNextScreen"] = canGoToNextScreen_;
    out["leaving"] = leaving_;
}

}  // namespace tilsora
