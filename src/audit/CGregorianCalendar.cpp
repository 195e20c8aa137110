#include "audit/CGregorianCalendar.h"

#include <boost/date_time/gregorian_calendar.hpp>
#include <boost/date_time/year_month_day.hpp>

namespace {

// Boost's own date type stops at the year 9999 and starts at 1400; its
// calendar algorithms, given plain integer fields, serve every year the audit
// times can hold.
using PlainYmd = boost::date_time::year_month_day_base<long long, long long, long long>;
using PlainCalendar = boost::date_time::gregorian_calendar_base<PlainYmd, long long>;

} // namespace

bool CGregorianCalendar::IsLeapYear(int year)
{
    return PlainCalendar::is_leap_year(year);
}

int CGregorianCalendar::DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return static_cast<int>(PlainCalendar::end_of_month_day(year, month));
}

bool CGregorianCalendar::IsRealDate(int year, int month, int day)
{
    return day >= 1 && day <= DaysInMonth(year, month);
}

long long CGregorianCalendar::DayNumber(int year, int month, int day)
{
    return PlainCalendar::day_number(PlainYmd(year, month, day));
}

CGregorianCalendar::Date CGregorianCalendar::FromDayNumber(long long dayNumber)
{
    const PlainYmd ymd = PlainCalendar::from_day_number(dayNumber);
    return {static_cast<int>(ymd.year), static_cast<int>(ymd.month), static_cast<int>(ymd.day)};
}
