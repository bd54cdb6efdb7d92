#pragma once
// Easing curves: pure functions from progress 0..1 to eased progress (0 -> 0, 1 -> 1).
#include <string>

namespace engine {

using EasingFn = float (*)(float);

namespace easing {
float linear(float t);
float inQuad(float t);
float outQuad(float t);
float inOutQuad(float t);
float inExpo(float t);
float outExpo(float t);
float inOutExpo(float t);
float outBack(float t);
float outElastic(float t);

// By name ("linear", "inQuad", ...); nullptr for an unknown name.
EasingFn byName(const std::string& name);
}  // namespace easing

}  // namespace engine
