/*
 * Keeps a local date and time as seconds from the base day, 30 December 1899, plus a status. It
 * converts calendar fields to and from that count through CGregorianCalendar's day numbers.
 * Construction and FromTotalSeconds both keep every valid count between kFirstSecond and
 * kLastSecond.
 */
#include "audit/DateTimeValue.h"

#include "audit/CGregorianCalendar.h"

namespace {

constexpr long long kSecondsPerDay = 24 * 60 * 60;
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

long long BaseDayNumber()
{
    // A function-local static, so it is ready even when read while the namespace-scope constants
    // below are being initialised.
    static const long long base = CGregorianCalendar::DayNumber(1899, 12, 30);
    return base;
}

// Worked out once, before any value is made: an audit log makes a value for
// every entry it files.
const long long kFirstSecond =
    (CGregorianCalendar::DayNumber(kFirstYear, 1, 1) - BaseDayNumber()) * kSecondsPerDay;
// The last second of 31 December 9999: the start of the following day, in seconds, minus one.
const long long kLastSecond =
    (CGregorianCalendar::DayNumber(kLastYear, 12, 31) - BaseDayNumber() + 1) * kSecondsPerDay - 1;

} // namespace

DateTimeValue::DateTimeValue(int year, int month, int day, int hour, int minute, int second)
{
    // Any failed check leaves m_nSeconds at its default 0, with an invalid status.
    if (year < kFirstYear || year > kLastYear || !CGregorianCalendar::IsRealDate(year, month, day) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_status = Status::invalid;
        return;
    }
    const long long days = CGregorianCalendar::DayNumber(year, month, day) - BaseDayNumber();
    // Example: 31 December 1899 01:00:00 is day 1, so 86400 + 3600 = 90000 seconds.
    m_nSeconds = days * kSecondsPerDay + hour * 3600LL + minute * 60LL + second;
}

DateTimeValue DateTimeValue::Null()
{
    return {Status::null, 0};
}

DateTimeValue DateTimeValue::Invalid()
{
    return {Status::invalid, 0};
}

DateTimeValue DateTimeValue::GetCurrentTime()
{
    return FromLocalTime(std::time(nullptr));
}

DateTimeValue DateTimeValue::FromLocalTime(std::time_t time)
{
    std::tm local{};
    if (time == static_cast<std::time_t>(-1) || localtime_r(&time, &local) == nullptr)
        return Invalid();
    // tm counts years from 1900 and months from 0; the constructor then applies the year range.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

DateTimeValue DateTimeValue::FromTotalSeconds(long long seconds)
{
    if (seconds < kFirstSecond || seconds > kLastSecond)
        return Invalid();
    return {Status::valid, seconds};
}

long long DateTimeValue::DayNumber() const
{
    // Values that are not valid read as second 0, so their fields are the base day at midnight.
    const long long seconds = IsValid() ? m_nSeconds : 0;
    // Floor division: instants before the base day lie on earlier days.
    const long long days =
        seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    return BaseDayNumber() + days;
}

long long DateTimeValue::SecondOfDay() const
{
    const long long seconds = IsValid() ? m_nSeconds : 0;
    // Always 0 to 86399; second -1 gives -1 - (-1 × 86400) = 86399, that is 23:59:59.
    return seconds - (DayNumber() - BaseDayNumber()) * kSecondsPerDay;
}

int DateTimeValue::GetYear() const
{
    return CGregorianCalendar::FromDayNumber(DayNumber()).year;
}

int DateTimeValue::GetMonth() const
{
    return CGregorianCalendar::FromDayNumber(DayNumber()).month;
}

int DateTimeValue::GetDay() const
{
    return CGregorianCalendar::FromDayNumber(DayNumber()).day;
}

int DateTimeValue::GetHour() const
{
    return static_cast<int>(SecondOfDay() / 3600);
}

int DateTimeValue::GetMinute() const
{
    return static_cast<int>(SecondOfDay() / 60 % 60);
}

int DateTimeValue::GetSecond() const
{
    return static_cast<int>(SecondOfDay() % 60);
}

DateTimeValue DateTimeValue::AddDays(int days) const
{
    if (!IsValid())
        return *this;
    return FromTotalSeconds(m_nSeconds + days * kSecondsPerDay);
}

bool DateTimeValue::operator<(const DateTimeValue& other) const
{
    // False whenever either side is not valid, so a null or invalid value is neither less nor
    // greater than anything.
    return IsValid() && other.IsValid() && m_nSeconds < other.m_nSeconds;
}

bool DateTimeValue::operator==(const DateTimeValue& other) const
{
    if (m_status != other.m_status)
        return false;
    switch (m_status) {
    case Status::valid:
        return m_nSeconds == other.m_nSeconds;
    case Status::null:
        return true;
    // An invalid value equals nothing, itself included.
    case Status::invalid:
        return false;
    }
    return false;
}
