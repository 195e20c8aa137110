#include "audit/AuditDateTime.h"

#include "audit/CEntryTimeError.h"
#include "audit/CGregorianCalendar.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int kFirstYear = 1400;
constexpr int kLastYear = 10000;
// Longer digit runs cannot be a field of a time in range.
constexpr std::size_t kMaxDigits = 9;

[[noreturn]] void Fail(const char* message)
{
    throw CEntryTimeError(message);
}

// Reads a field of one to nine decimal digits at text[at], moving at past it.
int ReadNumber(std::string_view text, std::size_t& at)
{
    const std::size_t first = at;
    int value = 0;
    const auto digitAt = [&text](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    while (digitAt(at) && at - first < kMaxDigits)
        value = value * 10 + (text[at++] - '0');
    if (at == first || digitAt(at))
        Fail("the time of an entry cannot be read");
    return value;
}

// Expects the separator at text[at] and moves past it.
void Expect(std::string_view text, std::size_t& at, char separator)
{
    if (at >= text.size() || text[at] != separator)
        Fail("the time of an entry cannot be read");
    ++at;
}

long long EpochDayNumber()
{
    static const long long epoch = CGregorianCalendar::DayNumber(1970, 1, 1);
    return epoch;
}

} // namespace

DateTimeValue ParseEntryDateTime(std::string_view text)
{
    // The last character is the zone designator, normally "Z"; it is dropped
    // whatever it is.
    if (!text.empty())
        text.remove_suffix(1);

    // year-month-day "T" hours:minutes:seconds, the seconds optionally with
    // a decimal fraction; every field is one to nine digits.
    const std::size_t t = text.find('T');
    if (t == std::string_view::npos)
        Fail("the time of an entry cannot be read");
    const std::string_view date = text.substr(0, t);
    std::size_t at = 0;
    const int year = ReadNumber(date, at);
    Expect(date, at, '-');
    const int month = ReadNumber(date, at);
    Expect(date, at, '-');
    const int day = ReadNumber(date, at);
    if (at != date.size())
        Fail("the time of an entry cannot be read");
    if (year < kFirstYear || year > kLastYear || !CGregorianCalendar::IsRealDate(year, month, day))
        Fail("the date of an entry does not exist");

    const std::string_view time = text.substr(t + 1);
    at = 0;
    const int hour = ReadNumber(time, at);
    Expect(time, at, ':');
    const int minute = ReadNumber(time, at);
    Expect(time, at, ':');
    const int second = ReadNumber(time, at);
    if (at < time.size()) {
        // The fraction is checked but dropped: the time is truncated to the second.
        Expect(time, at, '.');
        for (; at < time.size(); ++at)
            if (time[at] < '0' || time[at] > '9')
                Fail("the time of an entry cannot be read");
    }
    if (hour > 23 || minute > 59 || second > 59)
        Fail("the time of day of an entry does not exist");

    const long long days = CGregorianCalendar::DayNumber(year, month, day) - EpochDayNumber();
    const long long utc = days * 86400 + hour * 3600LL + minute * 60LL + second;
    if (utc < 0)
        Fail("Cannot convert dates prior to Jan 1, 1970");

    const std::time_t instant = static_cast<std::time_t>(utc);
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr)
        Fail("could not convert calendar time to local time");
    return DateTimeValue(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec);
}

std::string FormatDateTime(const DateTimeValue& value)
{
    switch (value.GetStatus()) {
    case DateTimeValue::Status::null:
        return {};
    case DateTimeValue::Status::invalid:
        return "Invalid DateTime";
    case DateTimeValue::Status::valid:
        break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%d %02d:%02d", value.GetMonth(), value.GetDay(),
                  value.GetYear(), value.GetHour(), value.GetMinute());
    return text;
}
