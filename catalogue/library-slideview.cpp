/*
 * Turns touches and calls into moves of a row of slides. A picture passes through fit, which works
 * out its two scales, and layOut, which brings it on screen; the first finished load opens the
 * touches through loadDone. From then on onTouch drags the row, and on release toSlide or
 * springBack settles it. These share current_: the row's target, the slide scales and the dots
 * follow from it, so it is set before they are worked out. Handles of row moves sit in running_
 * and those of loads in loads_, so the one kind can be stopped without the other.
 */
#include "catalogue/library-slideview.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace tilsora {

namespace {
constexpr double kSlideMs = 400;
// A drag must go further than this to change the slide: 41 units do, exactly 40 spring back.
constexpr float kSwipeUnits = 40;
constexpr float kTapUnits = 5;
constexpr const engine::Color kDotGrey{150, 150, 150, 150};
constexpr const engine::Color kDotWhite{255, 255, 255, 200};
}  // namespace

// What the view remembers about a slide: where its picture came from, the scale it has as the
// current slide (xScale, yScale) and the scale it has as a neighbour (minixScale, miniyScale).
// With equal pairs a slide keeps its size when it stops being current.
struct SlideView::SlideData {
    std::string imgPath, imgSys, imgTitle;
    float xScale = 1, yScale = 1, minixScale = 1, miniyScale = 1;
};

SlideView::SlideView(engine::Runtime& runtime, Screen screen) : rt_(runtime), screen_(screen) {
    // Unit for the dots, taken from the tighter side: 480 x 320 gives min(0.64, 0.565) = 0.565, so
    // a dot has a radius of about 2.8 and the dots stand about 11.3 apart.
    s_ = std::min(screen.height / 500.f, screen.width / 850.f);
}

// Stops the row moves and the loads on record. Completion callbacks hold only weak pointers to the
// view, so they neither keep it alive nor reach it once it has gone.
SlideView::~SlideView() {
    for (auto t : running_) rt_.transitions().cancel(t);
    for (auto t : loads_) rt_.transitions().cancel(t);
}

std::shared_ptr<SlideView> SlideView::New(engine::Runtime& runtime, Screen screen, engine::GroupPtr pictures,
                                          std::optional<Area> area, float slideFraction, TapCallback onTap,
                                          ChangeCallback onChange) {
    // The set-up is done here and not in the constructor because layOut and loadDone call
    // shared_from_this, which needs a shared_ptr that already owns the view.
    auto v = std::make_shared<SlideView>(runtime, screen);
    v->name = "slideView";
    v->area_ = area;
    // Distance between slides as a part of the screen width; zero or a negative value falls back
    // to a whole screen, as the slides would otherwise lie on one another or run backwards.
    v->fraction_ = slideFraction > 0 ? slideFraction : 1;
    v->onTap_ = std::move(onTap);
    v->onChange_ = std::move(onChange);
    // An invisible area takes the drags that start between the slides; it is not drawn, so a
    // frame of the moving row does not blend a sheet over the whole band.
    v->touchArea_ = std::make_shared<engine::Rect>(screen.width, 0.7f * screen.height);
    v->touchArea_->isVisible = false;
    v->touchArea_->isHitTestable = true;
    v->touchArea_->x = screen.centerX;
    v->touchArea_->y = screen.centerY;
    v->touchArea_->name = "slideTouchArea";
    v->insert(v->touchArea_);
    // A given group is adopted as it is, not copied, so its children are the slides from here on.
    v->slides_ = pictures ? pictures : std::make_shared<engine::Group>();
    v->slides_->name = "slides";
    v->slides_->x = 0;
    v->slides_->y = 0;
    v->insert(v->slides_);
    v->dots_ = std::make_shared<engine::Group>();
    v->dots_->name = "slideDots";
    v->insert(v->dots_);
    if (pictures && pictures->numChildren() > 0) {
        const int n = int(pictures->numChildren());
        for (int k = 1; k <= n; ++k) {
            const engine::ObjectPtr p = v->slideAt(k);
            // fit comes first, since layOut reads the scales it stores. current_ is still 1, so
            // slide 1 gets the full scale and the others the smaller one.
            v->fit(p);
            v->layOut(p, k, ANIMATION_TRANSITION);
        }
    }
    v->updateDots();
    return v;
}

// Finds the record of an object, making an empty one on first use. The key is the bare address, so
// a record has to be erased when its slide leaves the row, or a later object at the same address
// would inherit it.
SlideView::SlideData& SlideView::data(const engine::DisplayObject* o) {
    auto& d = data_[o];
    if (!d) d = std::make_shared<SlideData>();
    return *d;
}

