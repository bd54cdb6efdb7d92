#pragma once
// The item ledger: every use of a cheat item is granted at once, counted in the "credit"
// group and reported to analytics before the caller applies its effect.
#include <functional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "progress/data-storeItems.hpp"

namespace tilsora {

class Settings;

inline constexpr const char* kCreditGroup = "credit";
inline constexpr const char* kStorePurchaseEvent = "Store Purchase Virtual";

class Credit {
public:
    using json = nlohmann::json;
    struct Hooks {
        // An analytics event and its parameters; empty: nothing is sent.
        std::function<void(const std::string& event, const json& params)> logEvent;
    };

    // Builds the item list (update) when made.
    Credit(Settings& settings, const Translator* translator, Hooks hooks);
    Credit(Settings& settings, const Translator* translator = nullptr) : Credit(settings, translator, Hooks{}) {}
    Credit(const Credit&) = delete;
    Credit& operator=(const Credit&) = delete;

    tilsora::ProductList ProductList;

    // Grants the item with this code: records it, reports it, then onDone(true).
    // onLeave is never called for cheat items (nothing asks the player to leave).
    void tryPurchaseVirtualItem_code(const std::string& code, const std::function<void(bool)>& onDone,
                                     const std::function<void()>& onLeave = {});
    // The same for a record; with passItem, onDone receives the record instead of true.
    void tryPurchaseVirtualItem(const StoreItem& item, const std::function<void(const std::variant<bool, StoreItem>&)>& onDone,
                                bool passItem = false, const std::function<void()>& onLeave = {});
    // One transaction: +1 on "credit"/code, and +1 on "credit"/code + "_net" when collectable.
    void storeTransaction(const StoreItem& item);
    void storeTransaction(const std::string& code);
    // The record with this code, or a bare, non-collectable record holding only the code.
    StoreItem getItemFromCode(const std::string& code) const;

private:
    Settings& settings_;
    Hooks hooks_;
};

}  // namespace tilsora
