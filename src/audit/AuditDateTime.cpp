#include "audit/AuditDateTime.h"

#include "audit/CEntryTimeError.h"
#include "audit/CGregorianCalendar.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int kFirstYear = 1400;
// Year 10000 in UTC is still 9999 west of UTC; the local time decides.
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

struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// year-month-day "T" hours:minutes:seconds, the seconds optionally with a
// decimal fraction, which is checked but dropped: the time is truncated to
// the second. Every field is one to nine digits.
Fields ReadAnyForm(std::string_view text)
{
    Fields fields;
    const std::size_t t = text.find('T');
    if (t == std::string_view::npos)
        Fail("the time of an entry cannot be read");
    const std::string_view date = text.substr(0, t);
    std::size_t at = 0;
    fields.year = ReadNumber(date, at);
    Expect(date, at, '-');
    fields.month = ReadNumber(date, at);
    Expect(date, at, '-');
    fields.day = ReadNumber(date, at);
    if (at != date.size())
        Fail("the time of an entry cannot be read");

    const std::string_view time = text.substr(t + 1);
    at = 0;
    fields.hour = ReadNumber(time, at);
    Expect(time, at, ':');
    fields.minute = ReadNumber(time, at);
    Expect(time, at, ':');
    fields.second = ReadNumber(time, at);
    if (at < time.size()) {
        Expect(time, at, '.');
        for (; at < time.size(); ++at)
            if (time[at] < '0' || time[at] > '9')
                Fail("the time of an entry cannot be read");
    }
    return fields;
}

// The form nearly every entry uses, "YYYY-MM-DDThh:mm:ss" with or without a
// fraction, read at fixed places; false for any other text, which
// ReadAnyForm then reads. Both read such text alike.
bool ReadUsualForm(std::string_view text, Fields& fields)
{
    constexpr std::string_view pattern = "0000-00-00T00:00:00";
    if (text.size() < pattern.size() || (text.size() > pattern.size() && text[pattern.size()] != '.'))
        return false;
    int digits[14];
    int count = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = text[i];
        if (pattern[i] == '0') {
            if (c < '0' || c > '9')
                return false;
            digits[count++] = c - '0';
        } else if (c != pattern[i]) {
            return false;
        }
    }
    for (std::size_t i = pattern.size() + 1; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    fields.year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    fields.month = digits[4] * 10 + digits[5];
    fields.day = digits[6] * 10 + digits[7];
    fields.hour = digits[8] * 10 + digits[9];
    fields.minute = digits[10] * 10 + digits[11];
    fields.second = digits[12] * 10 + digits[13];
    return true;
}

} // namespace

DateTimeValue ParseEntryDateTime(std::string_view text)
{
    // The last character is the zone designator, normally "Z"; it is dropped
    // whatever it is.
    if (!text.empty())
        text.remove_suffix(1);

    Fields fields;
    if (!ReadUsualForm(text, fields))
        fields = ReadAnyForm(text);
    if (fields.year < kFirstYear || fields.year > kLastYear ||
        !CGregorianCalendar::IsRealDate(fields.year, fields.month, fields.day))
        Fail("the date of an entry does not exist");
    if (fields.hour > 23 || fields.minute > 59 || fields.second > 59)
        Fail("the time of day of an entry does not exist");

    const long long days =
        CGregorianCalendar::DayNumber(fields.year, fields.month, fields.day) - EpochDayNumber();
    const long long utc = days * 86400 + fields.hour * 3600LL + fields.minute * 60LL + fields.second;
    if (utc < 0)
        Fail("Cannot convert dates prior to Jan 1, 1970");

    const std::time_t instant = static_cast<std::time_t>(utc);
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr)
        Fail("could not convert calendar time to local time");
    // One rule with the time value: a local time it cannot hold (after the
    // year 9999) makes the entry unreadable instead of an invalid time in a
    // log counted as read.
    const DateTimeValue value(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                              local.tm_min, local.tm_sec);
    if (!value.IsValid())
        Fail("the date of an entry lies after the year 9999");
    return value;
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