const SlideView::SlideData* SlideView::dataOf(const engine::DisplayObject* o) const {
    const auto it = data_.find(o);
    return it == data_.end() ? nullptr : it->second.get();
}

// Turns a slide number into a child index, counting from the end: of three children, slide 1 is
// child 2 and slide 3 is child 0. Numbers outside 1..n give null, which callers use as their range
// check.
engine::ObjectPtr SlideView::slideAt(int k) const {
    const int n = int(slides_->numChildren());
    if (k < 1 || k > n) return nullptr;
    return slides_->child(std::size_t(n - k));
}

// Works out both scales and stores them; the picture itself is not changed. In an area of 240 x
// 160 a 400 x 200 picture gets min(0.6, 0.8) = 0.6 as the current slide and 0.36 as a neighbour.
// Turned by 90 degrees it gets min(160/400, 240/200) = 0.4.
void SlideView::fit(const engine::ObjectPtr& picture) {
    auto* sized = dynamic_cast<engine::SizedObject*>(picture.get());
    SlideData& d = data(picture.get());
    // Without an area or a usable size there is nothing to fit to, and a zero side would divide by
    // zero below. The object's present scale then serves for both states.
    if (!sized || !area_ || sized->width <= 0 || sized->height <= 0) {
        d.xScale = picture->xScale;
        d.yScale = picture->yScale;
        d.minixScale = d.xScale;
        d.miniyScale = d.yScale;
        return;
    }
    // fmod keeps the sign and drops whole turns, so 450 becomes 90 and -90 stays -90; fabs then
    // catches both. Only exact quarter turns swap the sides.
    const float r = std::fmod(picture->rotation, 360.f);
    const float aw = area_->screenAvailableW, ah = area_->screenAvailableH;
    float f;
    if (std::fabs(r) == 90 || std::fabs(r) == 270)
        f = std::min(ah / sized->width, aw / sized->height);
    else
        f = std::min(aw / sized->width, ah / sized->height);
    d.xScale = d.yScale = f;
    d.minixScale = d.miniyScale = 0.6f * f;
}

void SlideView::layOut(const engine::ObjectPtr& p, int slide, int effect) {
    const SlideData& d = data(p.get());
    const bool isCurrent = slide == current_;
    // Positions are inside the slides group, whose own x brings the current slide to the middle.
    // With width 480 and fraction 0.5, slide 3 lies at 240 + 480 = 720, and the row at -480 shows
    // it at 240.
    const float tx = slideX(slide), ty = screen_.centerY;
    const float sx = isCurrent ? d.xScale : d.minixScale, sy = isCurrent ? d.yScale : d.miniyScale;
    std::weak_ptr<SlideView> self = std::static_pointer_cast<SlideView>(shared_from_this());
    auto done = [self] {
        if (auto v = self.lock()) v->loadDone();
    };
    switch (effect) {
        // Flies the picture from wherever it is now to its place, scale and full alpha.
        case ANIMATION_TRANSITION: {
            engine::TransitionParams tp;
            tp.x = tx;
            tp.y = ty;
            tp.xScale = sx;
            tp.yScale = sy;
            tp.alpha = 1;
            tp.time = kSlideMs;
            tp.delay = 1;
            tp.onComplete = done;
            loads_.push_back(rt_.transitions().to(p, tp));
            break;
        }
        // Puts the picture in place at once, unseen, so that only the fade shows.
        case ANIMATION_APPEAR: {
            p->x = tx;
            p->y = ty;
            p->xScale = sx;
            p->yScale = sy;
            p->alpha = 0;
            engine::TransitionParams tp;
            tp.alpha = 1;
            tp.time = kSlideMs;
            tp.delay = 1;
            tp.onComplete = done;
            loads_.push_back(rt_.transitions().to(p, tp));
            break;
        }
        // Fades in without touching position or scale, which stay as the caller set them.
        case ANIMATION_CONSTANT_APPEAR: {
            p->alpha = 0;
            engine::TransitionParams tp;
            tp.alpha = 1;
            tp.time = kSlideMs;
            tp.delay = 1;
            tp.onComplete = done;
            loads_.push_back(rt_.transitions().to(p, tp));
            break;
        }
        // No transition runs here, so nothing would call loadDone later; it is called directly.
        default:
            p->x = tx;
            p->y = ty;
            p->xScale = sx;
            p->yScale = sy;
            p->alpha = 1;
            loadDone();
            break;
    }
}

