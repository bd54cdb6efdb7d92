#pragma once
// The camera's live view over the creation scene: what the camera sees, large in the middle
// of the screen, with a round shutter under it and a cancel button beside that. Each new
// frame replaces the one on show; the shutter keeps the frame on show as the photo, which
// stays there until the scene shows the photo itself.
#include <memory>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/native/camera.hpp"
#include "engine/widget/text-button.hpp"

namespace tilsora {

class CameraLiveView {
public:
    // Starts the camera's live view into `parent`; null when the camera has none (it takes
    // its photo blind then). `done` hears how it ended, from the camera's pump.
    static std::shared_ptr<CameraLiveView> open(engine::Runtime& runtime, engine::Camera& camera, engine::Group& parent,
                                                const engine::PhotoRequest& request, const std::string& cancelLabel,
                                                engine::PhotoCallback done);
    CameraLiveView(engine::Runtime& runtime, engine::Camera& camera) : rt_(runtime), camera_(camera) {}
    ~CameraLiveView();

    void shutter();  // keeps the frame on show as the photo
    void cancel();   // closes the view without a photo
    void close();    // takes the view off the screen (the camera already stopped)
    bool shutterPressed() const { return shot_; }
    int framesShown() const { return frames_; }
    const engine::GroupPtr& group() const { return group_; }

private:
    void show(const engine::CameraFrame& frame);

    engine::Runtime& rt_;
    engine::Camera& camera_;
    engine::GroupPtr group_;
    std::shared_ptr<engine::Image> picture_;
    std::shared_ptr<engine::TextButton> cancel_;
    std::string keys_[2];
    int frames_ = 0;
    bool shot_ = false, ended_ = false;
};

}  // namespace tilsora
