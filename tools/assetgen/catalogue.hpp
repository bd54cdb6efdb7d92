#pragma once
// What the generator draws, by name: the built-in categories and picture titles, the
// sample bundles of the content server, and the credits of every picture.
#include <string>
#include <vector>

namespace assetgen {

const std::vector<std::string>& builtInCategories();
// Display title of picture `variant` (0..4) of a category, for the credits.
std::string pictureTitle(const std::string& category, int variant);
inline constexpr const char* kAuthor = "Tilsora Studio";

struct Bundle {
    std::string category;
    bool packaged;  // in the game's packaged list, its lock image in the resources
};
const std::vector<Bundle>& sampleBundles();

bool writeCredits(const std::string& path);
bool writePicturePair(const std::string& category, int variant, const std::string& dir, const std::string& title);

}  // namespace assetgen
