// What a damaged area does not draw: the parts that an opaque picture drawn later in the
// same area replaces whole. A row of pictures moving over the wood would otherwise copy the
// wood, and fill each picture's outline, under every picture, only to cover them again.
//
// Before the areas are drawn, one walk over the tree finds the opaque pictures (upright,
// unmasked, fully opaque, drawn as a copy without blending) and the pixels each replaces.
// While an area is drawn, copies and fills leave out the parts under those still to come,
// and triangles wholly under one are skipped. Each picture is checked as it is drawn; if one
// is not drawn as foreseen, the area is drawn again without leaving anything out.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/mesh-builder.hpp"
#include "engine/render/sdl-renderer.hpp"
#include "engine/render/texture-cache.hpp"

namespace engine {

namespace {

SDL_Rect toSdl(const PixelRect& r) { return SDL_Rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}; }
PixelRect fromSdl(const SDL_Rect& r) { return PixelRect{r.x, r.y, r.x + r.w, r.y + r.h}; }

}  // namespace

std::optional<PixelRect> SdlRenderer::opaqueCopyRect(ObjectEntry& e, const Image& img, const Affine& t,
                                                     float alpha) {
    if (img.mask || !(t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0)) return std::nullopt;
    if (std::lround(255 * std::clamp(alpha, 0.0f, 1.0f)) != 255) return std::nullopt;
    if (const ScaledCache* kept = keptScaledCopy(e, img, t, alpha)) {
        if (!kept->opaque) return std::nullopt;  // shown from its copy: its texture may be gone
    } else {
        const TextureCache::Entry* tex = texture(e, img);
        if (!tex || !tex->opaque) return std::nullopt;
    }
    // the rectangle its quad (or its copy at the drawn size) snaps to
    const Bounds local = img.SizedObject::localBounds();
    const Vec2 p0 = t.apply({local.xMin, local.yMin}), p1 = t.apply({local.xMax, local.yMax});
    const PixelRect r{int(snapPixel(p0.x)), int(snapPixel(p0.y)), int(snapPixel(p1.x)), int(snapPixel(p1.y))};
    if (r.empty()) return std::nullopt;
    return r;
}

void SdlRenderer::findOccluders(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha,
                                const std::optional<PixelRect>& cut, const PixelRect& within) {
    // the same walk as drawNode's for a damaged area
    if (!obj.isVisible) return;
    const float alpha = parentAlpha * std::clamp(obj.alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;
    const Affine t = parentToPixels * obj.localTransform();
    if (obj.kind() == Kind::Group) {
        const auto& g = static_cast<const Group&>(obj);
        if (g.keepsPicture()) return;  // drawn as one picture of its own
        std::optional<PixelRect> inner = cut;
        if (cuts(g, t)) {
            PixelRect c = intersect(clipPixels(g, t), PixelRect{0, 0, int(target_.xMax), int(target_.yMax)});
            if (cut) c = intersect(c, *cut);
            if (c.empty() || intersect(c, within).empty()) return;
            inner = c;
        }
        for (const auto& c : g.children())
            if (c) findOccluders(*c, t, alpha, inner, within);
        return;
    }
    if (obj.kind() != Kind::Image) return;
    const auto& img = static_cast<const Image&>(obj);
    // the cheap tests first: a game's many masked pieces need no look-up of their entries
    if (img.mask || t.b != 0 || t.c != 0 || alpha < 254.5f / 255) return;
    const std::optional<PixelRect> r = opaqueCopyRect(objectEntry(img), img, t, alpha);
    if (!r) return;
    PixelRect area = intersect(*r, PixelRect{0, 0, int(target_.xMax), int(target_.yMax)});
    if (cut) area = intersect(area, *cut);
    area = intersect(area, within);
    if (!area.empty()) occluders_.push_back(Occluder{&img, *r, cut, area});
}

void SdlRenderer::beginHiding(const PixelRect& pass) {
    passHidden_.clear();
    passOccluders_.clear();
    passNext_ = 0;
    hidingFailed_ = false;
    for (std::size_t i = 0; i < occluders_.size(); ++i) {
        const PixelRect a = intersect(occluders_[i].area, pass);
        if (a.empty()) continue;
        passOccluders_.push_back(i);
        passHidden_.push_back(a);
    }
}

bool SdlRenderer::endHiding() {
    const bool ok = !hidingFailed_ && passNext_ == passOccluders_.size();
    passHidden_.clear();
    passOccluders_.clear();
    passNext_ = 0;
    hidingFailed_ = false;
    return ok;
}

bool SdlRenderer::hiding() const {
    return passNext_ < passHidden_.size() && !hidingFailed_ && passActive_ &&
           SDL_GetRenderTarget(renderer_) == passTarget_;
}

void SdlRenderer::imageDrawn(const Image& img, const std::optional<PixelRect>& opaqueRect) {
    if (passOccluders_.empty() || !passActive_ || SDL_GetRenderTarget(renderer_) != passTarget_) return;
    for (std::size_t k = passNext_; k < passOccluders_.size(); ++k) {
        const Occluder& o = occluders_[passOccluders_[k]];
        if (o.object != &img) continue;
        // the next one, drawn as the walk foresaw it, under the same cuts
        if (k != passNext_ || !opaqueRect || *opaqueRect != o.rect || groupClip_ != o.cut) hidingFailed_ = true;
        passNext_ = k + 1;
        return;
    }
}

const std::vector<SDL_Rect>& SdlRenderer::visibleParts(const SDL_Rect& r) {
    parts_.clear();
    if (r.w > 0 && r.h > 0) parts_.push_back(r);
    for (std::size_t k = passNext_; k < passHidden_.size() && !parts_.empty(); ++k) {
        const PixelRect h = passHidden_[k];
        partsNext_.clear();
        for (const SDL_Rect& s : parts_) {
            const PixelRect p = fromSdl(s);
            const PixelRect i = intersect(p, h);
            if (i.empty()) {
                partsNext_.push_back(s);
                continue;
            }
            // what is left of p around i: the rows above and below, then the two sides
            if (p.y0 < i.y0) partsNext_.push_back(toSdl(PixelRect{p.x0, p.y0, p.x1, i.y0}));
            if (i.y1 < p.y1) partsNext_.push_back(toSdl(PixelRect{p.x0, i.y1, p.x1, p.y1}));
            if (p.x0 < i.x0) partsNext_.push_back(toSdl(PixelRect{p.x0, i.y0, i.x0, i.y1}));
            if (i.x1 < p.x1) partsNext_.push_back(toSdl(PixelRect{i.x1, i.y0, p.x1, i.y1}));
        }
        parts_.swap(partsNext_);
    }
    return parts_;
}

SDL_Rect SdlRenderer::insideClip(const SDL_Rect& r) const {
    SDL_Rect out = r;
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer_, &clip);
        if (!SDL_IntersectRect(&out, &clip, &out)) return SDL_Rect{};
    }
    return out;
}

bool SdlRenderer::whollyHidden(const Bounds& b) const {
    // the pixels the rasteriser may touch around the outline
    const PixelRect r = intersect(pixelRectAround(b, 2), pass_);
    if (r.empty()) return false;
    for (std::size_t k = passNext_; k < passHidden_.size(); ++k)
        if (intersect(r, passHidden_[k]) == r) return true;
    return false;
}

}  // namespace engine
