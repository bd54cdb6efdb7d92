/*
 * Runs the translator on a real settings store in temporary directories and checks which language
 * a start puts in force, when it offers the device's language, and what a switch does. The tests
 * seed the store first and then call start(), because load() makes its decisions right there. The
 * hooks write events, alerts and scene calls into the fixture's vectors, which the tests read and
 * clear between steps. A player's answer is played by calling the callback kept with the alert. A
 * second start() on the same directory stands for the next run and knows only what was stored.
 */
#include "i18n/library-translator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/library-settings.hpp"
#include "tests/app/temp-dir.hpp"

namespace tilsora {
namespace {

using json = nlohmann::json;
using testing_support::TempDir;

// The hour is fixed, so two records made for the same day turn into equal JSON.
engine::DateRecord date(int year, int month, int day) {
    engine::DateRecord d;
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = 9;
    return d;
}

// The answer callback takes the index of the pressed button: 0 accepts the offer and 1 declines
// it.
struct Alert {
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(int)> answer;
};

// A real settings store on a fresh documents directory; a "start" is a new store and a
// new translator on the same directory, as a new run of the game would make them.
struct TranslatorFixture : ::testing::Test {
    TempDir docs, res;
    // Initialised from docs, so it must stay declared after it.
    std::filesystem::path dir = docs.path;  // the documents directory of the next start
    std::unique_ptr<Settings> settings;
    // The translator is given a reference to the store. Being declared after settings, it is
    // destroyed before it.
    std::unique_ptr<Translator> translator;
    std::vector<std::pair<std::string, json>> events;
    std::vector<Alert> alerts;
    std::vector<std::string> calls;  // "remove", "reload <scene> <options>"
    std::string sceneOnShow = "game-pickPuzzle";
    engine::DateRecord todayDate = date(2024, 5, 10);
    // Left empty, the translator reads the built-in tables. start() copies it into the hooks, so a
    // test with its own tables must set it before starting.
    std::function<std::span<const TranslationEntry>(int)> tables;

    Translator& start(const std::string& systemLanguage) {
        // The old translator goes first, because the next line destroys the store it refers to.
        translator.reset();
        settings = std::make_unique<Settings>(dir, res.path);
        Translator::Hooks h;
        h.logEvent = [this](const std::string& e, const json& p) { events.emplace_back(e, p); };
        h.showAlert = [this](const std::string& t, const std::string& m,
                             const std::vector<std::string>& b, std::function<void(int)> cb) {
            // Only recorded, never answered here, so a test can answer after load() has returned,
            // or after the translator is gone.
            alerts.push_back({t, m, b, std::move(cb)});
        };
        h.currentSceneName = [this] { return sceneOnShow; };
        h.removeAllScenes = [this] { calls.push_back("remove"); };
        h.reloadScene = [this](const std::string& scene, const json& options) {
            calls.push_back("reload " + scene + " " + options.dump());
        };
        // Read when the hook is called, so a test picks the day by setting todayDate before
        // start().
        h.utcToday = [this] { return todayDate; };
        h.stringTables = tables;
        translator = std::make_unique<Translator>(*settings, std::move(h), systemLanguage);
        translator->load();
        // The reference is good until the next start() or translator.reset().
        return *translator;
    }

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.first);
        return names;
    }
};

