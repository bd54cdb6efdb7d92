#pragma once
// Limits on JSON text that comes from outside (files, scripts, command lines). Values
// nested without end cannot be copied, written or freed without running out of stack,
// so such text is refused before it is parsed.
#include <string_view>

namespace engine {

inline constexpr int kJsonNestingLimit = 64;

// Whether no array or object in the text lies deeper than `limit` levels. Brackets inside
// strings do not count; the text need not be valid JSON (the parser says whether it is).
bool jsonNestingWithin(std::string_view text, int limit = kJsonNestingLimit);

}  // namespace engine
