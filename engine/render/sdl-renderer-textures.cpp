// What the renderer keeps of each object from frame to frame (its texture, its mask's
// bounds and vertices) and the image look-ups it answers through its texture cache.
#include "engine/render/sdl-renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

#include "engine/render/fonts.hpp"
#include "engine/render/frame-stamps.hpp"
#include "engine/render/pixel-cache.hpp"
#include "engine/render/texture-cache.hpp"

namespace engine {

namespace {

// Mask placement of an object with a mask: its centre at the rectangle's centre moved by
// (maskX, maskY), in the object's own units.
Vec2 maskCentre(const SizedObject& o) {
    const Vec2 org = o.origin();
    return {org.x + o.width / 2 + o.maskX, org.y + o.height / 2 + o.maskY};
}

template <std::size_t N>
bool sameBits(const float (&a)[N], const float (&b)[N]) {
    return std::memcmp(a, b, sizeof(a)) == 0;
}

// A fingerprint of a mesh seen from its first vertex: its triangles, texels and colours and
// where each vertex lies from the first. Two meshes with the same are, but for a rare
// collision, one moved to the other.
std::uint64_t shapeOf(const Mesh& m) {
    Fingerprint f;
    if (m.vertices.empty()) return f.h;
    const SDL_FPoint o = m.vertices[0].position;
    for (const SDL_Vertex& v : m.vertices) {
        f.add(v.position.x - o.x);
        f.add(v.position.y - o.y);
        f.add(v.tex_coord);
        f.add(v.color);
    }
    f.add(m.indices.size());
    for (int i : m.indices) f.add(i);
    return f.h;
}

// Calls `visit(path, eighths, hidden)` for every picture of a subtree; `hidden`: it or a
// group it lies in is hidden (the root's own visibility counts only if `rootToo`).
template <typename Visit>
void eachImage(const DisplayObject& o, bool hidden, bool rootToo, const Visit& visit) {
    hidden = hidden || (rootToo && !o.isVisible);
    if (o.kind() == Kind::Image) {
        const auto& img = static_cast<const Image&>(o);
        visit(img.path.empty() ? img.requestedPath : img.path, std::clamp(img.decodeEighths, 1, 8), hidden);
    } else if (o.kind() == Kind::Group) {
        for (const auto& c : static_cast<const Group&>(o).children())
            if (c) eachImage(*c, hidden, true, visit);
    }
}

}  // namespace

void SdlRenderer::releaseHidden(const DisplayObject& root) {
    if (!textures_) return;
    // Only pictures kept hidden on the display: those of scenes unloaded (nothing shows them
    // any more) stay for the cache's budget to weigh, and the next build of such a scene
    // (another game's piece outlines) finds them.
    std::set<std::pair<std::string, int>> shown, hidden;
    eachImage(root, false, true, [&](const std::string& path, int eighths, bool isHidden) {
        (isHidden ? hidden : shown).emplace(path, eighths);
    });
    textures_->releaseUnneeded([&](const std::string& path, int eighths) {
        const auto key = std::make_pair(path, eighths);
        return hidden.count(key) > 0 && shown.count(key) == 0;
    });
}

void SdlRenderer::decodeAheadOf(const DisplayObject& subtree) {
    if (!textures_) return;
    eachImage(subtree, false, false, [&](const std::string& path, int eighths, bool isHidden) {
        if (!isHidden) textures_->decodeSoon(path, eighths);
    });
}

void SdlRenderer::holdDecodesAhead(bool hold) {
    if (textures_) textures_->holdDecodesAhead(hold);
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

bool SdlRenderer::putPixels(const std::string& key, int width, int height, int pitch, const unsigned char* rgb) {
    return textures_ && textures_->put(key, width, height, pitch, rgb, frameNumber_);
}

ImageInfo SdlRenderer::imageSize(const std::string& path) {
    if (!textures_) return {};
    return textures_->info(path, 1, 0, 0, true);
}

std::shared_ptr<const TextMetrics> SdlRenderer::textMetrics() { return fonts_; }

int SdlRenderer::textureCount() const { return textures_ ? textures_->count() : 0; }

int SdlRenderer::textureCountWith(const std::string& part) const { return textures_ ? textures_->countWith(part) : 0; }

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
        e.texels.width == texels.width && e.texels.height == texels.height) {
        e.movedWhole = false;  // it lies still
        return e.mesh;
    }
    // where its first vertex lay and its shape, to tell whether the new mesh may be the old
    // one moved by whole pixels (drawMovedCopy checks every vertex before it copies)
    const bool had = e.built && !e.mesh.vertices.empty();
    const SDL_FPoint first = had ? e.mesh.vertices[0].position : SDL_FPoint{};
    const std::uint64_t shape = e.shape;
    e.mesh.clear();
    const Mask& mask = *o.mask;
    const Bounds rect = o.SizedObject::localBounds();
    if (mask.band)
        appendBand(e.mesh, t, rect, mask, maskCentre(o), o.maskScaleX, o.maskScaleY, color, texels.width, texels.height);
    else
        appendMasked(e.mesh, t, rect, mask, maskCentre(o), o.maskScaleX, o.maskScaleY, color, &snapped_, frameNumber_,
                     texels);
    e.shape = shapeOf(e.mesh);
    e.movedWhole = false;
    if (had && e.shape == shape) {
        const float dx = e.mesh.vertices[0].position.x - first.x, dy = e.mesh.vertices[0].position.y - first.y;
        e.movedWhole = (dx != 0 || dy != 0) && dx == std::floor(dx) && dy == std::floor(dy);
    }
    e.built = true;
    std::memcpy(e.toPixels, toPixels, sizeof(toPixels));
    e.color = color;
    e.texels = texels;
    return e.mesh;
}

void SdlRenderer::trimObjectEntries() {
    // objects not drawn for a while (gone, or off the target) give their vertices back
    constexpr long long kKeepFrames = 60;
    eraseUnused(objects_, frameNumber_, kKeepFrames, objectsOldest_, [](const ObjectEntry& e) { return e.lastUsed; });
    snapped_.trim(frameNumber_);
}

}  // namespace engine
