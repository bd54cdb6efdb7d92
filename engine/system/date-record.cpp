/*
 * Converts moments between epoch seconds, calendar records and JSON. Both directions of the epoch
 * conversion pass through std::tm, and fromTm and toTm hold the shifts between its bases and the
 * record's. The local-time paths call tzset before converting, while the UTC ones use gmtime_r and
 * timegm and need no zone.
 */
#include "engine/system/date-record.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

DateRecord fromTm(const std::tm& t) {
    DateRecord d;
    d.year = t.tm_year + 1900;
    d.month = t.tm_mon + 1;
    d.day = t.tm_mday;
    d.hour = t.tm_hour;
    d.min = t.tm_min;
    d.sec = t.tm_sec;
    // std::tm counts weekdays, months and days of the year from 0, so Sunday goes from 0 to 1. A
    // negative tm_isdst means unknown and is recorded as false.
    d.wday = t.tm_wday + 1;
    d.yday = t.tm_yday + 1;
    d.isdst = t.tm_isdst > 0;
    return d;
}

// Leaves tm_wday and tm_yday at zero, since timegm and mktime work from the other fields.
std::tm toTm(const DateRecord& d) {
    std::tm t{};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.min;
    t.tm_sec = d.sec;
    t.tm_isdst = -1;  // let the library decide for local times
    return t;
}

std::tm localTm(std::int64_t epochSeconds) {
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm out{};
    tzset();  // pick up a TZ changed since the last call
    localtime_r(&t, &out);
    return out;
}

} // namespace

DateRecord utcDate(std::int64_t epochSeconds) {
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return fromTm(out);
}

DateRecord localDate(std::int64_t epochSeconds) { return fromTm(localTm(epochSeconds)); }

std::int64_t epochFromUtc(const DateRecord& date) {
    std::tm t = toTm(date);
    // Replaces the -1 from toTm, as UTC has no daylight saving to look up.
    t.tm_isdst = 0;
    return static_cast<std::int64_t>(timegm(&t));
}

// The record's own isdst is not consulted: with tm_isdst at -1, mktime chooses for an hour that
// occurs twice when the clocks go back.
std::int64_t epochFromLocal(const DateRecord& date) {
    std::tm t = toTm(date);
    tzset();
    return static_cast<std::int64_t>(std::mktime(&t));
}

long timeZoneOffsetSeconds(std::int64_t epochSeconds) { return localTm(epochSeconds).tm_gmtoff; }

std::string timeZoneOffsetText(std::int64_t epochSeconds) {
    const long offset = timeZoneOffsetSeconds(epochSeconds);
    // The sign is set aside first, so that division and remainder work on a positive number:
    // -12600 becomes 12600, then 3 hours and 30 minutes, and prints as "-0330".
    const long magnitude = offset < 0 ? -offset : offset;
    // Real offsets lie within a day; clamp so the text is always five characters.
    const int hours = static_cast<int>(std::min(magnitude / 3600, 99L));
    const int minutes = static_cast<int>((magnitude % 3600) / 60);
    char text[8];
    std::snprintf(text, sizeof text, "%c%02d%02d", offset < 0 ? '-' : '+', hours, minutes);
    return text;
}

nlohmann::json toJson(const DateRecord& d) {
    return nlohmann::json{{"year", d.year}, {"month", d.month}, {"day", d.day},
                          {"hour", d.hour}, {"min", d.min},     {"sec", d.sec},
                          {"wday", d.wday}, {"yday", d.yday},   {"isdst", d.isdst}};
}

std::optional<DateRecord> dateFromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    DateRecord d;
    const std::pair<const char*, int*> fields[] = {
        {"year", &d.year}, {"month", &d.month}, {"day", &d.day}, {"hour", &d.hour},
        {"min", &d.min},   {"sec", &d.sec},     {"wday", &d.wday}, {"yday", &d.yday}};
    for (const auto& [key, field] : fields) {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_number()) return std::nullopt;
        const double number = it->get<double>();
        // Checked before the cast, because converting a double that does not fit an int is
        // undefined. This is no calendar check: month 13 passes, and a fraction is cut off.
        if (number < -1e9 || number > 1e9) return std::nullopt;
        *field = static_cast<int>(number);
    }
    // Unlike the numeric fields, isdst may be absent and then stays false. A number counts as true
    // unless it is zero.
    const auto dst = value.find("isdst");
    if (dst != value.end()) {
        if (dst->is_boolean()) d.isdst = dst->get<bool>();
        else if (dst->is_number()) d.isdst = dst->get<double>() != 0;
        else return std::nullopt;
    }
    return d;
}

} // namespace engine
