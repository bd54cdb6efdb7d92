#include "engine/render/sdl-renderer.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/cached-group.hpp"
#include "engine/render/fonts.hpp"
#include "engine/render/text-cache.hpp"
#include "engine/render/texture-cache.hpp"

namespace engine {

namespace {

SDL_Color withAlpha(Color c, float alpha) {
    const int a = int(std::lround(float(c.a) * std::clamp(alpha, 0.0f, 1.0f)));
    return SDL_Color{c.r, c.g, c.b, Uint8(a)};
}

bool axisAligned(const Affine& t) { return t.b == 0 && t.c == 0; }

Affine viewToPixels(const ViewTransform& v) {
    return Affine::translate(v.offsetX, v.offsetY) * Affine::scale(v.scale, v.scale);
}

bool endsWith(std::string s, const char* suffix) {
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    const std::string suf(suffix);
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// Mask placement of an object with a mask: its centre at the rectangle's centre moved by
// (maskX, maskY), in the object's own units.
Vec2 maskCentre(const SizedObject& o) {
    const Vec2 org = o.origin();
    return {org.x + o.width / 2 + o.maskX, org.y + o.height / 2 + o.maskY};
}

}  // namespace

SdlRenderer::SdlRenderer() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

SdlRenderer::~SdlRenderer() {
    groupCaches_.clear();  // their textures belong to the renderer
    texts_.reset();
    textures_.reset();
    if (frame_) SDL_DestroyTexture(frame_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoHeld_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderer::makeCaches() {
    if (!fonts_) fonts_ = std::make_shared<FontService>();
    fonts_->setScale(view_.scale);
    texts_.reset();
    textures_.reset();
    textures_ = std::make_unique<TextureCache>(renderer_);
    texts_ = std::make_unique<TextCache>(renderer_, fonts_);
}

bool SdlRenderer::makeOffscreenTarget(int w, int h) {
    groupCaches_.clear();
    texts_.reset();
    textures_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) return false;
    makeCaches();
    return true;
}

bool SdlRenderer::makeFrameTexture() {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               std::max(view_.pixelWidth, 1), std::max(view_.pixelHeight, 1));
    return frame_ != nullptr;
}

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(const ViewTransform& view) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->view_ = ViewTransform::fit(view.contentWidth, view.contentHeight, view.pixelWidth, view.pixelHeight);
    if (!r->makeOffscreenTarget(r->view_.pixelWidth, r->view_.pixelHeight)) {
        std::fprintf(stderr, "renderer: no offscreen surface: %s\n", SDL_GetError());
        return nullptr;
    }
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::window(const ViewTransform& view, const WindowOptions& options) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "renderer: no video: %s\n", SDL_GetError());
        return nullptr;
    }
    r->videoHeld_ = true;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    r->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(view.pixelWidth, 1), std::max(view.pixelHeight, 1), flags);
    if (!r->window_) {
        std::fprintf(stderr, "renderer: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer_) {
        std::fprintf(stderr, "renderer: no renderer for the window: %s\n", SDL_GetError());
        return nullptr;
    }
    int pw = view.pixelWidth, ph = view.pixelHeight;
    SDL_GetRendererOutputSize(r->renderer_, &pw, &ph);
    r->view_ = ViewTransform::fit(view.contentWidth, view.contentHeight, pw, ph);
    r->makeCaches();
    r->makeFrameTexture();  // without one, frames are drawn straight to the window
    return r;
}

void SdlRenderer::resize(int pixelWidth, int pixelHeight) {
    if (window_ && renderer_) SDL_GetRendererOutputSize(renderer_, &pixelWidth, &pixelHeight);
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    if (pixelWidth == view_.pixelWidth && pixelHeight == view_.pixelHeight) return;
    view_ = ViewTransform::fit(view_.contentWidth, view_.contentHeight, pixelWidth, pixelHeight);
    if (fonts_) fonts_->setScale(view_.scale);
    if (window_) {
        makeFrameTexture();
        if (texts_) texts_->clear();  // text is rendered at the pixel scale, which changed
    } else {
        makeOffscreenTarget(pixelWidth, pixelHeight);
    }
}

