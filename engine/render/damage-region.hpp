#pragma once
// Which pixels of the last frame are out of date. Every drawn object leaves a record (who
// it is, a fingerprint of everything that decides its pixels, the pixels it may touch);
// comparing one frame's records with the last frame's gives the areas to draw again:
// where an object appeared, vanished, changed, or moved in the draw order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/display/geometry.hpp"

namespace engine {

// Whole pixels, half-open: [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle of whole pixels holding `b` widened by `margin` pixels.
PixelRect pixelRectAround(const Bounds& b, float margin);
PixelRect unite(const PixelRect& a, const PixelRect& b);
PixelRect intersect(const PixelRect& a, const PixelRect& b);

class DamageTracker {
public:
    // The next frame's records start; call `add` in draw order, then `finish`.
    void begin();
    void add(const void* id, std::uint64_t fingerprint, const PixelRect& pixels);
    // The records added since `begin`.
    std::size_t added() const { return next_.size(); }
    // Adds again `count` of the last frame's records from its `first`: a part of the frame
    // known to be as it was.
    void addFromLast(std::size_t first, std::size_t count);
    // The last frame's records (those `finish` took).
    std::size_t lastCount() const { return last_.size(); }
    // The areas to draw again, within `target`, merged into at most `maxRects` rectangles;
    // the whole target when nothing is known of the last frame. The new records become the
    // last frame's.
    std::vector<PixelRect> finish(const PixelRect& target, std::size_t maxRects = 4);
    // The last frame is lost (a new target, a resize): the next finish covers everything.
    void invalidate() { known_ = false; }
    // Whether the last frame's records are known (else the next finish covers everything).
    bool knowsLastFrame() const { return known_; }

private:
    struct Record {
        const void* id;
        std::uint64_t fingerprint;
        PixelRect pixels;
    };
    // Where each id's first record lies in last_: open addressing over a power-of-two table,
    // kept (with the other scratch below) from frame to frame, so a frame allocates nothing.
    std::size_t findLast(const void* id) const;
    void indexLast();
    struct Slot {
        const void* id = nullptr;
        std::size_t index = SIZE_MAX;  // SIZE_MAX: empty
    };
    std::vector<Record> last_, next_;
    std::vector<Slot> lastIndex_;
    std::vector<char> seen_;
    std::vector<std::size_t> oldOrder_, newIndex_, tails_, before_, increasing_;
    std::vector<PixelRect> damaged_;
    bool known_ = false;
};

// Where each object collected for a frame may touch pixels: its own record united with
// those of its subtree. A damaged area that misses an object's reach needs nothing of that
// object or its subtree drawn again.
class PixelReach {
public:
    // A new frame's objects (the table keeps its storage).
    void begin();
    void set(const void* id, const PixelRect& pixels);
    // The reach set for `id` since `begin`; nullptr when it was not collected.
    const PixelRect* find(const void* id) const;

private:
    struct Slot {
        const void* id = nullptr;
        std::uint32_t generation = 0;  // set in that frame; any other: empty
        PixelRect pixels;
    };
    void grow();
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::uint32_t generation_ = 1;
};

// Merges overlapping or nearly adjacent rectangles, then the cheapest pairs until at most
// `maxRects` remain.
std::vector<PixelRect> mergeRects(std::vector<PixelRect> rects, std::size_t maxRects);

}  // namespace engine
