#pragma once
// The one place the game reports what the player does. Each event goes to up to two
// outside services, chosen and keyed by the store the build is for; the keys are
// configuration shipped with the build ("analytics.ini" in the resources), never code.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/library-debugger.hpp"

namespace tilsora {

using nlohmann::json;

struct SecondaryKeys {
    std::string gameKey;    // 32 lower-case hexadecimal digits
    std::string secretKey;  // 40 lower-case hexadecimal digits; never logged
    std::string buildName;  // the app version, or "Simulator" when the platform reports none
};

struct StoreKeys {
    std::string primaryKey;  // 20 upper-case letters and digits
    SecondaryKeys secondary;
};

// Keys by store name: "apple", "google", "amazon".
using AnalyticsKeys = std::map<std::string, StoreKeys>;

// {"apple": {"primaryKey": "...", "gameKey": "...", "secretKey": "..."}, ...}; anything
// missing or malformed reads as empty (an empty key leaves its service unstarted).
AnalyticsKeys analyticsKeysFrom(const json& group);
// Reads "analytics.ini" of the given resources directory; no file means no keys.
AnalyticsKeys readAnalyticsKeys(const std::filesystem::path& resourcesDir, const Print& print = Print());

// Where each service sends and the keys of the three stores, shipped in one file:
// {"primaryUrl": "http://...", "secondaryUrl": "http://...", "apple": {...}, ...}.
// An empty address leaves its service sending nothing.
struct AnalyticsConfig {
    std::string primaryUrl, secondaryUrl;
    AnalyticsKeys keys;
    // How the services pace their sending, in ms, and the events a batch may hold;
    // optional ("gatherMs", "retryMinMs", "retryMaxMs", "batchItems"): absent keeps the
    // services' own.
    std::optional<int> gatherMs, retryMinMs, retryMaxMs, batchItems;
};
AnalyticsConfig analyticsConfigFrom(const json& group);
// No file, or one that does not hold a group, is the empty configuration.
AnalyticsConfig readAnalyticsConfig(const std::filesystem::path& file, const Print& print = Print());

// The build name the secondary service reports: the version the platform gives, or
// "Simulator" when it gives none.
std::string buildNameFor(const std::string& reportedVersion);

// What the secondary service gathers by itself once started.
struct SecondaryOptions {
    bool sendDeviceInfo = true;
    bool followCurrentScene = true;  // notes the current scene; scene changes are not sent
    bool reportErrors = true;
    bool reportLowMemory = true;
};

class PrimaryAnalyticsService {
public:
    virtual ~PrimaryAnalyticsService() = default;
    virtual bool start(const std::string& appKey) = 0;
    // params is null when the event has no parameter record.
    virtual void logEvent(const std::string& name, const json& params) = 0;
};

class SecondaryAnalyticsService {
public:
    virtual ~SecondaryAnalyticsService() = default;
    virtual bool start(const SecondaryKeys& keys, const SecondaryOptions& options) = 0;
    virtual void logEvent(const std::string& category, const json& params) = 0;
};

// Keeps every event it receives, in order, for the script driver's dump and for tests.
class RecordingAnalyticsService : public PrimaryAnalyticsService, public SecondaryAnalyticsService {
public:
    struct Event {
        std::string name;  // event name (primary) or category (secondary)
        json params;       // null when none was given
    };

    bool start(const std::string& appKey) override;
    bool start(const SecondaryKeys& keys, const SecondaryOptions& options) override;
    void logEvent(const std::string& name, const json& params) override;

    bool started() const { return started_; }
    const std::string& buildName() const { return buildName_; }
    const std::optional<SecondaryOptions>& options() const { return options_; }
    const std::vector<Event>& events() const { return events_; }
    // [{"name": ..., "params": {...}}]; params is {} for an event without a record.
    json dump() const;

private:
    bool started_ = false;
    std::string buildName_;
    std::optional<SecondaryOptions> options_;
    std::vector<Event> events_;
};

// One event: the arguments each service receives, in order; a service whose field is
// absent does not receive the event.
class EventRecord {
public:
    EventRecord() = default;
    // Every event of the game fills the primary field only.
    static EventRecord primaryOnly(const std::string& name, const json& params = nullptr);
    // {"primary": [name, params?], "secondary": [category, params]}
    static EventRecord fromJson(const json& record);

    std::optional<json> primary;    // [name] or [name, params]
    std::optional<json> secondary;  // [category, params]
};

class Analytics {
public:
    Analytics(AnalyticsKeys keys, std::string appVersion, std::shared_ptr<PrimaryAnalyticsService> primary,
              std::shared_ptr<SecondaryAnalyticsService> secondary, Print print = newPrint(72));

    // Starts the services keyed for this store; once per run, after the first scene is open.
    void init(const std::string& storeName);
    // Forwards one event; never fails for the caller. Events before init are lost.
    void logEvent(const EventRecord& record);
    void logEvent(const std::string& name, const json& params = nullptr);

    // Hears every event the game hands over once the facade is started, whether or not a
    // service was keyed for this build: the script driver's dump and tests read it.
    using Observer = std::function<void(const std::string& name, const json& params)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    bool primaryStarted() const { return primaryStarted_; }
    bool secondaryStarted() const { return secondaryStarted_; }

private:
    AnalyticsKeys keys_;
    std::string appVersion_;
    std::shared_ptr<PrimaryAnalyticsService> primary_;
    std::shared_ptr<SecondaryAnalyticsService> secondary_;
    Print print_;
    bool initialised_ = false;
    bool primaryStarted_ = false;
    bool secondaryStarted_ = false;
    Observer observer_;
};

}  // namespace tilsora