void SlideView::loadDone() {
    // Touches are taken from the first completed load on, and registered once.
    if (registered_ || removed_) return;
    registered_ = listening_ = true;
    // The view owns the touch area and the touch area owns this handler, so a strong pointer here
    // would close a cycle and the view would never be freed.
    std::weak_ptr<SlideView> self = std::static_pointer_cast<SlideView>(shared_from_this());
    touchArea_->onTouch = [self](engine::TouchEvent& e) {
        auto v = self.lock();
        return v && v->onTouch(e);
    };
}

// Closes the touches for good, as removed_ is never reset. A drag under way gives its focus back,
// or that touch would stay tied to the touch area.
void SlideView::removeListeners() {
    listening_ = false;
    removed_ = true;
    if (touchArea_) touchArea_->onTouch = nullptr;
    if (dragging_) rt_.touches().setFocus(nullptr, touchId_);
    dragging_ = false;
}

void SlideView::addImage(engine::ObjectPtr picture, const ImageRecord& r, std::optional<int> slide) {
    int effect = ANIMATION_TRANSITION;
    if (!picture) {
        engine::Display* d = rt_.display();
        // Without a display no picture can be loaded, and the row stays as it was.
        if (!d) return;
        std::string dir = r.imgSys;
        std::string path = r.imgPath + r.imgTitle + ".jpg";
        if (!dir.empty()) path = dir + "/" + path;
        picture = d->newImage(path);
        effect = ANIMATION_APPEAR;
    }
    SlideData& d = data(picture.get());
    d.imgPath = r.imgPath;
    d.imgSys = r.imgSys;
    d.imgTitle = r.imgTitle;
    // The rotation must be set before fit, which reads it to decide whether the sides are swapped.
    if (r.imgRotation) picture->rotation = *r.imgRotation;
    const int n = getImageTotal();
    // Any slide number is brought into 1..n+1. With three slides and k = 2 the child index is 3 +
    // 1 - 2 = 2, just below slide 1; counted among four children that is slide 2 again.
    const int k = std::clamp(slide.value_or(n + 1), 1, n + 1);
    slides_->insert(std::size_t(n + 1 - k), picture);
    fit(picture);
    // the slides after it move one place on
    for (int j = k + 1; j <= n + 1; ++j) {
        const engine::ObjectPtr o = slideAt(j);
        if (o) o->x = slideX(j);
    }
    layOut(picture, k, effect);
    updateDots();
}

void SlideView::configLoadedImage(int slide, const std::string& path, const std::string& sys, const std::string& title) {
    const engine::ObjectPtr o = slideAt(slide);
    if (!o) return;
    SlideData& d = data(o.get());
    d.imgPath = path;
    d.imgSys = sys;
    d.imgTitle = title;
}

void SlideView::addImageToGroup(const engine::ObjectPtr& object, const std::string& imgTitle, int screen, int loadEffect) {
    if (!object) return;
    // The title is filed under the object itself, not under the slide group that holds it.
    data(object.get()).imgTitle = imgTitle;
    engine::GroupPtr slide;
    if (getImageTotal() < screen) {
        slide = std::make_shared<engine::Group>();
        slide->name = "slide" + std::to_string(screen);
        // Unlike slideX this leaves out centerX: the group of screen 1 sits at x 0, so objects in
        // it use the row's own coordinates, and each further screen is shifted by whole steps.
        slide->x = fraction_ * screen_.width * float(screen - 1);
        slide->y = 0;
        slides_->insert(0, slide);  // slide k is the (count + 1 - k)-th child
        SlideData& sd = data(slide.get());
        // Equal scales for both states, so a group of objects is not shrunk when its neighbour
        // becomes current.
        sd.xScale = sd.minixScale = slide->xScale;
        sd.yScale = sd.miniyScale = slide->yScale;
        updateDots();
    } else {
        slide = std::dynamic_pointer_cast<engine::Group>(slideAt(screen));
        if (!slide) return;
    }
    slide->insert(object);
    switch (loadEffect) {
        case ANIMATION_INSTANTANEOUS:
            object->alpha = 1;
            loadDone();
            break;
        default: {
            object->alpha = 0;
            std::weak_ptr<SlideView> self = std::static_pointer_cast<SlideView>(shared_from_this());
            engine::TransitionParams tp;
            tp.alpha = 1;
            tp.time = kSlideMs;
            tp.delay = 1;
            tp.onComplete = [self] {
                if (auto v = self.lock()) v->loadDone();
            };
            loads_.push_back(rt_.transitions().to(object, tp));
        }
    }
}

