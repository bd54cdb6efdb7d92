/*
 * Works out which rectangles of a frame must be drawn again by matching its records with those of
 * the frame before. Between begin and finish the new records gather in draw order while the old
 * ones stay untouched; finish compares the two lists by id, then swaps them, so the new records
 * become the next comparison's base. The raw damage is clipped to the target and passed through
 * mergeRects. PixelReach is a separate per-frame table from id to rectangle that shares only the
 * hash function with the tracker.
 */
#include "engine/render/damage-region.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Rounds outward, so a partly touched pixel counts as touched: with margin 1, an x range of 2.3 to
// 5.2 gives 1 to 7. Empty bounds return before the margin is applied, as it would otherwise give
// them an area.
PixelRect pixelRectAround(const Bounds& b, float margin) {
    if (b.empty()) return {};
    // far-off objects stay far off without overflowing an int
    auto clampPx = [](float v) { return int(std::clamp(v, -1.0e7f, 1.0e7f)); };
    return {clampPx(std::floor(b.xMin - margin)), clampPx(std::floor(b.yMin - margin)),
            clampPx(std::ceil(b.xMax + margin)), clampPx(std::ceil(b.yMax + margin))};
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    // An empty rectangle must not take part in the min and max: a default one at 0,0 would stretch
    // the result to the origin. mergeRects relies on this when it starts from an empty box.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // Rectangles that miss each other give inverted edges here; these become the plain zero
    // rectangle.
    return r.empty() ? PixelRect{} : r;
}

void DamageTracker::begin() { next_.clear(); }

void DamageTracker::add(const void* id, std::uint64_t fingerprint, const PixelRect& pixels) {
    next_.push_back({id, fingerprint, pixels});
}

void DamageTracker::addFromLast(std::size_t first, std::size_t count) {
    // Compared by subtraction, since first + count could wrap around. A range that doesn't fit
    // adds nothing at all.
    if (first > last_.size() || count > last_.size() - first) return;
    next_.insert(next_.end(), last_.begin() + std::ptrdiff_t(first), last_.begin() + std::ptrdiff_t(first + count));
}

namespace {

// Positions (into `seq`) of one longest strictly increasing subsequence, into `out`
// (`tails` and `before` are scratch).
void longestIncreasing(const std::vector<std::size_t>& seq, std::vector<std::size_t>& tails,
                       std::vector<std::size_t>& before, std::vector<std::size_t>& out) {
    tails.clear();  // positions of the smallest tail of each length
    before.assign(seq.size(), SIZE_MAX);
    for (std::size_t i = 0; i < seq.size(); ++i) {
        // The first tail not below seq[i] is replaced, which keeps the run strictly increasing.
        // For {2, 0, 1}, the 0 replaces the 2, the 1 extends it, and out becomes positions {1, 2}.
        auto it = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](std::size_t pos, std::size_t v) { return seq[pos] < v; });
        if (it != tails.begin()) before[i] = *(it - 1);
        if (it == tails.end()) tails.push_back(i);
        else *it = i;
    }
    out.clear();
    // Walks back from the end of the longest run through each element's predecessor, SIZE_MAX
    // marking the start, hence the reversal afterwards.
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i]) out.push_back(i);
    std::reverse(out.begin(), out.end());
}

std::size_t slotOf(const void* id, std::size_t mask) {
    // Aligned addresses share their low bits, so the slot is taken from the upper half of the
    // product, where the differences have spread.
    std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(id)) * 0x9E3779B97F4A7C15ull;
    return std::size_t(h >> 32) & mask;
}

}  // namespace

void PixelReach::begin() {
    // Raising the generation makes every slot count as empty without touching the table.
    used_ = 0;
    if (++generation_ == 0) {  // wrapped: no slot may look set
        std::fill(slots_.begin(), slots_.end(), Slot{});
        generation_ = 1;
    }
}

void PixelReach::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
    used_ = 0;
    // Only slots of the current generation move over; leftovers of earlier frames are dropped
    // here.
    for (const Slot& s : old)
        if (s.generation == generation_) set(s.id, s.pixels);
}

void PixelReach::set(const void* id, const PixelRect& pixels) {
    if (!id) return;
    // At most half the slots are in use, so probing here and in find always meets an empty one.
    // With 64 slots, the 33rd id doubles the table; the size stays a power of two, as the mask
    // requires.
    if (2 * (used_ + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = slotOf(id, mask);; k = (k + 1) & mask) {
        Slot& slot = slots_[k];
        if (slot.generation != generation_) {
            slot = Slot{id, generation_, pixels};
            ++used_;
            return;
        }
        if (slot.id == id) {
            slot.pixels = pixels;
            return;
        }
    }
}

const PixelRect* PixelReach::find(const void* id) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = slotOf(id, mask);; k = (k + 1) & mask) {
        const Slot& slot = slots_[k];
        if (slot.generation != generation_) return nullptr;
        // The pointer leads into the table itself, so a later set may overwrite what it shows or,
        // by growing, leave it dangling.
        if (slot.id == id) return &slot.pixels;
    }
}

