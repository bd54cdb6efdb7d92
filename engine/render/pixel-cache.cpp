#include "engine/render/pixel-cache.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "engine/render/sdl-renderer.hpp"
#include "engine/render/software-triangles.hpp"

namespace engine {

namespace {

constexpr int kStripRows = 8;    // pixel rows a tile spans at most
constexpr int kGapColumns = 4;   // clear columns a blended tile may bridge rather than split
constexpr int kMinOpaque = 8;    // opaque columns worth a copy of their own
// frames a band stays cached once no image on screen is shown through it (each frame keeps
// those of the outlines it collects, drawn or not)
constexpr long long kKeepFrames = 30;
constexpr int kScaledMinPixels = 256 * 256;  // smaller images are stretched as they are drawn,
constexpr int kScaledMinOnTarget = 64 * 64;    // unless this large and wholly on the target

// The tiles of one strip of rows: `strip` holds rows y0 .. y1 - 1, packed.
void addStripTiles(const Uint32* strip, int w, int y0, int y1, bool separateOpaque, std::vector<char>& kind,
                   PixelTiles& out) {
    auto alpha = [&](int x, int y) { return strip[std::size_t(y - y0) * std::size_t(w) + std::size_t(x)] >> 24; };
    enum : char { kClear, kPartial, kOpaque };
    kind.resize(static_cast<std::size_t>(w));  // every column is set below
    for (int x = 0; x < w; ++x) {
        bool any = false, all = true;
        for (int y = y0; y < y1; ++y) {
            const Uint32 a = alpha(x, y);
            any = any || a > 0;
            all = all && a == 255;
        }
        kind[std::size_t(x)] = !any ? kClear : (all && separateOpaque ? kOpaque : kPartial);
    }
    // short opaque runs are blended with what lies beside them
    for (int x = 0; x < w;) {
        int end = x;
        while (end < w && kind[std::size_t(end)] == kOpaque) ++end;
        if (end - x < kMinOpaque)
            for (int k = x; k < end; ++k) kind[std::size_t(k)] = kPartial;
        x = end > x ? end : x + 1;
    }
    for (int x = 0; x < w;) {
        const char k = kind[std::size_t(x)];
        if (k == kClear) {
            ++x;
            continue;
        }
        int last = x, end = x + 1;
        if (k == kOpaque) {
            while (end < w && kind[std::size_t(end)] == kOpaque) ++end;
            last = end - 1;
            out.opaque.push_back(SDL_Rect{x, y0, end - x, y1 - y0});
            x = end;
            continue;
        }
        while (end < w && kind[std::size_t(end)] != kOpaque && end - last <= kGapColumns) {
            if (kind[std::size_t(end)] != kClear) last = end;
            ++end;
        }
        int top = y1, bottom = y0;
        for (int y = y0; y < y1; ++y)
            for (int c = x; c <= last; ++c)
                if (alpha(c, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                    break;
                }
        out.blended.push_back(SDL_Rect{x, top, last + 1 - x, bottom - top});
        x = last + 1;
    }
}

// Tiles of the same columns that meet from one strip to the next become one: an opaque
// picture is then copied by one copy instead of one per strip.
void joinStrips(std::vector<SDL_Rect>& tiles) {
    std::vector<SDL_Rect> joined;
    std::map<std::pair<int, int>, std::size_t> open;  // columns -> the tile reaching furthest down
    for (const SDL_Rect& t : tiles) {
        const auto it = open.find({t.x, t.w});
        if (it != open.end() && joined[it->second].y + joined[it->second].h == t.y) {
            joined[it->second].h += t.h;
            continue;
        }
        open[{t.x, t.w}] = joined.size();
        joined.push_back(t);
    }
    tiles = std::move(joined);
}

}  // namespace

std::optional<PixelTiles> targetTiles(SDL_Renderer* renderer, int w, int h, bool separateOpaque) {
    PixelTiles out;
    if (w <= 0 || h <= 0) return out;
    // a strip at a time: a whole-screen target read at once would be another 4 MB
    std::vector<Uint32> strip(std::size_t(w) * kStripRows);
    std::vector<char> kind;
    for (int y0 = 0; y0 < h; y0 += kStripRows) {
        const int y1 = std::min(h, y0 + kStripRows);
        const SDL_Rect rows{0, y0, w, y1 - y0};
        if (SDL_RenderReadPixels(renderer, &rows, SDL_PIXELFORMAT_ARGB8888, strip.data(), w * 4) != 0)
            return std::nullopt;
        addStripTiles(strip.data(), w, y0, y1, separateOpaque, kind, out);
    }
    joinStrips(out.opaque);
    joinStrips(out.blended);
    return out;
}

PixelTiles pixelTiles(const Uint32* pixels, int w, int h, bool separateOpaque) {
    PixelTiles out;
    std::vector<char> kind;
    for (int y0 = 0; y0 < h; y0 += kStripRows)
        addStripTiles(pixels + std::size_t(y0) * std::size_t(w), w, y0, std::min(h, y0 + kStripRows), separateOpaque,
                      kind, out);
    joinStrips(out.opaque);
    joinStrips(out.blended);
    return out;
}

PackedTiles packTiles(const std::vector<SDL_Rect>& tiles, int width) {
    PackedTiles out;
    out.at.resize(tiles.size());
    std::vector<std::size_t> order(tiles.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return tiles[a].h != tiles[b].h ? tiles[a].h > tiles[b].h : tiles[a].w > tiles[b].w;
    });
    int x = 0, y = 0, row = 0;
    for (std::size_t i : order) {
        const SDL_Rect& t = tiles[i];
        if (x > 0 && x + t.w > width) {
            y += row;
            x = 0;
            row = 0;
        }
        out.at[i] = SDL_Point{x, y};
        x += t.w;
        row = std::max(row, t.h);
    }
    out.height = y + row;
    return out;
}

void appendBand(Mesh& mesh, const Affine& t, const Bounds& rect, const Mask& band, Vec2 centre, float scaleX,
                float scaleY, SDL_Color color, int texelsX, int texelsY) {
    if (rect.empty() || band.triangles.empty()) return;
    for (int idx : band.triangles)
        if (idx < 0 || std::size_t(idx) >= band.outline.size()) return;
    const float invW = 1 / rect.width(), invH = 1 / rect.height();
    if (texelsX <= 0 || texelsY <= 0) {
        const int base = int(mesh.vertices.size());
        for (Vec2 p : band.outline) {
            const Vec2 local{centre.x + p.x * scaleX, centre.y + p.y * scaleY};
            const Vec2 at = t.apply(local);
            SDL_Vertex out;
            out.position = {at.x, at.y};
            out.color = color;
            // SDL refuses a whole draw call with any texture coordinate outside 0..1
            out.tex_coord = {std::clamp((local.x - rect.xMin) * invW, 0.0f, 1.0f),
                             std::clamp((local.y - rect.yMin) * invH, 0.0f, 1.0f)};
            mesh.vertices.push_back(out);
        }
        for (int idx : band.triangles) mesh.indices.push_back(base + idx);
        return;
    }
    // With the texture's size every point moves onto a texel corner, and each triangle gets
    // points of its own: the software renderer takes a vertex's texel as a whole number and
    // then takes one off those at a triangle's far side, which a whole picture's quad hardly
    // notices but a thin band would show as a texel's jitter along its length.
    std::vector<Vec2> at(band.outline.size());
    std::vector<int> tx(band.outline.size()), ty(band.outline.size());
    for (std::size_t i = 0; i < band.outline.size(); ++i) {
        const Vec2 p = band.outline[i];
        const float u = std::clamp((centre.x + p.x * scaleX - rect.xMin) * invW, 0.0f, 1.0f);
        const float v = std::clamp((centre.y + p.y * scaleY - rect.yMin) * invH, 0.0f, 1.0f);
        tx[i] = int(std::lround(u * float(texelsX)));
        ty[i] = int(std::lround(v * float(texelsY)));
        at[i] = t.apply({rect.xMin + float(tx[i]) / float(texelsX) * rect.width(),
                         rect.yMin + float(ty[i]) / float(texelsY) * rect.height()});
    }
    for (std::size_t k = 0; k + 2 < band.triangles.size(); k += 3) {
        const std::size_t c[3] = {std::size_t(band.triangles[k]), std::size_t(band.triangles[k + 1]),
                                  std::size_t(band.triangles[k + 2])};
        const int maxX = std::max({tx[c[0]], tx[c[1]], tx[c[2]]}), minX = std::min({tx[c[0]], tx[c[1]], tx[c[2]]});
        const int maxY = std::max({ty[c[0]], ty[c[1]], ty[c[2]]}), minY = std::min({ty[c[0]], ty[c[1]], ty[c[2]]});
        for (std::size_t i : c) {
            const int sx = tx[i] + (tx[i] == maxX && maxX > minX ? 1 : 0);
            const int sy = ty[i] + (ty[i] == maxY && maxY > minY ? 1 : 0);
            SDL_Vertex out;
            out.position = {at[i].x, at[i].y};
            out.color = color;
            // a quarter past the texel's corner, so cutting it off lands on the texel; never
            // outside 0..1, or SDL refuses the whole draw call
            out.tex_coord = {std::min((float(sx) + 0.25f) / float(texelsX), 1.0f),
                             std::min((float(sy) + 0.25f) / float(texelsY), 1.0f)};
            mesh.indices.push_back(int(mesh.vertices.size()));
            mesh.vertices.push_back(out);
        }
    }
}

SdlRenderer::BandCache::~BandCache() {
    if (texture) SDL_DestroyTexture(texture);
}

bool SdlRenderer::drawBandCached(ObjectEntry& e, const Image& img, SDL_Texture* texture, const Affine& t,
                                 float alpha) {
    if (!img.mask || !img.mask->band || !(t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0)) return false;
    const int a = int(std::lround(255 * std::clamp(alpha, 0.0f, 1.0f)));
    if (a <= 0) return true;
    const Bounds rect = img.SizedObject::localBounds();
    const Vec2 org = img.origin();
    const Vec2 centre{org.x + img.width / 2 + img.maskX, org.y + img.height / 2 + img.maskY};
    BandKey& key = bandKey_;
    key.path.assign(img.path.empty() ? img.requestedPath : img.path);
    key.mask = img.mask.get();
    key.scaleX = t.a;
    key.scaleY = t.d;
    key.rect[0] = rect.xMin, key.rect[1] = rect.yMin, key.rect[2] = rect.xMax, key.rect[3] = rect.yMax;
    key.centre[0] = centre.x, key.centre[1] = centre.y;
    key.maskScale[0] = img.maskScaleX, key.maskScale[1] = img.maskScaleY;
    key.alpha = a;

    auto it = bandCaches_.find(key);
    if (it == bandCaches_.end()) {
        // measuring: counted as the triangles it starts from
        if (!texture || !rasterise_) return false;
        // the band's pixels at this scale, relative to the image's origin on the target
        const Bounds local = img.localBounds();
        const int left = int(std::floor(local.xMin * t.a)) - 1, top = int(std::floor(local.yMin * t.d)) - 1;
        const int w = int(std::ceil(local.xMax * t.a)) + 1 - left, h = int(std::ceil(local.yMax * t.d)) + 1 - top;
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
        // drawn in a box texture shared by every band made (as large as the largest box so far),
        // then only the inked tiles are kept
        if (!bandBox_ || bandBoxWidth_ < w || bandBoxHeight_ < h) {
            if (bandBox_) SDL_DestroyTexture(bandBox_);
            bandBoxWidth_ = std::max(bandBoxWidth_, w);
            bandBoxHeight_ = std::max(bandBoxHeight_, h);
            bandBox_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bandBoxWidth_,
                                         bandBoxHeight_);
            if (!bandBox_) {
                bandBoxWidth_ = bandBoxHeight_ = 0;
                return false;
            }
        }
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, bandBox_);
        const SDL_Rect box{0, 0, w, h};
        SDL_RenderSetClipRect(renderer_, &box);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderFillRect(renderer_, &box);
        // the whole image, stretched as it would be on the target, copied rather than
        // blended: the texture keeps the image's own colours with the alpha applied, and
        // shows them blended when drawn; what lies outside the band is clear
        Mesh whole;
        appendQuad(whole, Affine{t.a, 0, 0, t.d, float(-left), float(-top)}, rect, SDL_Color{255, 255, 255, Uint8(a)},
                   true, Bounds{0, 0, 1, 1});
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, texture, whole.vertices.data(), int(whole.vertices.size()), whole.indices.data(),
                           int(whole.indices.size()));
        // The box read back once; its tiles found in it. A band's ink is a thin ring round a
        // piece: most of its box is clear. The inked tiles are kept packed side by side in a
        // texture of their own, a fraction of the box (or, when packing would not save much,
        // the box as it is), put together here and sent in one upload.
        std::vector<Uint32>& px = bandPixels_;
        px.resize(std::size_t(w) * std::size_t(h));
        const bool read = SDL_RenderReadPixels(renderer_, &box, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) == 0;
        SDL_RenderSetClipRect(renderer_, nullptr);
        restoreTarget(previous);
        if (!read) return false;
        PixelTiles tiles = pixelTiles(px.data(), w, h, false);
        PackedTiles packed = packTiles(tiles.blended, w);
        const bool pack = packed.height > 0 && (long long)w * packed.height * 4 < (long long)w * h * 3;
        const int keptHeight = pack ? packed.height : h;
        SDL_Texture* kept =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, std::max(keptHeight, 1));
        if (!kept) return false;
        if (pack) {
            std::vector<Uint32>& out = bandPacked_;
            out.assign(std::size_t(w) * std::size_t(keptHeight), 0);
            for (std::size_t i = 0; i < tiles.blended.size(); ++i) {
                const SDL_Rect& from = tiles.blended[i];
                for (int y = 0; y < from.h; ++y)
                    std::memcpy(&out[std::size_t(packed.at[i].y + y) * std::size_t(w) + std::size_t(packed.at[i].x)],
                                &px[std::size_t(from.y + y) * std::size_t(w) + std::size_t(from.x)],
                                std::size_t(from.w) * sizeof(Uint32));
            }
            SDL_UpdateTexture(kept, nullptr, out.data(), w * 4);
        } else {
            SDL_UpdateTexture(kept, nullptr, px.data(), w * 4);
            packed.at.clear();
        }
        SDL_SetTextureBlendMode(kept, SDL_BLENDMODE_BLEND);
        BandCache& made = bandCaches_[key];
        made.mask = img.mask;
        made.texture = kept;
        made.left = left;
        made.top = top;
        made.boxWidth = w;
        made.boxHeight = h;
        made.tiles = std::move(tiles.blended);
        made.number = ++bandsMade_;
        made.packed = std::move(packed.at);
        it = bandCaches_.find(key);
    }
    BandCache& cache = it->second;
    cache.lastUsed = frameNumber_;
    e.band = &cache;
    e.bandNumber = cache.number;
    triangles_ += 2 * (long long)cache.tiles.size();
    if (!rasterise_) return true;
    // whole pixels: the copies map texel to pixel one to one
    clipNext(nullptr, nullptr);
    const int x0 = int(std::lround(t.tx)) + cache.left, y0 = int(std::lround(t.ty)) + cache.top;
    for (std::size_t i = 0; i < cache.tiles.size(); ++i) {
        const SDL_Rect& tile = cache.tiles[i];
        const SDL_Rect dst{x0 + tile.x, y0 + tile.y, tile.w, tile.h};
        if (cache.packed.empty()) {
            copyPixels(cache.texture, &tile, &dst);
        } else {
            const SDL_Rect src{cache.packed[i].x, cache.packed[i].y, tile.w, tile.h};
            copyPixels(cache.texture, &src, &dst);
        }
    }
    return true;
}

