/*
 * Checks one audit entry on its own: the defaults of a new entry, how SetValue stores each
 * attribute name in its field, that an unreadable time throws and leaves the entry unchanged, how
 * action keys map to display names and icon numbers, and how entries compare for order and
 * equality. Entries are built directly or through MakeEntry, which sets the action, the event, the
 * time (unless empty) and the detail, in that order. Tests that parse a time pin the zone to UTC0,
 * so the stored local time shows the same clock reading as the "Z" text.
 */
#include "audit/CAuditEntry.h"
#include "audit/CEntryTimeError.h"

#include "AuditTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using audit_test::MakeEntry;
using audit_test::ScopedTimeZone;

TEST(CAuditEntry, NewEntryHoldsTheDefaults)
{
    const CAuditEntry entry;
    EXPECT_EQ(entry.GetReid(), "Unknown");
    EXPECT_EQ(entry.GetAction(), "Unknown");
    EXPECT_EQ(entry.GetType(), "Unknown");
    EXPECT_EQ(entry.GetEvent(), "");
    // This is the value of a default-constructed DateTimeValue. ParseEntryDateTime rejects every
    // date before 1970, so it can never return this value, and a default time always means no time
    // was read.
    EXPECT_EQ(entry.GetDateTime(), DateTimeValue(1899, 12, 30, 0, 0, 0));
    EXPECT_EQ(entry.GetUser(), "N/A");
    EXPECT_EQ(entry.GetUserName(), "N/A");
    EXPECT_EQ(entry.GetUser2(), "N/A");
    EXPECT_EQ(entry.GetUser2Name(), "N/A");
    EXPECT_EQ(entry.GetDetail(), "");
    EXPECT_STREQ(entry.GetActionName(), "Unknown");
    EXPECT_EQ(entry.GetActionImage(), 0);
}

TEST(CAuditEntry, SetValueStoresEachNamedValue)
{
    const ScopedTimeZone zone("UTC0");
    CAuditEntry entry;
    entry.SetValue("reid", "R");
    entry.SetValue("action", "ExportRE");
    entry.SetValue("type", "T");
    entry.SetValue("event", "E");
    entry.SetValue("dateTime", "2015-06-01T18:30:05Z");
    entry.SetValue("user", "U");
    entry.SetValue("userName", "UN");
    entry.SetValue("user2", "U2");
    entry.SetValue("user2Name", "U2N");
    entry.SetValue("detail", "D");
    EXPECT_EQ(entry.GetReid(), "R");
    EXPECT_EQ(entry.GetAction(), "ExportRE");
    EXPECT_EQ(entry.GetType(), "T");
    EXPECT_EQ(entry.GetEvent(), "E");
    EXPECT_EQ(entry.GetDateTime(), DateTimeValue(2015, 6, 1, 18, 30, 5));
    EXPECT_EQ(entry.GetUser(), "U");
    EXPECT_EQ(entry.GetUserName(), "UN");
    EXPECT_EQ(entry.GetUser2(), "U2");
    EXPECT_EQ(entry.GetUser2Name(), "U2N");
    EXPECT_EQ(entry.GetDetail(), "D");

    // Names are exact: any other name, in any letter case, is the detail.
    for (const char* name : {"Action", "USER", "comment", "datetime", ""}) {
        CAuditEntry other;
        other.SetValue(name, name);
        EXPECT_EQ(other.GetDetail(), name);
        EXPECT_EQ(other.GetAction(), "Unknown");
        EXPECT_EQ(other.GetUser(), "N/A");
        EXPECT_EQ(other.GetDateTime(), DateTimeValue());
    }
}

TEST(CAuditEntry, UnreadableTimeLeavesTheEntryAsItWasAndThrows)
{
    CAuditEntry entry;
    EXPECT_THROW(entry.SetValue("dateTime", "yesterday"), CEntryTimeError);
    // The throw comes before the time is stored, so a caller that catches it still holds the
    // default time.
    EXPECT_EQ(entry.GetDateTime(), DateTimeValue());
}

TEST(CAuditEntry, TheFirstEightActionsHaveIconsOfTheirOwn)
{
    const char* const withIcons[] = {"ImportRE", "RecoverRE", "ExportRE",   "ArchiveRE",
                                     "DeleteRE", "RestoreRE", "REViewUser", "Modification"};
    // The position in withIcons is the icon number. ImportRE is 0 and Modification is 7, so
    // ImportRE shares icon 0 with every key that is not listed.
    for (int icon = 0; icon < 8; ++icon)
        EXPECT_EQ(CAuditEntry::ActionImage(withIcons[icon]), icon) << withIcons[icon];
    // Every other key, known or not, takes icon 0.
    for (const char* key : {"BulkImport", "General", "Lockout", "Unknown", "exportre", ""})
        EXPECT_EQ(CAuditEntry::ActionImage(key), 0) << key;
}

