#include "engine/render/sdl-renderer.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <type_traits>

#include "engine/render/pixel-cache.hpp"
#include "engine/render/cached-group.hpp"
#include "engine/render/fingerprint.hpp"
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

// Whether `obj` is one of the groups `inner` lies in.
bool holds(const DisplayObject& obj, const DisplayObject& inner) {
    for (const Group* g = inner.parent(); g; g = g->parent())
        if (g == &obj) return true;
    return false;
}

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

// Two triangles in a row that make an axis-aligned rectangle: with a texture, SDL's software
// renderer draws them as one copy, and a scaled copy samples the picture differently once a
// clip cuts into it. A copy at whole pixels, one texel to a pixel, and every other triangle
// keep their pixels under a clip.
bool holdsScaledCopy(const Mesh& m, int textureWidth, int textureHeight) {
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    const auto whole = [](float v) { return v == std::floor(v); };
    for (std::size_t k = 0; k + 6 <= m.indices.size(); k += 3) {
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, u0 = 1e30f, u1 = -1e30f, v0 = 1e30f, v1 = -1e30f;
        for (std::size_t i = k; i < k + 6; ++i) {
            const SDL_Vertex& p = m.vertices[std::size_t(m.indices[i])];
            x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
            y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
            u0 = std::min(u0, p.tex_coord.x), u1 = std::max(u1, p.tex_coord.x);
            v0 = std::min(v0, p.tex_coord.y), v1 = std::max(v1, p.tex_coord.y);
        }
        bool corners = true;
        for (std::size_t i = k; i < k + 6 && corners; ++i) {
            const SDL_FPoint& p = m.vertices[std::size_t(m.indices[i])].position;
            corners = (near(p.x, x0) || near(p.x, x1)) && (near(p.y, y0) || near(p.y, y1));
        }
        if (!corners) continue;
        const float su0 = u0 * float(textureWidth), su1 = u1 * float(textureWidth);
        const float sv0 = v0 * float(textureHeight), sv1 = v1 * float(textureHeight);
        const bool oneToOne = whole(x0) && whole(x1) && whole(y0) && whole(y1) && whole(su0) && whole(su1) &&
                              whole(sv0) && whole(sv1) && su1 - su0 == x1 - x0 && sv1 - sv0 == y1 - y0;
        if (!oneToOne) return true;
    }
    return false;
}

// An OpenGL that rasterises on the processor: "accelerated" in name only. Showing a frame
// through it costs a copy of the whole window on the processor, however little changed.
bool rasterisesOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return false;
    std::string lower(reinterpret_cast<const char*>(name));
    for (auto& c : lower) c = char(std::tolower((unsigned char)c));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

}  // namespace

SdlRenderer::SdlRenderer() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

