#pragma once
// FNV-1a over the bytes of plain values: a cheap fingerprint of what decides an object's
// pixels, compared from frame to frame to tell whether it must be drawn again.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "engine/display/geometry.hpp"

namespace engine {

struct Fingerprint {
    std::uint64_t h = 1469598103934665603ull;
    template <class T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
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
