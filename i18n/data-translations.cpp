/*
 * Maps language numbers to text tables and device language names to language numbers, and searches
 * a table for a key. A device name is first turned into a number, the number picks a table, and
 * the table is then scanned for texts. The number ties these steps together, so the titles, the
 * device names and the switch must agree on it.
 */
#include "i18n/data-translations.hpp"

#include <array>

namespace tilsora {

namespace {

// The position fixes the number: "Español" at index 2 is language 3. An array with too few titles
// would still compile, leaving empty names at the end.
constexpr std::array<std::string_view, languageCount> kTitles = {
    "English", "Português", "Español", "Français", "русский", "Deutsch", "日本語",
};

// Matched whole, so "pt" is found but "pt-br" is not. The count 14 must grow with any new row.
constexpr std::array<DeviceLanguage, 14> kDeviceLanguages = {{
    {"en", 1}, {"english", 1},
    {"pt", 2}, {"português", 2},
    {"es", 3}, {"español", 3},
    {"fr", 4}, {"français", 4},
    {"ru", 5}, {"русский", 5},
    {"de", 6}, {"deutsch", 6},
    {"ja", 7}, {"日本語", 7},
}};

}  // namespace

std::span<const TranslationEntry> stringTable(int languageNumber) {
    switch (languageNumber) {
        case 1: return englishStrings();
        case 2: return portugueseStrings();
        case 3: return spanishStrings();
        case 4: return frenchStrings();
        case 5: return russianStrings();
        case 6: return germanStrings();
        case 7: return japaneseStrings();
        // An empty span makes copyIntoMap copy nothing and findText find nothing.
        default: return {};
    }
}

std::span<const std::string_view> LanguagesTitle() { return kTitles; }

std::span<const DeviceLanguage> OSlanguages() { return kDeviceLanguages; }

// Compares bytes exactly, so the caller lowers the case first, as Translator::getSystemLanguage
// does.
int languageNumberForDevice(std::string_view deviceLanguage) {
    for (const DeviceLanguage& entry : kDeviceLanguages)
        if (entry.name == deviceLanguage) return entry.number;
    return 0;
}

std::string_view findText(std::span<const TranslationEntry> table, std::string_view key) {
    for (const TranslationEntry& entry : table)
        if (entry.key == key) return entry.text;
    return {};
}

}  // namespace tilsora
