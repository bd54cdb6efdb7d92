/*
 * Decides which language the game speaks and serves its texts from a map filled out of the
 * language tables. At start the stored number wins; without a valid one the device's language is
 * used, or English when it has no table. The one-time offer runs next and the map is filled last.
 * A later switch stores the new number, overwrites the map and only then has the scene rebuilt, so
 * that the scene reads the new texts.
 */
#include "i18n/library-translator.hpp"

#include <cmath>
#include <ctime>
#include <optional>

#include "app/library-settings.hpp"

namespace tilsora {

namespace {

struct Day {
    double year, month, day;
};

// The translator only compares calendar days, so it reads nothing else of a date record.
std::optional<Day> dayOf(const nlohmann::json& record) {
    // A null or a plain 0, the value stored while no date is known, ends here without a result.
    if (!record.is_object()) return std::nullopt;
    Day d{};
    const std::pair<const char*, double*> fields[] = {
        {"year", &d.year}, {"month", &d.month}, {"day", &d.day}};
    // All three fields must be present and numeric, otherwise there is no day at all. Their ranges
    // are not checked.
    for (const auto& [name, field] : fields) {
        const auto it = record.find(name);
        if (it == record.end() || !it->is_number()) return std::nullopt;
        *field = it->get<double>();
    }
    return d;
}

// A stored language number, or 0 when it names no language (missing, out of range,
// not a whole number): the language is then chosen again.
int storedLanguage(const nlohmann::json& value) {
    if (!value.is_number()) return 0;
    const double n = value.get<double>();
    // The range is tested before the cast, so a huge number cannot overflow the int. 2.0 passes as
    // 2, while 2.5 fails the floor test and gives 0.
    if (n < 1 || n > languageCount || n != std::floor(n)) return 0;
    return static_cast<int>(n);
}

// Tells load that the language offer is still open; a stored date record is neither null nor a
// number and so closes it.
bool readsZero(const nlohmann::json& value) {
    return value.is_null() || (value.is_number() && value.get<double>() == 0);
}

}  // namespace

Translator::Translator(Settings& settings, Hooks hooks, std::string systemLanguage)
    : settings_(settings),
      hooks_(std::move(hooks)),
      systemLanguage_(std::move(systemLanguage)),
      alive_(std::make_shared<int>(0)) {
    for (std::string_view name : LanguagesTitle()) languages_.emplace_back(name);
}

// alive_ is the last member and so is destroyed first, which expires the weak pointer held by an
// alert that is still open.
Translator::~Translator() = default;

std::span<const TranslationEntry> Translator::tableOf(int number) const {
    return hooks_.stringTables ? hooks_.stringTables(number) : stringTable(number);
}

void Translator::copyIntoMap(int number) {
    // Entries are only ever overwritten: a key the new language lacks keeps the text
    // of a language loaded earlier in this run.
    for (const TranslationEntry& entry : tableOf(number))
        strings_.insert_or_assign(std::string(entry.key), std::string(entry.text));
}

void Translator::send(const std::string& event, const json& params) const {
    if (hooks_.logEvent) hooks_.logEvent(event, params);
}

engine::DateRecord Translator::today() const {
    if (hooks_.utcToday) return hooks_.utcToday();
    return engine::utcDate(static_cast<std::int64_t>(std::time(nullptr)));
}

std::string Translator::getSystemLanguage() const {
    std::string lower = systemLanguage_;
    // Changes ASCII letters only. The bytes of a UTF-8 name such as "日本語" pass through intact, and
    // "Français" becomes "français", as kDeviceLanguages spells it.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

void Translator::load() {
    const int stored = storedLanguage(settings_.get("settings", "language"));
    if (stored == 0) {
        const std::string device = getSystemLanguage();
        const int number = languageNumberForDevice(device);
        // A device set to "fr" gives 4. An unknown one gives 0 and falls back to 1, and storing
        // the result means that later starts take the other branch.
        language_ = number == 0 ? baseLanguage : number;
        settings_.set("settings", "language", language_);
        send("base language", {{"lang", device}, {"supported", number == 0 ? "no" : "yes"}});
    } else {
        language_ = stored;
    }

    if (readsZero(settings_.get("dates", "offerLanguageChange"))) runLanguageOffer();

    // Comes after the offer and reads language_ again: if the alert is answered at once,
    // setLanguageNumber has already changed it, and this copy then uses the new language.
    copyIntoMap(language_);
}

void Translator::runLanguageOffer() {
    const json install = settings_.get("dates", "install");
    const std::optional<Day> installDay = dayOf(install);
    const engine::DateRecord now = today();
    const int deviceNumber = languageNumberForDevice(getSystemLanguage());

    // Anything but a date record counts as "not written yet", so the question stays open.
    const json installValue = installDay ? install : json(0);

    if (installDay && installDay->year == now.year && installDay->month == now.month &&
        installDay->day < now.day) {
        settings_.set("dates", "offerLanguageChange", installValue);
        return;
    }
    // Holds when English is in force on a device whose own language has a table, for example
    // stored number 1 with device "de", which gives 6. On a first start with "de", load has
    // already chosen 6, so nothing is offered.
    if (deviceNumber != 0 && deviceNumber != baseLanguage && language_ == baseLanguage) {
        // Stored before the alert shows, so the offer is made once whatever the answer.
        settings_.set("dates", "offerLanguageChange", engine::toJson(now));
        showOffer(deviceNumber);
        return;
    }
    // Without a valid install date this writes 0, which readsZero takes as still open, so the next
    // start comes here again. A real date closes the question.
    settings_.set("dates", "offerLanguageChange", installValue);
}

void Translator::showOffer(int deviceNumber) {
    const int current = language_;
    // Read from the tables and not through getString, because load fills the map only after the
    // offer.
    const auto device = tableOf(deviceNumber);
    const auto inForce = tableOf(current);
    auto both = [&](std::string_view key) {
        return std::string(findText(device, key)) + " / " + std::string(findText(inForce, key));
    };
    // The caller has ruled out 0, so the index cannot fall below the first name.
    const std::string& name = languages_[static_cast<size_t>(deviceNumber - 1)];

    const std::string title = " " + name;
    const std::string message = both("Translate_Language") + " " + name + "?";
    const std::vector<std::string> buttons = {both("General_Yes"), both("General_Cancel")};

    if (!hooks_.showAlert) return;
    std::weak_ptr<int> alive = alive_;
    const std::string osLang = getSystemLanguage();
    hooks_.showAlert(title, message, buttons, [this, alive, osLang, deviceNumber](int index) {
        // Tested before any member is touched, since this may point to a destroyed translator by
        // the time the player answers. Index 0 is the Yes button; any other index counts as a
        // refusal.
        if (alive.expired()) return;
        const bool accepted = index == 0;
        send("language followup", {{"osLang", osLang}, {"accepted", accepted ? "yes" : "no"}});
        if (accepted) setLanguageNumber(deviceNumber);
    });
}

std::string Translator::getString(const std::string& key) const {
    std::string lookup;
    lookup.reserve(key.size());
    for (char c : key)
        if (c != ' ') lookup.push_back(c);
    const auto it = strings_.find(lookup);
    return it != strings_.end() ? it->second : std::string(notFound);
}

std::string Translator::getString(const std::string& key, const std::string& suffix) const {
    std::string lookup;
    lookup.reserve(key.size() + suffix.size());
    for (const std::string* part : {&key, &suffix})
        for (char c : *part)
            if (c != ' ') lookup.push_back(c);
    const auto it = strings_.find(lookup);
    // With key "Cat_" and suffix "Sea Life" the lookup is "Cat_SeaLife", which in Portuguese gives
    // "Vida marinha". If it is missing, the suffix comes back with its space kept.
    return it != strings_.end() ? it->second : suffix;
}

bool Translator::setLanguageNumber(int number, const json& params) {
    // Rejected before anything changes; the number later indexes languages_ as number - 1.
    if (number < 1 || number > languageCount) return false;

    language_ = number;
    settings_.set("settings", "language", number);
    copyIntoMap(number);
    send("change language", {{"lang", languages_[static_cast<size_t>(number - 1)]}});

    // The name is read before the scenes go, in case dropping them forgets it.
    const std::string scene = hooks_.currentSceneName ? hooks_.currentSceneName() : std::string();
    if (hooks_.removeAllScenes) hooks_.removeAllScenes();
    if (!scene.empty() && hooks_.reloadScene) {
        // Stays {} when no params were given, so the reloaded scene can tell missing params from
        // passed ones.
        json options = json::object();
        if (!params.is_null()) options["params"] = params;
        hooks_.reloadScene(scene, options);
    }
    return true;
}

}  // namespace tilsora