std::pair<long long, long long> SdlRenderer::bandCacheTexels() const {
    long long kept = 0, boxes = 0;
    for (const auto& [key, cache] : bandCaches_) {
        int w = 0, h = 0;
        if (cache.texture) SDL_QueryTexture(cache.texture, nullptr, nullptr, &w, &h);
        kept += (long long)w * h;
        boxes += (long long)cache.boxWidth * cache.boxHeight;
    }
    return {kept, boxes};
}

SdlRenderer::ScaledCache::~ScaledCache() {
    if (texture) SDL_DestroyTexture(texture);
}

namespace {

// The rectangle an upright unmasked image's quad snaps to on the target, as x0, y0, x1, y1.
std::optional<PixelRect> snappedRect(const Image& img, const Affine& t) {
    if (img.mask || !(t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0)) return std::nullopt;
    const Bounds local = img.SizedObject::localBounds();
    const Vec2 p0 = t.apply({local.xMin, local.yMin}), p1 = t.apply({local.xMax, local.yMax});
    return PixelRect{int(snapPixel(p0.x)), int(snapPixel(p0.y)), int(snapPixel(p1.x)), int(snapPixel(p1.y))};
}

}  // namespace

SdlRenderer::ScaledCache* SdlRenderer::keptScaledCopy(ObjectEntry& e, const Image& img, const Affine& t,
                                                      float alpha) {
    if (e.scaledWidth <= 0 || !textures_ || groupRenders_ > 0) return nullptr;
    if (std::lround(255 * std::clamp(alpha, 0.0f, 1.0f)) != 255) return nullptr;
    const std::optional<PixelRect> r = snappedRect(img, t);
    if (!r || r->x1 - r->x0 != e.scaledWidth || r->y1 - r->y0 != e.scaledHeight) return nullptr;
    const std::string& path = img.path.empty() ? img.requestedPath : img.path;
    auto it = scaledCaches_.find(std::make_tuple(path, e.scaledWidth, e.scaledHeight));
    if (it == scaledCaches_.end() || it->second.replacedAt != textures_->replacements()) return nullptr;
    return &it->second;
}

