/*
 * Passes game events to two analytics services, using keys picked by store name.
 * readAnalyticsConfig turns a JSON file into settings and keys; Analytics takes such keys, and its
 * init checks their form and starts the services. logEvent then sends each half of an EventRecord
 * to its service only if that one started. So init must come first: earlier events are dropped,
 * not queued. RecordingAnalyticsService keeps the events it gets in memory and returns them as
 * JSON.
 */
#include "net/qel-analytics.hpp"
#include "engine/system/regular-file.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tilsora {

namespace {

// The length is compared first, so an empty or cut key fails without a look at its characters.
bool allOf(const std::string& s, size_t length, bool (*ok)(char)) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}
bool upperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool lowerHex(char c) { return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9'); }

std::string textOf(const json& record, const char* name) {
    // A missing field, a field of another type and a record that is no object all give an empty
    // text, which later code reads as not configured.
    if (!record.is_object()) return {};
    auto it = record.find(name);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A service's argument list: a text first, then an optional parameter record.
bool splitArgs(const json& args, std::string& first, json& params) {
    // params is set on every success, to null when there is no second element, so a caller can
    // reuse its variables without seeing an earlier event's parameters.
    if (!args.is_array() || args.empty() || !args[0].is_string()) return false;
    first = args[0].get<std::string>();
    params = args.size() > 1 ? args[1] : json();
    return true;
}

}  // namespace

AnalyticsKeys analyticsKeysFrom(const json& group) {
    AnalyticsKeys keys;
    if (!group.is_object()) return keys;
    // A store missing from the group gets no entry; one that is present but malformed gets an
    // entry with empty keys. In init both end the same way, with no service started.
    for (const char* store : {"apple", "google", "amazon"}) {
        auto it = group.find(store);
        if (it == group.end()) continue;
        StoreKeys k;
        k.primaryKey = textOf(*it, "primaryKey");
        k.secondary.gameKey = textOf(*it, "gameKey");
        k.secondary.secretKey = textOf(*it, "secretKey");
        keys[store] = std::move(k);
    }
    return keys;
}

// Despite its ending, the file is parsed as JSON.
AnalyticsKeys readAnalyticsKeys(const std::filesystem::path& resourcesDir, const Print& print) {
    return readAnalyticsConfig(resourcesDir / "analytics.ini", print).keys;
}

AnalyticsConfig analyticsConfigFrom(const json& group) {
    AnalyticsConfig config;
    config.primaryUrl = textOf(group, "primaryUrl");
    config.secondaryUrl = textOf(group, "secondaryUrl");
    config.keys = analyticsKeysFrom(group);
    auto number = [&](const char* key, long long low, long long high) -> std::optional<int> {
        // Only whole numbers count: 2.5 or "5" leaves the setting unset rather than zero.
        if (!group.is_object() || !group.contains(key) || !group[key].is_number_integer()) return std::nullopt;
        // The clamp comes before the narrowing to int, and the largest limit, a day of 86400000
        // ms, fits in one. A batchItems of 5000 becomes 1000, and 0 becomes 1.
        return int(std::clamp<long long>(group[key].get<long long>(), low, high));
    };
    const long long day = 24ll * 3600 * 1000;
    config.gatherMs = number("gatherMs", 0, day);
    config.retryMinMs = number("retryMinMs", 1, day);
    config.retryMaxMs = number("retryMaxMs", 1, day);
    config.batchItems = number("batchItems", 1, 1000);
    return config;
}

AnalyticsConfig readAnalyticsConfig(const std::filesystem::path& file, const Print& print) {
    // A configuration file is small; anything else is not one.
    const engine::FileRead read = engine::readRegularFile(file, 64 * 1024);
    // A file that cannot be read gives an empty configuration without a message; only one that was
    // read but holds no JSON object is reported.
    if (!read.ok()) return {};
    json group = json::parse(read.bytes, nullptr, /*allow_exceptions=*/false);
    // A failed parse gives a discarded value, which is not an object either, so this one test
    // covers both cases.
    if (!group.is_object()) {
        print("analytics: configuration file unreadable");  // its contents are never shown
        return {};
    }
    return analyticsConfigFrom(group);
}

std::string buildNameFor(const std::string& reportedVersion) {
    return reportedVersion.empty() ? "Simulator" : reportedVersion;
}

bool RecordingAnalyticsService::start(const std::string&) {
    started_ = true;
    return true;
}

bool RecordingAnalyticsService::start(const SecondaryKeys& keys, const SecondaryOptions& options) {
    started_ = true;
    buildName_ = keys.buildName;  // the keys themselves are not kept
    options_ = options;
    return true;
}

// Events are kept whether or not start was called.
void RecordingAnalyticsService::logEvent(const std::string& name, const json& params) {
    events_.push_back({name, params});
}

json RecordingAnalyticsService::dump() const {
    json out = json::array();
    // Null parameters are written as an empty object, so a reader of the dump finds an object
    // there even for events without any.
    for (const Event& e : events_)
        out.push_back({{"name", e.name}, {"params", e.params.is_null() ? json::object() : e.params}});
    return out;
}

EventRecord EventRecord::primaryOnly(const std::string& name, const json& params) {
    EventRecord r;
    // Without parameters the list has one element, ["name"], rather than a null in second place.
    // The secondary half stays unset, so logEvent skips that service.
    r.primary = params.is_null() ? json::array({name}) : json::array({name, params});
    return r;
}

EventRecord EventRecord::fromJson(const json& record) {
    EventRecord r;
    if (!record.is_object()) return r;
    // A half that is missing or not an array stays unset; it does not spoil the other half.
    if (auto it = record.find("primary"); it != record.end() && it->is_array()) r.primary = *it;
    if (auto it = record.find("secondary"); it != record.end() && it->is_array()) r.secondary = *it;
    return r;
}

Analytics::Analytics(AnalyticsKeys keys, std::string appVersion, std::shared_ptr<PrimaryAnalyticsService> primary,
                     std::shared_ptr<SecondaryAnalyticsService> secondary, Print print)
    : keys_(std::move(keys)),
      appVersion_(std::move(appVersion)),
      primary_(std::move(primary)),
      secondary_(std::move(secondary)),
      print_(std::move(print)) {}

void Analytics::init(const std::string& storeName) {
    if (initialised_) return;  // the services start once per run
    // Set before the store is checked, so an unknown store name also uses up the one attempt.
    initialised_ = true;
    if (storeName != "apple" && storeName != "google" && storeName != "amazon") return;
    print_("using analytics for " + storeName);
    const StoreKeys picked = keys_.count(storeName) ? keys_.at(storeName) : StoreKeys{};

    // One try covers both starts: an exception from the primary service leaves the secondary one
    // unstarted too.
    try {
        if (primary_ && !picked.primaryKey.empty()) {
            // A key of the wrong form would only send events nowhere.
            if (!allOf(picked.primaryKey, 20, upperOrDigit))
                print_("analytics: primary key malformed, service not started");
            else
                primaryStarted_ = primary_->start(picked.primaryKey);
        }
        // An empty game key means the service is not configured and passes silently; only a key
        // that is present but malformed is reported.
        if (secondary_ && !picked.secondary.gameKey.empty()) {
            if (!allOf(picked.secondary.gameKey, 32, lowerHex) || !allOf(picked.secondary.secretKey, 40, lowerHex)) {
                print_("analytics: secondary keys malformed, service not started");
            } else {
                // The build name goes into a copy, so the stored keys stay as they were
                // configured.
                SecondaryKeys keys = picked.secondary;
                keys.buildName = buildNameFor(appVersion_);
                secondaryStarted_ = secondary_->start(keys, SecondaryOptions{});
            }
        }
    } catch (const std::exception& e) {
        print_("analytics: a service failed to start", e.what());
    }
}

void Analytics::logEvent(const EventRecord& record) {
    // The services are outside the game: whatever they do, the caller goes on.
    try {
        std::string first;
        json params;
        // The observer needs only init, not a started service, so it hears primary events even
        // when no keys are set.
        if (initialised_ && observer_ && record.primary && splitArgs(*record.primary, first, params))
            observer_(first, params);
        if (primaryStarted_ && record.primary && splitArgs(*record.primary, first, params))
            primary_->logEvent(first, params);
        if (secondaryStarted_ && record.secondary && splitArgs(*record.secondary, first, params)) {
            print_("analytics: secondary event", first);
            secondary_->logEvent(first, params);
            print_("analytics: secondary event passed on", first);
        }
    } catch (const std::exception& e) {
        print_("analytics: event not passed on", e.what());
    }
}

// Events logged by name reach the observer and the primary service only; the secondary one needs a
// full EventRecord.
void Analytics::logEvent(const std::string& name, const json& params) { logEvent(EventRecord::primaryOnly(name, params)); }

}  // namespace tilsora
