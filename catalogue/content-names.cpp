/*
 * Turns an untrusted list of bundles into one whose names can serve as file names. usableBundles
 * walks the list entry by entry: the category is judged first, then the number of pictures, then
 * each title through safeString and pictureTitleProblem. The first failure drops the whole entry
 * and reports one reason. What comes out is built afresh from the checked fields, so other fields
 * of the input do not get through.
 */
#include "catalogue/content-names.hpp"

#include <algorithm>
#include <functional>

#include "catalogue/game-pickPuzzle.hpp"
#include "catalogue/library-qalt-fs.hpp"

namespace tilsora {

bool isSafeContentName(std::string_view name) { return isSafeFileName(std::string(name)); }

std::string serverFileName(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

namespace {

// The type is tested before get_ref, which throws when the value is not a string.
bool safeString(const nlohmann::json& value) {
    return value.is_string() && isSafeContentName(value.get_ref<const std::string&>());
}

}  // namespace

std::string pictureTitleProblem(const std::string& category, const std::string& title) {
    // The ".jpg" is added because the category is read from a picture's file name, not from a bare
    // title.
    if (categoryOfStoredPicture(title + ".jpg") != category) return "a picture title of another category: " + title;
    if (isBuiltInPictureTitle(title)) return "the title of a picture of the game: " + title;
    return {};
}

nlohmann::json usableBundles(const nlohmann::json& list, const std::function<void(const std::string&)>& onDropped) {
    nlohmann::json out = nlohmann::json::array();
    if (!list.is_array()) return out;
    auto drop = [&](std::size_t index, const std::string& why) {
        // Entries are counted from 1 in the message: index 0 is reported as "bundle 1".
        if (onDropped) onDropped("bundle " + std::to_string(index + 1) + " left out: " + why);
    };
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& entry = list[i];
        if (!entry.is_object() || !entry.contains("category") || !safeString(entry["category"])) {
            drop(i, "no usable category name");
            continue;
        }
        const std::string category = entry["category"];
        if (category == kCustomCategory) {
            drop(i, "the category of the player's own pictures");
            continue;
        }
        if (std::find(kept.begin(), kept.end(), category) != kept.end()) {
            drop(i, "a second entry for " + category);
            continue;
        }
        const auto images = entry.find("images");
        if (images == entry.end() || !images->is_array() || images->size() < 5) {
            drop(i, "fewer than five pictures");
            continue;
        }
        nlohmann::json records = nlohmann::json::array();
        std::string problem;
        std::vector<std::string> titles;
        for (const nlohmann::json& record : *images) {
            if (!record.is_object() || !record.contains("title") || !safeString(record["title"])) {
                problem = "a picture title that cannot be a file name";
                break;
            }
            const std::string title = record["title"];
            problem = pictureTitleProblem(category, title);
            // The search for a repeated title runs only when no problem was found, so an earlier
            // reason is not overwritten.
            if (problem.empty() && std::find(titles.begin(), titles.end(), title) != titles.end())
                problem = "a picture title given twice: " + title;
            if (!problem.empty()) break;
            titles.push_back(title);
            const auto description = record.find("description");
            records.push_back({{"title", record["title"]},
                               {"description", description != record.end() && description->is_string()
                                                   ? *description
                                                   : nlohmann::json("")}});
        }
        if (!problem.empty()) {
            drop(i, problem);
            continue;
        }
        // The category counts as taken only here, after its pictures passed. An entry refused for
        // a bad title therefore does not block a later, good entry of the same category.
        kept.push_back(category);
        out.push_back({{"category", entry["category"]}, {"images", std::move(records)}});
    }
    return out;
}

}  // namespace tilsora
