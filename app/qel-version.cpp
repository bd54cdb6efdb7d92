/*
 * Tells a first run, a change of version and an ordinary run apart by comparing the running
 * version with a stored record. The record is read whole, mended and changed in memory, and
 * written back in one go. The version lookup searches the history that those writes build up.
 */
#include "app/qel-version.hpp"

#include "app/library-settings.hpp"

namespace tilsora {

namespace {
constexpr const char* kGroup = "qel-version";

nlohmann::json entryFor(const std::string& version, const VersionMoment& now) {
    return {{"date", now.date}, {"dateUTC", now.dateUTC}, {"timezone", now.timezone}, {"version", version}};
}

// A field of the wrong type counts as absent, so a damaged "current" makes the run look like a
// first install.
std::optional<std::string> textField(const nlohmann::json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
}  // namespace

std::string runningVersion(const std::string& appVersion, const std::string& environment) {
    return environment == "simulator" ? std::string("0.1") : appVersion;
}

VersionInfo recordVersion(Settings& settings, const std::string& running, const VersionMoment& now) {
    nlohmann::json record = settings.get(kGroup);
    if (!record.is_object()) record = nlohmann::json::object();
    // A damaged record keeps whatever history it still has rather than starting over.
    if (!record.contains("history") || !record["history"].is_array()) record["history"] = nlohmann::json::array();

    VersionInfo info;
    const std::optional<std::string> recorded = textField(record, "current");
    if (!recorded) {
        record["current"] = running;
        record["history"].push_back(entryFor(running, now));
        info.isFirstTimeRunAfterInstall = true;
    } else if (*recorded != running) {
        // Only the last change is held here: going 1.0, 1.1, 1.0 leaves "previous" at 1.1, while
        // the history gains a second 1.0 entry.
        record["previous"] = *recorded;
        record["current"] = running;
        record["history"].push_back(entryFor(running, now));
        info.isFirstTimeRunAfterUpdate = true;
    }
    // A mended history alone is not saved; it reaches the settings with the next version change.
    if (info.isFirstTimeRunAfterInstall || info.isFirstTimeRunAfterUpdate) settings.setGroup(kGroup, record);

    info.current = textField(record, "current").value_or(running);
    // Ordinary runs report this too, since "previous" stays in the record after the update run.
    info.previous = textField(record, "previous");
    return info;
}

bool userHadVersion(Settings& settings, const std::string& version) {
    const nlohmann::json record = settings.get(kGroup);
    if (!record.is_object()) return false;
    auto it = record.find("history");
    if (it == record.end() || !it->is_array()) return false;
    // The object test must come first, because value() throws on other types; an entry without a
    // version yields null, which equals no string.
    for (const nlohmann::json& entry : *it)
        if (entry.is_object() && entry.value("version", nlohmann::json()) == version) return true;
    return false;
}

}  // namespace tilsora