// Fades the slide out and closes the gap after it. The slide stays a child until the fade ends, so
// the numbers and the total used here still include it. With no such slide nothing happens and
// done is not called.
void SlideView::removeImage(std::function<void()> done, std::optional<int> slide) {
    const int k = slide.value_or(current_);
    const engine::ObjectPtr victim = slideAt(k);
    if (!victim) return;
    const int n = getImageTotal();
    std::weak_ptr<SlideView> self = std::static_pointer_cast<SlideView>(shared_from_this());
    engine::TransitionParams fade;
    fade.alpha = 0;
    fade.time = kSlideMs;
    fade.onComplete = [self, victim, done] {
        auto v = self.lock();
        if (!v) return;
        // The record goes together with the slide; the captured pointer keeps the object alive
        // through both steps.
        v->data_.erase(victim.get());
        victim->removeSelf();
        v->updateDots();
        if (v->getImageTotal() > 0 && v->onChange_) v->onChange_(*v);
        if (done) done();
    };
    rt_.transitions().to(victim, fade);
    if (n <= 1) return;
    const float step = fraction_ * screen_.width;
    engine::TransitionParams move;
    move.time = kSlideMs;
    // The slides behind wait until the fade is over before they close up.
    move.delay = kSlideMs;
    move.easing = engine::easing::outExpo;
    if (k > 1) {
        toSlide(std::max(1, current_ - 1));
        for (int j = k + 1; j <= n; ++j) {
            engine::TransitionParams m = move;
            // One step to the left of the present place: with a step of 480, slide 4 goes from
            // 1680 to 1200, where slide 3 was.
            m.x = slideX(j) - step;
            rt_.transitions().to(slideAt(j), m);
        }
    } else {
        engine::TransitionParams row = move;
        row.x = 0;
        rt_.transitions().to(slides_, row);
        // The second slide takes over as slide 1, so it also grows to the scale of a current
        // slide.
        if (const auto second = slideAt(2)) {
            const SlideData& d = data(second.get());
            engine::TransitionParams grow = move;
            grow.x = slideX(2) - step;
            grow.xScale = d.xScale;
            grow.yScale = d.yScale;
            rt_.transitions().to(second, grow);
        }
        for (int j = 3; j <= n; ++j) {
            engine::TransitionParams m = move;
            m.x = slideX(j) - step;
            rt_.transitions().to(slideAt(j), m);
        }
        current_ = 1;
    }
}

bool SlideView::replaceImage(int slide, const engine::ObjectPtr& picture) {
    const engine::ObjectPtr old = slideAt(slide);
    if (!old || !picture || old == picture) return false;
    // Transitions on the old object are stopped before its state is copied; whether there were
    // some decides if the new one has a move to finish.
    const bool moving = rt_.transitions().cancelAll(old.get()) > 0;
    // The index must be read while the old object is still a child.
    const int index = slides_->indexOf(old.get());
    auto* before = dynamic_cast<engine::SizedObject*>(old.get());
    auto* after = dynamic_cast<engine::SizedObject*>(picture.get());
    picture->x = old->x;
    picture->y = old->y;
    picture->rotation = old->rotation;
    picture->alpha = old->alpha;
    picture->isVisible = old->isVisible;
    float ratio = 1;
    // Equal size on screen from different pixel widths: an old width of 100 at scale 0.8 and a new
    // width of 400 give 0.8 * 0.25 = 0.2, both 80 wide. The height matches too when both have the
    // same proportions.
    if (before && after && after->width > 0) ratio = before->width / after->width;
    picture->xScale = old->xScale * ratio;
    picture->yScale = old->yScale * ratio;
    // A copy, not a reference, because the next line erases the record it comes from.
    const SlideData kept = data(old.get());
    data_.erase(old.get());
    old->removeSelf();
    slides_->insert(std::size_t(std::max(index, 0)), picture);
    SlideData& d = data(picture.get());
    d.imgPath = kept.imgPath;
    d.imgSys = kept.imgSys;
    d.imgTitle = kept.imgTitle;
    fit(picture);
    if (!moving) return false;
    // finish where the slide was going
    engine::TransitionParams tp;
    // The goal is worked out afresh from the slide number and the scales fit has just stored, as
    // those of the old object belong to another pixel size.
    tp.x = slideX(slide);
    tp.y = screen_.centerY;
    tp.xScale = slide == current_ ? d.xScale : d.minixScale;
    tp.yScale = slide == current_ ? d.yScale : d.miniyScale;
    tp.alpha = 1;
    tp.time = kSlideMs / 2;
    tp.easing = engine::easing::outExpo;
    std::weak_ptr<SlideView> self = std::static_pointer_cast<SlideView>(shared_from_this());
    tp.onComplete = [self] {  // the move may have been a first load that opens the touches
        if (auto v = self.lock()) v->loadDone();
    };
    loads_.push_back(rt_.transitions().to(picture, tp));
    return true;
}

