// The renderer's frame and targets: making the renderer for a window or an offscreen
// surface, what each frame collects and draws of the damaged areas, showing it, and reading
// pixels back (screenshots and captures).
#include "engine/render/sdl-renderer.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/render/cached-group.hpp"
#include "engine/render/fingerprint.hpp"
#include "engine/render/fonts.hpp"
#include "engine/render/text-cache.hpp"
#include "engine/render/texture-cache.hpp"

namespace engine {

namespace {

Affine viewToPixels(const ViewTransform& v) {
    return Affine::translate(v.offsetX, v.offsetY) * Affine::scale(v.scale, v.scale);
}

bool endsWith(std::string s, const char* suffix) {
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    const std::string suf(suffix);
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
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
    if (bandBox_) SDL_DestroyTexture(bandBox_);
    scaledCaches_.clear();
    movedCopies_.clear();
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
    forgetKept();  // what it kept points into the caches
    texts_.reset();
    textures_.reset();
    objects_.clear();  // their textures were the old cache's
    textures_ = std::make_unique<TextureCache>(renderer_);
    texts_ = std::make_unique<TextCache>(renderer_, fonts_);
}

bool SdlRenderer::makeOffscreenTarget(int w, int h) {
    forgetKept();
    groupCaches_.clear();
    movedCopies_.clear();
    bandCaches_.clear();
    if (bandBox_) SDL_DestroyTexture(bandBox_);
    bandBox_ = nullptr;
    bandBoxWidth_ = bandBoxHeight_ = 0;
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
    // drawn at the screen's own pixels where the desktop scales windows
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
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

PixelRect SdlRenderer::collect(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha,
                               DamageTracker& into) {
    const float alpha = parentAlpha * std::clamp(obj.alpha, 0.0f, 1.0f);
    if (!obj.isVisible || alpha <= 0) {
        if (keeping_ && obj.kind() == Kind::Group) passValues(static_cast<const Group&>(obj));
        return {};
    }
    const Affine t = parentToPixels * obj.localTransform();
    if (obj.kind() == Kind::Group && !static_cast<const Group&>(obj).keepsPicture())
        return collectGroup(static_cast<const Group&>(obj), t, alpha, into);
    const PixelRect whole{0, 0, view_.pixelWidth, view_.pixelHeight};
    Fingerprint f;
    f.add(int(obj.kind()));
    addPlacement(f, t, alpha);
    if (collectClip_)
        for (int v : {collectClip_->x0, collectClip_->y0, collectClip_->x1, collectClip_->y1}) f.add(v);
    Bounds local;
    float margin = 2;  // pixels: snapping and the rasteriser's rounding
    ObjectEntry* image = nullptr;
    switch (obj.kind()) {
        case Kind::Group: {
            if (static_cast<const Group&>(obj).keepsPicture()) {
                // drawn as one picture; its texture is kept while the group stays on screen
                // its subtree is its own record's: passed over with the values
                if (keeping_) passValues(static_cast<const Group&>(obj));
                const Bounds px = (t * obj.contentTransform().inverse()).mapBounds(obj.contentBounds());
                PixelRect r = intersect(pixelRectAround(px, margin), whole);
                if (collectClip_) r = intersect(r, *collectClip_);
                if (r.empty()) return {};
                auto it = groupCaches_.find(&obj);
                if (it != groupCaches_.end()) it->second.lastUsed = frameNumber_;
                touched(Touch::CachedGroup, &obj);
                f.add(subtreeSignature(obj));
                into.add(&obj, f.h, r);
                if (keepReach_ || keeping_) reachOf(static_cast<const Group&>(obj), r);
                return r;
            }
            return {};  // collectGroup's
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
            touched(Touch::Object, &e);
            image = &e;
            if (img.mask && img.mask->band && textures_) {
                // An outline is shown through bands kept at the scales it is drawn at: its
                // file's texture is looked up when a band is made, not each frame, so that it
                // can go while they hold its pixels.
                const std::string& path = img.path.empty() ? img.requestedPath : img.path;
                if (e.texture.path != path) {
                    e.texture.path = path;
                    e.texture.pathHash = std::hash<std::string>{}(path);
                    e.texture.entry = nullptr;  // the next lookup goes through the cache
                }
                f.add(e.texture.pathHash);
            } else if (const ScaledCache* kept = keptScaledCopy(e, img, t, alpha)) {
                // shown from its copy at this size, which stays while the image is on screen
                // (keepShownCopies); the file's texture is not looked up, so that the cache can
                // let it go
                f.add(e.texture.pathHash);
                f.add(kept->source);  // as the lookup left it while the copy was made
            } else {
                // the texture in use (or none: the placeholder); also keeps it fresh in the cache
                const TextureCache::Entry* tex = texture(e, img);
                if (tex) touched(Touch::Texture, tex);
                else ++missingPictures_;
                // the path's hash, as the lookup just left it
                f.add(textures_ ? e.texture.pathHash
                                : std::hash<std::string>{}(img.path.empty() ? img.requestedPath : img.path));
                f.add(tex ? static_cast<const void*>(tex->texture) : nullptr);
            }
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
                const TextCache::Entry* e = texts_->get(text.text(), st, view_.scale, frameNumber_);
                if (e) {
                    touched(Touch::Text, e);
                    const Vec2 o = text.origin();
                    local.addBounds(Bounds{o.x, o.y, o.x + float(e->width) / view_.scale,
                                           o.y + float(e->height) / view_.scale});
                }
                // a text that shows another string now (a clock's next second) lets go of
                // the block of the one before, unless another text shows it too
                ObjectEntry& kept = objectEntry(text);
                touched(Touch::Object, &kept);
                if (kept.textBlock != e) {
                    if (kept.textBlock) texts_->replaced(static_cast<const TextCache::Entry*>(kept.textBlock));
                    kept.textBlock = e;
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
    if (r.empty()) return {};
    if (image) {
        image->shownAt = frameNumber_;
        touched(Touch::Shown, image);
    }
    into.add(&obj, f.h, r);
    return r;
}

PixelRect SdlRenderer::collectGroup(const Group& g, const Affine& t, float alpha, DamageTracker& into) {
    PixelRect reach;
    const std::size_t at = valuesAt_;
    if (keeping_ && takeOver(g, t, alpha, into, reach)) return reach;
    if (keeping_) ++valuesAt_;  // its children's values follow
    const std::size_t records = into.added(), touches = touches_.size(), reaches = reaches_.size();
    const CacheCounts changes = keeping_ ? cacheChanges() : CacheCounts{};
    const std::optional<PixelRect> outer = collectClip_;
    bool reached = true;
    if (cuts(g, t)) {
        const PixelRect whole{0, 0, view_.pixelWidth, view_.pixelHeight};
        PixelRect cut = intersect(clipPixels(g, t), whole);
        if (collectClip_) cut = intersect(cut, *collectClip_);
        if (cut.empty()) {
            reached = false;  // nothing of it shows: no reach either
        } else {
            collectClip_ = cut;
            for (const auto& c : g.children())
                if (c) reach = unite(reach, collect(*c, t, alpha, into));
            collectClip_ = outer;
        }
    } else {
        for (const auto& c : g.children())
            if (c) reach = unite(reach, collect(*c, t, alpha, into));
    }
    if (reached && (keepReach_ || keeping_)) reachOf(g, reach);
    if (keeping_) {
        valuesAt_ = values_[at].end;
        keepSubtree(g, at, t, alpha, outer, records, touches, reaches, changes, reach, into);
    }
    return reach;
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

SDL_Surface* SdlRenderer::framePixels() const {
    SDL_Surface* s = surface_ ? surface_ : (window_ && software_ ? SDL_GetWindowSurface(window_) : nullptr);
    // 32-bit pixels with red, green and blue where the scratch has them; a window's unused
    // top byte takes the scratch's alpha, which nothing shows
    if (!s || !s->format || s->format->BytesPerPixel != 4 || s->format->Rmask != 0x00FF0000u ||
        s->format->Gmask != 0x0000FF00u || s->format->Bmask != 0x000000FFu || SDL_MUSTLOCK(s))
        return nullptr;
    return s;
}

void SdlRenderer::showScratch(const SDL_Rect& from, const SDL_Rect& to) {
    // Read straight into the frame's pixels: a plain copy of each row. A copy through the
    // renderer would convert every pixel to the window's format, which differs from the
    // scratch's only in the byte the window never shows.
    if (SDL_Surface* s = framePixels(); s && to.x >= 0 && to.y >= 0 && to.x + to.w <= s->w && to.y + to.h <= s->h) {
        SDL_SetRenderTarget(renderer_, scratch_);  // its own coordinates: no viewport
        auto* at = static_cast<unsigned char*>(s->pixels) + (std::ptrdiff_t)to.y * s->pitch + (std::ptrdiff_t)to.x * 4;
        if (SDL_RenderReadPixels(renderer_, &from, SDL_PIXELFORMAT_ARGB8888, at, s->pitch) == 0) {
            SDL_SetRenderTarget(renderer_, frame_);
            return;
        }
    }
    SDL_SetRenderTarget(renderer_, frame_);
    SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, scratch_, &from, &to);
}

void SdlRenderer::frame(const DisplayObject& root, bool whole) {
    if (!renderer_) return;
    ++frameNumber_;
    triangles_ = 0;
    pixels_ = 0;
    rasterise_ = true;
    target_ = Bounds{0, 0, float(view_.pixelWidth), float(view_.pixelHeight)};
    const PixelRect all{0, 0, view_.pixelWidth, view_.pixelHeight};
    const Affine base = stageBase(root);
    damage_.begin();
    reach_.begin();
    // only a frame drawn area by area asks where its groups reach
    keepReach_ = !whole && damage_.knowsLastFrame() && !(window_ && !frame_ && !software_);
    beginKeeping(root, damage_);
    collect(root, base, 1, damage_);
    endKeeping();
    keepReach_ = false;
    damageLastFrame_ = damage_.finish(all);
    // without a kept frame texture, a window's back buffer holds nothing to build on
    if (whole || (window_ && !frame_ && !software_)) damageLastFrame_ = {all};
    // The software renderer draws each area into a scratch target and copies the area over;
    // any other renderer draws into the frame itself, clipped. The areas are drawn one after
    // the other, each through a viewport placed at its corner, so the scratch only has to
    // hold the largest of them: a frame-sized one would be a second screen of pixels beside
    // the frame, and so would the box round a piece dropped on the board and the tray it
    // left, at either side of the screen.
    const bool drawnWhole = damageLastFrame_.size() == 1 && damageLastFrame_[0] == all;
    if (software_ && !drawnWhole) {
        int bw = 1, bh = 1;
        for (const PixelRect& r : damageLastFrame_) {
            bw = std::max(bw, r.x1 - r.x0);
            bh = std::max(bh, r.y1 - r.y0);
        }
        // kept while it holds every area and is not much larger than they need
        if (scratch_ && (scratchWidth_ < bw || scratchHeight_ < bh ||
                         (long long)scratchWidth_ * scratchHeight_ > 2LL * bw * bh))
            dropScratch();
        if (!scratch_) {
            scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
            scratchWidth_ = scratch_ ? bw : 0;
            scratchHeight_ = scratch_ ? bh : 0;
        }
    } else if (software_ && drawnWhole) {
        dropScratch();
    }
    passTarget_ = software_ ? scratch_ : frame_;
    if (software_ && !scratch_) damageLastFrame_ = {all};  // no scratch target: drawn whole
    SDL_SetRenderTarget(renderer_, frame_);  // nullptr: the surface or window itself
    // SDL keeps the frame's clip while another target is drawn into and gives it back after:
    // a frame starts without one, whatever the last frame's areas left
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (damageLastFrame_.size() == 1 && damageLastFrame_[0] == all) {
        SDL_RenderClear(renderer_);
        pixels_ += (long long)view_.pixelWidth * view_.pixelHeight;
        cover_ = coverOf(root, base, 1);
        drawNode(root, base, 1, false);
        cover_ = nullptr;
    } else {
        // the opaque pictures that cover parts of the areas: what they replace is not drawn
        occluders_.clear();
        if (software_ && !damageLastFrame_.empty()) {
            PixelRect box = damageLastFrame_[0];
            for (const PixelRect& r : damageLastFrame_) box = unite(box, r);
            findOccluders(root, base, 1, std::nullopt, box);
        }
        for (const PixelRect& r : damageLastFrame_) {
            const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            scratchX_ = r.x0;  // the scratch's corner lies on this area's
            scratchY_ = r.y0;
            pass_ = r;
            passBounds_ = Bounds{float(r.x0), float(r.y0), float(r.x1), float(r.y1)};
            for (bool leaveHidden : {true, false}) {
                restoreTarget(passTarget_, true);
                SDL_RenderSetClipRect(renderer_, &clip);
                passActive_ = true;
                if (leaveHidden) beginHiding(r);
                // the area is cleared to black before the first thing drawn into it, unless
                // that is a copy that replaces all of it (the background's picture, mostly)
                passCleared_ = false;
                drawNode(root, base, 1, false);
                clearPass(nullptr);
                passActive_ = false;
                // a picture not drawn as foreseen left a hole: the area is drawn again whole
                if (!leaveHidden || endHiding()) break;
            }
            SDL_SetRenderTarget(renderer_, passTarget_);
            SDL_RenderSetClipRect(renderer_, nullptr);
            if (passTarget_ != frame_) {
                const SDL_Rect from{clip.x - scratchX_, clip.y - scratchY_, clip.w, clip.h};
                showScratch(from, clip);
                SDL_RenderSetClipRect(renderer_, nullptr);  // the frame's own, given back by SDL
                pixels_ += (long long)clip.w * clip.h;
            }
        }
    }
    trianglesLastFrame_ = triangles_;
    pixelsLastFrame_ = pixels_;
    present();
    if (textures_) {
        textures_->trim(frameNumber_, std::exchange(leftScenes_, false));
        if (std::exchange(offDisplay_, false)) releaseHidden(root);
    }
    if (texts_) texts_->trim(frameNumber_);
    trimGroupCaches();
    keepShownCopies();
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
    reach_.begin();  // drawn whole: no reach is asked for
    collect(root, base, 1, scratchDamage_);
    scratchDamage_.finish(PixelRect{0, 0, view_.pixelWidth, view_.pixelHeight});
    drawNode(root, base, 1, false);
    rasterise_ = true;
    return triangles_;
}

namespace {

// A 32-bit ARGB picture written as an RGBA PNG straight from its rows, which libpng reads
// in their own byte order: the encoder of SDL_image first converts the whole picture into a
// copy of its own (8 MB for a frame of 1920x1080). False when the file cannot be written
// whole; the caller does not try again.
bool writePngRows(SDL_Surface* s, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(s->w), png_uint_32(s->h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // ARGB8888 lies in memory as B, G, R, A on a little-endian machine, A, R, G, B otherwise
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) png_set_bgr(png);
    else png_set_swap_alpha(png);
    const bool locked = !SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0;
    if (locked) {
        for (int y = 0; y < s->h; ++y)
            png_write_row(png, static_cast<png_const_bytep>(s->pixels) + std::size_t(y) * std::size_t(s->pitch));
        png_write_end(png, info);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    }
    png_destroy_write_struct(&png, &info);
    const bool written = locked && std::fflush(f) == 0 && !std::ferror(f);
    return std::fclose(f) == 0 && written;
}

// The file is closed here, not by the encoder: the last buffered bytes reach the disk
// only on close, and on a full disk that is where the write fails. A file that did not
// get all its bytes is a failure, never a picture cut short that reads as saved.
bool writeSurface(SDL_Surface* s, const std::string& path, bool jpeg) {
    if (!jpeg && s->format->format == SDL_PIXELFORMAT_ARGB8888) return writePngRows(s, path);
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