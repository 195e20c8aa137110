#pragma once

#include <optional>
#include <string>
#include <string_view>

// A time of day on a calendar date, counted in microseconds from
// 1970-01-01 00:00:00 of the same clock. The clock itself is not named here:
// a camera's own clock and UTC are counted the same way, and the caller keeps
// which one a value belongs to.
class CClockTime {
  public:
    // The time written as YYYYMMDDhhmmss (exactly fourteen digits); none when
    // the text is not that or names a date or time that does not exist
    // (month 13, 31 June, hour 24, year 0).
    static std::optional<long long> FromStamp(std::string_view stamp);

    // Seconds counted from 1904-01-01 00:00:00, as media containers write
    // their creation time, in the same count as FromStamp.
    static long long FromSeconds1904(unsigned long long seconds);

    // Whether the time lies from 1970-01-01 00:00:00 to the end of 9999:
    // a recording's clock gives no other, and only those are shown as dates.
    static bool IsInRange(long long nTimeUs);
    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 9999;

    // "2015-06-11 15:45:02.484": the time cut (not rounded) to the
    // millisecond, so a frame is never shown later than it was recorded.
    static std::string Format(long long nTimeUs);
};
