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
    EXPECT_EQ(entry.GetDateTime(), DateTimeValue());
}

struct ActionCase {
    const char* key;
    const char* name;
    int image;
};

TEST(CAuditEntry, EveryActionKeyHasItsNameAndIcon)
{
    const ActionCase cases[] = {
        {"ImportRE", "Import", 0},
        {"RecoverRE", "Recover", 1},
        {"ExportRE", "Export", 2},
        {"ArchiveRE", "Archive", 3},
        {"DeleteRE", "Deleted", 4},
        {"RestoreRE", "Restore", 5},
        {"REViewUser", "View", 6},
        {"Modification", "Modified", 7},
        {"BulkImport", "Bulk Import", 0},
        {"Created", "Created", 0},
        {"Uploaded", "Uploaded", 0},
        {"Shared", "Shared", 0},
        {"Concatenated", "Concatenated", 0},
        {"Transcoded", "Transcoded", 0},
        {"Edited", "Edited", 0},
        {"Enabled", "Enabled", 0},
        {"Disabled", "Disabled", 0},
        {"Downloaded", "Downloaded", 0},
        {"Forwarded", "Forwarded", 0},
        {"Played", "Played", 0},
        {"Started", "Started", 0},
        {"Unshared", "Unshared", 0},
        {"Logout", "Logout", 0},
        {"Lockout", "Lockout", 0},
        {"PasswordReset", "Password Reset", 0},
        {"CloudUploaded", "Cloud Uploaded", 0},
        {"General", "General", 0},
        // Keys are matched exactly.
        {"exportre", "Unknown", 0},
        {"ExportRE ", "Unknown", 0},
        {"Export", "Unknown", 0},
        {"", "Unknown", 0},
        {"Unknown", "Unknown", 0},
    };
    for (const ActionCase& c : cases) {
        CAuditEntry entry;
        entry.SetValue("action", c.key);
        EXPECT_STREQ(entry.GetActionName(), c.name) << c.key;
        EXPECT_EQ(entry.GetActionImage(), c.image) << c.key;
    }
}

TEST(CAuditEntry, OrdersByActionThenEventThenTime)
{
    const ScopedTimeZone zone("UTC0");
    const CAuditEntry exportB1 = MakeEntry("ExportRE", "B", "2015-06-01T10:00:00Z", "");
    const CAuditEntry exportA2 = MakeEntry("ExportRE", "A", "2015-06-02T10:00:00Z", "");
    const CAuditEntry exportA1 = MakeEntry("ExportRE", "A", "2015-06-01T10:00:00Z", "");
    const CAuditEntry importA0 = MakeEntry("ImportRE", "A", "2015-05-01T10:00:00Z", "");
    EXPECT_TRUE(exportA1 < exportA2);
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
    for (const char* name : {"reid", "type", "user", "userName", "user2", "user2Name", "detail", "event"}) {
        CAuditEntry changed = entry;
        changed.SetValue(name, "changed");
        EXPECT_NE(changed, entry) << name;
    }
    CAuditEntry later = entry;
    later.SetValue("dateTime", "2015-06-01T10:00:01Z");
    EXPECT_NE(later, entry);
    EXPECT_FALSE(later < entry);
}

} // namespace
