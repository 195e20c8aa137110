#include "audit/AuditDateTime.h"
#include "audit/CEntryTimeError.h"

#include "AuditTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using audit_test::ScopedTimeZone;

struct ReadCase {
    const char* text;
    DateTimeValue expected;
};

TEST(ParseEntryDateTime, ReadsUtcIntoLocalTime)
{
    const ScopedTimeZone zone("XXX-2"); // two hours east of UTC, all year
    const ReadCase cases[] = {
        {"2015-06-01T18:30:05Z", {2015, 6, 1, 20, 30, 5}},
        // The fraction is dropped, not rounded.
        {"2015-06-01T18:30:05.987Z", {2015, 6, 1, 20, 30, 5}},
        {"2015-06-01T18:30:59.999999Z", {2015, 6, 1, 20, 30, 59}},
        // The last character goes whatever it is: without a designator the
        // seconds lose their last digit.
        {"2015-06-01T18:30:05", {2015, 6, 1, 20, 30, 0}},
        {"2015-06-01T18:30:05+", {2015, 6, 1, 20, 30, 5}},
        {"2015-06-01T18:30:05.Z", {2015, 6, 1, 20, 30, 5}},
        // Across a day, a month and a year.
        {"2015-12-31T23:00:00Z", {2016, 1, 1, 1, 0, 0}},
        {"2016-02-29T22:59:59Z", {2016, 3, 1, 0, 59, 59}},
        // Single digits are accepted.
        {"2015-6-1T8:5:7Z", {2015, 6, 1, 10, 5, 7}},
        {"1970-01-01T00:00:00Z", {1970, 1, 1, 2, 0, 0}},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(ParseEntryDateTime(c.text), c.expected) << c.text;
}

TEST(ParseEntryDateTime, FollowsDaylightSavingTime)
{
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(ParseEntryDateTime("2015-06-01T18:30:05Z"), DateTimeValue(2015, 6, 1, 20, 30, 5));
    EXPECT_EQ(ParseEntryDateTime("2015-01-15T18:30:05Z"), DateTimeValue(2015, 1, 15, 19, 30, 5));
    // The switch back in October: 01:00 UTC is 03:00 summer time becoming 02:00.
    EXPECT_EQ(ParseEntryDateTime("2015-10-25T00:59:59Z"), DateTimeValue(2015, 10, 25, 2, 59, 59));
    EXPECT_EQ(ParseEntryDateTime("2015-10-25T01:00:00Z"), DateTimeValue(2015, 10, 25, 2, 0, 0));
}

TEST(ParseEntryDateTime, KeepsTheYearRangeAndTheEpochFloor)
{
    {
        const ScopedTimeZone zone("UTC0");
        EXPECT_EQ(ParseEntryDateTime("9999-12-31T23:59:59Z"), DateTimeValue(9999, 12, 31, 23, 59, 59));
    }
    {
        // Year 10000 is read only where its local time still lies in 9999:
        // a log read in full never holds a time the view shows as invalid.
        const ScopedTimeZone zone("XXX+5"); // five hours west of UTC
        EXPECT_EQ(ParseEntryDateTime("10000-01-01T04:59:59Z"), DateTimeValue(9999, 12, 31, 23, 59, 59));
    }
    const std::pair<const char*, const char*> beyond[] = {
        {"UTC0", "10000-02-29T12:00:00Z"},
        {"UTC0", "10000-01-01T00:00:00Z"},
        {"XXX+5", "10000-01-01T05:00:00Z"},
        {"XXX-2", "9999-12-31T22:00:00Z"}, // two hours east: already 10000 there
    };
    for (const auto& [timeZone, text] : beyond) {
        const ScopedTimeZone zone(timeZone);
        try {
            const DateTimeValue value = ParseEntryDateTime(text);
            ADD_FAILURE() << text << " in " << timeZone << " was read as " << FormatDateTime(value);
        } catch (const CEntryTimeError& error) {
            EXPECT_STREQ(error.what(), "the date of an entry lies after the year 9999") << text;
        }
    }
    const ScopedTimeZone zone("UTC0");
    for (const char* text : {"1969-12-31T23:59:59Z", "1400-01-01T00:00:00Z", "1899-12-30T00:00:00Z"}) {
        try {
            ParseEntryDateTime(text);
            ADD_FAILURE() << text << " was read";
        } catch (const CEntryTimeError& error) {
            EXPECT_STREQ(error.what(), "Cannot convert dates prior to Jan 1, 1970") << text;
        }
    }
}

TEST(ParseEntryDateTime, RejectsTextThatIsNoTime)
{
    const ScopedTimeZone zone("UTC0");
    const char* const bad[] = {
        "",
        "Z",
        "2015-06-01 18:30:05Z", // no T
        "2015-06-01T18:30Z",    // no seconds
        "2015-06T18:30:05Z",    // no day
        "2015-06-01-02T18:30:05Z",
        "2015-06-01T18:30:05:07Z",
        "2015-O6-01T18:30:05Z",  // a letter
        "+2015-06-01T18:30:05Z", // a sign
        "2015-06-01T18:30: 5Z",
        "2015-06-01T18:30:05.9x7Z",
        "2015-02-29T00:00:00Z", // not a leap year
        "2015-04-31T00:00:00Z",
        "2015-13-01T00:00:00Z",
        "2015-00-10T00:00:00Z",
        "2015-01-00T00:00:00Z",
        "1399-12-31T23:59:59Z",
        "10001-01-01T00:00:00Z",
        "99999999999-01-01T00:00:00Z",
        "2015-06-01T24:00:00Z",
        "2015-06-01T18:60:00Z",
        "2015-06-01T18:30:60Z",
        "2015-06-01T18:30:05ZZ", // only one character is dropped
    };
    for (const char* text : bad)
        EXPECT_THROW(ParseEntryDateTime(text), CEntryTimeError) << text;
}

TEST(FormatDateTime, WritesMonthDayYearHoursMinutes)
{
    EXPECT_EQ(FormatDateTime(DateTimeValue(2015, 6, 1, 14, 5, 59)), "06/01/2015 14:05");
    EXPECT_EQ(FormatDateTime(DateTimeValue(2015, 12, 31, 0, 0, 0)), "12/31/2015 00:00");
    EXPECT_EQ(FormatDateTime(DateTimeValue()), "12/30/1899 00:00");
    EXPECT_EQ(FormatDateTime(DateTimeValue::Null()), "");
    EXPECT_EQ(FormatDateTime(DateTimeValue::Invalid()), "Invalid DateTime");
}

} // namespace