// What a start decides, over stored language, device language, install date and today.
TEST_F(TranslatorFixture, ChoiceOfLanguageAndTheOffer) {
    // What the stored offer holds after the start. A shown offer stores today's date. Without one,
    // a valid install date is copied in and closes the question, while a missing or broken one
    // leaves it at 0, still open for a later start. An earlier decision is not overwritten.
    enum class Offer { stays0, install, today, unchanged };
    const json may10 = engine::toJson(date(2024, 5, 10));
    const json decided = engine::toJson(date(2020, 1, 1));
    struct Case {
        const char* what;
        json storedLanguage;  // null: never written
        const char* device;
        json install;         // null: not written yet
        engine::DateRecord today;
        json offerBefore;     // null: undecided
        int language;         // in force and stored afterwards
        // The event goes out only when the language had to be detected, that is, when nothing
        // usable was stored. It says "yes" for any listed language, English included, and "no"
        // when English is just the fallback.
        const char* supported;  // "base language" event, nullptr: none sent
        bool offerShown;
        Offer offerAfter;
    };
    // Together the rows give one rule. The offer needs a stored choice of English, a listed device
    // language other than English, no earlier decision, and a day that is either the install day
    // or outside the install month. Installed on 10 May, the game asks on 10 May, stays silent on
    // 20 May and asks on 2 June. The year counts too, so May 2023 and May 2024 are different
    // months. Without a usable install date it asks at once.
    const Case cases[] = {
        {"first start on a Portuguese device", nullptr, "pt", nullptr, date(2024, 5, 10), nullptr,
         2, "yes", false, Offer::stays0},
        {"second start, still Portuguese", 2, "pt", may10, date(2024, 5, 10), nullptr,
         2, nullptr, false, Offer::install},
        {"English chosen on a French device, day of installation", 1, "fr", may10,
         date(2024, 5, 10), nullptr, 1, nullptr, true, Offer::today},
        {"same player, later day of the same month", 1, "fr", may10, date(2024, 5, 20), nullptr,
         1, nullptr, false, Offer::install},
        {"same player, a later month", 1, "fr", may10, date(2024, 6, 2), nullptr,
         1, nullptr, true, Offer::today},
        {"same day of month in a later year", 1, "fr", engine::toJson(date(2023, 5, 5)),
         date(2024, 5, 20), nullptr, 1, nullptr, true, Offer::today},
        {"English on a French device before any install date", 1, "fr", nullptr,
         date(2024, 5, 10), nullptr, 1, nullptr, true, Offer::today},
        {"offer already decided", 1, "fr", may10, date(2024, 5, 10), decided,
         1, nullptr, false, Offer::unchanged},
        {"device language 'english'", nullptr, "english", nullptr, date(2024, 5, 10), nullptr,
         1, "yes", false, Offer::stays0},
        {"device language 'en' after install", nullptr, "en", may10, date(2024, 5, 10), nullptr,
         1, "yes", false, Offer::install},
        {"unsupported device language", nullptr, "zh", nullptr, date(2024, 5, 10), nullptr,
         1, "no", false, Offer::stays0},
        {"language with a region attached", nullptr, "pt-br", nullptr, date(2024, 5, 10), nullptr,
         1, "no", false, Offer::stays0},
        {"upper-case device language", nullptr, "DE", nullptr, date(2024, 5, 10), nullptr,
         6, "yes", false, Offer::stays0},
        {"stored number above 7 is detected again", 9, "ja", may10, date(2024, 5, 10), nullptr,
         7, "yes", false, Offer::install},
        {"stored text is no language", "fr", "ru", nullptr, date(2024, 5, 10), nullptr,
         5, "yes", false, Offer::stays0},
        {"a broken install date counts as none", 1, "es", "yesterday", date(2024, 5, 20), nullptr,
         1, nullptr, true, Offer::today},
        {"a broken install date leaves the question open", 2, "pt", "yesterday",
         date(2024, 5, 20), nullptr, 2, nullptr, false, Offer::stays0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fresh;
        // On a shared directory, the decision stored by one case would silence the offer in the
        // next.
        dir = fresh.path;  // each case on its own documents directory
        events.clear();
        alerts.clear();
        todayDate = c.today;
        // Null fields are skipped rather than written, so the start finds those keys as if they
        // had never been set.
        Settings seed(dir, res.path);
        if (!c.storedLanguage.is_null()) seed.set("settings", "language", c.storedLanguage);
        if (!c.install.is_null()) seed.set("dates", "install", c.install);
        if (!c.offerBefore.is_null()) seed.set("dates", "offerLanguageChange", c.offerBefore);

        Translator& t = start(c.device);

        EXPECT_EQ(t.getLanguageNumber(), c.language);
        EXPECT_EQ(settings->get("settings", "language"), c.language);
        const json expectedBase =
            c.supported ? json{{"lang", t.getSystemLanguage()}, {"supported", c.supported}} : json();
        // Stays null when no event came, which equals the null expected then, so one comparison
        // covers both the absence and the contents.
        json sentBase;
        for (const auto& [name, params] : events)
            if (name == "base language") sentBase = params;
        EXPECT_EQ(sentBase, expectedBase);
        EXPECT_EQ(alerts.size(), c.offerShown ? 1u : 0u);

        // Undecided reads as the number 0, not as null.
        const json offer = settings->get("dates", "offerLanguageChange");
        switch (c.offerAfter) {
            case Offer::stays0: EXPECT_EQ(offer, 0); break;
            case Offer::install: EXPECT_EQ(offer, c.install); break;
            case Offer::today: EXPECT_EQ(offer, engine::toJson(c.today)); break;
            case Offer::unchanged: EXPECT_EQ(offer, c.offerBefore); break;
        }
        // The texts follow the language in force.
        EXPECT_EQ(t.getString("General_Cancel"), findText(stringTable(c.language), "General_Cancel"));
        // fresh goes out of scope at the end of this round, so the objects working on its
        // directory are dropped first, the translator before the store it refers to.
        translator.reset();
        settings.reset();
    }
}

TEST_F(TranslatorFixture, OfferSpeaksBothLanguagesAndYesSwitchesAndRebuilds) {
    Settings(dir, res.path).set("settings", "language", 1);
    Translator& t = start("fr");
    ASSERT_EQ(alerts.size(), 1u);
    // This points into alerts, so it must not be used after the clear() further down.
    const Alert& a = alerts[0];
    EXPECT_EQ(a.title, " Français");
    EXPECT_EQ(a.message, "Passer le jeu en français\u00A0? / Change the language to Français?");
    EXPECT_EQ(a.buttons, (std::vector<std::string>{"Oui / Yes", "Annuler / Cancel"}));
    EXPECT_EQ(t.getString("General_Cancel"), "Cancel");  // nothing changes before the answer

    events.clear();
    sceneOnShow = "game-config";  // the answer comes later, over whatever shows then
    a.answer(0);
    // The order matters: the answer is reported first, then the change it causes.
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"language followup", "change language"}));
    EXPECT_EQ(events[0].second, (json{{"osLang", "fr"}, {"accepted", "yes"}}));
    EXPECT_EQ(events[1].second, (json{{"lang", "Français"}}));
    EXPECT_EQ(t.getLanguageNumber(), 4);
    EXPECT_EQ(t.getString("General_Cancel"), "Annuler");
    EXPECT_EQ(settings->get("settings", "language"), 4);
    // The old scenes go before the new one is built, and the scene name is the one on show at the
    // answer, not at the offer. Without options the reload gets an empty object.
    EXPECT_EQ(calls, (std::vector<std::string>{"remove", "reload game-config {}"}));

    // Never asked again, in whichever language the game now starts.
    alerts.clear();
    // Puts English back, since a French game on a French device would have nothing to offer and
    // the silence would prove nothing. Now only the stored decision can hold the alert back.
    Settings(dir, res.path).set("settings", "language", 1);
    start("fr");
    EXPECT_TRUE(alerts.empty());
}

