#pragma once
// A cheap fingerprint of what decides an object's pixels, compared from frame to frame
// to tell whether it must be drawn again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/display/geometry.hpp"

namespace engine {

struct Fingerprint {
    std::uint64_t h = 1469598103934665603ull;
    // Each step maps the running value one to one for a given word and one to one for a
    // given running value, so a change of any one value always changes the fingerprint.
    void mix(std::uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    // Plain values are taken a word at a time.
    template <class T>
    void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        for (std::size_t at = 0; at < sizeof(T); at += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, reinterpret_cast<const unsigned char*>(&v) + at, std::min<std::size_t>(8, sizeof(T) - at));
            mix(w);
        }
    }
    void addString(const std::string& s) { add(std::hash<std::string>{}(s)); }
    void addColor(Color c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
};

}  // namespace engine
