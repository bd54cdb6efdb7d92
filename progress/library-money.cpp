#include "progress/library-money.hpp"

#include "app/library-settings.hpp"

namespace tilsora {

namespace {

// Counters are whole numbers; anything else stored there (a hand-edited file) restarts at 0.
long long counter(Settings& settings, const std::string& key) {
    const json value = settings.get(kCreditGroup, key);
    return value.is_number() ? value.get<long long>() : 0;
}

}  // namespace

Credit::Credit(Settings& settings, const Translator* translator, Hooks hooks)
    : ProductList(translator), settings_(settings), hooks_(std::move(hooks)) {
    ProductList.update();
}

StoreItem Credit::getItemFromCode(const std::string& code) const {
    if (const StoreItem* item = ProductList.find(code)) return *item;
    StoreItem bare;
    bare.code = code;
    return bare;
}

void Credit::storeTransaction(const std::string& code) { storeTransaction(getItemFromCode(code)); }

void Credit::storeTransaction(const StoreItem& item) {
    // An empty code would become an empty settings key, which the store cannot hold.
    if (item.code.empty()) return;
    settings_.set(kCreditGroup, item.code, counter(settings_, item.code) + 1);
    if (item.isColectable) {
        const std::string net = item.code + "_net";
        settings_.set(kCreditGroup, net, counter(settings_, net) + 1);
    }
}

void Credit::tryPurchaseVirtualItem(const StoreItem& item,
                                    const std::function<void(const std::variant<bool, StoreItem>&)>& onDone,
                                    bool passItem, const std::function<void()>& /*onLeave*/) {
    storeTransaction(item);
    if (hooks_.logEvent) hooks_.logEvent(kStorePurchaseEvent, json{{"item", item.code}});
    if (!onDone) return;
    if (passItem)
        onDone(item);
    else
        onDone(true);
}

void Credit::tryPurchaseVirtualItem_code(const std::string& code, const std::function<void(bool)>& onDone,
                                         const std::function<void()>& onLeave) {
    tryPurchaseVirtualItem(
        getItemFromCode(code),
        [&onDone](const std::variant<bool, StoreItem>& granted) {
            if (onDone) onDone(std::get<bool>(granted));
        },
        false, onLeave);
}

}  // namespace tilsora
