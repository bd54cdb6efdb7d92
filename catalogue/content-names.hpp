#pragma once
// Names that arrive from the content server (bundle categories, picture titles) become
// file names in the documents directory. Every such name passes this one check before a
// path is built from it, and the list of bundles is cut down to the entries that pass.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tilsora {

// Longest category or title, in bytes (the file helpers' limit for a plain file name):
// far above any real name, far below a file system's limit once "@2x.jpg" or
// "_lock.png" is appended.
inline constexpr std::size_t kMaxContentNameLength = 128;

// True for a non-empty name of at most kMaxContentNameLength bytes with no path
// separator ("/" or "\"), no "..", and no control character (NUL included): the file
// helpers' check of a plain file name, which the menu applies to the same names.
bool isSafeContentName(std::string_view name);

// The name a file has on the content server: every blank replaced by "_".
std::string serverFileName(std::string name);

// The bundles of a downloadables list that can be used safely: an object with a safe
// string `category` and an `images` array of at least five records whose `title` is a
// safe string (a missing or non-string `description` reads as empty). Anything else is
// dropped, with one line per dropped entry through `onDropped`. Not an array: empty.
nlohmann::json usableBundles(const nlohmann::json& list,
                             const std::function<void(const std::string& why)>& onDropped = {});

}  // namespace tilsora
