// What a frame's collect keeps of each group's subtree, so that the next frame takes over
// the subtrees in which nothing changed instead of placing, measuring and fingerprinting
// every object in them again (an idle game changes only its clock; a drag, one piece).
//
// Before collect, one pass over the tree mixes the values of every object (everything
// collect reads of it) into a fingerprint per group subtree. A group whose subtree's values,
// placement on the target, alpha and cut are those of the last frame gives the same records
// as it gave then, so they are copied from the last frame's; the cache entries its objects
// looked up are marked in use as the look-ups marked them, while the caches have let none go
// (their pointers held) and made none (a picture that could not be loaded before may be now).
#include <bit>
#include <cstring>
#include <utility>

#include "engine/render/sdl-renderer.hpp"
#include "engine/render/text-cache.hpp"
#include "engine/render/texture-cache.hpp"

namespace engine {

namespace {

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The values are mixed two words at a time into two lanes, each step one to one in the
// lane's value and in the word (as Fingerprint's), so that a change of any one value changes
// its lane and so the subtree's value; the lanes keep the pass from waiting on each product.
std::uint64_t step(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

void two(std::uint64_t (&lanes)[2], std::uint64_t a, std::uint64_t b) {
    lanes[0] = step(lanes[0], a);
    lanes[1] = step(lanes[1], b);
}

std::uint64_t pair(float a, float b) {
    return std::uint64_t(std::bit_cast<std::uint32_t>(a)) | std::uint64_t(std::bit_cast<std::uint32_t>(b)) << 32;
}

std::uint64_t word(const void* p) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(p)); }

std::uint64_t word(Color c) {
    return std::uint64_t(c.r) | std::uint64_t(c.g) << 8 | std::uint64_t(c.b) << 16 | std::uint64_t(c.a) << 24;
}

std::uint64_t text(const std::string& s) { return std::hash<std::string>{}(s); }

}  // namespace

void SdlRenderer::valuesOf(const DisplayObject& root) {
    values_.clear();
    std::uint64_t lanes[2] = {1469598103934665603ull, 0x84222325CBF29CE4ull};
    valuesOf(root, lanes);
}

void SdlRenderer::valuesOf(const DisplayObject& o, std::uint64_t (&into)[2]) {
    // what decides the object's placement and cut, for the group it lies in (a group's own
    // placement is its kept subtree's: the transform and alpha it is collected with)
    two(into, word(&o), std::uint64_t(o.kind()) | std::uint64_t(o.isVisible) << 8);
    two(into, pair(o.x, o.y), pair(o.rotation, o.xScale));
    two(into, pair(o.yScale, o.alpha), pair(o.anchorX, o.anchorY));
    two(into, word(o.mask.get()), pair(o.maskX, o.maskY));
    two(into, pair(o.maskScaleX, o.maskScaleY), 0);
    switch (o.kind()) {
        case Kind::Group: {
            // every group has its entry, hidden ones too, so collect can pass over them
            const auto& g = static_cast<const Group&>(o);
            const std::size_t at = values_.size();
            values_.push_back(GroupValues{&g, 0, 0});
            std::uint64_t lanes[2] = {1469598103934665603ull, 0x84222325CBF29CE4ull};
            two(lanes, pair(g.clip.xMin, g.clip.yMin), pair(g.clip.xMax, g.clip.yMax));
            two(lanes, g.children().size(), g.keepsPicture());
            for (const auto& c : g.children()) {
                if (c) valuesOf(*c, lanes);
                else two(lanes, 0, 0);
            }
            const std::uint64_t v = step(lanes[0], lanes[1]);
            values_[at].values = v;
            values_[at].end = values_.size();
            two(into, v, 0);
            return;
        }
        case Kind::Rect:
        case Kind::RoundedRect:
        case Kind::Circle: {
            const auto& r = static_cast<const Rect&>(o);
            float radius = 0;
            if (r.kind() == Kind::RoundedRect) radius = static_cast<const RoundedRect&>(r).radius;
            if (r.kind() == Kind::Circle) radius = static_cast<const Circle&>(r).radius;
            two(into, pair(r.width, r.height), word(r.fill) | word(r.stroke) << 32);
            two(into, pair(r.strokeWidth, radius), 0);
            return;
        }
        case Kind::Image: {
            // collect looks the picture up by the path it shows (the one asked for, without one)
            const auto& img = static_cast<const Image&>(o);
            two(into, pair(img.width, img.height), text(img.path.empty() ? img.requestedPath : img.path));
            two(into, std::uint64_t(std::uint32_t(img.decodeEighths)) | std::uint64_t(img.loaded) << 32,
                img.path.empty());
            return;
        }
        case Kind::Text: {
            const auto& t = static_cast<const Text&>(o);
            const TextStyle& st = t.style();
            two(into, pair(t.width, t.height), text(t.text()));
            two(into, text(st.font), pair(st.size, st.wrapWidth));
            two(into, word(st.color), std::uint64_t(st.bold) | std::uint64_t(st.align) << 8);
            return;
        }
        case Kind::Line: {
            const auto& line = static_cast<const Line&>(o);
            two(into, line.points.size(), word(line.color));
            for (const Vec2& p : line.points) two(into, pair(p.x, p.y), 0);
            two(into, pair(line.strokeWidth, 0), 0);
            return;
        }
    }
}