void SdlRenderer::takeOverDecodes(std::shared_ptr<ImageDecodes> decodes) {
    if (textures_) textures_->takeOver(std::move(decodes));
}

ImageInfo SdlRenderer::imageInfo(const std::string& path) {
    if (!textures_) return {};
    return textures_->info(path, view_.scale);
}

std::shared_ptr<const TextMetrics> SdlRenderer::textMetrics() { return fonts_; }

int SdlRenderer::textureCount() const { return textures_ ? textures_->count() : 0; }

bool SdlRenderer::onTarget(const Affine& t, Bounds local, float margin) const {
    if (local.empty()) return false;
    local.xMin -= margin;
    local.yMin -= margin;
    local.xMax += margin;
    local.yMax += margin;
    return t.mapBounds(local).intersects(target_);
}

void SdlRenderer::submit(SDL_Texture* texture, bool blend) {
    if (mesh_.indices.empty()) return;
    triangles_ += mesh_.triangles();
    if (rasterise_) {
        const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
        if (texture) SDL_SetTextureBlendMode(texture, mode);
        else SDL_SetRenderDrawBlendMode(renderer_, mode);
        SDL_RenderGeometry(renderer_, texture, mesh_.vertices.data(), int(mesh_.vertices.size()), mesh_.indices.data(),
                           int(mesh_.indices.size()));
    }
    mesh_.clear();
}

void SdlRenderer::drawShape(const Rect& r, const Affine& t, float alpha) {
    const Bounds local = r.SizedObject::localBounds();
    const bool stroked = !r.mask && r.strokeWidth > 0 && r.stroke.a > 0;
    if (!onTarget(t, local, stroked ? r.strokeWidth / 2 : 0)) return;
    const SDL_Color fill = withAlpha(r.fill, alpha);
    const SDL_Color stroke = withAlpha(r.stroke, alpha);
    mesh_.clear();
    if (r.mask) {
        if (fill.a == 0) return;
        appendMasked(mesh_, t, local, *r.mask, maskCentre(r), r.maskScaleX, r.maskScaleY, fill, &snapped_, frameNumber_);
        submit(nullptr, fill.a < 255);
        return;
    }
    float radius = 0;
    if (r.kind() == Kind::RoundedRect) radius = static_cast<const RoundedRect&>(r).radius;
    if (r.kind() == Kind::Circle) radius = std::min(r.width, r.height) / 2;
    const float ppu = pixelsPerUnit(t);
    const int segs = radius > 0 ? segmentsPerQuarter((radius + r.strokeWidth / 2) * ppu) : 0;
    if (fill.a > 0) {
        if (radius <= 0) appendQuad(mesh_, t, local, fill, axisAligned(t), Bounds{0, 0, 1, 1});
        else appendConvexFill(mesh_, t, roundedRectOutline(local, radius, segs), fill);
    }
    if (stroked && stroke.a > 0) {
        const float h = r.strokeWidth / 2;
        Bounds outer = local, inner = local;
        outer.xMin -= h; outer.yMin -= h; outer.xMax += h; outer.yMax += h;
        const float cx = (local.xMin + local.xMax) / 2, cy = (local.yMin + local.yMax) / 2;
        inner.xMin = std::min(local.xMin + h, cx); inner.xMax = std::max(local.xMax - h, cx);
        inner.yMin = std::min(local.yMin + h, cy); inner.yMax = std::max(local.yMax - h, cy);
        appendRing(mesh_, t, roundedRectOutline(outer, radius + h, segs),
                   roundedRectOutline(inner, std::max(0.0f, radius - h), segs), stroke);
    }
    submit(nullptr, fill.a < 255 || (stroked && stroke.a < 255));
}