void DamageTracker::indexLast() {
    // At least twice as many slots as records, so findLast always reaches an empty slot: 10
    // records get 32.
    std::size_t size = 16;
    while (size < 2 * last_.size()) size *= 2;
    lastIndex_.assign(size, Slot{});
    for (std::size_t j = 0; j < last_.size(); ++j) {
        const void* id = last_[j].id;
        for (std::size_t k = slotOf(id, size - 1);; k = (k + 1) & (size - 1)) {
            Slot& slot = lastIndex_[k];
            if (slot.index == SIZE_MAX) {
                slot = Slot{id, j};
                break;
            }
            if (slot.id == id) break;  // the first record of an id is the one found
        }
    }
}

std::size_t DamageTracker::findLast(const void* id) const {
    if (lastIndex_.empty()) return SIZE_MAX;
    const std::size_t mask = lastIndex_.size() - 1;
    for (std::size_t k = slotOf(id, mask);; k = (k + 1) & mask) {
        const Slot& slot = lastIndex_[k];
        if (slot.index == SIZE_MAX || slot.id == id) return slot.index;
    }
}

std::vector<PixelRect> DamageTracker::finish(const PixelRect& target, std::size_t maxRects) {
    std::vector<PixelRect>& damaged = damaged_;
    damaged.clear();
    if (known_) {
        seen_.assign(last_.size(), 0);
        // unchanged objects found in both frames: their old positions in new draw order
        oldOrder_.clear();
        newIndex_.clear();
        for (std::size_t i = 0; i < next_.size(); ++i) {
            const Record& now = next_[i];
            const std::size_t at = findLast(now.id);
            // An id new to the frame, or a repeat of one already matched, has no old record to
            // compare with and counts as damage.
            if (at == SIZE_MAX || seen_[at]) {
                damaged.push_back(now.pixels);
                continue;
            }
            const Record& was = last_[at];
            seen_[at] = 1;
            if (was.fingerprint != now.fingerprint || !(was.pixels == now.pixels)) {
                // The old place needs redrawing to uncover what lay beneath, the new one to show
                // the object.
                damaged.push_back(was.pixels);
                damaged.push_back(now.pixels);
                continue;
            }
            oldOrder_.push_back(at);
            newIndex_.push_back(i);
        }
        for (std::size_t j = 0; j < last_.size(); ++j)
            if (!seen_[j]) damaged.push_back(last_[j].pixels);
        // An object that changed places in the draw order shows differently where it
        // overlaps the others; those kept in order are a longest increasing run (all of
        // them, in a frame where nothing changed places).
        if (!std::is_sorted(oldOrder_.begin(), oldOrder_.end())) {
            // If A, B, C is now drawn as C, A, B, the old positions read {2, 0, 1}: A and B are
            // kept and only C's pixels are damaged.
            longestIncreasing(oldOrder_, tails_, before_, increasing_);
            seen_.assign(oldOrder_.size(), 0);  // now: kept in order
            for (std::size_t k : increasing_) seen_[k] = 1;
            for (std::size_t k = 0; k < oldOrder_.size(); ++k)
                if (!seen_[k]) damaged.push_back(next_[newIndex_[k]].pixels);
        }
    }
    // The index holds positions in last_, so it is rebuilt after the swap, and also when nothing
    // was compared, ready for the next frame.
    std::swap(last_, next_);
    next_.clear();
    indexLast();
    if (!known_) {
        known_ = true;
        return {target};
    }
    std::vector<PixelRect> clipped;
    for (const PixelRect& r : damaged) {
        const PixelRect c = intersect(r, target);
        if (!c.empty()) clipped.push_back(c);
    }
    if (clipped.empty()) return clipped;
    std::vector<PixelRect> merged = mergeRects(std::move(clipped), maxRects);
    long long area = 0;
    for (const PixelRect& r : merged) area += r.area();
    // past about half the target, one whole pass is cheaper than several clipped ones
    if (area * 2 > target.area()) return {target};
    return merged;
}

std::vector<PixelRect> mergeRects(std::vector<PixelRect> rects, std::size_t maxRects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
    if (rects.empty()) return rects;
    maxRects = std::max<std::size_t>(maxRects, 1);
    if (rects.size() > 64) {  // a scene-wide change: one box
        PixelRect all;
        for (const PixelRect& r : rects) all = unite(all, r);
        return {all};
    }
    // the cost of drawing two areas as one: the extra pixels covered
    auto waste = [](const PixelRect& a, const PixelRect& b) {
        // Exactly the pixels in the joint box that neither covers: two 10x10 squares 2 pixels
        // apart waste 220 - 200 = 20.
        return unite(a, b).area() - a.area() - b.area() + intersect(a, b).area();
    };
    constexpr long long kCheapWaste = 32 * 32;  // about the cost of one more pass
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rects.size() && !again; ++i)
            for (std::size_t j = i + 1; j < rects.size() && !again; ++j)
                if (waste(rects[i], rects[j]) <= kCheapWaste || !intersect(rects[i], rects[j]).empty()) {
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    // The grown rectangle may now reach ones already passed over, so the search
                    // restarts; each merge removes a rectangle, so it ends.
                    again = true;
                }
    }
    while (rects.size() > maxRects) {
        // More than maxRects, itself at least 1, means two or more remain, so this first pair
        // exists.
        std::size_t bi = 0, bj = 1;
        long long best = waste(rects[0], rects[1]);
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (long long w = waste(rects[i], rects[j]); w < best) {
                    best = w;
                    bi = i;
                    bj = j;
                }
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + std::ptrdiff_t(bj));
    }
    return rects;
}

}  // namespace engine