TEST_F(TranslatorFixture, OfferDeclinedKeepsEnglishAndALateAnswerIsHarmless) {
    Settings(dir, res.path).set("settings", "language", 1);
    Translator& t = start("ja");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, " 日本語");
    EXPECT_EQ(alerts[0].buttons[1], "キャンセル / Cancel");
    events.clear();
    // Index 1 is the cancel button: the answer is reported, but there is no change event and no
    // scene is touched.
    alerts[0].answer(1);
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"language followup"}));
    EXPECT_EQ(events[0].second, (json{{"osLang", "ja"}, {"accepted", "no"}}));
    EXPECT_EQ(t.getLanguageNumber(), 1);
    EXPECT_TRUE(calls.empty());

    // An answer that arrives after the translator is gone does nothing.
    auto answer = alerts[0].answer;
    // The callback was copied out beforehand and the store stays alive, so only the translator is
    // missing. The answer given is 0, the one that would switch the language if it still reached a
    // translator.
    translator.reset();
    events.clear();
    answer(0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(TranslatorFixture, GetStringRemovesSpacesAndFallsBack) {
    Settings(dir, res.path).set("settings", "language", 1);
    Translator& t = start("en");
    struct Case {
        std::string key;
        // No suffix is not the same as an empty one: it selects the one-argument call, which
        // answers an unknown key with notFound, while the call with a suffix falls back to the
        // suffix itself.
        std::optional<std::string> suffix;
        std::string text;
    };
    // "Cat_" with "My Custom Puzzles" is looked up as Cat_MyCustomPuzzles and gives "My Puzzles".
    // "Dinosaurs" has no entry and comes back as it was passed, and by the same rule an empty
    // suffix gives an empty text.
    const Case cases[] = {
        {"General_Cancel", {}, "Cancel"},
        {"General_ Cancel ", {}, "Cancel"},
        {"Cat_", "My Custom Puzzles", "My Puzzles"},
        {"Cat_", "Sea Life", "Sea Life"},
        {"Cat_", "Dinosaurs", "Dinosaurs"},                    // a bundle without a text
        {"Cat_", "My Custom Puzzles1", "My Custom Puzzles1"},  // a second custom category
        {"Cat_", "", ""},
        {"NoSuchKey", {}, Translator::notFound},
        {"General Cancel", {}, Translator::notFound},  // removed, not replaced by "_"
        {"", {}, Translator::notFound},
    };
    for (const Case& c : cases) {
        const std::string got = c.suffix ? t.getString(c.key, *c.suffix) : t.getString(c.key);
        EXPECT_EQ(got, c.text) << "key '" << c.key << "' suffix '" << c.suffix.value_or("(none)") << "'";
    }
    EXPECT_EQ(t.getLanguages().size(), 7u);
    EXPECT_EQ(t.getLanguages()[4], "русский");
}

TEST_F(TranslatorFixture, LookupMapIsTheUnionOfTheLanguagesLoadedThisRun) {
    // Static, because the spans handed out below only point at these arrays and the lambda can
    // name them without a capture.
    static constexpr TranslationEntry english[] = {{"Shared", "shared"}, {"OnlyEnglish", "english"}};
    static constexpr TranslationEntry french[] = {{"Shared", "partagé"}};
    tables = [](int n) -> std::span<const TranslationEntry> {
        if (n == 1) return english;
        if (n == 4) return french;
        return {};
    };
    Settings(dir, res.path).set("settings", "language", 1);
    Translator& t = start("en");
    // French is loaded over the English already in the map: "Shared" is replaced, while
    // "OnlyEnglish" has no French entry and keeps its English text.
    ASSERT_TRUE(t.setLanguageNumber(4));
    EXPECT_EQ(t.getString("Shared"), "partagé");
    EXPECT_EQ(t.getString("OnlyEnglish"), "english");

    // The new translator starts with an empty map and the stored 4, so English is never loaded
    // even though the device reports "en". t is dangling from here on.
    Translator& restarted = start("en");
    EXPECT_EQ(restarted.getLanguageNumber(), 4);
    EXPECT_EQ(restarted.getString("OnlyEnglish"), Translator::notFound);
}

TEST_F(TranslatorFixture, SetLanguageNumberStoresReportsAndRebuildsTheSceneOnShow) {
    Settings(dir, res.path).set("settings", "language", 3);
    Translator& t = start("es");
    sceneOnShow = "game-config";
    for (int number : {3, 5}) {  // the language in force is rebuilt just the same
        SCOPED_TRACE(number);
        events.clear();
        calls.clear();
        // The caller's options reach the reloaded scene wrapped under "params".
        ASSERT_TRUE(t.setLanguageNumber(number, json{{"yScroll", -120}}));
        EXPECT_EQ(t.getLanguageNumber(), number);
        // A second store opened while the first is still in use already sees the number, so the
        // change is on disk by the time the call returns.
        EXPECT_EQ(Settings(dir, res.path).get("settings", "language"), number);
        ASSERT_EQ(eventNames(), (std::vector<std::string>{"change language"}));
        EXPECT_EQ(events[0].second["lang"], t.getLanguages()[static_cast<size_t>(number - 1)]);
        EXPECT_EQ(calls, (std::vector<std::string>{
                             "remove", R"(reload game-config {"params":{"yScroll":-120}})"}));
    }
    // The loop ended on 5, so this text comes from the Russian table.
    EXPECT_EQ(t.getString("Cat_", "Animals"), "Животные");

    // Numbers that name no language change nothing.
    events.clear();
    calls.clear();
    // One below the range, one above it and a negative one: each is refused before anything is
    // stored, reported or rebuilt.
    for (int number : {0, 8, -1}) EXPECT_FALSE(t.setLanguageNumber(number));
    EXPECT_EQ(t.getLanguageNumber(), 5);
    EXPECT_EQ(settings->get("settings", "language"), 5);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace tilsora
