#pragma once
// The game's texts: one table from string key to text per language number, the names the
// languages are shown by, and the device languages that select each language.
// The tables are read-only data compiled into the game; the translator copies from them
// only what it needs, so nothing of them is held beyond a load or a change of language.
#include <span>
#include <string_view>

namespace tilsora {

// Languages are numbered 1 to languageCount; 1, English, is the base language.
inline constexpr int languageCount = 7;
inline constexpr int baseLanguage = 1;

struct TranslationEntry {
    std::string_view key;
    std::string_view text;  // UTF-8, no placeholders: callers join the pieces
};

struct DeviceLanguage {
    std::string_view name;  // lower case: a two-letter code or the language's own name
    int number;
};

// The table of one language; empty for a number outside 1..languageCount.
std::span<const TranslationEntry> stringTable(int languageNumber);

// Display names, indexed by language number - 1.
std::span<const std::string_view> LanguagesTitle();

// The device languages that select a language.
std::span<const DeviceLanguage> OSlanguages();

// The language number a lower-case device language selects, or 0 when none does.
int languageNumberForDevice(std::string_view deviceLanguage);

// The text of a key in one table, or nothing (an empty view) when the table lacks it.
std::string_view findText(std::span<const TranslationEntry> table, std::string_view key);

// One table per language, each in its own source file.
std::span<const TranslationEntry> englishStrings();
std::span<const TranslationEntry> portugueseStrings();
std::span<const TranslationEntry> spanishStrings();
std::span<const TranslationEntry> frenchStrings();
std::span<const TranslationEntry> russianStrings();
std::span<const TranslationEntry> germanStrings();
std::span<const TranslationEntry> japaneseStrings();

}  // namespace tilsora
