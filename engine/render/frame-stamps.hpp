#pragma once
// Caches whose entries carry the frame they were last used in, and let go of those unused for
// a number of frames.
#include <algorithm>

namespace engine {

// Erases the entries of `entries` (a map) whose stamp (`stampOf(entry)`) is more than `keep`
// frames behind `frame`, going through them only when one can be: `oldest` is the earliest
// stamp the last pass left. Stamps only move forward, to the frame of their use, and a new
// entry is stamped with the frame it was made in, so no entry is older than that; a frame in
// which none can have grown too old leaves the cache as the pass would.
template <class Map, class StampOf>
void eraseUnused(Map& entries, long long frame, long long keep, long long& oldest, StampOf stampOf) {
    if (frame - oldest <= keep) return;
    long long earliest = frame;
    for (auto it = entries.begin(); it != entries.end();) {
        const long long stamp = stampOf(it->second);
        if (frame - stamp > keep) {
            it = entries.erase(it);
        } else {
            earliest = std::min(earliest, stamp);
            ++it;
        }
    }
    oldest = earliest;
}

}  // namespace engine
