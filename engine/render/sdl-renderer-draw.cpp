// The renderer's drawing primitives: shapes, images, text and lines as triangles, the walk
// over the display tree, and the clip each draw is cut to (the damaged area being drawn and
// the groups that cut their children).
#include "engine/render/sdl-renderer.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/render/cached-group.hpp"
#include "engine/render/pixel-cache.hpp"
#include "engine/render/software-triangles.hpp"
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
// Untextured triangles of one colour that pair up into upright rectangles at whole pixels, as
// those rectangles: SDL's software renderer fills a rectangle many times faster than it
// rasterises the two triangles, with the same pixels.
bool uniformRects(const Mesh& m, std::vector<SDL_Rect>& rects, SDL_Color& color) {
    if (m.indices.empty() || m.indices.size() % 6 != 0 || m.vertices.empty()) return false;
    color = m.vertices[0].color;
    for (const SDL_Vertex& v : m.vertices)
        if (std::memcmp(&v.color, &color, sizeof(color)) != 0) return false;
    rects.clear();
    for (std::size_t k = 0; k < m.indices.size(); k += 6) {
        const int* i = &m.indices[k];
        // (a, b, c) then (a, c, d): a and c are opposite corners, b and d the other two
        if (i[3] != i[0] || i[4] != i[2]) return false;
        const SDL_FPoint a = m.vertices[std::size_t(i[0])].position, b = m.vertices[std::size_t(i[1])].position;
        const SDL_FPoint c = m.vertices[std::size_t(i[2])].position, d = m.vertices[std::size_t(i[5])].position;
        for (float v : {a.x, a.y, c.x, c.y})
            if (v != std::floor(v) || std::fabs(v) > 1e6f) return false;
        if (a.x == c.x || a.y == c.y) return false;
        const bool bd = (b.x == a.x && b.y == c.y && d.x == c.x && d.y == a.y) ||
                        (b.x == c.x && b.y == a.y && d.x == a.x && d.y == c.y);
        if (!bd) return false;
        const int x0 = int(std::min(a.x, c.x)), y0 = int(std::min(a.y, c.y));
        rects.push_back(SDL_Rect{x0, y0, int(std::max(a.x, c.x)) - x0, int(std::max(a.y, c.y)) - y0});
    }
    return true;
}