void SdlRenderer::showScaledCopy(ScaledCache& cache, int x0, int y0) {
    cache.lastUsed = frameNumber_;
    triangles_ += 2 * (long long)(cache.opaqueTiles.size() + cache.blendedTiles.size());
    if (!rasterise_) return;
    clipNext(nullptr, nullptr);
    auto copy = [&](const std::vector<SDL_Rect>& tiles, SDL_BlendMode mode) {
        if (tiles.empty()) return;
        SDL_SetTextureBlendMode(cache.texture, mode);
        for (const SDL_Rect& tile : tiles) {
            const SDL_Rect dst{x0 + tile.x, y0 + tile.y, tile.w, tile.h};
            copyPixels(cache.texture, &tile, &dst);
        }
    };
    copy(cache.opaqueTiles, SDL_BLENDMODE_NONE);
    copy(cache.blendedTiles, SDL_BLENDMODE_BLEND);
}

bool SdlRenderer::drawScaledCached(ObjectEntry& e, const Image& img, SDL_Texture* texture, bool opaque,
                                   const Affine& t) {
    const std::optional<PixelRect> snapped = snappedRect(img, t);
    if (!snapped) return false;
    const int x0 = snapped->x0, y0 = snapped->y0, x1 = snapped->x1, y1 = snapped->y1;
    const int w = x1 - x0, h = y1 - y0;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    if (w <= 0 || h <= 0 || (w == tw && h == th) || w > 4096 || h > 4096) return false;
    // A picture of a moving row is stretched anew every frame it moves: kept at its drawn
    // size, it is copied instead. One that the target's edge cuts is stretched as cut, and
    // a copy of it whole would sample it otherwise.
    const bool whole = x0 >= int(target_.xMin) && y0 >= int(target_.yMin) && x1 <= int(target_.xMax) &&
                       y1 <= int(target_.yMax);
    const bool small = w * h < kScaledMinPixels;
    if (small && (!whole || w * h < kScaledMinOnTarget)) return false;
    const std::string& path = img.path.empty() ? img.requestedPath : img.path;
    const auto key = std::make_tuple(path, w, h);
    auto it = scaledCaches_.find(key);
    // a copy of pixels the program has replaced since (a camera's frame) is made again
    if (it != scaledCaches_.end() && textures_ && it->second.replacedAt != textures_->replacements()) {
        scaledCaches_.erase(it);
        it = scaledCaches_.end();
    }
    if (it == scaledCaches_.end()) {
        if (!rasterise_) return false;
        // A picture gets its copy only when drawn at this size a second time: one drawn once
        // (a frame of start-up, the pause scene's picture under its panel) is not worth a
        // texture, and a large one would hold megabytes beside what the next frames make.
        // A large one that a group's clip cuts gets it at once: stretched as cut, it would
        // sample its picture otherwise than its copy does.
        const bool cut = groupClip_ && !(x0 >= groupClip_->x0 && y0 >= groupClip_->y0 && x1 <= groupClip_->x1 &&
                                         y1 <= groupClip_->y1);
        if ((small || !cut) && (e.seenWidth != w || e.seenHeight != h)) {
            e.seenWidth = w;
            e.seenHeight = h;
            return false;
        }
        // An image drawn at another size each frame (grown or shrunk by a transition) keeps
        // only its copy at the latest size: the one it made before goes, unless another image
        // drew it this frame.
        if (e.scaledWidth > 0) {
            const auto before = scaledCaches_.find(std::make_tuple(path, e.scaledWidth, e.scaledHeight));
            if (before != scaledCaches_.end() && before->second.lastUsed < frameNumber_) scaledCaches_.erase(before);
        }
        SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, target);
        // copied, not blended: the texture keeps the image's own colours and alpha
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
        std::optional<PixelTiles> tiles;
        if (!opaque) tiles = targetTiles(renderer_, w, h, true);
        restoreTarget(previous);
        if (!opaque && !tiles) {
            SDL_DestroyTexture(target);
            return false;
        }
        ScaledCache& made = scaledCaches_[key];
        made.texture = target;
        made.opaque = opaque;
        made.source = texture;
        made.replacedAt = textures_ ? textures_->replacements() : 0;
        if (opaque) {
            made.opaqueTiles.push_back(SDL_Rect{0, 0, w, h});
        } else {
            made.opaqueTiles = std::move(tiles->opaque);
            made.blendedTiles = std::move(tiles->blended);
        }
        it = scaledCaches_.find(key);
    }
    e.scaledWidth = w;
    e.scaledHeight = h;
    showScaledCopy(it->second, x0, y0);
    return true;
}