void SdlRenderer::placeholder(const Image& img, const Affine& t, float alpha) {
    // a missing picture shows as a loud magenta box with a cross, never as nothing
    const Bounds local = img.SizedObject::localBounds();
    const SDL_Color fill = withAlpha(Color{255, 0, 200, 255}, alpha);
    mesh_.clear();
    if (img.mask) {
        appendMasked(mesh_, t, local, *img.mask, maskCentre(img), img.maskScaleX, img.maskScaleY, fill, &snapped_, frameNumber_);
        submit(nullptr, fill.a < 255);
        return;
    }
    appendQuad(mesh_, t, local, fill, axisAligned(t), Bounds{0, 0, 1, 1});
    const SDL_Color ink = withAlpha(Color{60, 0, 50, 255}, alpha);
    const float ppu = std::max(pixelsPerUnit(t), 1e-3f);
    appendPolyline(mesh_, t, {{local.xMin, local.yMin}, {local.xMax, local.yMax}}, 2 / ppu, ink);
    appendPolyline(mesh_, t, {{local.xMax, local.yMin}, {local.xMin, local.yMax}}, 2 / ppu, ink);
    submit(nullptr, fill.a < 255);
}

void SdlRenderer::drawImage(const Image& img, const Affine& t, float alpha) {
    if (!onTarget(t, img.localBounds(), 0)) return;  // mask-aware bounds
    const std::string& path = img.path.empty() ? img.requestedPath : img.path;
    const TextureCache::Entry* tex = textures_ ? textures_->get(path, frameNumber_) : nullptr;
    if (!tex) {
        placeholder(img, t, alpha);
        return;
    }
    const Bounds local = img.SizedObject::localBounds();
    const SDL_Color white = withAlpha(Color{255, 255, 255, 255}, alpha);
    if (white.a == 0) return;
    mesh_.clear();
    if (img.mask) appendMasked(mesh_, t, local, *img.mask, maskCentre(img), img.maskScaleX, img.maskScaleY, white, &snapped_,
                               frameNumber_);
    else appendQuad(mesh_, t, local, white, axisAligned(t), Bounds{0, 0, 1, 1});
    submit(tex->texture, !(tex->opaque && white.a == 255));
}

void SdlRenderer::drawText(const Text& text, const Affine& t, float alpha) {
    if (!texts_ || !onTarget(t, text.localBounds(), 0)) return;
    const SDL_Color tint = withAlpha(text.style().color, alpha);
    if (tint.a == 0) return;
    const TextCache::Entry* e = texts_->get(text.text(), text.style(), view_.scale, frameNumber_);
    if (!e) return;
    // the block was rendered at the pixel scale; drawn back at content size it maps 1:1
    const Vec2 o = text.origin();
    const Bounds local{o.x, o.y, o.x + float(e->width) / view_.scale, o.y + float(e->height) / view_.scale};
    mesh_.clear();
    appendQuad(mesh_, t, local, tint, axisAligned(t), Bounds{0, 0, 1, 1});
    submit(e->texture, true);
}

void SdlRenderer::drawLine(const Line& line, const Affine& t, float alpha) {
    if (line.points.size() < 2 || !onTarget(t, line.localBounds(), line.strokeWidth)) return;
    const SDL_Color c = withAlpha(line.color, alpha);
    if (c.a == 0) return;
    mesh_.clear();
    appendPolyline(mesh_, t, line.points, line.strokeWidth, c);
    submit(nullptr, c.a < 255);
}

