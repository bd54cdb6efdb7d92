#pragma once
// A seedable random number generator whose sequence is the same on every build: the
// engine draws raw 32-bit words from mt19937 (fixed by the language) and maps them to
// ranges itself rather than through the library's distributions, which differ between
// standard libraries.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 5489u) : engine_(seed) {}

    void seed(std::uint32_t n) { engine_.seed(n); }

    // A whole number in [m, n], both ends included; the ends may come in either order.
    std::int64_t random(std::int64_t m, std::int64_t n);
    // A whole number in [1, n] (n >= 1).
    std::int64_t random(std::int64_t n) { return random(1, n); }
    // A real number in [0, 1) with 53 random bits.
    double random();

private:
    std::uint64_t below(std::uint64_t range);  // uniform in [0, range), range >= 1
    std::mt19937 engine_;
};

} // namespace engine
