/*
 * Checks CEntryGroup, which collects audit entries under one key and action and keeps a group
 * time. The time starts at creation time and is lowered by earlier entries. A view entry moves it
 * one day ahead of the current time, a modification two days ahead. Copying or assigning a group
 * sorts its entries stably by time, while a move keeps their insertion order. Groups order by time
 * and compare equal by key alone.
 */
#include "audit/CEntryGroup.h"

#include "AuditTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using audit_test::MakeEntry;
using audit_test::ScopedTimeZone;

std::vector<std::string> Details(const CEntryGroup& group)
{
    std::vector<std::string> details;
    for (const CAuditEntry& entry : group.GetEntries())
        details.push_back(entry.GetDetail());
    return details;
}

// True when the value lies between the two (inclusive).
bool Between(const DateTimeValue& low, const DateTimeValue& value, const DateTimeValue& high)
{
    // Uses only operator< on DateTimeValue, so the bounds are inclusive.
    return !(value < low) && !(high < value);
}

TEST(CEntryGroup, NewGroupIsMadeNow)
{
    const ScopedTimeZone zone("XXX-2");
    // The group's time is taken while it is constructed, so it must lie between the two clock
    // readings.
    const DateTimeValue before = DateTimeValue::GetCurrentTime();
    const CEntryGroup group;
    const DateTimeValue after = DateTimeValue::GetCurrentTime();
    EXPECT_TRUE(Between(before, group.GetTime(), after));
    EXPECT_EQ(group.GetKey(), "");
    EXPECT_EQ(group.GetAction(), "");
    EXPECT_EQ(group.GetEntries().GetSize(), 0);
}

TEST(CEntryGroup, TimeFollowsTheEntriesAdded)
{
    const ScopedTimeZone zone("UTC0");
    const DateTimeValue made(2020, 1, 1, 0, 0, 0);
    CEntryGroup group("A", "ExportRE", made);

    group.AddEntry(MakeEntry("ExportRE", "A", "2021-01-01T00:00:00Z", "later than the group"));
    // An entry later than the group's 2020 time leaves the time unchanged; only earlier entries
    // lower it.
    EXPECT_EQ(group.GetTime(), made);
    group.AddEntry(MakeEntry("ImportRE", "A", "2015-06-01T10:00:00Z", "earlier"));
    EXPECT_EQ(group.GetTime(), DateTimeValue(2015, 6, 1, 10, 0, 0));
    group.AddEntry(MakeEntry("ImportRE", "A", "2016-06-01T10:00:00Z", "not the earliest"));
    EXPECT_EQ(group.GetTime(), DateTimeValue(2015, 6, 1, 10, 0, 0));

    // A view puts the group one day ahead of now, whatever its own time; a
    // modification two days.
    const DateTimeValue before = DateTimeValue::GetCurrentTime();
    group.AddEntry(MakeEntry("REViewUser", "A", "2010-01-01T00:00:00Z", "view"));
    const DateTimeValue afterView = DateTimeValue::GetCurrentTime();
    // The view sets the time from the current clock plus one day. Its own 2010 stamp plays no
    // part.
    EXPECT_TRUE(Between(before.AddDays(1), group.GetTime(), afterView.AddDays(1)));
    group.AddEntry(MakeEntry("Modification", "A", "2010-01-01T00:00:00Z", "cut"));
    const DateTimeValue afterModification = DateTimeValue::GetCurrentTime();
    EXPECT_TRUE(Between(before.AddDays(2), group.GetTime(), afterModification.AddDays(2)));
    // An ordinary entry after them lowers it again.
    group.AddEntry(MakeEntry("ExportRE", "A", "2014-01-01T00:00:00Z", "old export"));
    // The export dated 2014 is earlier than the time the modification set, two days from now, so
    // the group time drops back to 2014 even though older entries came first.
    EXPECT_EQ(group.GetTime(), DateTimeValue(2014, 1, 1, 0, 0, 0));

    // Entries are appended as they come.
    EXPECT_EQ(Details(group), (std::vector<std::string>{"later than the group", "earlier", "not the earliest",
                                                        "view", "cut", "old export"}));
}

TEST(CEntryGroup, CopiesSortTheirEntriesStably)
{
    const ScopedTimeZone zone("UTC0");
    for (int equalCount : {3, 64, 65, 300}) {
        CEntryGroup group("A", "ExportRE", DateTimeValue(2020, 1, 1, 0, 0, 0));
        group.AddEntry(MakeEntry("ImportRE", "A", "2015-06-01T10:00:00Z", "import"));
        for (int i = 0; i < equalCount; ++i)
            group.AddEntry(MakeEntry("ExportRE", "A", "2015-06-01T10:00:00Z", std::to_string(i)));
        // This export at 09:00 is the earliest entry, so it must come first in a sorted copy,
        // although it is added last.
        group.AddEntry(MakeEntry("ExportRE", "A", "2015-06-01T09:00:00Z", "earliest export"));

        std::vector<std::string> expected{"earliest export"};
        for (int i = 0; i < equalCount; ++i)
            expected.push_back(std::to_string(i));
        // Equal-time exports keep their insertion order 0, 1, 2 and so on. The import, added first
        // at the same 10:00, is expected after all of them.
        expected.push_back("import");

        const CEntryGroup copy(group);
        EXPECT_EQ(Details(copy), expected) << equalCount;
        CEntryGroup assigned;
        assigned = group;
        EXPECT_EQ(Details(assigned), expected) << equalCount;
        EXPECT_EQ(assigned.GetKey(), "A");
        EXPECT_EQ(assigned.GetAction(), "ExportRE");
        EXPECT_EQ(assigned.GetTime(), group.GetTime());

        // A move takes the entries as they are.
        const std::vector<std::string> unsorted = Details(group);
        // Moving keeps the order the entries were added in, unlike the copy and the assignment
        // above.
        const CEntryGroup moved(std::move(group));
        EXPECT_EQ(Details(moved), unsorted);
    }
}

TEST(CEntryGroup, OrderedByTimeAndEqualByKey)
{
    const CEntryGroup early("B", "ExportRE", DateTimeValue(2015, 1, 1, 0, 0, 0));
    const CEntryGroup late("A", "ExportRE", DateTimeValue(2016, 1, 1, 0, 0, 0));
    const CEntryGroup sameKey("A", "ImportRE", DateTimeValue(2010, 1, 1, 0, 0, 0));
    EXPECT_TRUE(early < late);
    EXPECT_FALSE(late < early);
    // Equality compares keys only: "A" at 2016 with ExportRE equals "A" at 2010 with ImportRE.
    EXPECT_TRUE(late == sameKey);
    EXPECT_FALSE(late == early);
    const CEntryGroup invalid("C", "ExportRE", DateTimeValue::Invalid());
    // A group with an invalid time is neither less nor greater than one with a valid time.
    EXPECT_FALSE(invalid < early);
    EXPECT_FALSE(early < invalid);
}

} // namespace
