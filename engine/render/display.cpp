/*
 * Builds display objects and fills in what has to come from the renderer. The file-backed image
 * makers ask the renderer for an ImageInfo, copy it through fillImage and then set the shown size
 * themselves. Text is handed the renderer's metrics, while shapes, groups and pixel images need no
 * lookup at all.
 */
#include "engine/render/display.hpp"

namespace engine {

namespace {

// A missing picture still takes room on screen so the placeholder is seen.
constexpr float kMissingSize = 32;

// Leaves width and height alone: each caller must set them, from the natural size or from the
// rectangle asked for.
void fillImage(Image& img, const ImageInfo& info, const std::string& path) {
    img.requestedPath = path;
    // The requested path stands in when the renderer names no other file; requestedPath keeps what
    // the caller asked for either way.
    img.path = info.pathShown.empty() ? path : info.pathShown;
    img.loaded = info.loaded;
    img.naturalWidth = info.width;
    img.naturalHeight = info.height;
    img.decodeEighths = info.decodeEighths;
}

}  // namespace

std::shared_ptr<Image> Display::newImage(const std::string& path) {
    auto img = std::make_shared<Image>();
    fillImage(*img, renderer_.imageInfo(path), path);
    img->width = img->loaded ? float(img->naturalWidth) : kMissingSize;
    img->height = img->loaded ? float(img->naturalHeight) : kMissingSize;
    return img;
}

std::shared_ptr<Image> Display::newImageRect(const std::string& path, float w, float h, ImageDecode decode) {
    auto img = std::make_shared<Image>();
    fillImage(*img, renderer_.imageInfoShown(path, w, h, decode == ImageDecode::Whole), path);
    img->width = w;
    img->height = h;
    return img;
}

std::shared_ptr<Image> Display::newPixelImage(const std::string& key, float w, float h) {
    auto img = std::make_shared<Image>();
    img->path = img->requestedPath = key;
    // Nothing is looked up here, so the image counts as loaded whether or not pixels exist under
    // the key yet.
    img->loaded = true;
    // The fraction is cut off: a width of 99.5 gives a natural width of 99, while the shown width
    // stays 99.5.
    img->naturalWidth = int(w);
    img->naturalHeight = int(h);
    img->width = w;
    img->height = h;
    return img;
}

std::shared_ptr<Image> Display::newImageRect(const std::string& path, float w, float h, float decodeWidth,
                                            float decodeHeight) {
    auto img = std::make_shared<Image>();
    // The decode size goes to the renderer only. A piece of 100 x 100 decoded for 400 x 400 is
    // still shown at 100 x 100.
    fillImage(*img, renderer_.imageInfoShown(path, decodeWidth, decodeHeight, false), path);
    img->width = w;
    img->height = h;
    return img;
}

std::shared_ptr<Text> Display::newText(const std::string& text, const TextStyle& style) {
    return std::make_shared<Text>(text, style, renderer_.textMetrics());
}

std::shared_ptr<Rect> Display::newRect(float w, float h, Color fill) {
    auto r = std::make_shared<Rect>(w, h);
    r->fill = fill;
    return r;
}

std::shared_ptr<RoundedRect> Display::newRoundedRect(float w, float h, float radius, Color fill) {
    auto r = std::make_shared<RoundedRect>(w, h, radius);
    r->fill = fill;
    return r;
}

std::shared_ptr<Circle> Display::newCircle(float radius, Color fill) {
    auto c = std::make_shared<Circle>(radius);
    c->fill = fill;
    return c;
}

std::shared_ptr<Group> Display::newGroup() { return std::make_shared<Group>(); }

}  // namespace engine