// Two triangles (a, b, c), (a, c, d) that make an upright rectangle at whole pixels showing
// the texture one texel to a pixel, untinted: SDL's software renderer draws them as a copy of
// `src` to `dst`, so any part of them may be drawn as a copy of its own texels.
bool oneToOneCopy(const Mesh& m, int textureWidth, int textureHeight, SDL_Rect& src, SDL_Rect& dst) {
    if (m.indices.size() != 6 || m.vertices.size() < 4) return false;
    const int* i = m.indices.data();
    if (i[3] != i[0] || i[4] != i[2]) return false;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (int k : {i[0], i[1], i[2], i[5]}) {
        const SDL_Vertex& v = m.vertices[std::size_t(k)];
        if (v.color.r != 255 || v.color.g != 255 || v.color.b != 255 || v.color.a != 255) return false;
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    for (float v : {x0, x1, y0, y1})
        if (v != std::floor(v) || std::fabs(v) > 1e6f) return false;
    if (x1 <= x0 || y1 <= y0) return false;
    const SDL_Vertex& corner = m.vertices[std::size_t(i[0])];
    const float u0 = corner.tex_coord.x * float(textureWidth) - (corner.position.x - x0);
    const float v0 = corner.tex_coord.y * float(textureHeight) - (corner.position.y - y0);
    if (u0 != std::floor(u0) || v0 != std::floor(v0)) return false;
    for (int k : {i[0], i[1], i[2], i[5]}) {
        const SDL_Vertex& v = m.vertices[std::size_t(k)];
        // every corner where it lies, its texel at the same offset
        const bool atCorner = (v.position.x == x0 || v.position.x == x1) && (v.position.y == y0 || v.position.y == y1);
        if (!atCorner || v.tex_coord.x * float(textureWidth) != u0 + (v.position.x - x0) ||
            v.tex_coord.y * float(textureHeight) != v0 + (v.position.y - y0))
            return false;
    }
    const SDL_FPoint a = m.vertices[std::size_t(i[0])].position, c = m.vertices[std::size_t(i[2])].position;
    if (a.x == c.x || a.y == c.y) return false;  // a and c are opposite corners
    src = SDL_Rect{int(u0), int(v0), int(x1 - x0), int(y1 - y0)};
    dst = SDL_Rect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    return src.x >= 0 && src.y >= 0 && src.x + src.w <= textureWidth && src.y + src.h <= textureHeight;
}

}  // namespace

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
        clearPass(nullptr);
        clipNext(&mesh, texture);
        const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
        if (texture) SDL_SetTextureBlendMode(texture, mode);
        else SDL_SetRenderDrawBlendMode(renderer_, mode);
        SDL_Color color{};
        if (!texture && software_ && uniformRects(mesh, rects_, color)) {
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            if (hiding()) {
                // only the parts no opaque picture drawn later covers
                for (const SDL_Rect& r : rects_)
                    for (const SDL_Rect& part : visibleParts(insideClip(r))) {
                        SDL_RenderFillRect(renderer_, &part);
                        countPixels(part);
                    }
                mesh_.clear();
                return;
            }
            SDL_RenderFillRects(renderer_, rects_.data(), int(rects_.size()));
            for (const SDL_Rect& r : rects_) countPixels(r);
            mesh_.clear();
            return;
        }
        Bounds b;
        for (const SDL_Vertex& v : mesh.vertices) b.add({v.position.x, v.position.y});
        if (hiding() && whollyHidden(b)) {
            mesh_.clear();
            return;
        }
        const Mesh* drawn = &mesh;
        int tw = 0, th = 0;
        SDL_Rect from{}, to{};
        if (hiding() && texture && software_ && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0 &&
            oneToOneCopy(mesh, tw, th, from, to)) {
            // a copy: only the parts no opaque picture drawn later covers. Its vertices are
            // white and opaque, so the texture is copied unmodulated: SDL's software renderer
            // draws a rectangle of one tint as a copy and leaves that tint on the texture (a
            // shadow drawn from the same block of text as the words over it).
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
            for (const SDL_Rect& part : visibleParts(insideClip(to))) {
                const SDL_Rect texels{from.x + part.x - to.x, from.y + part.y - to.y, part.w, part.h};
                SDL_RenderCopy(renderer_, texture, &texels, &part);
                countPixels(part);
            }
            mesh_.clear();
            return;
        }
        // the software rasteriser's integers hold only so large a textured triangle
        if (software_ && texture && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0 &&
            cutForSoftwareRaster(mesh, tw, th, target_, cut_))
            drawn = &cut_;
        SDL_RenderGeometry(renderer_, texture, drawn->vertices.data(), int(drawn->vertices.size()),
                           drawn->indices.data(), int(drawn->indices.size()));
        const int x0 = int(std::floor(b.xMin)), y0 = int(std::floor(b.yMin));
        countPixels(SDL_Rect{x0, y0, int(std::ceil(b.xMax)) - x0, int(std::ceil(b.yMax)) - y0});
    }
    mesh_.clear();
}

void SdlRenderer::clearPass(const SDL_Rect* replaced) {
    if (passCleared_ || !passActive_ || SDL_GetRenderTarget(renderer_) != passTarget_) return;
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    SDL_Rect clip{};
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    const SDL_Rect area{pass_.x0, pass_.y0, pass_.x1 - pass_.x0, pass_.y1 - pass_.y0};
    passCleared_ = true;
    if (replaced) {
        // what the copy writes: its rectangle inside the clip
        SDL_Rect written = *replaced;
        if (clipped && !SDL_IntersectRect(&written, &clip, &written)) written = SDL_Rect{};
        SDL_Rect covered{};
        if (SDL_IntersectRect(&written, &area, &covered) && SDL_RectEquals(&covered, &area)) return;
    }
    SDL_RenderSetClipRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // a clear would ignore the clip; what opaque pictures drawn later cover is left
    for (const SDL_Rect& part : visibleParts(area)) {
        SDL_RenderFillRect(renderer_, &part);
        pixels_ += (long long)part.w * part.h;
    }
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
}