void SdlRenderer::drawNode(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha,
                           bool forceVisible) {
    if (!obj.isVisible && !forceVisible) return;
    const float alpha = parentAlpha * std::clamp(obj.alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;
    const Affine t = parentToPixels * obj.localTransform();
    switch (obj.kind()) {
        case Kind::Group:
            if (auto* cached = dynamic_cast<const CachedGroup*>(&obj)) {
                drawCachedGroup(*cached, t, alpha);
                break;
            }
            for (const auto& c : static_cast<const Group&>(obj).children())
                if (c) drawNode(*c, t, alpha, false);
            break;
        case Kind::Rect:
        case Kind::RoundedRect:
        case Kind::Circle: drawShape(static_cast<const Rect&>(obj), t, alpha); break;
        case Kind::Image: drawImage(static_cast<const Image&>(obj), t, alpha); break;
        case Kind::Text: drawText(static_cast<const Text&>(obj), t, alpha); break;
        case Kind::Line: drawLine(static_cast<const Line&>(obj), t, alpha); break;
    }
}

void SdlRenderer::draw(const DisplayObject& root) {
    if (!renderer_) return;
    ++frameNumber_;
    triangles_ = 0;
    rasterise_ = true;
    SDL_SetRenderTarget(renderer_, frame_);  // nullptr: the surface or window itself
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    target_ = Bounds{0, 0, float(view_.pixelWidth), float(view_.pixelHeight)};
    // the stage is drawn through its ancestors, as any subtree would be
    const Affine base = root.parent() ? viewToPixels(view_) * root.parent()->contentTransform() : viewToPixels(view_);
    drawNode(root, base, 1, false);
    trianglesLastFrame_ = triangles_;
    if (window_) {
        if (frame_) {
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer_);
    } else {
        SDL_RenderFlush(renderer_);
    }
    if (textures_) textures_->trim(frameNumber_);
    if (texts_) texts_->trim(frameNumber_);
    trimGroupCaches();
}

long long SdlRenderer::buildOnly(const DisplayObject& root) {
    ++frameNumber_;
    triangles_ = 0;
    rasterise_ = false;
    target_ = Bounds{0, 0, float(view_.pixelWidth), float(view_.pixelHeight)};
    const Affine base = root.parent() ? viewToPixels(view_) * root.parent()->contentTransform() : viewToPixels(view_);
    drawNode(root, base, 1, false);
    rasterise_ = true;
    return triangles_;
}

namespace {

bool saveSurface(SDL_Surface* s, const std::string& path) {
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return IMG_SaveJPG(s, path.c_str(), 90) == 0;
    return IMG_SavePNG(s, path.c_str()) == 0;
}

}  // namespace

bool SdlRenderer::screenshot(const std::string& pngPath) {
    if (!renderer_) return false;
    if (surface_) {
        SDL_RenderFlush(renderer_);
        return IMG_SavePNG(surface_, pngPath.c_str()) == 0;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, view_.pixelWidth, view_.pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, frame_);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    const bool ok = read && IMG_SavePNG(s, pngPath.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool SdlRenderer::capture(const DisplayObject& object, const std::string& path) {
    if (!renderer_) return false;
    const Bounds b = object.contentBounds();
    if (b.empty()) return false;
    const float s = view_.scale;
    const int w = std::max(1, int(std::ceil(b.width() * s - 1e-3f)));
    const int h = std::max(1, int(std::ceil(b.height() * s - 1e-3f)));
    if (w > 16384 || h > 16384) return false;
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    const Bounds savedTarget = target_;
    const long long savedTriangles = triangles_;
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    target_ = Bounds{0, 0, float(w), float(h)};
    Affine base = Affine::translate(-b.xMin * s, -b.yMin * s) * Affine::scale(s, s);
    if (object.parent()) base = base * object.parent()->contentTransform();
    // the object is drawn on its own, even while hidden on the stage
    drawNode(object, base, 1, true);
    bool ok = false;
    if (SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0 &&
             saveSurface(out, path);
        SDL_FreeSurface(out);
    }
    SDL_SetRenderTarget(renderer_, previous);
    SDL_DestroyTexture(target);
    target_ = savedTarget;
    triangles_ = savedTriangles;
    return ok;
}

}  // namespace engine
