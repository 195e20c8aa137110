/*
 * Converts between microseconds since 1970-01-01 and calendar forms: a 14-digit stamp read as
 * year, month, day, hour, minute and second, a count of seconds since 1904, and formatted text.
 * Day numbers come from CGregorianCalendar and are taken relative to its day number for
 * 1970-01-01, so its own origin cancels out.
 */
#include "library/CClockTime.h"

#include "audit/CGregorianCalendar.h"

#include <cstdio>

namespace {

constexpr long long kUsPerSecond = 1000000;
constexpr long long kSecondsPerDay = 86400;
// 1904-01-01 to 1970-01-01: 66 years, 17 of them leap years.
constexpr long long kSeconds1904To1970 = (66 * 365 + 17) * kSecondsPerDay;

long long EpochDay()
{
    return CGregorianCalendar::DayNumber(1970, 1, 1);
}

// Assumes every character is a digit; FromStamp checks this before calling it.
int Digits(std::string_view text)
{
    int value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

// Division that rounds towards minus infinity, for times before 1970.
long long FloorDiv(long long value, long long divisor)
{
    const long long quotient = value / divisor;
    // For example, -1500 / 1000 truncates to -1; the remainder is non-zero and the value negative,
    // so the result is -2.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

std::optional<long long> CClockTime::FromStamp(std::string_view stamp)
{
    if (stamp.size() != 14)
        return std::nullopt;
    for (const char c : stamp)
        if (c < '0' || c > '9')
            return std::nullopt;
    const int year = Digits(stamp.substr(0, 4));
    const int month = Digits(stamp.substr(4, 2));
    const int day = Digits(stamp.substr(6, 2));
    const int hour = Digits(stamp.substr(8, 2));
    const int minute = Digits(stamp.substr(10, 2));
    const int second = Digits(stamp.substr(12, 2));
    if (year < 1 || !CGregorianCalendar::IsRealDate(year, month, day) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    const long long days = CGregorianCalendar::DayNumber(year, month, day) - EpochDay();
    // For example, "19700102000001" is one day and one second, which gives 86401000000.
    return ((days * 24 + hour) * 60 + minute) * 60 * kUsPerSecond + second * kUsPerSecond;
}

long long CClockTime::FromSeconds1904(unsigned long long seconds)
{
    // A 64-bit count of seconds beyond the microsecond range is cut to what
    // the count can hold; no real container writes such a time.
    constexpr unsigned long long kMaxSeconds = 9000000000000ULL;
    // Capping at 9e12 seconds keeps the product with a million below the range of a long long;
    // counts before 1970 give negative times.
    const long long clamped = static_cast<long long>(seconds < kMaxSeconds ? seconds : kMaxSeconds);
    return (clamped - kSeconds1904To1970) * kUsPerSecond;
}

bool CClockTime::IsInRange(long long nTimeUs)
{
    // The end is the first moment of the year after kLastYear, worked out once on the first call.
    static const long long kEndUs =
        (CGregorianCalendar::DayNumber(kLastYear + 1, 1, 1) - EpochDay()) * kSecondsPerDay * kUsPerSecond;
    return nTimeUs >= 0 && nTimeUs < kEndUs;
}

std::string CClockTime::Format(long long nTimeUs)
{
    // Flooring keeps the second of the day and the millisecond non-negative before 1970: -1 us
    // gives day -1, second 86399 and milli 999, so it formats as 1969-12-31 23:59:59.999.
    const long long ms = FloorDiv(nTimeUs, 1000);
    const long long seconds = FloorDiv(ms, 1000);
    const long long days = FloorDiv(seconds, kSecondsPerDay);
    const long long secondOfDay = seconds - days * kSecondsPerDay;
    const CGregorianCalendar::Date date = CGregorianCalendar::FromDayNumber(days + EpochDay());
    const int hour = static_cast<int>(secondOfDay / 3600);
    const int minute = static_cast<int>(secondOfDay / 60 % 60);
    const int second = static_cast<int>(secondOfDay % 60);
    const int milli = static_cast<int>(ms - seconds * 1000);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year, date.month, date.day,
                  hour, minute, second, milli);
    return text;
}