void SdlRenderer::copyPixels(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    // a copy without blending replaces every pixel it writes, whatever lay there
    clearPass(mode == SDL_BLENDMODE_NONE && dst ? dst : nullptr);
    if (src && dst && src->w == dst->w && src->h == dst->h && hiding()) {
        // one texel to a pixel: the parts no opaque picture drawn later covers, each from
        // its own texels
        for (const SDL_Rect& part : visibleParts(insideClip(*dst))) {
            const SDL_Rect from{src->x + part.x - dst->x, src->y + part.y - dst->y, part.w, part.h};
            SDL_RenderCopy(renderer_, texture, &from, &part);
            countPixels(part);
        }
        return;
    }
    SDL_RenderCopy(renderer_, texture, src, dst);
    countPixels(dst ? *dst : SDL_Rect{int(target_.xMin), int(target_.yMin), int(target_.width()), int(target_.height())});
}

void SdlRenderer::countPixels(const SDL_Rect& area) {
    SDL_Rect r = area;
    const SDL_Rect target{int(target_.xMin), int(target_.yMin), int(target_.width()), int(target_.height())};
    if (!SDL_IntersectRect(&r, &target, &r)) return;
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer_, &clip);
        if (!SDL_IntersectRect(&r, &clip, &r)) return;
    }
    pixels_ += (long long)r.w * r.h;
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
    if (!passOccluders_.empty()) imageDrawn(img, opaqueCopyRect(e, img, t, alpha));
    if (ScaledCache* kept = keptScaledCopy(e, img, t, alpha)) {
        // its copy at this size holds its pixels: the file's texture may be gone
        const Vec2 p0 = t.apply({img.SizedObject::localBounds().xMin, img.SizedObject::localBounds().yMin});
        showScaledCopy(*kept, int(snapPixel(p0.x)), int(snapPixel(p0.y)));
        return;
    }
    // an outline shown through a band already kept at this scale needs no texture either
    const bool band = img.mask && img.mask->band;
    if (band && drawBandCached(e, img, nullptr, t, alpha)) return;
    const TextureCache::Entry* tex = texture(e, img);
    if (!tex) {
        placeholder(img, t, alpha);
        return;
    }
    const Bounds local = img.SizedObject::localBounds();
    const SDL_Color white = withAlpha(Color{255, 255, 255, 255}, alpha);
    if (white.a == 0) return;
    if (band && drawBandCached(e, img, tex->texture, t, alpha)) {
        // the band just made holds what its frames show of the file: the texture can go
        // until another band is made
        textures_->keptInCopies(img.path.empty() ? img.requestedPath : img.path, img.decodeEighths);
        return;
    }
    mesh_.clear();
    const bool blend = !(tex->opaque && white.a == 255);
    if (img.mask) {
        // an outline image is drawn through its band only: the rest of its square is clear
        const bool texels = img.mask->band || software_;
        const Mesh& mesh = maskedMesh(e, img, t, white, texels ? TexelSize{tex->width, tex->height} : TexelSize{});
        if (software_ && rasterise_ && !blend && (e.movedWhole || !movedCopies_.empty()) && !img.mask->band &&
            groupRenders_ == 0 && drawMovedCopy(img, e, mesh, tex->texture))
            return;
        submit(mesh, tex->texture, blend);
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
    // a damaged area of the frame that misses all a group's subtree may draw (other objects
    // are culled as they are drawn)
    if (passActive_ && groupRenders_ == 0 && obj.kind() == Kind::Group)
        if (const PixelRect* reach = reach_.find(&obj); reach && intersect(*reach, pass_).empty()) return;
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

PixelRect SdlRenderer::clipPixels(const Group& g, const Affine& t) {
    const Bounds b = t.mapBounds(g.clip);
    return PixelRect{int(snapPixel(b.xMin)), int(snapPixel(b.yMin)), int(snapPixel(b.xMax)), int(snapPixel(b.yMax))};
}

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

}  // namespace engine
