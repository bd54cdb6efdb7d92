/*
 * Builds a Runtime on a manual clock, with an input player to drive it, an optional offscreen
 * renderer and a scratch directory tree that is deleted at the end. The runtime shares the clock,
 * and the player is given both, so it is made last and goes first.
 */
#include "engine/testing/harness.hpp"

#include <stdlib.h>

#include <system_error>

namespace engine {

Harness::Harness(HarnessOptions options) : clock_(std::make_shared<ManualClock>(options.epochSeconds)) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tilsora-harness-XXXXXX").string();
    // If this fails, root_ stays empty and the destructor has no tree to remove.
    if (char* made = mkdtemp(pattern.data())) {
        root_ = made;
        for (const char* sub : {"documents", "temporary", "caches"}) std::filesystem::create_directories(root_ / sub, ec);
    }
    RuntimeOptions ro;
    ro.contentWidth = options.contentWidth;
    ro.contentHeight = options.contentHeight;
    ro.clock = clock_;
    if (options.offscreen) {
        // Without a pixel size, one content unit maps to one pixel.
        const int pw = options.pixelWidth > 0 ? options.pixelWidth : int(options.contentWidth);
        const int ph = options.pixelHeight > 0 ? options.pixelHeight : int(options.contentHeight);
        ro.renderer = Renderer::createOffscreen(ViewTransform::fit(options.contentWidth, options.contentHeight, pw, ph));
    }
    runtime_ = std::make_unique<Runtime>(std::move(ro));
    input_ = std::make_unique<InputPlayer>(*runtime_, *clock_);
}

Harness::~Harness() {
    input_.reset();
    runtime_.reset();
    if (!root_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
}

bool Harness::answer(int buttonIndex) {
    const bool ok = runtime_->alerts().answer(buttonIndex);
    input_->frame();
    return ok;
}

}  // namespace engine
