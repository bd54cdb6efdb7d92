#include "engine/system/random.hpp"

#include <bit>
#include <utility>

namespace engine {

std::uint64_t Random::below(std::uint64_t range) {
    if (range <= 1) return 0;
    // Rejection by bit mask: take the smallest power of two covering the range and draw
    // again when the value falls outside it. No modulo, so no bias and no dependence on
    // how a library distribution consumes words.
    const std::uint64_t mask = ~std::uint64_t{0} >> std::countl_zero(range - 1);
    for (;;) {
        std::uint64_t value = engine_();
        if (mask > 0xffffffffull) value = (value << 32) | engine_();
        value &= mask;
        if (value < range) return value;
    }
}

std::int64_t Random::random(std::int64_t m, std::int64_t n) {
    if (m > n) std::swap(m, n);
    // Unsigned arithmetic: the span of the full int64 range still fits (wrapping to 0
    // means "all 2^64 values", handled by taking the raw word).
    const std::uint64_t span = static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(m);
    const std::uint64_t offset = span == ~std::uint64_t{0}
                                     ? ((std::uint64_t{engine_()} << 32) | engine_())
                                     : below(span + 1);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(m) + offset);
}

double Random::random() {
    const std::uint64_t high = engine_() >> 5;  // 27 bits
    const std::uint64_t low = engine_() >> 6;   // 26 bits
    return static_cast<double>((high << 26) | low) * (1.0 / 9007199254740992.0);
}

} // namespace engine