TEST(CAuditEntry, ActionNamesAreFoundByTheExactKey)
{
    const ScopedTimeZone zone("UTC0");
    // Names a user sees that differ from their keys.
    EXPECT_STREQ(CAuditEntry::ActionName("DeleteRE"), "Deleted");
    // These are the cases where the shown name differs from the key, such as a space inserted or a
    // verb form. The names that match their keys, Lockout and Logout, are checked too.
    EXPECT_STREQ(CAuditEntry::ActionName("REViewUser"), "View");
    EXPECT_STREQ(CAuditEntry::ActionName("Modification"), "Modified");
    EXPECT_STREQ(CAuditEntry::ActionName("BulkImport"), "Bulk Import");
    EXPECT_STREQ(CAuditEntry::ActionName("PasswordReset"), "Password Reset");
    EXPECT_STREQ(CAuditEntry::ActionName("CloudUploaded"), "Cloud Uploaded");
    EXPECT_STREQ(CAuditEntry::ActionName("Lockout"), "Lockout");
    EXPECT_STREQ(CAuditEntry::ActionName("Logout"), "Logout");
    // Keys are matched exactly.
    for (const char* key : {"exportre", "ExportRE ", "Export", "", "Unknown"})
        EXPECT_STREQ(CAuditEntry::ActionName(key), "Unknown") << key;
    // An entry shows the name and icon of its own key.
    const CAuditEntry entry = MakeEntry("ExportRE", "A", "2015-06-01T10:00:00Z", "");
    // The name "Export" and icon 2 come from the entry's own action key. Icon 2 is ExportRE's
    // position in the icon list above.
    EXPECT_STREQ(entry.GetActionName(), "Export");
    EXPECT_EQ(entry.GetActionImage(), 2);
}

TEST(CAuditEntry, OrdersByActionThenEventThenTime)
{
    const ScopedTimeZone zone("UTC0");
    const CAuditEntry exportB1 = MakeEntry("ExportRE", "B", "2015-06-01T10:00:00Z", "");
    const CAuditEntry exportA2 = MakeEntry("ExportRE", "A", "2015-06-02T10:00:00Z", "");
    const CAuditEntry exportA1 = MakeEntry("ExportRE", "A", "2015-06-01T10:00:00Z", "");
    const CAuditEntry importA0 = MakeEntry("ImportRE", "A", "2015-05-01T10:00:00Z", "");
    EXPECT_TRUE(exportA1 < exportA2);
    // Event A sorts before event B even though exportA2 is a day later, so time only breaks ties
    // between equal events.
    EXPECT_TRUE(exportA2 < exportB1); // event before time
    EXPECT_TRUE(exportB1 < importA0); // action before event and time
    EXPECT_FALSE(importA0 < exportA1);
    EXPECT_FALSE(exportA1 < exportA1);
    // Byte order: upper case before lower case.
    EXPECT_TRUE(MakeEntry("ExportRE", "Z", "", "") < MakeEntry("ExportRE", "a", "", ""));
    EXPECT_TRUE(MakeEntry("ExportRE", "a", "", "") < MakeEntry("ExportRE", "\xC3\xA9", "", ""));
}

TEST(CAuditEntry, EqualWhenEveryMemberIs)
{
    const ScopedTimeZone zone("UTC0");
    const CAuditEntry entry = MakeEntry("ExportRE", "A", "2015-06-01T10:00:00Z", "disc");
    CAuditEntry same = entry;
    EXPECT_EQ(same, entry);
    // The action and the time are left out of this loop. The time is checked separately because
    // "changed" is not a readable time and SetValue would throw on it.
    for (const char* name : {"reid", "type", "user", "userName", "user2", "user2Name", "detail", "event"}) {
        CAuditEntry changed = entry;
        changed.SetValue(name, "changed");
        EXPECT_NE(changed, entry) << name;
    }
    CAuditEntry later = entry;
    later.SetValue("dateTime", "2015-06-01T10:00:01Z");
    EXPECT_NE(later, entry);
    // Both entries share action and event, and the later one has the later time, so it cannot sort
    // before the original.
    EXPECT_FALSE(later < entry);
}

} // namespace
