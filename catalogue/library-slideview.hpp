#pragma once
// A horizontal slide view: a row of slides, the current one in the middle of the screen,
// dragged sideways to the next or previous one, with a row of dots that shows where the
// player is. The menu uses whole-screen slides of six piles each; a picture picker uses
// half-screen slides of one picture, the current one large and its neighbours shrunk.
//
// Children, bottom to top: the touch area, the slides group, the dot group. Slide k is the
// (count + 1 - k)-th child of the slides group, so slide 1 lies above slide 2.
#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/transitions.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/display-object.hpp"

namespace tilsora {

class SlideView : public engine::Group {
public:
    static constexpr int ANIMATION_TRANSITION = 1;
    static constexpr int ANIMATION_APPEAR = 2;
    static constexpr int ANIMATION_INSTANTANEOUS = 3;
    static constexpr int ANIMATION_CONSTANT_APPEAR = 4;
    static constexpr int ANIMATION_STANDARD = 2;

    struct Screen {
        float width = 480, height = 320;      // the screen, content units
        float centerX = 240, centerY = 160;   // the content centre
        bool isAndroid = false;
    };
    struct Area {
        float screenAvailableW = 0, screenAvailableH = 0;
    };
    using TapCallback = std::function<void(SlideView&)>;
    using ChangeCallback = std::function<void(SlideView&)>;

    struct ImageRecord {
        std::string imgPath, imgSys, imgTitle;
        std::optional<float> imgRotation;
    };

    // The view with slide 1 current; a given group becomes the slides group, each of its
    // pictures laid out with ANIMATION_TRANSITION (its last child becomes slide 1).
    static std::shared_ptr<SlideView> New(engine::Runtime& runtime, Screen screen, engine::GroupPtr pictures,
                                          std::optional<Area> area, float slideFraction, TapCallback onTap = {},
                                          ChangeCallback onChange = {});
    SlideView(engine::Runtime& runtime, Screen screen);
    ~SlideView() override;

    // A picture as a slide (default: after the last); without an object the picture is loaded
    // from imgPath + imgTitle + ".jpg" in the directory imgSys and appears.
    void addImage(engine::ObjectPtr picture, const ImageRecord& record, std::optional<int> slide = std::nullopt);
    void configLoadedImage(int slide, const std::string& path, const std::string& sys, const std::string& title);
    // Menu use: the object joins the slide of its screen (a new slide group when there are
    // fewer slides than the screen number; screens come in increasing order).
    void addImageToGroup(const engine::ObjectPtr& object, const std::string& imgTitle, int screen,
                         int loadEffect = ANIMATION_CONSTANT_APPEAR);
    void removeImage(std::function<void()> done = {}, std::optional<int> slide = std::nullopt);
    // Puts another object in the place of a slide (a sharper picture of the same file): it
    // keeps the slide's record and position and shows at the same size on screen; a move
    // that was under way finishes on the new object (then the result is true).
    bool replaceImage(int slide, const engine::ObjectPtr& picture);
    // Slides the row to a slide, as a swipe does (the keyboard's way through the row).
    void slideTo(int number);

    // Hands an ongoing touch to the view as if it had gone down on it; the drag counts from
    // where the finger first went down.
    void takeFocus(const engine::TouchEvent& event);
    void goToSlide(int number);
    void removeListeners();

    std::string getImagePath(std::optional<int> slide = std::nullopt) const;
    std::string getImageSystemPath(std::optional<int> slide = std::nullopt) const;
    std::string getImageTitle(std::optional<int> slide = std::nullopt) const;
    int getImageNumber() const { return current_; }
    engine::ObjectPtr getImage(std::optional<int> slide = std::nullopt) const;
    const engine::GroupPtr& getImages() const { return slides_; }
    int getImageTotal() const { return int(slides_->numChildren()); }

    bool takesTouches() const { return listening_; }
    const engine::GroupPtr& dots() const { return dots_; }
    int highlightedDot() const { return highlighted_; }
    void describe(nlohmann::json& out) const override;

private:
    struct SlideData;
    SlideData& data(const engine::DisplayObject* o);
    const SlideData* dataOf(const engine::DisplayObject* o) const;
    engine::ObjectPtr slideAt(int k) const;  // k from 1
    float slideX(int k) const { return screen_.centerX + float(k - 1) * fraction_ * screen_.width; }
    float rowX() const { return -float(current_ - 1) * fraction_ * screen_.width; }
    void fit(const engine::ObjectPtr& picture);
    void layOut(const engine::ObjectPtr& picture, int slide, int effect);
    void loadDone();
    bool onTouch(engine::TouchEvent& e);
    void toSlide(int next);
    void springBack();
    void stopAnimations();
    void updateDots();

    engine::Runtime& rt_;
    Screen screen_;
    std::optional<Area> area_;
    float fraction_ = 1;
    float s_ = 1;
    int current_ = 1;
    TapCallback onTap_;
    ChangeCallback onChange_;
    std::shared_ptr<engine::Rect> touchArea_;
    engine::GroupPtr slides_, dots_;
    int highlighted_ = 0;
    bool listening_ = false, registered_ = false, removed_ = false;
    // drag state
    bool dragging_ = false;
    int touchId_ = -1;
    float startX_ = 0, startY_ = 0, lastX_ = 0;
    long long startSecond_ = 0;
    std::vector<engine::Transition> running_;  // the row's moves, stopped by the next move
    // Pictures fading or flying in: a move of the row (going to a slide as the scene is
    // entered) leaves them running, or they would stay unseen and the touches never open.
    std::vector<engine::Transition> loads_;
    std::map<const engine::DisplayObject*, std::shared_ptr<SlideData>> data_;
};

using SlideViewPtr = std::shared_ptr<SlideView>;

}  // namespace tilsora
