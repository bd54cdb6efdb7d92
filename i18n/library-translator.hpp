#pragma once
// String lookup by key in the language in force, the choice of that language at start,
// the one-time offer to follow the device's language, and switching language later.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/system/date-record.hpp"
#include "i18n/data-translations.hpp"

namespace tilsora {

class Settings;

class Translator {
public:
    using json = nlohmann::json;

    // What the translator needs from the world above it; start-up wires these.
    // Every hook may be left empty: the step it serves is then skipped.
    struct Hooks {
        // An analytics event and its parameters.
        std::function<void(const std::string& event, const json& params)> logEvent;
        // A native alert; onAnswer receives the index of the chosen button, 0 = the first.
        std::function<void(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons,
                           std::function<void(int buttonIndex)> onAnswer)>
            showAlert;
        // Name of the scene on show (empty when none is).
        std::function<std::string()> currentSceneName;
        // Drops every scene held in memory, so each is built anew when next shown.
        std::function<void()> removeAllScenes;
        // Goes to the scene-reload scene, which rebuilds sceneName and enters it with
        // reloadOptions ({"params": ...}).
        std::function<void(const std::string& sceneName, const json& reloadOptions)> reloadScene;
        // Today's date in UTC; empty: the wall clock.
        std::function<engine::DateRecord()> utcToday;
        // Where the string tables come from; empty: the game's own tables.
        std::function<std::span<const TranslationEntry>(int languageNumber)> stringTables;
    };

    static constexpr const char* notFound = "ERROR:STRING_NOT_FOUND";

    // systemLanguage is the device's interface language ("pt", "fr", "english", ...): start-up
    // passes the system service's language, which is the --language option when given and
    // the desktop locale's language otherwise.
    Translator(Settings& settings, Hooks hooks, std::string systemLanguage);
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Run once at start-up: decides the language, makes the language offer when due and
    // fills the lookup map.
    void load();

    // The text of key in the language in force; spaces are removed from the key first.
    // Without a suffix a missing key gives "ERROR:STRING_NOT_FOUND".
    std::string getString(const std::string& key) const;
    // The text of key + suffix (spaces removed); a missing one gives the suffix itself,
    // so a category without a text of its own shows its own name.
    std::string getString(const std::string& key, const std::string& suffix) const;

    int getLanguageNumber() const { return language_; }
    // Display names; element i names language number i + 1.
    const std::vector<std::string>& getLanguages() const { return languages_; }

    // Makes number the language in force, stores it, and rebuilds the scene on show,
    // handing params to it. A number outside 1..7 changes nothing and gives false.
    bool setLanguageNumber(int number, const json& params = nullptr);

    // The device's language in lower case.
    std::string getSystemLanguage() const;

private:
    std::span<const TranslationEntry> tableOf(int number) const;
    void copyIntoMap(int number);
    void runLanguageOffer();
    void showOffer(int deviceNumber);
    void send(const std::string& event, const json& params) const;
    engine::DateRecord today() const;

    Settings& settings_;
    Hooks hooks_;
    std::string systemLanguage_;
    int language_ = baseLanguage;
    std::vector<std::string> languages_;
    std::unordered_map<std::string, std::string> strings_;
    // Lets an alert answered after this translator is gone do nothing.
    std::shared_ptr<int> alive_;
};

}  // namespace tilsora