SdlRenderer::MovedCopy::~MovedCopy() {
    if (texture) SDL_DestroyTexture(texture);
}

bool SdlRenderer::drawMovedCopy(const DisplayObject& obj, ObjectEntry& e, const Mesh& mesh, SDL_Texture* texture) {
    // only a picture kept so or moving by whole pixels is looked at further
    if (!rasterise_ || mesh.vertices.empty() || mesh.indices.empty()) return false;
    auto it = movedCopies_.empty() ? movedCopies_.end() : movedCopies_.find(&obj);
    if (it == movedCopies_.end() && !e.movedWhole) return false;
    float x0 = mesh.vertices[0].position.x, y0 = mesh.vertices[0].position.y, x1 = x0, y1 = y0;
    for (const SDL_Vertex& v : mesh.vertices) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    // whole pixels, and far from where an int would not hold them
    if (x0 != std::floor(x0) || y0 != std::floor(y0) || x1 != std::floor(x1) || y1 != std::floor(y1) ||
        std::fabs(x0) > 1e6f || std::fabs(y0) > 1e6f || x1 - x0 > 4096 || y1 - y0 > 4096 || x1 <= x0 || y1 <= y0)
        return false;
    const int left = int(x0), top = int(y0), w = int(x1 - x0), h = int(y1 - y0);
    auto sameFromCorner = [&](const Mesh& kept) {
        if (kept.vertices.size() != mesh.vertices.size() || kept.indices != mesh.indices) return false;
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            const SDL_Vertex& a = kept.vertices[i];
            const SDL_Vertex& b = mesh.vertices[i];
            if (a.position.x != b.position.x - x0 || a.position.y != b.position.y - y0 ||
                a.tex_coord.x != b.tex_coord.x || a.tex_coord.y != b.tex_coord.y ||
                std::memcmp(&a.color, &b.color, sizeof(a.color)) != 0)
                return false;
        }
        return true;
    };
    const bool kept = it != movedCopies_.end() && it->second.texture && it->second.source == texture &&
                      sameFromCorner(it->second.mesh);
    if (!kept) {
        if (!e.movedWhole) return false;  // only what moves by whole pixels is worth a texture
        if (it != movedCopies_.end()) movedCopies_.erase(it);
        int tw = 0, th = 0;
        // a mesh the rasteriser is given in pieces is drawn as it is
        if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 ||
            cutForSoftwareRaster(mesh, tw, th, target_, cut_))
            return false;
        MovedCopy& copy = movedCopies_[&obj];
        if (copy.texture) SDL_DestroyTexture(copy.texture);
        copy.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!copy.texture) {
            movedCopies_.erase(&obj);
            return false;
        }
        copy.source = texture;
        copy.mesh = mesh;
        for (SDL_Vertex& v : copy.mesh.vertices) {
            v.position.x -= x0;
            v.position.y -= y0;
        }
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, copy.texture);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        // the triangles as they are drawn onto the target: their texels replace what lay there
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, texture, copy.mesh.vertices.data(), int(copy.mesh.vertices.size()),
                           copy.mesh.indices.data(), int(copy.mesh.indices.size()));
        SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
        pixels_ += (long long)w * h;
        restoreTarget(previous);
        it = movedCopies_.find(&obj);
    }
    MovedCopy& copy = it->second;
    copy.lastUsed = frameNumber_;
    triangles_ += mesh.triangles();
    // cut as the triangles would be: to the area drawn and the groups' cut
    clipNext(nullptr, nullptr);
    const SDL_Rect from{0, 0, w, h}, to{left, top, w, h};
    // a triangle's texels where it lies, clear between: blending puts the one and leaves the other
    copyPixels(copy.texture, &from, &to);
    return true;
}

