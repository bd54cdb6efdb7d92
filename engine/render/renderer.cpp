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
    // whole-pixel margins keep the content grid on the pixel grid
    v.offsetX = std::floor((float(pixelWidth) - contentWidth * v.scale) / 2);
    v.offsetY = std::floor((float(pixelHeight) - contentHeight * v.scale) / 2);
    return v;
}

std::unique_ptr<Renderer> Renderer::createOffscreen(const ViewTransform& view) { return SdlRenderer::offscreen(view); }

std::unique_ptr<Renderer> Renderer::createWindow(const ViewTransform& view, const WindowOptions& options) {
    return SdlRenderer::window(view, options);
}

}  // namespace engine
