/*
 * Checks DateTimeValue and the calendar beneath it. A value has a status (valid, invalid or null),
 * and only valid values carry fields, keep an order and compare equal by their fields. A valid
 * value must name a real second in the years 100 to 9999. Anything else gives the invalid status,
 * and days added past that range give it too. The current time is checked against the local clock
 * under a fixed zone. CGregorianCalendar's day numbers are checked for round trips across the
 * range and a little beyond it.
 */
#include "audit/DateTimeValue.h"
#include "audit/CGregorianCalendar.h"

#include "AuditTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <tuple>

namespace {

using Status = DateTimeValue::Status;

// A default value is the base day, 1899-12-30 at midnight, and it is valid. It is the same value
// as one built from those six fields.
TEST(DateTimeValue, DefaultIsTheValidBaseDay)
{
    const DateTimeValue value;
    EXPECT_EQ(value.GetStatus(), Status::valid);
    EXPECT_EQ(value.GetYear(), 1899);
    EXPECT_EQ(value.GetMonth(), 12);
    EXPECT_EQ(value.GetDay(), 30);
    EXPECT_EQ(value.GetHour(), 0);
    EXPECT_EQ(value.GetMinute(), 0);
    EXPECT_EQ(value.GetSecond(), 0);
    EXPECT_EQ(value, DateTimeValue(1899, 12, 30, 0, 0, 0));
}

struct FieldsCase {
    int year, month, day, hour, minute, second;
    bool valid;
};

TEST(DateTimeValue, FieldsMustFormARealTimeInTheYears100To9999)
{
    // The cases cover both ends of the year range and the leap rules: 2016 and 2000 have a 29
    // February, while 2015 and 1900 do not, because a century year must also divide by 400. Hour
    // 24, minute 60 and second 60 are all out of range, so a leap second is not accepted.
    const FieldsCase cases[] = {
        {2015, 6, 1, 14, 5, 9, true},    {100, 1, 1, 0, 0, 0, true},    {9999, 12, 31, 23, 59, 59, true},
        {99, 12, 31, 23, 59, 59, false}, {10000, 1, 1, 0, 0, 0, false}, {2016, 2, 29, 0, 0, 0, true},
        {2015, 2, 29, 0, 0, 0, false},   {1900, 2, 29, 0, 0, 0, false}, {2000, 2, 29, 0, 0, 0, true},
        {2015, 4, 31, 0, 0, 0, false},   {2015, 13, 1, 0, 0, 0, false}, {2015, 0, 1, 0, 0, 0, false},
        {2015, 1, 0, 0, 0, 0, false},    {2015, 1, 1, 24, 0, 0, false}, {2015, 1, 1, 0, 60, 0, false},
        {2015, 1, 1, 0, 0, 60, false},   {2015, 1, 1, -1, 0, 0, false},
    };
    for (const FieldsCase& c : cases) {
        const DateTimeValue value(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(value.IsValid(), c.valid) << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                            << ":" << c.minute << ":" << c.second;
        if (c.valid) {
            EXPECT_EQ(value.GetYear(), c.year);
            EXPECT_EQ(value.GetMonth(), c.month);
            EXPECT_EQ(value.GetDay(), c.day);
            EXPECT_EQ(value.GetHour(), c.hour);
            EXPECT_EQ(value.GetMinute(), c.minute);
            EXPECT_EQ(value.GetSecond(), c.second);
        } else {
            // A bad field gives the invalid status and is not carried into the next unit. For
            // example, 2015-04-31 does not become 1 May.
            EXPECT_EQ(value.GetStatus(), Status::invalid);
        }
    }
}

TEST(DateTimeValue, OnlyValidValuesAreOrdered)
{
    const DateTimeValue early(2015, 6, 1, 10, 0, 0);
    const DateTimeValue late(2015, 6, 1, 10, 0, 1);
    EXPECT_TRUE(early < late);
    EXPECT_FALSE(late < early);
    EXPECT_FALSE(early < early);
    // Dates before the base day still order by time. 1650 comes before the default 1899-12-30.
    EXPECT_TRUE(DateTimeValue(1650, 1, 1, 0, 0, 0) < DateTimeValue());

    // Null and invalid are unordered against everything, themselves included, so `<` is false both
    // ways.
    for (const DateTimeValue& other : {DateTimeValue::Null(), DateTimeValue::Invalid()}) {
        EXPECT_FALSE(early < other);
        EXPECT_FALSE(other < early);
        EXPECT_FALSE(other < other);
    }
    EXPECT_FALSE(DateTimeValue::Null() < DateTimeValue::Invalid());
    EXPECT_FALSE(DateTimeValue::Invalid() < DateTimeValue::Null());
}

TEST(DateTimeValue, EqualityFollowsTheStatus)
{
    EXPECT_EQ(DateTimeValue(2015, 6, 1, 10, 0, 0), DateTimeValue(2015, 6, 1, 10, 0, 0));
    EXPECT_NE(DateTimeValue(2015, 6, 1, 10, 0, 0), DateTimeValue(2015, 6, 1, 10, 0, 1));
    EXPECT_EQ(DateTimeValue::Null(), DateTimeValue::Null());
    // Invalid equals nothing, not even another invalid, while null equals null. The valid base day
    // is not null.
    EXPECT_NE(DateTimeValue::Invalid(), DateTimeValue::Invalid());
    EXPECT_NE(DateTimeValue::Null(), DateTimeValue::Invalid());
    EXPECT_NE(DateTimeValue(), DateTimeValue::Null());
    // Two invalid values built from the same impossible fields still compare unequal.
    EXPECT_NE(DateTimeValue(2015, 2, 30, 0, 0, 0), DateTimeValue(2015, 2, 30, 0, 0, 0));
}

TEST(DateTimeValue, AddingDaysMovesByWholeDays)
{
    const DateTimeValue start(2015, 12, 31, 23, 30, 15);
    const DateTimeValue next = start.AddDays(1);
    EXPECT_EQ(next, DateTimeValue(2016, 1, 1, 23, 30, 15));
    // 2015-12-31 plus 31 days is 2016-01-31, and 29 more reach 29 February because 2016 is a leap
    // year. The time of day stays as it was.
    EXPECT_EQ(start.AddDays(60), DateTimeValue(2016, 2, 29, 23, 30, 15));
    // Going back 365 days lands on the same calendar day because 2015 has 365 days.
    EXPECT_EQ(start.AddDays(-365), DateTimeValue(2014, 12, 31, 23, 30, 15));
    EXPECT_EQ(DateTimeValue().AddDays(-1), DateTimeValue(1899, 12, 29, 0, 0, 0));

    // Stepping past either end of the year range gives invalid. Null and invalid keep their own
    // status when days are added.
    EXPECT_EQ(DateTimeValue(9999, 12, 31, 0, 0, 0).AddDays(1).GetStatus(), Status::invalid);
    EXPECT_EQ(DateTimeValue(100, 1, 1, 0, 0, 0).AddDays(-1).GetStatus(), Status::invalid);
    EXPECT_EQ(DateTimeValue::Null().AddDays(3).GetStatus(), Status::null);
    EXPECT_EQ(DateTimeValue::Invalid().AddDays(3).GetStatus(), Status::invalid);
}

TEST(DateTimeValue, CurrentTimeIsTheLocalClockToTheSecond)
{
    // POSIX TZ strings reverse the sign, so "-2" is a zone two hours ahead of UTC.
    const audit_test::ScopedTimeZone zone("XXX-2");
    // The reads before and after bracket the call, so a second that ticks over during it still
    // passes the range check below.
    const std::time_t before = std::time(nullptr);
    const DateTimeValue now = DateTimeValue::GetCurrentTime();
    const std::time_t after = std::time(nullptr);

    ASSERT_TRUE(now.IsValid());
    const DateTimeValue low = DateTimeValue::FromLocalTime(before);
    const DateTimeValue high = DateTimeValue::FromLocalTime(after);
    // The current time lies between the two bracketing clock reads, at whole-second resolution.
    EXPECT_FALSE(now < low);
    EXPECT_FALSE(high < now);

    std::tm utc{};
    // gmtime_r gives the UTC fields of the same instant. tm_year counts from 1900 and tm_mon from
    // 0, hence the corrections.
    gmtime_r(&before, &utc);
    const DateTimeValue utcValue(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                                 utc.tm_sec);
    // Two hours east of UTC.
    const long long offset = low.GetTotalSeconds() - utcValue.GetTotalSeconds();
    // `low` and `utcValue` come from one time_t, so their difference is the zone offset alone:
    // 7200 seconds.
    EXPECT_EQ(offset, 2 * 3600);
}

TEST(CGregorianCalendar, CountsDaysAcrossTheWholeRange)
{
    // The base day lies 25569 days before 1970-01-01.
    EXPECT_EQ(CGregorianCalendar::DayNumber(1970, 1, 1) - CGregorianCalendar::DayNumber(1899, 12, 30), 25569);
    // 2000 is a leap year, so 28 February to 1 March is two days.
    EXPECT_EQ(CGregorianCalendar::DayNumber(2000, 3, 1) - CGregorianCalendar::DayNumber(2000, 2, 28), 2);
    // The calendar reaches past DateTimeValue's upper limit. 10000 divides by 400, so its February
    // has 29 days.
    EXPECT_EQ(CGregorianCalendar::DaysInMonth(10000, 2), 29);
    EXPECT_EQ(CGregorianCalendar::DaysInMonth(1900, 2), 28);
    // A month outside 1 to 12 has 0 days, not an error.
    EXPECT_EQ(CGregorianCalendar::DaysInMonth(2015, 13), 0);
    // Each date must round-trip through its day number, including 1582-10-10 and a day beyond year
    // 9999.
    for (const auto& [year, month, day] : {std::tuple(100, 1, 1), std::tuple(1582, 10, 10),
                                           std::tuple(9999, 12, 31), std::tuple(10000, 12, 31)}) {
        const CGregorianCalendar::Date date =
            CGregorianCalendar::FromDayNumber(CGregorianCalendar::DayNumber(year, month, day));
        EXPECT_EQ(date.year, year);
        EXPECT_EQ(date.month, month);
        EXPECT_EQ(date.day, day);
    }
}

} // namespace