SdlRenderer::~SdlRenderer() {
    groupCaches_.clear();  // their textures belong to the renderer
    bandCaches_.clear();
    scaledCaches_.clear();
    texts_.reset();
    textures_.reset();
    dropScratch();
    if (frame_) SDL_DestroyTexture(frame_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoHeld_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderer::makeCaches() {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (!fonts_) fonts_ = std::make_shared<FontService>();
    fonts_->setScale(view_.scale);
    texts_.reset();
    textures_.reset();
    objects_.clear();  // their textures were the old cache's
    textures_ = std::make_unique<TextureCache>(renderer_);
    texts_ = std::make_unique<TextCache>(renderer_, fonts_);
}

bool SdlRenderer::makeOffscreenTarget(int w, int h) {
    groupCaches_.clear();
    bandCaches_.clear();
    scaledCaches_.clear();
    texts_.reset();
    textures_.reset();
    dropScratch();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) return false;
    software_ = true;
    damage_.invalidate();
    makeCaches();
    return true;
}

void SdlRenderer::dropScratch() {
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchWidth_ = scratchHeight_ = 0;
}

void SdlRenderer::restoreTarget(SDL_Texture* target, bool inPass) {
    SDL_SetRenderTarget(renderer_, target);
    // the scratch holds the frame's pixels from its box's corner on: drawing keeps the
    // frame's coordinates, shifted by the viewport (setting a target resets it)
    if (target && target == scratch_ && (inPass || passActive_)) {
        const SDL_Rect shifted{-scratchX_, -scratchY_, view_.pixelWidth, view_.pixelHeight};
        SDL_RenderSetViewport(renderer_, &shifted);
    }
}

bool SdlRenderer::makeFrameTexture() {
    dropScratch();
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               std::max(view_.pixelWidth, 1), std::max(view_.pixelHeight, 1));
    damage_.invalidate();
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
    if (!options.iconPath.empty()) {
        if (SDL_Surface* icon = IMG_Load(options.iconPath.c_str())) {
            SDL_SetWindowIcon(r->window_, icon);
            SDL_FreeSurface(icon);
        } else {
            std::fprintf(stderr, "renderer: no window icon at %s\n", options.iconPath.c_str());
        }
    }
    const auto accelerated = [&r] {
        return SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    };
    const auto software = [&r] {
        // the window's pixels in memory, not a texture of another renderer
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    };
    r->renderer_ = accelerated();
    // Without a graphics processor the software renderer is cheaper: it draws into the
    // window's own pixels and sends only the changed areas (unless a driver was asked for,
    // or the window has no pixels of its own to draw into).
    if (r->renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && rasterisesOnTheProcessor(r->renderer_)) {
        SDL_DestroyRenderer(r->renderer_);
        r->renderer_ = software();
        if (!r->renderer_) r->renderer_ = accelerated();
    }
    if (!r->renderer_) r->renderer_ = software();
    if (!r->renderer_) {
        std::fprintf(stderr, "renderer: no renderer for the window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    r->software_ = SDL_GetRendererInfo(r->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    int pw = view.pixelWidth, ph = view.pixelHeight;
    SDL_GetRendererOutputSize(r->renderer_, &pw, &ph);
    r->view_ = ViewTransform::fit(view.contentWidth, view.contentHeight, pw, ph);
    r->makeCaches();
    // The software renderer keeps the frame in the window's pixels; any other draws into a
    // frame texture (without one, frames are drawn straight to the window, whole).
    if (!r->software_) r->makeFrameTexture();
    return r;
}

void SdlRenderer::resize(int pixelWidth, int pixelHeight) {
    if (window_ && renderer_) SDL_GetRendererOutputSize(renderer_, &pixelWidth, &pixelHeight);
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    if (pixelWidth == view_.pixelWidth && pixelHeight == view_.pixelHeight) return;
    view_ = view_.refit(pixelWidth, pixelHeight);
    if (fonts_) fonts_->setScale(view_.scale);
    if (window_) {
        if (!software_) {
            makeFrameTexture();
        } else {  // the window's pixels are new
            dropScratch();
            damage_.invalidate();
        }
        if (texts_) texts_->clear();  // text is rendered at the pixel scale, which changed
    } else {
        makeOffscreenTarget(pixelWidth, pixelHeight);
    }
}

bool SdlRenderer::toggleFullscreen() {
    if (!window_) return false;
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    // the size change that follows refits the screen
    return SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void SdlRenderer::takeOverDecodes(std::shared_ptr<ImageDecodes> decodes) {
    if (textures_) textures_->takeOver(std::move(decodes));
}

ImageInfo SdlRenderer::imageInfo(const std::string& path) {
    if (!textures_) return {};
    return textures_->info(path, view_.scale);
}

ImageInfo SdlRenderer::imageInfoShown(const std::string& path, float w, float h, bool whole) {
    if (!textures_) return {};
    return textures_->info(path, view_.scale, w, h, false, whole);
}

void SdlRenderer::prefetchImages(const std::vector<ImageRequest>& images) {
    if (!textures_) return;
    for (const ImageRequest& r : images) textures_->info(r.path, view_.scale, r.width, r.height, false, r.whole);
}

ImageInfo SdlRenderer::imageSize(const std::string& path) {
    if (!textures_) return {};
    return textures_->info(path, 1, 0, 0, true);
}

std::shared_ptr<const TextMetrics> SdlRenderer::textMetrics() { return fonts_; }

int SdlRenderer::textureCount() const { return textures_ ? textures_->count() : 0; }

int SdlRenderer::textureCountWith(const std::string& part) const { return textures_ ? textures_->countWith(part) : 0; }

bool SdlRenderer::onTarget(const Affine& t, Bounds local, float margin) const {
    if (local.empty()) return false;
    local.xMin -= margin;
    local.yMin -= margin;
    local.xMax += margin;
    local.yMax += margin;
    const Bounds px = t.mapBounds(local);
    if (!px.intersects(target_)) return false;
    // while a damaged area is drawn, only what reaches into it (cached groups draw their
    // own subtree into their texture in between: that target is not clipped)
    if (passActive_ && SDL_GetRenderTarget(renderer_) == passTarget_) {
        Bounds wide = px;  // the pixels the rasteriser may touch around the outline
        wide.xMin -= 2;
        wide.yMin -= 2;
        wide.xMax += 2;
        wide.yMax += 2;
        return wide.intersects(passBounds_);
    }
    return true;
}

void SdlRenderer::setClip(const std::optional<PixelRect>& rect) {
    if (!rect) {
        if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect want{rect->x0, rect->y0, rect->x1 - rect->x0, rect->y1 - rect->y0};
    SDL_Rect now{};
    SDL_RenderGetClipRect(renderer_, &now);
    if (!SDL_RenderIsClipEnabled(renderer_) || !SDL_RectEquals(&now, &want)) SDL_RenderSetClipRect(renderer_, &want);
}

void SdlRenderer::clipNext(const Mesh* mesh, SDL_Texture* texture) {
    const bool onPass = passActive_ && SDL_GetRenderTarget(renderer_) == passTarget_;
    // a cached group's own texture is drawn whole; its picture is cut where it is shown
    const bool cutByGroups = groupClip_ && groupRenders_ == 0;
    if (!onPass && !cutByGroups) return;
    // On the software renderer a scaled copy is drawn whole into the scratch target (its
    // pixels outside the area are never shown), so that it samples its picture as in a
    // whole frame; everything else is clipped to the area. Re-rendering a cached group
    // switches targets, which drops the clip: it is set again here.
    int tw = 0, th = 0;
    const bool scaledCopy = mesh && software_ && texture && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0 &&
                            holdsScaledCopy(*mesh, tw, th);
    std::optional<PixelRect> want;
    if (onPass && !scaledCopy) want = pass_;
    if (cutByGroups) {
        // a scaled copy wholly inside the groups' cut keeps its whole-frame sampling
        bool inside = false;
        if (scaledCopy) {
            Bounds b;
            for (const SDL_Vertex& v : mesh->vertices) b.add({v.position.x, v.position.y});
            inside = b.xMin >= float(groupClip_->x0) && b.yMin >= float(groupClip_->y0) &&
                     b.xMax <= float(groupClip_->x1) && b.yMax <= float(groupClip_->y1);
        }
        if (!inside) want = want ? intersect(*want, *groupClip_) : *groupClip_;
    }
    setClip(want);
}

void SdlRenderer::submit(const Mesh& mesh, SDL_Texture* texture, bool blend) {
    if (mesh.indices.empty()) return;
    triangles_ += mesh.triangles();
    if (rasterise_) {
        clipNext(&mesh, texture);
        const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
        if (texture) SDL_SetTextureBlendMode(texture, mode);
        else SDL_SetRenderDrawBlendMode(renderer_, mode);
        SDL_RenderGeometry(renderer_, texture, mesh.vertices.data(), int(mesh.vertices.size()), mesh.indices.data(),
                           int(mesh.indices.size()));
    }
    mesh_.clear();
}

namespace {

template <std::size_t N>
bool sameBits(const float (&a)[N], const float (&b)[N]) {
    return std::memcmp(a, b, sizeof(a)) == 0;
}

}  // namespace

SdlRenderer::ObjectEntry& SdlRenderer::objectEntry(const DisplayObject& o) {
    ObjectEntry& e = objects_[&o];
    e.lastUsed = frameNumber_;
    return e;
}

void SdlRenderer::keepMaskFresh(ObjectEntry& e, const SizedObject& o) {
    const float placement[8] = {o.width, o.height, o.anchorX, o.anchorY, o.maskX, o.maskY, o.maskScaleX, o.maskScaleY};
    if (e.mask != o.mask || !sameBits(e.placement, placement)) {
        // another mask or placement (or another object at this address): nothing holds
        e.mask = o.mask;
        std::memcpy(e.placement, placement, sizeof(placement));
        e.bounds = o.localBounds();
        e.built = false;
    }
}

Bounds SdlRenderer::imageBounds(ObjectEntry& e, const Image& img) {
    if (!img.mask) return img.SizedObject::localBounds();
    keepMaskFresh(e, img);
    return e.bounds;
}

const TextureCache::Entry* SdlRenderer::texture(ObjectEntry& e, const Image& img) {
    if (!textures_) return nullptr;
    return textures_->get(img.path.empty() ? img.requestedPath : img.path, frameNumber_, e.texture, groupRenders_ > 0,
                          img.decodeEighths);
}

const Mesh& SdlRenderer::maskedMesh(ObjectEntry& e, const SizedObject& o, const Affine& t, SDL_Color color,
                                    TexelSize texels) {
    keepMaskFresh(e, o);
    const float toPixels[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    if (e.built && sameBits(e.toPixels, toPixels) && std::memcmp(&e.color, &color, sizeof(color)) == 0 &&
        e.texels.width == texels.width && e.texels.height == texels.height)
        return e.mesh;
    e.mesh.clear();
    const Mask& mask = *o.mask;
    const Bounds rect = o.SizedObject::localBounds();
    if (mask.band)
        appendBand(e.mesh, t, rect, mask, maskCentre(o), o.maskScaleX, o.maskScaleY, color, texels.width, texels.height);
    else
        appendMasked(e.mesh, t, rect, mask, maskCentre(o), o.maskScaleX, o.maskScaleY, color, &snapped_, frameNumber_,
                     texels);
    e.built = true;
    std::memcpy(e.toPixels, toPixels, sizeof(toPixels));
    e.color = color;
    e.texels = texels;
    return e.mesh;
}

void SdlRenderer::trimObjectEntries() {
    // objects not drawn for a while (gone, or off the target) give their vertices back
    constexpr long long kKeepFrames = 60;
    for (auto it = objects_.begin(); it != objects_.end();)
        it = frameNumber_ - it->second.lastUsed > kKeepFrames ? objects_.erase(it) : std::next(it);
    snapped_.trim(frameNumber_);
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
        submit(maskedMesh(objectEntry(r), r, t, fill, TexelSize{}), nullptr, fill.a < 255);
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
        if (radius <= 0 && axisAligned(t)) {
            // An upright square-cornered outline is four upright bands: the software renderer
            // drops or misplaces the long thin triangles of a ring round a wide box.
            const bool snap = true;
            appendQuad(mesh_, t, Bounds{outer.xMin, outer.yMin, outer.xMax, inner.yMin}, stroke, snap, Bounds{0, 0, 1, 1});
            appendQuad(mesh_, t, Bounds{outer.xMin, inner.yMax, outer.xMax, outer.yMax}, stroke, snap, Bounds{0, 0, 1, 1});
            appendQuad(mesh_, t, Bounds{outer.xMin, inner.yMin, inner.xMin, inner.yMax}, stroke, snap, Bounds{0, 0, 1, 1});
            appendQuad(mesh_, t, Bounds{inner.xMax, inner.yMin, outer.xMax, inner.yMax}, stroke, snap, Bounds{0, 0, 1, 1});
        } else {
            appendRing(mesh_, t, roundedRectOutline(outer, radius + h, segs),
                       roundedRectOutline(inner, std::max(0.0f, radius - h), segs), stroke);
        }
    }
    submit(nullptr, fill.a < 255 || (stroked && stroke.a < 255));
}

void SdlRenderer::placeholder(const Image& img, const Affine& t, float alpha) {
    // a missing picture shows as a loud magenta box with a cross, never as nothing
    const Bounds local = img.SizedObject::localBounds();
    const SDL_Color fill = withAlpha(Color{255, 0, 200, 255}, alpha);
    mesh_.clear();
    if (img.mask) {
        submit(maskedMesh(objectEntry(img), img, t, fill, TexelSize{}), nullptr, fill.a < 255);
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
    ObjectEntry& e = objectEntry(img);
    if (!onTarget(t, imageBounds(e, img), 0)) return;  // mask-aware bounds
    const TextureCache::Entry* tex = texture(e, img);
    if (!tex) {
        placeholder(img, t, alpha);
        return;
    }
    const Bounds local = img.SizedObject::localBounds();
    const SDL_Color white = withAlpha(Color{255, 255, 255, 255}, alpha);
    if (white.a == 0) return;
    if (drawBandCached(img, tex->texture, t, alpha)) return;
    mesh_.clear();
    const bool blend = !(tex->opaque && white.a == 255);
    if (img.mask) {
        // an outline image is drawn through its band only: the rest of its square is clear
        const bool texels = img.mask->band || software_;
        submit(maskedMesh(e, img, t, white, texels ? TexelSize{tex->width, tex->height} : TexelSize{}), tex->texture,
               blend);
        return;
    }
    // Into a cached group's texture a picture is stretched as it is drawn: the group's texture
    // keeps the result, and a copy at the drawn size beside it would be a second one.
    if (white.a == 255 && groupRenders_ == 0 && drawScaledCached(e, img, tex->texture, tex->opaque, t)) return;
    appendQuad(mesh_, t, local, white, axisAligned(t), Bounds{0, 0, 1, 1});
    submit(tex->texture, blend);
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

std::optional<PixelRect> SdlRenderer::drawnArea(const DisplayObject& obj, const Affine& parentToPixels,
                                                float parentAlpha) const {
    if (!obj.isVisible) return PixelRect{};
    const float alpha = parentAlpha * std::clamp(obj.alpha, 0.0f, 1.0f);
    if (alpha <= 0) return PixelRect{};
    const Affine t = parentToPixels * obj.localTransform();
    if (obj.kind() == Kind::Group) {
        if (cuts(static_cast<const Group&>(obj), t)) return std::nullopt;  // cut: not worked out
        // a cached group's picture is clear wherever its children drew nothing, and it is
        // placed at whole pixels: its children's pixels are its own
        PixelRect all;
        for (const auto& c : static_cast<const Group&>(obj).children()) {
            if (!c) continue;
            const std::optional<PixelRect> area = drawnArea(*c, t, alpha);
            if (!area) return std::nullopt;
            all = unite(all, *area);
        }
        return all;
    }
    if (obj.kind() != Kind::Image) return std::nullopt;
    const auto& img = static_cast<const Image&>(obj);
    // a missing picture's placeholder draws its cross across the edges
    if (img.mask || !img.loaded || t.b != 0 || t.c != 0) return std::nullopt;
    // the rectangle the quad snaps to (a scaled copy snaps the same way)
    const Bounds local = img.SizedObject::localBounds();
    const Vec2 p0 = t.apply({local.xMin, local.yMin}), p1 = t.apply({local.xMax, local.yMax});
    const PixelRect r{int(snapPixel(std::min(p0.x, p1.x))), int(snapPixel(std::min(p0.y, p1.y))),
                      int(snapPixel(std::max(p0.x, p1.x))), int(snapPixel(std::max(p0.y, p1.y)))};
    return intersect(r, PixelRect{0, 0, int(target_.xMax), int(target_.yMax)});
}

const Image* SdlRenderer::coverOf(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha) {
    if (!obj.isVisible) return nullptr;
    const float alpha = parentAlpha * std::clamp(obj.alpha, 0.0f, 1.0f);
    if (alpha < 1) return nullptr;  // a see-through subtree hides nothing
    const Affine t = parentToPixels * obj.localTransform();
    if (obj.kind() == Kind::Group) {
        if (static_cast<const Group&>(obj).keepsPicture()) return nullptr;  // drawn as one picture
        if (cuts(static_cast<const Group&>(obj), t)) return nullptr;          // cut to a part of itself
        const auto& children = static_cast<const Group&>(obj).children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it)
                if (const Image* cover = coverOf(**it, t, alpha)) return cover;
        return nullptr;
    }
    if (obj.kind() != Kind::Image) return nullptr;
    const auto& img = static_cast<const Image&>(obj);
    const std::optional<PixelRect> area = drawnArea(img, parentToPixels, parentAlpha);
    const long long target = (long long)target_.width() * (long long)target_.height();
    if (!area || area->area() * 4 < target * 3) return nullptr;
    // opaque pixels drawn without blending replace whatever lay under them
    const std::string& path = img.path.empty() ? img.requestedPath : img.path;
    const TextureCache::Entry* tex = textures_ ? textures_->get(path, frameNumber_, false, img.decodeEighths) : nullptr;
    if (!tex || !tex->opaque) return nullptr;
    coverArea_ = *area;
    return &img;
}

void SdlRenderer::drawNode(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha,
                           bool forceVisible) {
    if (!obj.isVisible && !forceVisible) return;
    if (cover_) {
        if (&obj == cover_) {
            cover_ = nullptr;  // it and everything after it are drawn
        } else if (!holds(obj, *cover_)) {
            const std::optional<PixelRect> area = drawnArea(obj, parentToPixels, parentAlpha);
            if (area && intersect(*area, coverArea_) == *area) return;  // wholly hidden under it
        }
    }
    const float alpha = parentAlpha * std::clamp(obj.alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;
    const Affine t = parentToPixels * obj.localTransform();
    switch (obj.kind()) {
        case Kind::Group:
            if (static_cast<const Group&>(obj).keepsPicture()) {
                drawCachedGroup(static_cast<const CachedGroup&>(obj), t, alpha);
                break;
            }
            if (groupRenders_ == 0 && cuts(static_cast<const Group&>(obj), t)) {
                drawClipped(static_cast<const Group&>(obj), t, alpha);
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

namespace {

// The whole pixels a group's cut covers on the target.
PixelRect clipPixels(const Group& g, const Affine& t) {
    const Bounds b = t.mapBounds(g.clip);
    return PixelRect{int(snapPixel(b.xMin)), int(snapPixel(b.yMin)), int(snapPixel(b.xMax)), int(snapPixel(b.yMax))};
}

}  // namespace

bool SdlRenderer::cuts(const Group& group, const Affine& t) const {
    if (!group.clips()) return false;
    const PixelRect whole{int(target_.xMin), int(target_.yMin), int(target_.xMax), int(target_.yMax)};
    return intersect(clipPixels(group, t), whole) != whole;
}

void SdlRenderer::drawClipped(const Group& group, const Affine& t, float alpha) {
    PixelRect cut = intersect(clipPixels(group, t), PixelRect{0, 0, int(target_.xMax), int(target_.yMax)});
    if (groupClip_) cut = intersect(cut, *groupClip_);
    if (cut.empty() || (passActive_ && intersect(cut, pass_).empty())) return;
    const std::optional<PixelRect> outer = std::exchange(groupClip_, cut);
    for (const auto& c : group.children())
        if (c) drawNode(*c, t, alpha, false);
    groupClip_ = outer;
    // what follows is drawn under the cut it lay in before
    if (SDL_GetRenderTarget(renderer_) == (passActive_ ? passTarget_ : frame_)) {
        std::optional<PixelRect> restore;
        if (passActive_) restore = pass_;
        if (groupClip_) restore = restore ? intersect(*restore, *groupClip_) : *groupClip_;
        if (rasterise_) setClip(restore);
    }
}

Affine SdlRenderer::stageBase(const DisplayObject& root) const {
    // the stage is drawn through its ancestors, as any subtree would be
    return root.parent() ? viewToPixels(view_) * root.parent()->contentTransform() : viewToPixels(view_);
}

namespace {

void addPlacement(Fingerprint& f, const Affine& t, float alpha) {
    for (float v : {t.a, t.b, t.c, t.d, t.tx, t.ty, alpha}) f.add(v);
}

void addSized(Fingerprint& f, const SizedObject& o) {
    for (float v : {o.width, o.height, o.anchorX, o.anchorY, o.maskX, o.maskY, o.maskScaleX, o.maskScaleY}) f.add(v);
    f.add(o.mask.get());
}

}  // namespace

void SdlRenderer::collect(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha,
                          DamageTracker& into) {
    if (!obj.isVisible) return;
    const float alpha = parentAlpha * std::clamp(obj.alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;
    const Affine t = parentToPixels * obj.localTransform();
    const PixelRect whole{0, 0, view_.pixelWidth, view_.pixelHeight};
    Fingerprint f;
    f.add(int(obj.kind()));
    addPlacement(f, t, alpha);
    if (collectClip_)
        for (int v : {collectClip_->x0, collectClip_->y0, collectClip_->x1, collectClip_->y1}) f.add(v);
    Bounds local;
    float margin = 2;  // pixels: snapping and the rasteriser's rounding
    switch (obj.kind()) {
        case Kind::Group: {
            if (static_cast<const Group&>(obj).keepsPicture()) {
                // drawn as one picture; its texture is kept while the group stays on screen
                const Bounds px = (t * obj.contentTransform().inverse()).mapBounds(obj.contentBounds());
                PixelRect r = intersect(pixelRectAround(px, margin), whole);
                if (collectClip_) r = intersect(r, *collectClip_);
                if (r.empty()) return;
                auto it = groupCaches_.find(&obj);
                if (it != groupCaches_.end()) it->second.lastUsed = frameNumber_;
                f.add(subtreeSignature(obj));
                into.add(&obj, f.h, r);
                return;
            }
            const auto& g = static_cast<const Group&>(obj);
            if (cuts(g, t)) {
                PixelRect cut = intersect(clipPixels(g, t), whole);
                if (collectClip_) cut = intersect(cut, *collectClip_);
                if (cut.empty()) return;
                const std::optional<PixelRect> outer = std::exchange(collectClip_, cut);
                for (const auto& c : g.children())
                    if (c) collect(*c, t, alpha, into);
                collectClip_ = outer;
                return;
            }
            for (const auto& c : g.children())
                if (c) collect(*c, t, alpha, into);
            return;
        }
        case Kind::Rect:
        case Kind::RoundedRect:
        case Kind::Circle: {
            const auto& r = static_cast<const Rect&>(obj);
            addSized(f, r);
            f.addColor(r.fill);
            f.addColor(r.stroke);
            f.add(r.strokeWidth);
            if (r.kind() == Kind::RoundedRect) f.add(static_cast<const RoundedRect&>(r).radius);
            local = r.SizedObject::localBounds();
            margin += r.strokeWidth * pixelsPerUnit(t);
            break;
        }
        case Kind::Image: {
            const auto& img = static_cast<const Image&>(obj);
            addSized(f, img);
            ObjectEntry& e = objectEntry(img);
            // the texture in use (or none: the placeholder); also keeps it fresh in the cache
            const TextureCache::Entry* tex = texture(e, img);
            // the path's hash, as the lookup just left it
            f.add(textures_ ? e.texture.pathHash
                            : std::hash<std::string>{}(img.path.empty() ? img.requestedPath : img.path));
            f.add(tex ? static_cast<const void*>(tex->texture) : nullptr);
            local = imageBounds(e, img);  // a masked picture shows only inside its mask
            break;
        }
        case Kind::Text: {
            const auto& text = static_cast<const Text&>(obj);
            addSized(f, text);
            const TextStyle& st = text.style();
            f.addString(text.text());
            f.addString(st.font);
            f.add(st.bold);
            f.add(st.size);
            f.addColor(st.color);
            f.add(st.wrapWidth);
            f.add(int(st.align));
            local = text.localBounds();
            const PixelRect probe = intersect(pixelRectAround(t.mapBounds(local), 64), whole);
            if (texts_ && !probe.empty()) {
                if (const TextCache::Entry* e = texts_->get(text.text(), st, view_.scale, frameNumber_)) {
                    const Vec2 o = text.origin();
                    local.addBounds(Bounds{o.x, o.y, o.x + float(e->width) / view_.scale,
                                           o.y + float(e->height) / view_.scale});
                }
            }
            break;
        }
        case Kind::Line: {
            const auto& line = static_cast<const Line&>(obj);
            for (const Vec2& p : line.points) {
                f.add(p.x);
                f.add(p.y);
            }
            f.addColor(line.color);
            f.add(line.strokeWidth);
            local = line.localBounds();
            // mitred joins reach out further than half the width
            margin += 2 * std::max(line.strokeWidth * pixelsPerUnit(t), 1.0f);
            break;
        }
    }
    PixelRect r = intersect(pixelRectAround(t.mapBounds(local), margin), whole);
    if (collectClip_) r = intersect(r, *collectClip_);
    if (!r.empty()) into.add(&obj, f.h, r);
}

void SdlRenderer::present() {
    if (window_ && software_ && !frame_) {
        // the frame lives in the window's pixels: only the areas drawn are sent
        SDL_RenderFlush(renderer_);
        const PixelRect all{0, 0, view_.pixelWidth, view_.pixelHeight};
        const std::vector<PixelRect>& areas = showWhole_ ? std::vector<PixelRect>{all} : damageLastFrame_;
        std::vector<SDL_Rect> rects;
        for (const PixelRect& r : areas) rects.push_back(SDL_Rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
        if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
        showWhole_ = false;
        return;
    }
    if (window_) {
        // nothing drawn: the window still shows the last frame
        if (damageLastFrame_.empty() && !showWhole_) return;
        showWhole_ = false;
        if (frame_) {
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer_);
    } else {
        SDL_RenderFlush(renderer_);
    }
}

void SdlRenderer::frame(const DisplayObject& root, bool whole) {
    if (!renderer_) return;
    ++frameNumber_;
    triangles_ = 0;
    rasterise_ = true;
    target_ = Bounds{0, 0, float(view_.pixelWidth), float(view_.pixelHeight)};
    const PixelRect all{0, 0, view_.pixelWidth, view_.pixelHeight};
    const Affine base = stageBase(root);
    damage_.begin();
    collect(root, base, 1, damage_);
    damageLastFrame_ = damage_.finish(all);
    // without a kept frame texture, a window's back buffer holds nothing to build on
    if (whole || (window_ && !frame_ && !software_)) damageLastFrame_ = {all};
    // The software renderer draws each area into a scratch target and copies the area over;
    // any other renderer draws into the frame itself, clipped. The scratch covers only the
    // box around this frame's areas, drawn into through a viewport placed at the box: a
    // frame-sized one would be a second screen of pixels beside the frame.
    const bool drawnWhole = damageLastFrame_.size() == 1 && damageLastFrame_[0] == all;
    if (software_ && !drawnWhole) {
        PixelRect box = damageLastFrame_.empty() ? PixelRect{} : damageLastFrame_[0];
        for (const PixelRect& r : damageLastFrame_)
            box = PixelRect{std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1), std::max(box.y1, r.y1)};
        const int bw = std::max(box.x1 - box.x0, 1), bh = std::max(box.y1 - box.y0, 1);
        // kept while it holds the box and is not much larger than it
        if (scratch_ && (scratchWidth_ < bw || scratchHeight_ < bh ||
                         (long long)scratchWidth_ * scratchHeight_ > 2LL * bw * bh))
            dropScratch();
        if (!scratch_) {
            scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
            scratchWidth_ = scratch_ ? bw : 0;
            scratchHeight_ = scratch_ ? bh : 0;
        }
        scratchX_ = box.x0;
        scratchY_ = box.y0;
    } else if (software_ && drawnWhole) {
        dropScratch();
    }
    passTarget_ = software_ ? scratch_ : frame_;
    if (software_ && !scratch_) damageLastFrame_ = {all};  // no scratch target: drawn whole
    SDL_SetRenderTarget(renderer_, frame_);  // nullptr: the surface or window itself
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (damageLastFrame_.size() == 1 && damageLastFrame_[0] == all) {
        SDL_RenderClear(renderer_);
        cover_ = coverOf(root, base, 1);
        drawNode(root, base, 1, false);
        cover_ = nullptr;
    } else {
        for (const PixelRect& r : damageLastFrame_) {
            const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            restoreTarget(passTarget_, true);
            SDL_RenderSetClipRect(renderer_, &clip);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &clip);  // a clear would ignore the clip
            pass_ = r;
            passBounds_ = Bounds{float(r.x0), float(r.y0), float(r.x1), float(r.y1)};
            passActive_ = true;
            drawNode(root, base, 1, false);
            passActive_ = false;
            SDL_SetRenderTarget(renderer_, passTarget_);
            SDL_RenderSetClipRect(renderer_, nullptr);
            if (passTarget_ != frame_) {
                SDL_SetRenderTarget(renderer_, frame_);
                SDL_SetTextureBlendMode(passTarget_, SDL_BLENDMODE_NONE);
                const SDL_Rect from{clip.x - scratchX_, clip.y - scratchY_, clip.w, clip.h};
                SDL_RenderCopy(renderer_, passTarget_, &from, &clip);
            }
        }
    }
    trianglesLastFrame_ = triangles_;
    present();
    if (textures_) textures_->trim(frameNumber_);
    if (texts_) texts_->trim(frameNumber_);
    trimGroupCaches();
    trimBandCaches();
    trimObjectEntries();
}

void SdlRenderer::draw(const DisplayObject& root) { frame(root, true); }

void SdlRenderer::drawChanges(const DisplayObject& root) { frame(root, false); }

long long SdlRenderer::buildOnly(const DisplayObject& root) {
    ++frameNumber_;
    triangles_ = 0;
    rasterise_ = false;
    target_ = Bounds{0, 0, float(view_.pixelWidth), float(view_.pixelHeight)};
    const Affine base = stageBase(root);
    // what a frame spends before rasterising: the records of what changed, then the vertices
    scratchDamage_.begin();
    collect(root, base, 1, scratchDamage_);
    scratchDamage_.finish(PixelRect{0, 0, view_.pixelWidth, view_.pixelHeight});
    drawNode(root, base, 1, false);
    rasterise_ = true;
    return triangles_;
}

namespace {

// The file is closed here, not by the encoder: the last buffered bytes reach the disk
// only on close, and on a full disk that is where the write fails. A file that did not
// get all its bytes is a failure, never a picture cut short that reads as saved.
bool writeSurface(SDL_Surface* s, const std::string& path, bool jpeg) {
    SDL_RWops* out = SDL_RWFromFile(path.c_str(), "wb");
    if (!out) return false;
    const bool encoded = (jpeg ? IMG_SaveJPG_RW(s, out, 0, 90) : IMG_SavePNG_RW(s, out, 0)) == 0;
    const bool closed = SDL_RWclose(out) == 0;
    return encoded && closed;
}

bool saveSurface(SDL_Surface* s, const std::string& path) {
    return writeSurface(s, path, endsWith(path, ".jpg") || endsWith(path, ".jpeg"));
}

}  // namespace

bool SdlRenderer::screenshot(const std::string& pngPath) {
    if (!renderer_) return false;
    if (surface_) {
        SDL_RenderFlush(renderer_);
        return writeSurface(surface_, pngPath, false);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, view_.pixelWidth, view_.pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, frame_);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    const bool ok = read && writeSurface(s, pngPath, false);
    SDL_FreeSurface(s);
    return ok;
}

bool SdlRenderer::capture(const DisplayObject& object, const std::string& path) {
    return capture(object, path, object.contentBounds());
}

bool SdlRenderer::capture(const DisplayObject& object, const std::string& path, const Bounds& area,
                          int quarterTurns, float pixelsPerUnit) {
    if (!renderer_) return false;
    const Bounds b = area;
    if (b.empty() || !std::isfinite(b.xMin) || !std::isfinite(b.yMin) || !std::isfinite(b.xMax) ||
        !std::isfinite(b.yMax))
        return false;
    const float s = pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : view_.scale;
    const int areaW = std::max(1, int(std::ceil(b.width() * s - 1e-3f)));
    const int areaH = std::max(1, int(std::ceil(b.height() * s - 1e-3f)));
    if (areaW > 16384 || areaH > 16384) return false;
    const int turns = ((quarterTurns % 4) + 4) % 4;
    const int w = turns % 2 ? areaH : areaW, h = turns % 2 ? areaW : areaH;
    // the area's pixels turned clockwise inside the image: whole pixels go to whole pixels
    Affine turn;
    if (turns == 1) turn = Affine{0, 1, -1, 0, float(areaH), 0};
    else if (turns == 2) turn = Affine{-1, 0, 0, -1, float(areaW), float(areaH)};
    else if (turns == 3) turn = Affine{0, -1, 1, 0, 0, float(areaW)};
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
    Affine base = turn * Affine::translate(-b.xMin * s, -b.yMin * s) * Affine::scale(s, s);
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
