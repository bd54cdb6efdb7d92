#include "engine/render/cached-group.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/render/fingerprint.hpp"
#include "engine/render/pixel-cache.hpp"
#include "engine/render/sdl-renderer.hpp"

namespace engine {

namespace {

void sign(const DisplayObject& o, Fingerprint& f) {
    f.add(&o);
    f.add(o.x);
    f.add(o.y);
    f.add(o.rotation);
    f.add(o.xScale);
    f.add(o.yScale);
    f.add(o.alpha);
    f.add(o.isVisible);
    f.add(o.anchorX);
    f.add(o.anchorY);
    f.add(o.mask.get());
    f.add(o.maskX);
    f.add(o.maskY);
    f.add(o.maskScaleX);
    f.add(o.maskScaleY);
    if (auto* s = dynamic_cast<const SizedObject*>(&o)) {
        f.add(s->width);
        f.add(s->height);
    }
    if (o.kind() == Kind::Image) f.add(std::hash<std::string>{}(static_cast<const Image&>(o).path));
    if (o.kind() == Kind::Group) {
        const auto& kids = static_cast<const Group&>(o).children();
        f.add(kids.size());
        for (const auto& c : kids)
            if (c) sign(*c, f);
    }
}

}  // namespace

std::uint64_t subtreeSignature(const DisplayObject& root) {
    Fingerprint f;
    sign(root, f);
    return f.h;
}

SdlRenderer::GroupCache::~GroupCache() {
    if (texture) SDL_DestroyTexture(texture);
}

void SdlRenderer::drawCachedGroup(const CachedGroup& group, const Affine& t, float alpha) {
    // the subtree's pixels on the target, widened to whole pixels so the texture maps 1:1
    const Bounds content = group.contentBounds();
    if (content.empty()) return;
    const Affine contentToPixels = t * group.contentTransform().inverse();
    Bounds px = contentToPixels.mapBounds(content);
    px.xMin = std::max(std::floor(px.xMin) - 1, target_.xMin);
    px.yMin = std::max(std::floor(px.yMin) - 1, target_.yMin);
    px.xMax = std::min(std::ceil(px.xMax) + 1, target_.xMax);
    px.yMax = std::min(std::ceil(px.yMax) + 1, target_.yMax);
    if (px.empty() || px.width() < 1 || px.height() < 1) return;
    const int w = int(px.width()), h = int(px.height());

    Fingerprint f;
    f.add(subtreeSignature(group));
    for (float v : {t.a, t.b, t.c, t.d, t.tx, t.ty, px.xMin, px.yMin}) f.add(v);
    f.add(w);
    f.add(h);

    GroupCache& cache = groupCaches_[&group];
    cache.owner = group.weak_from_this();
    cache.lastUsed = frameNumber_;
    if (!rasterise_) {
        // measuring the engine's own cost: only what a frame with a valid cache builds
        mesh_.clear();
        appendQuad(mesh_, Affine{}, px, SDL_Color{255, 255, 255, 255}, true, Bounds{0, 0, 1, 1});
        triangles_ += mesh_.triangles();
        mesh_.clear();
        return;
    }
    if (!cache.texture || cache.signature != f.h || cache.width != w || cache.height != h) {
        // The group's pictures are made textures first, each letting its decoded pixels go,
        // before the group's own target is made: not all three at once.
        ++groupRenders_;
        texturesOf(group);
        --groupRenders_;
        if (!cache.texture || cache.width != w || cache.height != h) {
            if (cache.texture) SDL_DestroyTexture(cache.texture);
            cache.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            cache.width = w;
            cache.height = h;
        }
        if (!cache.texture) {  // no target textures: draw the subtree as any group
            for (const auto& c : group.children())
                if (c) drawNode(*c, t, alpha, false);
            return;
        }
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        const Bounds savedTarget = target_;
        SDL_SetRenderTarget(renderer_, cache.texture);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        target_ = Bounds{0, 0, float(w), float(h)};
        pixels_ += (long long)w * h;
        // a whole-pixel shift: every vertex snaps to the pixel it would snap to on the target
        const Affine shifted = Affine::translate(-px.xMin, -px.yMin) * t;
        // the group's own picture is drawn whole, whatever covers it on the frame
        const Image* cover = std::exchange(cover_, nullptr);
        ++groupRenders_;
        for (const auto& c : group.children())
            if (c) drawNode(*c, shifted, 1, false);
        --groupRenders_;
        cover_ = cover;
        // what the texture holds, read once per render: most of it is opaque (placed
        // pieces) or clear, and only the rest needs blending each frame
        std::optional<PixelTiles> tiles = targetTiles(renderer_, w, h, true);
        cache.tiled = tiles.has_value();
        if (tiles) {
            cache.opaqueTiles = std::move(tiles->opaque);
            cache.blendedTiles = std::move(tiles->blended);
        }
        restoreTarget(previous);
        target_ = savedTarget;
        cache.signature = f.h;
        ++const_cast<CachedGroup&>(group).cacheRenders;
        // the group holds its pictures' pixels now: those drawn nowhere else go before the
        // rest of the frame makes its own
        if (textures_) textures_->releaseBaked();
    }
    // drawing into its texture dropped the clip of the area being drawn: copies keep to it
    if (passActive_ && SDL_GetRenderTarget(renderer_) == passTarget_ && !SDL_RenderIsClipEnabled(renderer_)) {
        const SDL_Rect clip{pass_.x0, pass_.y0, pass_.x1 - pass_.x0, pass_.y1 - pass_.y0};
        SDL_RenderSetClipRect(renderer_, &clip);
    }
    const int a = int(std::lround(255 * std::clamp(alpha, 0.0f, 1.0f)));
    if (cache.tiled && a == 255) {
        clipNext(nullptr, nullptr);
        const int x0 = int(px.xMin), y0 = int(px.yMin);
        auto copy = [&](const std::vector<SDL_Rect>& tiles, SDL_BlendMode mode) {
            SDL_SetTextureBlendMode(cache.texture, mode);
            for (const SDL_Rect& tile : tiles) {
                const SDL_Rect dst{x0 + tile.x, y0 + tile.y, tile.w, tile.h};
                copyPixels(cache.texture, &tile, &dst);
            }
            triangles_ += 2 * (long long)tiles.size();
        };
        SDL_SetTextureAlphaMod(cache.texture, 255);
        copy(cache.opaqueTiles, SDL_BLENDMODE_NONE);
        copy(cache.blendedTiles, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_SetTextureAlphaMod(cache.texture, Uint8(a));
    mesh_.clear();
    appendQuad(mesh_, Affine{}, px, SDL_Color{255, 255, 255, 255}, true, Bounds{0, 0, 1, 1});
    submit(cache.texture, true);
}

void SdlRenderer::texturesOf(const DisplayObject& o) {
    if (!o.isVisible || o.alpha <= 0) return;
    if (o.kind() == Kind::Image) {
        const auto& img = static_cast<const Image&>(o);
        texture(objectEntry(img), img);
    } else if (o.kind() == Kind::Group) {
        for (const auto& c : static_cast<const Group&>(o).children())
            if (c) texturesOf(*c);
    }
}

void SdlRenderer::trimGroupCaches() {
    for (auto it = groupCaches_.begin(); it != groupCaches_.end();) {
        if (it->second.owner.expired() || it->second.lastUsed + 2 < frameNumber_) it = groupCaches_.erase(it);
        else ++it;
    }
}

}  // namespace engine
