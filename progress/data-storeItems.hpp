#pragma once
// The table of cheat items the ledger sells for nothing: code, texts, picture, whether
// units are counted.
#include <string>
#include <vector>

namespace tilsora {

class Translator;

struct StoreItem {
    std::string code;
    std::string title;
    std::string description;
    std::string imageName;
    bool isColectable = false;
};

// One row of the fixed table: texts as string keys.
struct StoreItemRow {
    const char* code;
    const char* titleKey;
    const char* descriptionKey;
    const char* imageName;
    bool isColectable;
};

// "spot", "grid", "mirage", in this order.
const std::vector<StoreItemRow>& storeItemTable();

// The item list; update() rebuilds every record in the language in force.
class ProductList {
public:
    explicit ProductList(const Translator* translator = nullptr) : translator_(translator) {}
    void setTranslator(const Translator* translator) { translator_ = translator; }

    // Empties the list and appends the table's items with their texts looked up again
    // (the keys themselves when there is no translator).
    void update();

    const std::vector<StoreItem>& items() const { return items_; }
    const StoreItem* find(const std::string& code) const;
    std::size_t size() const { return items_.size(); }

private:
    const Translator* translator_;
    std::vector<StoreItem> items_;
};

}  // namespace tilsora