void SdlRenderer::keepShownCopies() {
    shownBands_.clear();
    for (auto& [obj, e] : objects_) {
        if (e.shownAt != frameNumber_) continue;
        if (e.band) shownBands_.emplace_back(e.band, e.bandNumber);
        if (e.scaledWidth > 0) {
            auto it = scaledCaches_.find(std::make_tuple(e.texture.path, e.scaledWidth, e.scaledHeight));
            if (it != scaledCaches_.end()) it->second.lastUsed = frameNumber_;
        }
    }
    if (shownBands_.empty()) return;
    std::sort(shownBands_.begin(), shownBands_.end());
    for (auto& [key, cache] : bandCaches_) {
        const std::pair<const void*, std::uint64_t> self{&cache, cache.number};
        if (std::binary_search(shownBands_.begin(), shownBands_.end(), self)) cache.lastUsed = frameNumber_;
    }
}

void SdlRenderer::trimBandCaches() {
    for (auto it = bandCaches_.begin(); it != bandCaches_.end();)
        it = frameNumber_ - it->second.lastUsed > kKeepFrames ? bandCaches_.erase(it) : std::next(it);
    // large: only while on screen at that size (each frame collects the copies of the
    // images it shows; the areas drawn may leave them out)
    for (auto it = scaledCaches_.begin(); it != scaledCaches_.end();)
        it = frameNumber_ - it->second.lastUsed > 2 ? scaledCaches_.erase(it) : std::next(it);
    // only while it moves, frame after frame
    for (auto it = movedCopies_.begin(); it != movedCopies_.end();)
        it = frameNumber_ - it->second.lastUsed > 2 ? movedCopies_.erase(it) : std::next(it);
}

}  // namespace engine
