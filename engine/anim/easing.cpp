/*
 * Shapes progress with stateless curves that transitions can use; byName() maps a text name to one
 * of them.
 */
#include "engine/anim/easing.hpp"

#include <cmath>
#include <utility>

namespace engine::easing {

float linear(float t) { return t; }
float inQuad(float t) { return t * t; }
float outQuad(float t) { return t * (2 - t); }
// The halves meet at t = 0.5, where both formulas give 0.5.
float inOutQuad(float t) { return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }
// The exponential curves are pinned at the ends: 2^(-10) would leave a visible jump.
float inExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
float outExpo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float inOutExpo(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
}
// Overshoots before settling: at t = 0.5, u is -0.5 and the result about 1.088.
float outBack(float t) {
    const float s = 1.70158f, u = t - 1;
    return 1 + u * u * ((s + 1) * u + s);
}
float outElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float p = 0.3f;
    // The p / 4 shift makes the sine -1 at t = 0, so the curve leaves 0 without a jump.
    return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * (2 * float(M_PI)) / p) + 1;
}

EasingFn byName(const std::string& name) {
    static constexpr std::pair<const char*, EasingFn> table[] = {
        {"linear", linear},       {"inQuad", inQuad},   {"outQuad", outQuad},
        {"inOutQuad", inOutQuad}, {"inExpo", inExpo},   {"outExpo", outExpo},
        {"inOutExpo", inOutExpo}, {"outBack", outBack}, {"outElastic", outElastic},
    };
    // Names must match exactly, case included.
    for (const auto& [n, fn] : table)
        if (name == n) return fn;
    return nullptr;
}

}  // namespace engine::easing
