#pragma once
// Factory for display objects that need the renderer's knowledge: image sizes and fonts.
// Scenes create their objects through it.
#include <memory>
#include <string>

#include "engine/display/display-object.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

enum class ImageDecode { AtShownSize, Whole };

class Display {
public:
    explicit Display(Renderer& renderer) : renderer_(renderer) {}

    // Image at its natural size (in content units equal to its 1x pixels). A missing file
    // gives an image with loaded == false that draws as a visible placeholder.
    std::shared_ptr<Image> newImage(const std::string& path);
    // Image stretched to exactly w x h content units. Its "@2x" twin is used only when the
    // screen shows it with more pixels than the 1x file has, and a JPEG is decoded no larger
    // than that (at the smallest of its scales, eighths, that still has a pixel for every
    // screen pixel), so a thumbnail of a large photo costs a fraction of its decode. Such an
    // image looks its best at the size it was made for; `ImageDecode::Whole` keeps the file's
    // full size (a picture cut into pieces, whose texture other scenes share).
    std::shared_ptr<Image> newImageRect(const std::string& path, float w, float h,
                                        ImageDecode decode = ImageDecode::AtShownSize);
    // The same, decoded for decodeWidth x decodeHeight content units instead of its own size:
    // one picture shown at several sizes (a puzzle's pieces, its faint picture, the pause
    // screen's) is asked for at the largest of them by each, and all share one texture.
    std::shared_ptr<Image> newImageRect(const std::string& path, float w, float h, float decodeWidth,
                                        float decodeHeight);
    // Decodes pictures ahead on workers, as newImageRect would for the same paths and sizes:
    // a scene built later (while a splash shows) finds their pixels ready.
    void prefetch(const std::vector<ImageRequest>& images) { renderer_.prefetchImages(images); }
    // Pixel size of an image file (its 1x file), without preparing it for drawing.
    ImageInfo imageSize(const std::string& path) { return renderer_.imageSize(path); }
    // An image of w x h content units showing the pixels last put under `key`
    // (Renderer::putPixels). Images notice a change of path, not of pixels: a picture that
    // changes (a camera's frames) takes turns between two keys.
    std::shared_ptr<Image> newPixelImage(const std::string& key, float w, float h);
    std::shared_ptr<Text> newText(const std::string& text, const TextStyle& style);
    std::shared_ptr<Rect> newRect(float w, float h, Color fill);
    std::shared_ptr<RoundedRect> newRoundedRect(float w, float h, float radius, Color fill);
    std::shared_ptr<Circle> newCircle(float radius, Color fill);
    std::shared_ptr<Group> newGroup();

    Renderer& renderer() { return renderer_; }

private:
    Renderer& renderer_;
};

}  // namespace engine
