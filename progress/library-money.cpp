#include "progress/library-money.hpp"

#include "app/library-settings.hpp"

namespace tilsora {

namespace {

// Counters are whole numbers from 0; anything else stored there (a hand-edited or damaged
// file) restarts at 0, and a counter at its top stays there rather than wrapping.
constexpr long long kMaxCount = 1000000000000000LL;

long long counter(Settings& settings, const std::string& key) {
    return storedWhole(settings.get(kCreditGroup, key), 0, kMaxCount).value_or(0);
}

long long oneMore(long long count) { return saturatingAdd(count, 1, 0, kMaxCount); }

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
    settings_.set(kCreditGroup, item.code, oneMore(counter(settings_, item.code)));
    if (item.isColectable) {
        const std::string net = item.code + "_net";
        settings_.set(kCreditGroup, net, oneMore(counter(settings_, net)));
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
