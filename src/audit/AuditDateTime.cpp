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

// A field of one or more decimal digits and nothing else.
int ReadNumber(std::string_view field)
{
    if (field.empty() || field.size() > kMaxDigits)
        Fail("the time of an entry cannot be read");
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            Fail("the time of an entry cannot be read");
        value = value * 10 + (c - '0');
    }
    return value;
}

// Splits "a<sep>b<sep>c" into exactly three fields.
void SplitThree(std::string_view text, char separator, std::string_view (&fields)[3])
{
    for (int i = 0; i < 2; ++i) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos)
            Fail("the time of an entry cannot be read");
        fields[i] = text.substr(0, at);
        text.remove_prefix(at + 1);
    }
    fields[2] = text;
}

} // namespace

DateTimeValue ParseEntryDateTime(std::string_view text)
{
    if (!text.empty())
        text.remove_suffix(1);

    const std::size_t t = text.find('T');
    if (t == std::string_view::npos)
        Fail("the time of an entry cannot be read");

    std::string_view dateFields[3];
    SplitThree(text.substr(0, t), '-', dateFields);
    const int year = ReadNumber(dateFields[0]);
    const int month = ReadNumber(dateFields[1]);
    const int day = ReadNumber(dateFields[2]);
    if (year < kFirstYear || year > kLastYear || !CGregorianCalendar::IsRealDate(year, month, day))
        Fail("the date of an entry does not exist");

    std::string_view timeFields[3];
    SplitThree(text.substr(t + 1), ':', timeFields);
    std::string_view secondField = timeFields[2];
    const std::size_t point = secondField.find('.');
    if (point != std::string_view::npos) {
        // The fraction is checked but dropped: the time is truncated to the second.
        const std::string_view fraction = secondField.substr(point + 1);
        for (char c : fraction)
            if (c < '0' || c > '9')
                Fail("the time of an entry cannot be read");
        secondField = secondField.substr(0, point);
    }
    const int hour = ReadNumber(timeFields[0]);
    const int minute = ReadNumber(timeFields[1]);
    const int second = ReadNumber(secondField);
    if (hour > 23 || minute > 59 || second > 59)
        Fail("the time of day of an entry does not exist");

    const long long days =
        CGregorianCalendar::DayNumber(year, month, day) - CGregorianCalendar::DayNumber(1970, 1, 1);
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