void SlideView::slideTo(int number) {
    const int n = getImageTotal();
    // Ignored until the touches are open and while a finger holds the row, which would otherwise
    // be moved by both.
    if (!listening_ || dragging_ || n == 0) return;
    number = std::clamp(number, 1, n);
    if (number == current_) return springBack();
    toSlide(number);
}

void SlideView::takeFocus(const engine::TouchEvent& event) {
    if (!listening_) return;
    rt_.touches().handOver(touchArea_.get(), event);
}

// Jumps without animation and without calling onChange_. Row moves are stopped first, or they
// would go on pulling the row to their old goal; loads carry on.
void SlideView::goToSlide(int number) {
    const int n = getImageTotal();
    if (n == 0) return;
    stopAnimations();
    current_ = std::clamp(number, 1, n);
    slides_->x = rowX();
    for (int k = 1; k <= n; ++k) {
        const engine::ObjectPtr o = slideAt(k);
        const SlideData& d = data(o.get());
        o->xScale = k == current_ ? d.xScale : d.minixScale;
        o->yScale = k == current_ ? d.yScale : d.miniyScale;
    }
    updateDots();
}

void SlideView::stopAnimations() {
    for (auto t : running_) rt_.transitions().cancel(t);
    running_.clear();
}

// Follows one finger from press to release and returns whether the event was used. lastX_ gives
// the step since the last event, startX_ the whole distance that decides between tap, swipe and
// spring back.
bool SlideView::onTouch(engine::TouchEvent& e) {
    if (!listening_) return false;
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            rt_.touches().setFocus(touchArea_.get(), e.id);
            dragging_ = true;
            touchId_ = e.id;
            // A touch handed over counts from where the finger went down; the row catches up.
            startX_ = e.xStart;
            startY_ = e.yStart;
            lastX_ = e.xStart;
            startSecond_ = (long long)std::floor(rt_.clock().now() / 1000.0);
            // Holds for a touch that had already moved: down at 100 and now at 130, the row moves
            // by 30. A press without movement leaves a running row move alone.
            if (e.x != e.xStart) {
                stopAnimations();
                slides_->x += e.x - lastX_;
                lastX_ = e.x;
            }
            return true;
        }
        case engine::TouchPhase::Moved:
            // Other fingers are ignored while one drags.
            if (!dragging_ || e.id != touchId_) return false;
            stopAnimations();
            slides_->x += e.x - lastX_;
            lastX_ = e.x;
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            if (!dragging_ || e.id != touchId_) return false;
            // Cleared before the callback, since slideTo refuses to work during a drag.
            dragging_ = false;
            const float dx = e.x - startX_;
            const long long second = (long long)std::floor(rt_.clock().now() / 1000.0);
            if (e.phase == engine::TouchPhase::Cancelled) {
                springBack();
            } else {
                // Times are compared in whole seconds, so a touch of up to 2 seconds always counts
                // as a tap and one of 3 or more never does. A tap is too short for a swipe, so the
                // row springs back after it.
                if (onTap_ && second - startSecond_ <= 2 && std::fabs(dx) <= kTapUnits) onTap_(*this);
                if (dx < -kSwipeUnits && current_ < getImageTotal())
                    toSlide(current_ + 1);
                else if (dx > kSwipeUnits && current_ > 1)
                    toSlide(current_ - 1);
                else
                    springBack();
            }
            rt_.touches().setFocus(nullptr, e.id);
            return true;
        }
    }
    return false;
}

