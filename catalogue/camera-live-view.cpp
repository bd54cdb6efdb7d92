/*
 * Shows a camera's running picture over the screen with a shutter disc and a cancel button, and
 * passes the result on to the caller. open() starts the camera first and builds the scene only if
 * that succeeds. Frames then arrive in show(), which uploads them as textures, while touches go
 * through shutter() or cancel() back to the camera. Two flags steer this: shot_ freezes the
 * picture, and ended_ marks that the result has come. The callbacks hold the view weakly, so the
 * caller must keep the returned pointer for as long as the view should stay.
 */
#include "catalogue/camera-live-view.hpp"

#include <algorithm>
#include <atomic>

namespace tilsora {

namespace {

constexpr float kBoxWidth = 0.8f, kBoxHeight = 0.66f;  // of the content area, the frame fitted inside
constexpr float kShutterRadius = 0.065f;              // of the content height

// Pixel keys of their own for each view, so no two views share a texture.
int nextViewNumber() {
    static std::atomic<int> n{0};
    return ++n;
}

}  // namespace

std::shared_ptr<CameraLiveView> CameraLiveView::open(engine::Runtime& rt, engine::Camera& camera, engine::Group& parent,
                                                     const engine::PhotoRequest& request,
                                                     const std::string& cancelLabel, engine::PhotoCallback done) {
    engine::Display* display = rt.display();
    if (!display) return nullptr;
    auto view = std::make_shared<CameraLiveView>(rt, camera);
    std::weak_ptr<CameraLiveView> weak = view;
    // A frame delivered before the scene below is built is dropped, because show() returns while
    // group_ is null.
    const bool started = camera.startLiveView(
        request,
        [weak](const engine::CameraFrame& frame) {
            if (auto v = weak.lock()) v->show(frame);
        },
        [weak, done = std::move(done)](const engine::PhotoResult& result) {
            // ended_ is set before done runs, so if done releases the view, its destructor does
            // not cancel a finished session. done is called even when the view is already gone.
            if (auto v = weak.lock()) v->ended_ = true;
            if (done) done(result);
        });
    if (!started) return nullptr;
    const int number = nextViewNumber();
    view->keys_[0] = "camera-live-" + std::to_string(number) + "a";
    view->keys_[1] = "camera-live-" + std::to_string(number) + "b";

    const float W = rt.contentWidth(), H = rt.contentHeight();
    view->group_ = display->newGroup();
    view->group_->name = "liveView";
    // a dark stage for the frames, over the whole screen whatever its shape
    auto backdrop = display->newRect(4 * W, 4 * H, {20, 20, 24, 235});
    backdrop->name = "liveBackdrop";
    backdrop->x = W / 2;
    backdrop->y = H / 2;
    backdrop->onTouch = [](engine::TouchEvent&) { return true; };  // the scene below waits
    view->group_->insert(backdrop);

    // the shutter: a white disc in a ring, as a camera's
    const float r = kShutterRadius * H;
    auto ring = display->newCircle(r * 1.25f, {255, 255, 255, 110});
    ring->name = "liveShutterRing";
    auto disc = display->newCircle(r, {250, 250, 250, 255});
    disc->name = "liveShutter";
    for (const auto& c : {std::static_pointer_cast<engine::DisplayObject>(ring), std::static_pointer_cast<engine::DisplayObject>(disc)}) {
        c->x = 0.5f * W;
        c->y = 0.86f * H;
        c->pins = engine::PinBottom;
        view->group_->insert(c);
    }
    disc->onTouch = [weak](engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended)
            if (auto v = weak.lock()) v->shutter();
        return true;
    };
    engine::TextButtonOptions bo;
    bo.label = cancelLabel;
    bo.width = 0.2f * W;
    bo.height = 0.1f * H;
    bo.labelStyle.size = 0.045f * H;
    bo.labelStyle.bold = true;
    bo.onRelease = [weak](const engine::TouchEvent&) {
        if (auto v = weak.lock()) v->cancel();
    };
    view->cancel_ = engine::TextButton::create(rt.widgets(), bo);
    view->cancel_->name = "liveCancel";
    view->cancel_->x = 0.82f * W;
    view->cancel_->y = 0.86f * H;
    view->cancel_->pins = engine::PinRight | engine::PinBottom;
    view->group_->insert(view->cancel_);
    parent.insert(view->group_);
    return view;
}

// Once the shutter was pressed the camera is not cancelled, so a photo under way can still reach
// done after the view is gone.
CameraLiveView::~CameraLiveView() {
    if (!ended_ && !shot_) camera_.cancelLiveView();
    close();
}

void CameraLiveView::show(const engine::CameraFrame& frame) {
    if (shot_ || !group_ || frame.width <= 0 || frame.height <= 0) return;
    engine::Renderer* renderer = rt_.renderer();
    engine::Display* display = rt_.display();
    if (!renderer || !display) return;
    // the frames take turns between two keys, so the picture is seen to change
    const std::string& key = keys_[frames_ % 2];
    if (!renderer->putPixels(key, frame.width, frame.height, frame.pitch, frame.rgb.data())) return;
    // Counted only after a successful upload, so a failed one tries the same key again and the key
    // on show is left alone.
    ++frames_;
    const float W = rt_.contentWidth(), H = rt_.contentHeight();
    // The smaller ratio keeps the whole frame inside the box: with content 570 x 320 the box is
    // 456 x 211.2, so a 640 x 480 frame gets min(0.7125, 0.44) and is shown at 281.6 x 211.2.
    const float fit = std::min(kBoxWidth * W / float(frame.width), kBoxHeight * H / float(frame.height));
    const float w = float(frame.width) * fit, h = float(frame.height) * fit;
    if (!picture_) {
        picture_ = display->newPixelImage(key, w, h);
        picture_->name = "liveFrame";
        picture_->x = 0.5f * W;
        picture_->y = 0.42f * H;
        group_->insert(1, picture_);
    }
    picture_->path = picture_->requestedPath = key;
    picture_->width = w;
    picture_->height = h;
    picture_->naturalWidth = frame.width;
    picture_->naturalHeight = frame.height;
    rt_.markDirty();
}

void CameraLiveView::shutter() {
    if (shot_ || ended_) return;
    shot_ = true;  // the frame on show stays: no frame comes after the shutter
    if (cancel_) cancel_->isVisible = false;
    camera_.shutter();
}

// Sets no flag itself: ended_ changes only when the camera delivers a result.
void CameraLiveView::cancel() {
    if (shot_ || ended_) return;
    camera_.cancelLiveView();
}

// Safe to repeat, and with group_ null any later frame is ignored.
void CameraLiveView::close() {
    if (group_) group_->removeSelf();
    group_.reset();
    picture_.reset();
    cancel_.reset();
}

}  // namespace tilsora
