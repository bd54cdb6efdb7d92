#pragma once
// The history of the versions that ran on this device, kept in the settings group
// "qel-version", recorded once per run by start-up.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tilsora {

class Settings;

struct VersionInfo {
    std::string current;
    std::optional<std::string> previous;
    bool isFirstTimeRunAfterInstall = false;
    bool isFirstTimeRunAfterUpdate = false;
};

// The moment of this run as the history stores it: local and UTC date records
// (year, month, day, hour, min, sec, wday, yday, isdst) and the offset text, "+0100".
struct VersionMoment {
    nlohmann::json date;
    nlohmann::json dateUTC;
    std::string timezone;
};

// The version this run reports: the platform's app version, "0.1" in the simulator.
std::string runningVersion(const std::string& appVersion, const std::string& environment);

// Compares the running version with the recorded one and appends to the history on a
// first run or a change of version (up or down); writes the group only then.
VersionInfo recordVersion(Settings& settings, const std::string& runningVersion, const VersionMoment& now);

// Whether any recorded run had this version (reads the group's file).
bool userHadVersion(Settings& settings, const std::string& version);

}  // namespace tilsora
