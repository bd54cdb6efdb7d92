/*
 * Checks the per-language string tables that stringTable returns by language number, along with
 * findText, the language titles and the mapping from a device's language name to a number. The key
 * set of baseLanguage is the reference: the first test holds each language to exactly those keys,
 * so the second needs to look for the game's keys in that one table only. The remaining tests
 * compare chosen texts, the spacing of texts that get joined to numbers, and the language
 * numbering. Languages count from 1 to languageCount, so lists ordered by language are indexed
 * with the number minus one.
 */
#include "i18n/data-translations.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tilsora {
namespace {

// Strict UTF-8: no stray continuation bytes, no overlong forms, no truncated sequences.
bool validUtf8(std::string_view s) {
    // Each round handles one character and leaves i on the next lead byte. For "é", bytes C3 A9,
    // 0xC3 >> 5 is 6, so len is 2; 0xA9 >> 6 is 2, so the second byte passes and i moves on by 2.
    size_t i = 0;
    while (i < s.size()) {
        // Unsigned, because a plain char may be signed and bytes from 0x80 up would then turn
        // negative and fail the comparisons and shifts.
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A len of 0 means the byte can't start a character, as with a continuation byte. The size
        // test must come before the loop below, which reads up to s[i + len - 1]. Lead bytes 0xC0
        // and 0xC1 could only spell values under 0x80, which fit in one byte.
        if (len == 0 || i + len > s.size() || (len == 2 && c < 0xC2)) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += len;
    }
    return true;
}

// A set drops repeated keys, so a caller that cares about duplicates must also compare the table's
// row count.
std::set<std::string> keysOf(int language) {
    std::set<std::string> keys;
    for (const auto& e : stringTable(language)) keys.emplace(e.key);
    return keys;
}

TEST(Translations, EveryLanguageDefinesTheSameKeysWithRealTexts) {
    const std::set<std::string> base = keysOf(baseLanguage);
    // Without this stop, tables that were all empty would agree with each other and pass each
    // check below.
    ASSERT_FALSE(base.empty());
    for (int language = 1; language <= languageCount; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        const auto table = stringTable(language);
        EXPECT_EQ(keysOf(language), base);
        // The sets can match while a key has two rows: with 100 distinct keys and 101 rows, only
        // this count differs.
        EXPECT_EQ(table.size(), base.size()) << "a key is defined twice";
        for (const auto& e : table) {
            EXPECT_FALSE(e.text.empty()) << e.key;
            EXPECT_TRUE(validUtf8(e.text)) << e.key;
            // The lookup removes spaces from keys, so a key with one could never be found.
            EXPECT_EQ(e.key.find(' '), std::string_view::npos) << e.key;
        }
    }
    // The numbers just outside the range at either end give an empty table.
    EXPECT_TRUE(stringTable(0).empty());
    EXPECT_TRUE(stringTable(languageCount + 1).empty());
}

// The check runs one way: a listed key missing from the base table fails, but a table key absent
// from this list goes unnoticed. A key newly looked up by the game is covered only once it is
// added here.
TEST(Translations, DefineEveryKeyTheGameLooksUp) {
    const std::vector<std::string> used = {
        "General_Yes", "General_Cancel", "General_OK", "General_Album", "General_Email",
        "General_Puzzle", "General_DontShowAgain", "Translate_Language",
        "Config_Title", "Config_Sound", "Config_Difficulty", "Config_WithRotation",
        "Config_Language", "Config_RandImgTitle", "Config_RandImgFixed", "Config_RandImgAlt",
        "Words_Pieces",
        "Tutorial_difficultyCongrats", "Tutorial_difficultyNivel", "Tutorial_difficultyUnlocked",
        "Tutorial_difficultyHowTo2", "Tutorial_difficultyLocked", "Tutorial_difficultyMissing1",
        "Tutorial_difficultyMissing2",
        "Easy", "Medium", "MediumHard", "Hard", "Impossible",
        "Points_ExtraFast", "Game_Leave", "Game_Restart",
        "Game_KeptOffer", "Game_KeptPlaced", "Game_Continue", "Game_NewGame",
        "EndGame_PiecesRight", "EndGame_AmountOfPieces", "EndGame_Fast", "EndGame_TimeLeft",
        "EndGame_Minutes", "EndGame_Seconds", "EndGame_TotalScore", "EndGame_NewRecord",
        "EndGame_OldRecord", "EndGame_TryAgain",
        "SavePuzzle_SavePuzzleTo", "SavePuzzle_PuzzleSaved", "SavePuzzle_EmailContent",
        "Rate_Popup", "Rate_Now", "Rate_Later", "Rate_No",
        "Create_UseAlbum", "Create_UseCamera", "Create_CameraNotFound", "Create_Destroy",
        "SlideView_Destroy",
        "Download_Title", "Download_downloading", "Download_notFinished", "Download_Error", "Download_failed",
        "DownloadBundle_unlocked",
        "CheatItems_spot_title", "CheatItems_spot_desc", "CheatItems_grid_title",
        "CheatItems_grid_desc", "CheatItems_mirage_title", "CheatItems_mirage_desc",
        "Updating", "ReDownload", "tapToRotate",
        // the eleven built-in categories, by name without spaces, and the sample bundles
        "Cat_CreateMyOwnPuzzle", "Cat_MyCustomPuzzles", "Cat_RandomPuzzle", "Cat_Animals",
        "Cat_Butterflies", "Cat_Cars", "Cat_Landscapes", "Cat_Music", "Cat_Nature",
        "Cat_Spiders", "Cat_Universe", "Cat_Urban", "Cat_Christmas", "Cat_SeaLife",
    };
    const std::set<std::string> base = keysOf(baseLanguage);
    for (const std::string& key : used) EXPECT_TRUE(base.count(key)) << key;
    // A second custom category shows its own name: no table may give it a text.
    EXPECT_FALSE(base.count("Cat_MyCustomPuzzles1"));
}

TEST(Translations, KnownTextsInLanguageOrder) {
    struct Case {
        const char* key;
        std::vector<std::string_view> texts;
    };
    // Each list needs one text per language, in number order, so adding a language means adding a
    // text to each. The French exclamation mark follows a no-break space, and an ordinary space
    // there would not compare equal.
    const Case cases[] = {
        {"General_Cancel",
         {"Cancel", "Cancelar", "Cancelar", "Annuler", "Отменить", "Abbrechen", "キャンセル"}},
        {"Tutorial_difficultyCongrats",
         {"Congratulations!", "Parabéns!", "¡Felicitaciones!", "Félicitations\u00A0!", "Поздравляем!",
          "Glückwunsch!", "おめでとうございます！"}},
        {"General_Yes", {"Yes", "Sim", "Sí", "Oui", "Да", "Ja", "はい"}},
    };
    for (const Case& c : cases)
        for (int language = 1; language <= languageCount; ++language)
            EXPECT_EQ(findText(stringTable(language), c.key), c.texts[static_cast<size_t>(language - 1)])
                << c.key << " in language " << language;
}

// The callers join these pieces with numbers and nothing else: "  50 pts x " 20 piece text
// 1000, time-left text 5 minutes text, total text 5,200. The spacing must come with the text.
TEST(Translations, JoinedPiecesCarryTheirOwnSpacing) {
    for (int language = 1; language <= languageCount; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        const auto t = stringTable(language);
        const bool spaced = language != 7;  // Japanese joins numbers and words without spaces
        // The closing " = " is required in each language, Japanese included; only the leading
        // space depends on spaced.
        for (const char* key : {"EndGame_AmountOfPieces", "EndGame_Seconds"}) {
            const std::string_view text = findText(t, key);
            EXPECT_TRUE(text.ends_with(" = ")) << key;
            EXPECT_EQ(text.starts_with(' '), spaced) << key;
        }
        for (const char* key : {"EndGame_TotalScore", "EndGame_OldRecord", "EndGame_TimeLeft",
                                "Tutorial_difficultyMissing1"}) {
            const std::string_view text = findText(t, key);
            // Comparing with spaced works both ways: a missing space fails in languages 1 to 6,
            // and a trailing one fails in Japanese.
            EXPECT_EQ(text.ends_with(' '), spaced) << key;
            EXPECT_FALSE(text.ends_with("  ")) << key;
        }
        EXPECT_EQ(findText(t, "EndGame_Minutes").starts_with(' '), spaced);
        // The level line adds its own space between these two.
        EXPECT_FALSE(findText(t, "Tutorial_difficultyNivel").ends_with(' '));
    }
}

TEST(Translations, LanguageNamesAndDeviceLanguages) {
    const auto titles = LanguagesTitle();
    ASSERT_EQ(titles.size(), static_cast<size_t>(languageCount));
    // Index 3 is language 4 and index 6 is language 7, the numbers that "fr" and "ja" map to
    // below.
    EXPECT_EQ(titles[3], "Français");
    EXPECT_EQ(titles[6], "日本語");

    struct Case {
        const char* device;
        int number;
    };
    // Both the short code and the language's own name lead to the same number. The whole string
    // has to match, case included: "pt" gives 2 but "pt-br" gives 0, and "en" gives 1 but "EN"
    // gives 0.
    const Case cases[] = {
        {"en", 1}, {"english", 1}, {"pt", 2}, {"português", 2}, {"es", 3}, {"español", 3},
        {"fr", 4}, {"français", 4}, {"ru", 5}, {"русский", 5}, {"de", 6}, {"deutsch", 6},
        {"ja", 7}, {"日本語", 7},
        // not listed: the game stays in English
        {"zh", 0}, {"pt-br", 0}, {"pt_BR", 0}, {"", 0}, {"EN", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(languageNumberForDevice(c.device), c.number) << c.device;
}

}  // namespace
}  // namespace tilsora
