#pragma once
// Calendar records of a moment, in local time or UTC, as the game stores them.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct DateRecord {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int min = 0;
    int sec = 0;
    int wday = 5;    // day of the week, 1 = Sunday (1 January 1970 was a Thursday)
    int yday = 1;    // day of the year, 1 = 1 January
    bool isdst = false;

    bool operator==(const DateRecord&) const = default;
};

DateRecord utcDate(std::int64_t epochSeconds);
// Local time in the process's time zone (TZ as set when this is called).
DateRecord localDate(std::int64_t epochSeconds);

// Back to epoch seconds; wday and yday are ignored, out-of-range fields roll over.
std::int64_t epochFromUtc(const DateRecord& date);
std::int64_t epochFromLocal(const DateRecord& date);

// Offset of local time from UTC at that moment, as "+0100" / "-0300".
std::string timeZoneOffsetText(std::int64_t epochSeconds);
// The same offset in seconds east of UTC.
long timeZoneOffsetSeconds(std::int64_t epochSeconds);

// Numeric fields and a boolean isdst.
nlohmann::json toJson(const DateRecord& date);
// Accepts what toJson writes; any missing or non-numeric field gives nothing.
std::optional<DateRecord> dateFromJson(const nlohmann::json& value);

} // namespace engine
