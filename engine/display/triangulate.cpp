#include "engine/display/display-object.hpp"

namespace engine {
// Placeholder fan; the ear clipper replaces it.
std::vector<int> triangulate(const std::vector<Vec2>& polygon) {
    std::vector<int> out;
    for (int i = 1; i + 1 < int(polygon.size()); ++i) { out.push_back(0); out.push_back(i); out.push_back(i + 1); }
    return out;
}
}  // namespace engine
