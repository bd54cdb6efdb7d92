#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/sdl-renderer.hpp"

namespace engine {

ViewTransform ViewTransform::fit(float contentWidth, float contentHeight, int pixelWidth, int pixelHeight) {
    ViewTransform v;
    v.contentWidth = contentWidth;
    v.contentHeight = contentHeight;
    v.pixelWidth = pixelWidth;
    v.pixelHeight = pixelHeight;
    if (contentWidth <= 0 || contentHeight <= 0 || pixelWidth <= 0 || pixelHeight <= 0) {
        v.scale = 1;
        v.offsetX = v.offsetY = 0;
        return v;
    }
    v.scale = std::min(float(pixelWidth) / contentWidth, float(pixelHeight) / contentHeight);
    // Centred exactly, as the screen edges the game lays out with are: margins rounded to
    // whole pixels would leave the far edge's last row or column of the screen unpainted
    // by anything sized to those edges. Vertices still snap to whole pixels as they are drawn.
    v.offsetX = (float(pixelWidth) - contentWidth * v.scale) / 2;
    v.offsetY = (float(pixelHeight) - contentHeight * v.scale) / 2;
    v.screen = v.targetBounds();
    return v;
}

ViewTransform ViewTransform::refit(int pixelWidth, int pixelHeight) const {
    if (screen.width() <= 0 || screen.height() <= 0 || pixelWidth <= 0 || pixelHeight <= 0) {
        ViewTransform v = fit(contentWidth, contentHeight, pixelWidth, pixelHeight);
        return v;
    }
    // The content area is fitted into the new target as at the start, and the screen is the
    // whole target again: what is pinned to the screen's edges follows them.
    return fit(contentWidth, contentHeight, pixelWidth, pixelHeight);
}

Bounds ViewTransform::targetBounds() const {
    const float s = scale > 0 ? scale : 1;
    return Bounds{-offsetX / s, -offsetY / s, (float(pixelWidth) - offsetX) / s, (float(pixelHeight) - offsetY) / s};
}

std::unique_ptr<Renderer> Renderer::createOffscreen(const ViewTransform& view) { return SdlRenderer::offscreen(view); }

std::unique_ptr<Renderer> Renderer::createWindow(const ViewTransform& view, const WindowOptions& options) {
    return SdlRenderer::window(view, options);
}

}  // namespace engine