// Makes a slide current and animates the row and both slides to match. Callers pass a number
// already within range. current_ changes at the start, while onChange_ is called when the row
// arrives.
void SlideView::toSlide(int next) {
    const int previous = current_;
    current_ = next;
    updateDots();
    // Has to come before the new moves are recorded, or it would cancel them as well.
    stopAnimations();
    std::weak_ptr<SlideView> self = std::static_pointer_cast<SlideView>(shared_from_this());
    engine::TransitionParams row;
    row.x = rowX();
    row.time = kSlideMs;
    row.easing = engine::easing::outExpo;
    row.onComplete = [self] {
        auto v = self.lock();
        if (v && v->onChange_) v->onChange_(*v);
    };
    running_.push_back(rt_.transitions().to(slides_, row));
    if (previous != next) {
        if (const auto old = slideAt(previous)) {
            const SlideData& d = data(old.get());
            engine::TransitionParams shrink;
            shrink.xScale = d.minixScale;
            shrink.yScale = d.miniyScale;
            shrink.time = kSlideMs;
            shrink.easing = engine::easing::outExpo;
            running_.push_back(rt_.transitions().to(old, shrink));
        }
    }
    if (const auto now = slideAt(next)) {
        const SlideData& d = data(now.get());
        engine::TransitionParams grow;
        grow.xScale = d.xScale;
        grow.yScale = d.yScale;
        grow.time = kSlideMs;
        grow.easing = engine::easing::outExpo;
        running_.push_back(rt_.transitions().to(now, grow));
    }
}

// Brings the row back to the current slide; as the slide does not change, onChange_ is not called.
void SlideView::springBack() {
    stopAnimations();
    engine::TransitionParams row;
    row.x = rowX();
    row.time = kSlideMs;
    row.easing = engine::easing::outExpo;
    running_.push_back(rt_.transitions().to(slides_, row));
}

// Rebuilds the dots when their number differs from the slides, then moves the highlight.
// highlighted_ is the dot now marked, 0 for none; resetting it after a rebuild makes the code
// below mark the current dot anew.
void SlideView::updateDots() {
    const int n = getImageTotal();
    if (int(dots_->numChildren()) != n) {
        dots_->removeAll();
        for (int i = 1; i <= n; ++i) {
            auto dot = std::make_shared<engine::Circle>(5 * s_);
            dot->fill = kDotGrey;
            dot->x = 20 * s_ * float(i);
            dot->name = "dot" + std::to_string(i);
            dots_->insert(dot);
        }
        // centred on the content centre, near the bottom of the screen (which may reach
        // beyond the content area above and below)
        dots_->x = screen_.centerX - 20 * s_ * float(n + 1) / 2;
        dots_->y = screen_.centerY + 0.46f * screen_.height;
        highlighted_ = 0;
    }
    if (current_ == highlighted_ || n == 0) return;
    auto dotAt = [&](int i) -> std::shared_ptr<engine::Circle> {
        if (i < 1 || i > n) return nullptr;
        return std::static_pointer_cast<engine::Circle>(dots_->child(std::size_t(i - 1)));
    };
    const auto now = dotAt(current_), before = dotAt(highlighted_);
    // On Android the current dot is marked by size, elsewhere by colour.
    if (screen_.isAndroid) {
        engine::TransitionParams grow;
        grow.xScale = grow.yScale = 1.5f;
        grow.time = kSlideMs;
        grow.easing = engine::easing::outExpo;
        if (now) rt_.transitions().to(now, grow);
        engine::TransitionParams back = grow;
        back.xScale = back.yScale = 1.f;
        if (before) rt_.transitions().to(before, back);
    } else {
        if (now) now->fill = kDotWhite;
        if (before) before->fill = kDotGrey;
    }
    highlighted_ = current_;
}

// Without a number this and the next two getters mean the current slide. A missing slide or record
// gives an empty string, and asking does not create a record.
std::string SlideView::getImagePath(std::optional<int> slide) const {
    const auto o = slideAt(slide.value_or(current_));
    const SlideData* d = o ? dataOf(o.get()) : nullptr;
    return d ? d->imgPath : std::string();
}
std::string SlideView::getImageSystemPath(std::optional<int> slide) const {
    const auto o = slideAt(slide.value_or(current_));
    const SlideData* d = o ? dataOf(o.get()) : nullptr;
    return d ? d->imgSys : std::string();
}
std::string SlideView::getImageTitle(std::optional<int> slide) const {
    const auto o = slideAt(slide.value_or(current_));
    const SlideData* d = o ? dataOf(o.get()) : nullptr;
    return d ? d->imgTitle : std::string();
}
engine::ObjectPtr SlideView::getImage(std::optional<int> slide) const { return slideAt(slide.value_or(current_)); }

void SlideView::describe(nlohmann::json& out) const {
    out["currentSlide"] = current_;
    out["slides"] = getImageTotal();
    out["takesTouches"] = listening_;
    out["highlightedDot"] = highlighted_;
}

}  // namespace tilsora
