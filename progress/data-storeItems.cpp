/*
 * Holds the fixed table of item rows and turns it into a list of ready-to-show records. Rows keep
 * text keys, so update() must run again after a language change for the new texts to appear.
 */
#include "progress/data-storeItems.hpp"

#include "i18n/library-translator.hpp"

namespace tilsora {

const std::vector<StoreItemRow>& storeItemTable() {
    static const std::vector<StoreItemRow> table = {
        {"spot", "CheatItems_spot_title", "CheatItems_spot_desc", "images/Store-Spot.png", true},
        {"grid", "CheatItems_grid_title", "CheatItems_grid_desc", "images/Store-Grid.png", true},
        {"mirage", "CheatItems_mirage_title", "CheatItems_mirage_desc", "images/Store-Oasis.png", true},
    };
    return table;
}

void ProductList::update() {
    items_.clear();
    for (const auto& row : storeItemTable()) {
        StoreItem item;
        item.code = row.code;
        item.title = translator_ ? translator_->getString(row.titleKey) : row.titleKey;
        item.description = translator_ ? translator_->getString(row.descriptionKey) : row.descriptionKey;
        item.imageName = row.imageName;
        item.isColectable = row.isColectable;
        items_.push_back(std::move(item));
    }
}

// Searches in table order and gives null for an unknown code. The pointer aims into items_, so it
// is valid only until the next update().
const StoreItem* ProductList::find(const std::string& code) const {
    for (const auto& item : items_)
        if (item.code == code) return &item;
    return nullptr;
}

}  // namespace tilsora