void SdlRenderer::beginKeeping(const DisplayObject& root, DamageTracker& into) {
    // kept subtrees refer to this tracker's last records
    if (&into != &damage_) return;
    if (view_.pixelWidth != keptWidth_ || view_.pixelHeight != keptHeight_ || view_.scale != keptScale_) {
        forgetKept();
        keptWidth_ = view_.pixelWidth;
        keptHeight_ = view_.pixelHeight;
        keptScale_ = view_.scale;
    }
    ++keptFrames_;
    valuesOf(root);
    valuesAt_ = 0;
    takenOver_ = 0;
    touches_.clear();
    reaches_.clear();
    keeping_ = true;
}

void SdlRenderer::endKeeping() {
    takenOverLastFrame_ = std::exchange(takenOver_, 0);
    if (!keeping_) return;
    keeping_ = false;
    std::swap(touches_, lastTouches_);
    std::swap(reaches_, lastReaches_);
    touches_.clear();
    reaches_.clear();
    // a subtree not collected this frame cannot be taken over by the next
    for (auto it = kept_.begin(); it != kept_.end();)
        it = it->second.collected != keptFrames_ ? kept_.erase(it) : std::next(it);
}

void SdlRenderer::forgetKept() {
    keeping_ = false;
    kept_.clear();
    lastTouches_.clear();
    lastReaches_.clear();
    touches_.clear();
    reaches_.clear();
}

void SdlRenderer::reachOf(const Group& g, const PixelRect& reach) {
    if (keepReach_) reach_.set(&g, reach);
    if (keeping_) reaches_.emplace_back(&g, reach);
}

bool SdlRenderer::passValues(const Group& g) {
    if (valuesAt_ < values_.size() && values_[valuesAt_].group == &g) {
        valuesAt_ = values_[valuesAt_].end;
        return true;
    }
    forgetKept();  // not the tree the values were taken of: nothing is kept this frame
    return false;
}

bool SdlRenderer::takeOver(const Group& g, const Affine& t, float alpha, DamageTracker& into, PixelRect& reach) {
    if (valuesAt_ >= values_.size() || values_[valuesAt_].group != &g) {
        forgetKept();
        return false;
    }
    const GroupValues& v = values_[valuesAt_];
    auto it = kept_.find(&g);
    if (it == kept_.end()) return false;
    KeptSubtree& k = it->second;
    const float toPixels[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    // the entries found then still kept, each look-up finding the same (a missing picture
    // keeps its subtree from being kept at all)
    const CacheCounts now = cacheChanges();
    if (k.collected + 1 != keptFrames_ || k.values != v.values || !sameBits(k.toPixels, toPixels) ||
        !sameBits(k.alpha, alpha) || k.clip != collectClip_ ||
        k.changes.textures != now.textures || k.changes.texts != now.texts || k.records + k.recordCount > into.lastCount() ||
        k.touches + k.touchCount > lastTouches_.size() || k.reaches + k.reachCount > lastReaches_.size())
        return false;
    const std::size_t records = into.added(), touches = touches_.size(), reaches = reaches_.size();
    into.addFromLast(k.records, k.recordCount);
    for (std::size_t i = k.touches; i < k.touches + k.touchCount; ++i) {
        const Touch& touch = lastTouches_[i];
        touches_.push_back(touch);
        switch (touch.kind) {
            case Touch::Texture:
                textures_->keep(static_cast<const TextureCache::Entry*>(touch.what), frameNumber_);
                break;
            case Touch::Text: TextCache::keep(static_cast<const TextCache::Entry*>(touch.what), frameNumber_); break;
            case Touch::Object:
                const_cast<ObjectEntry*>(static_cast<const ObjectEntry*>(touch.what))->lastUsed = frameNumber_;
                break;
            case Touch::Shown:  // with pixels on the target: its kept copies stay (keepShownCopies)
                const_cast<ObjectEntry*>(static_cast<const ObjectEntry*>(touch.what))->shownAt = frameNumber_;
                break;
            case Touch::CachedGroup:
                if (auto c = groupCaches_.find(static_cast<const DisplayObject*>(touch.what)); c != groupCaches_.end())
                    c->second.lastUsed = frameNumber_;
                break;
        }
    }
    for (std::size_t i = k.reaches; i < k.reaches + k.reachCount; ++i) {
        reaches_.push_back(lastReaches_[i]);
        if (keepReach_) reach_.set(lastReaches_[i].first, lastReaches_[i].second);
    }
    k.collected = keptFrames_;
    k.records = records;
    k.touches = touches;
    k.reaches = reaches;
    reach = k.reach;
    valuesAt_ = v.end;
    ++takenOver_;
    return true;
}

SdlRenderer::CacheCounts SdlRenderer::cacheChanges() const {
    return {textures_ ? textures_->changes() : 0, texts_ ? texts_->clears() : 0, missingPictures_};
}

void SdlRenderer::keepSubtree(const Group& g, std::size_t at, const Affine& t, float alpha,
                              const std::optional<PixelRect>& clip, std::size_t records, std::size_t touches,
                              std::size_t reaches, const CacheCounts& changes,
                              const PixelRect& reach, DamageTracker& into) {
    // a cache that let an entry go (or made one) on the way, or a missing picture: not kept,
    // the next frame collects it
    if (changes != cacheChanges()) {
        kept_.erase(&g);
        return;
    }
    KeptSubtree& k = kept_[&g];
    k.values = values_[at].values;
    const float toPixels[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    std::memcpy(k.toPixels, toPixels, sizeof(toPixels));
    k.alpha = alpha;
    k.clip = clip;
    k.collected = keptFrames_;
    k.changes = changes;
    k.records = records;
    k.recordCount = into.added() - records;
    k.touches = touches;
    k.touchCount = touches_.size() - touches;
    k.reaches = reaches;
    k.reachCount = reaches_.size() - reaches;
    k.reach = reach;
}

}  // namespace engine
