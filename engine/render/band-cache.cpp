#include "engine/render/band-cache.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/sdl-renderer.hpp"

namespace engine {

namespace {

constexpr int kStripRows = 8;    // pixel rows a tile spans at most
constexpr int kGapColumns = 4;   // clear columns a tile may bridge rather than split
constexpr long long kKeepFrames = 120;  // frames a band stays cached while not drawn

// The inked parts of an ARGB image as rectangles that never overlap: rows are taken in
// strips, each strip cut into runs of columns holding ink, each run trimmed to its rows.
std::vector<SDL_Rect> inkTiles(const std::vector<Uint32>& pixels, int w, int h) {
    std::vector<SDL_Rect> tiles;
    std::vector<char> inked(static_cast<std::size_t>(w));
    for (int y0 = 0; y0 < h; y0 += kStripRows) {
        const int y1 = std::min(h, y0 + kStripRows);
        std::fill(inked.begin(), inked.end(), 0);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x)
                if (pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] >> 24) inked[std::size_t(x)] = 1;
        int x = 0;
        while (x < w) {
            if (!inked[std::size_t(x)]) {
                ++x;
                continue;
            }
            int end = x + 1, last = x;
            while (end < w && end - last <= kGapColumns) {
                if (inked[std::size_t(end)]) last = end;
                ++end;
            }
            int top = y1, bottom = y0;
            for (int y = y0; y < y1; ++y)
                for (int c = x; c <= last; ++c)
                    if (pixels[std::size_t(y) * std::size_t(w) + std::size_t(c)] >> 24) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y + 1);
                        break;
                    }
            tiles.push_back(SDL_Rect{x, top, last + 1 - x, bottom - top});
            x = last + 1;
        }
    }
    return tiles;
}

}  // namespace

void appendBand(Mesh& mesh, const Affine& t, const Bounds& rect, const Mask& band, Vec2 centre, float scaleX,
                float scaleY, SDL_Color color) {
    if (rect.empty() || band.triangles.empty()) return;
    for (int idx : band.triangles)
        if (idx < 0 || std::size_t(idx) >= band.outline.size()) return;
    const float invW = 1 / rect.width(), invH = 1 / rect.height();
    const int base = int(mesh.vertices.size());
    for (Vec2 p : band.outline) {
        const Vec2 local{centre.x + p.x * scaleX, centre.y + p.y * scaleY};
        const Vec2 at = t.apply(local);
        SDL_Vertex v;
        v.position = {at.x, at.y};
        v.color = color;
        // SDL refuses a whole draw call with any texture coordinate outside 0..1
        v.tex_coord = {std::clamp((local.x - rect.xMin) * invW, 0.0f, 1.0f),
                       std::clamp((local.y - rect.yMin) * invH, 0.0f, 1.0f)};
        mesh.vertices.push_back(v);
    }
    for (int idx : band.triangles) mesh.indices.push_back(base + idx);
}

SdlRenderer::BandCache::~BandCache() {
    if (texture) SDL_DestroyTexture(texture);
}

bool SdlRenderer::drawBandCached(const Image& img, SDL_Texture* texture, const Affine& t, float alpha) {
    if (!img.mask || !img.mask->band || !(t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0)) return false;
    const int a = int(std::lround(255 * std::clamp(alpha, 0.0f, 1.0f)));
    if (a <= 0) return true;
    const Bounds rect = img.SizedObject::localBounds();
    const Vec2 org = img.origin();
    const Vec2 centre{org.x + img.width / 2 + img.maskX, org.y + img.height / 2 + img.maskY};
    BandKey key;
    key.path = img.path.empty() ? img.requestedPath : img.path;
    key.mask = img.mask.get();
    key.scaleX = t.a;
    key.scaleY = t.d;
    key.rect[0] = rect.xMin, key.rect[1] = rect.yMin, key.rect[2] = rect.xMax, key.rect[3] = rect.yMax;
    key.centre[0] = centre.x, key.centre[1] = centre.y;
    key.maskScale[0] = img.maskScaleX, key.maskScale[1] = img.maskScaleY;
    key.alpha = a;

    auto it = bandCaches_.find(key);
    if (it == bandCaches_.end()) {
        if (!rasterise_) return false;  // measuring: counted as the triangles it starts from
        // the band's pixels at this scale, relative to the image's origin on the target
        const Bounds local = img.localBounds();
        const int left = int(std::floor(local.xMin * t.a)) - 1, top = int(std::floor(local.yMin * t.d)) - 1;
        const int w = int(std::ceil(local.xMax * t.a)) + 1 - left, h = int(std::ceil(local.yMax * t.d)) + 1 - top;
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
        SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, target);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        // copied, not blended: the texture keeps the image's own colours with the alpha
        // applied, and shows them blended when drawn
        Mesh band;
        appendBand(band, Affine{t.a, 0, 0, t.d, float(-left), float(-top)}, rect, *img.mask, centre, img.maskScaleX,
                   img.maskScaleY, SDL_Color{255, 255, 255, Uint8(a)});
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, texture, band.vertices.data(), int(band.vertices.size()), band.indices.data(),
                           int(band.indices.size()));
        std::vector<Uint32> pixels(std::size_t(w) * std::size_t(h));
        const bool read =
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
        SDL_SetRenderTarget(renderer_, previous);
        if (!read) {
            SDL_DestroyTexture(target);
            return false;
        }
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
        BandCache& made = bandCaches_[key];
        made.mask = img.mask;
        made.texture = target;
        made.left = left;
        made.top = top;
        made.tiles = inkTiles(pixels, w, h);
        it = bandCaches_.find(key);
    }
    BandCache& cache = it->second;
    cache.lastUsed = frameNumber_;
    triangles_ += 2 * (long long)cache.tiles.size();
    if (!rasterise_) return true;
    // whole pixels: the copies map texel to pixel one to one
    const int x0 = int(std::lround(t.tx)) + cache.left, y0 = int(std::lround(t.ty)) + cache.top;
    for (const SDL_Rect& tile : cache.tiles) {
        const SDL_Rect dst{x0 + tile.x, y0 + tile.y, tile.w, tile.h};
        SDL_RenderCopy(renderer_, cache.texture, &tile, &dst);
    }
    return true;
}

void SdlRenderer::trimBandCaches() {
    for (auto it = bandCaches_.begin(); it != bandCaches_.end();)
        it = frameNumber_ - it->second.lastUsed > kKeepFrames ? bandCaches_.erase(it) : std::next(it);
}

}  // namespace engine
