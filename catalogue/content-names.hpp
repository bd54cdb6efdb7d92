#pragma once
// Names that arrive from the content server (bundle categories, picture titles) become
// file names in the documents directory. Every such name passes this one check before a
// path is built from it, and the list of bundles is cut down to the entries that pass.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Why a downloaded picture of this category may not take this title, or empty when it may.
// A title names its category (the category name and a number, as the menu reads stored
// pictures by their file names), so a bundle cannot write over the player's own photos nor
// another category's pictures; nor may it take the title of a picture of the game.
std::string pictureTitleProblem(const std::string& category, const std::string& title);

// The bundles of a downloadables list that can be used safely: an object with a safe
// string `category` (not the player's own category, not one listed before) and an `images`
// array of at least five records whose `title` is a safe string that pictureTitleProblem
// lets through, none given twice (a missing or non-string `description` reads as empty).
// A bundle with any other title is refused whole. Anything else is dropped, with one line
// per dropped entry through `onDropped`. Not an array: empty.
nlohmann::json usableBundles(const nlohmann::json& list,
                             const std::function<void(const std::string& why)>& onDropped = {});

}  // namespace tilsora
