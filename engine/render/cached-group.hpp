#pragma once
// A group the renderer draws from a texture of its own subtree, re-rendered only when
// something in the subtree or the group's place on the target changed. For content that
// rarely changes and is opaque (placed puzzle pieces): the texture holds the subtree drawn
// over transparent black, so half-transparent content would come out darker.
#include <cstdint>

#include "engine/display/display-object.hpp"

namespace engine {

class CachedGroup : public Group {
public:
    CachedGroup() : Group(true) {}
    // How often the renderer drew the subtree into its texture (for tests and benchmarks).
    long long cacheRenders = 0;
};

// A fingerprint of everything in the subtree that changes its pixels.
std::uint64_t subtreeSignature(const DisplayObject& root);

}  // namespace engine
