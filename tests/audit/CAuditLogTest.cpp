/*
 * Drives the audit log reader end to end. Each test writes an XML document into a temporary
 * folder, loads it, and compares the shown entry details and group keys with expected lists. The
 * tests cover these rules: every element named exactly entry counts, at any depth; entries are
 * filed into groups keyed by event; REViewUser and Modification actions get groups of their own
 * after the event groups; event groups are ordered by earliest time; entries within a group follow
 * action, event and time, with ties kept in file order. The tests also check filtering by the
 * action that made a group, failed loads and their reasons, memory limits, and filing entries by
 * hand through AddEntry, StoreGroup, FindOrAddGroup and Rebuild.
 */
#include "audit/CAuditLog.h"
#include "audit/CAuditLogFile.h"

#include "AuditTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using audit_test::Document;
using audit_test::EmptyEntriesDocument;
using audit_test::Entry;
using audit_test::EntryXml;
using audit_test::InChildWithMemoryLimit;
using audit_test::kCanLimitMemory;
using audit_test::MakeEntry;
using audit_test::ScopedTimeZone;
using qvvtest::TempFolder;
using Strings = std::vector<std::string>;

Strings ShownDetails(const CAuditLog& log)
{
    // Reads through GetEntryCount and GetEntry, so the result is the shown list in display order,
    // after the current filter.
    Strings details;
    for (int i = 0; i < log.GetEntryCount(); ++i)
        details.push_back(log.GetEntry(i).GetDetail());
    return details;
}

Strings GroupKeys(const CAuditLog& log)
{
    // Lists the group keys in the order the log keeps its groups.
    Strings keys;
    for (int i = 0; i < log.GetGroupCount(); ++i)
        keys.push_back(log.GetGroup(i).GetKey());
    return keys;
}

class CAuditLogTest : public ::testing::Test {
  protected:
    // The entries are wrapped by Document, whose root carries recordingEventID RE-42. Both Load's
    // return value and IsLoaded must agree with expectLoaded. The log is returned by value, which
    // relies on copies carrying their whole content.
    CAuditLog LoadLog(const std::vector<std::string>& entries, bool expectLoaded = true)
    {
        CAuditLog log;
        EXPECT_EQ(log.Load(m_folder.File("log.qvva", Document(entries))), expectLoaded);
        EXPECT_EQ(log.IsLoaded(), expectLoaded);
        return log;
    }

    // Declared before the folder, so each test starts in UTC0, and the zone outlives the folder
    // and is restored last.
    ScopedTimeZone m_zone{"UTC0"};
    TempFolder m_folder;
};

TEST_F(CAuditLogTest, ReadsTheIdentifierAndEveryEntry)
{
    const std::string xml = R"(<?xml version="1.0"?>
<qvva recordingEventID="RE-2015-0001" other="x">
  <entry user2Name="Bob" action="ExportRE" event="E1" dateTime="2015-06-01T18:30:05.987Z" userName="Alice"
         reid="R1" type="T1" user="u1" user2="u2" note="ignored">Exported to disc</entry>
  <entry event="E1"/>
  <batch><deeper><entry action="BulkImport" event="E1" dateTime="2015-06-01T18:00:00Z"><b>bold</b>tail</entry></deeper></batch>
  <entry action="ImportRE" event="E1" dateTime="2015-06-01T17:00:00Z"><![CDATA[raw <text>]]></entry>
</qvva>)";
    CAuditLog log;
    ASSERT_TRUE(log.Load(m_folder.File("log.qvva", xml)));
    EXPECT_EQ(log.GetRecordingEventID(), "RE-2015-0001");
    ASSERT_EQ(log.GetEntryCount(), 4);
    // All four entries, the bare one included, carry event E1, so they share a single group.
    EXPECT_EQ(log.GetShownGroups(), 1);

    // One group, in entry order: BulkImport, ExportRE, ImportRE, Unknown.
    const CAuditEntry& bulk = log.GetEntry(0);
    // Action keys compare byte by byte: BulkImport before ExportRE before ImportRE before the bare
    // entry's default Unknown.
    EXPECT_EQ(bulk.GetAction(), "BulkImport");
    EXPECT_STREQ(bulk.GetActionName(), "Bulk Import");
    EXPECT_EQ(bulk.GetDetail(), ""); // the first child is an element

    const CAuditEntry& exported = log.GetEntry(1);
    EXPECT_EQ(exported.GetReid(), "R1");
    EXPECT_EQ(exported.GetType(), "T1");
    EXPECT_EQ(exported.GetEvent(), "E1");
    // The .987 fraction is dropped, and UTC0 keeps the clock reading 18:30:05.
    EXPECT_EQ(exported.GetDateTime(), DateTimeValue(2015, 6, 1, 18, 30, 5));
    EXPECT_EQ(exported.GetUser(), "u1");
    EXPECT_EQ(exported.GetUserName(), "Alice");
    EXPECT_EQ(exported.GetUser2(), "u2");
    EXPECT_EQ(exported.GetUser2Name(), "Bob");
    EXPECT_EQ(exported.GetDetail(), "Exported to disc");

    // CDATA content is taken as raw text, angle brackets included.
    EXPECT_EQ(log.GetEntry(2).GetDetail(), "raw <text>");

    const CAuditEntry& bare = log.GetEntry(3);
    EXPECT_EQ(bare.GetAction(), "Unknown");
    // Without a dateTime attribute the time stays at the default value.
    EXPECT_EQ(bare.GetDateTime(), DateTimeValue());
    EXPECT_EQ(bare.GetUserName(), "N/A");
    EXPECT_EQ(bare.GetDetail(), "");
}

TEST_F(CAuditLogTest, EntriesAreFoundAtAnyDepthInDocumentOrder)
{
    // Equal entries keep the order in which they were found, so the details
    // show the order of the walk: an entry inside an entry comes right after
    // it, and the walk climbs back out of every depth.
    const std::string same = R"(action="ExportRE" event="E1" dateTime="2015-06-01T10:00:00Z")";
    // The element spelled Entry, and the entry inside the XML comment, do not count. That leaves
    // exactly five details.
    const std::string xml = "<qvva><entry " + same + ">one<entry " + same + ">two</entry></entry>" +
                            "<a><b><c><entry " + same + ">three</entry></c></b><entry " + same +
                            ">four</entry></a><entry " + same + ">five</entry><Entry " + same +
                            ">case differs</Entry><!--<entry " + same + ">comment</entry>--></qvva>";
    CAuditLog log;
    ASSERT_TRUE(log.Load(m_folder.File("depth.qvva", xml)));
    EXPECT_EQ(ShownDetails(log), (Strings{"one", "two", "three", "four", "five"}));
}

TEST_F(CAuditLogTest, TheFirstIdentifierInDocumentOrderCounts)
{
    CAuditLog log;
    ASSERT_TRUE(log.Load(m_folder.File("ids.qvva", "<root><x><qvva recordingEventID=\"inner\"/></x>"
                                                    "<qvva recordingEventID=\"second\"/></root>")));
    // The walk goes depth first: the qvva nested in x is met before its later sibling, even though
    // the sibling is shallower.
    EXPECT_EQ(log.GetRecordingEventID(), "inner");

    CAuditLog nested;
    ASSERT_TRUE(nested.Load(m_folder.File("nested.qvva", "<qvva recordingEventID=\"outer\">"
                                                          "<qvva recordingEventID=\"inner\"/></qvva>")));
    // A parent element is met before its children, so the outer identifier wins.
    EXPECT_EQ(nested.GetRecordingEventID(), "outer");

    CAuditLog none;
    ASSERT_TRUE(none.Load(m_folder.File("none.qvva", "<qvva><entry action=\"ExportRE\"/></qvva>")));
    // A document with no identifier still loads its entries; the identifier is then empty.
    EXPECT_EQ(none.GetRecordingEventID(), "");
    EXPECT_EQ(none.GetEntryCount(), 1);
}

TEST_F(CAuditLogTest, GroupsAreOrderedByTheirEarliestTime)
{
    const CAuditLog log = LoadLog({
        Entry("ExportRE", "A", "2015-06-01T10:00:00Z", "A export"),
        Entry("ImportRE", "B", "2015-06-03T10:00:00Z", "B import"),
        Entry("ExportRE", "B", "2015-05-01T10:00:00Z", "B export"),
        Entry("ImportRE", "A", "2015-05-28T10:00:00Z", "A import"),
        Entry("ExportRE", "C", "2015-05-25T10:00:00Z", "C export"),
    });
    // Each group's earliest time decides its place: B has 05-01, C has 05-25 and A has 05-28. The
    // order is B, C, A, even though A's first entry comes first in the file.
    EXPECT_EQ(GroupKeys(log), (Strings{"B", "C", "A"}));
    EXPECT_EQ(log.GetShownGroups(), 3);
    // Within a group by action key first: exports before imports.
    EXPECT_EQ(ShownDetails(log), (Strings{"B export", "B import", "C export", "A export", "A import"}));
}

TEST_F(CAuditLogTest, ViewsAndModificationsFormTheirOwnGroupsAfterTheEvents)
{
    const CAuditLog log = LoadLog({
        Entry("Modification", "A", "2015-06-01T09:00:00Z", "cut A"),
        Entry("REViewUser", "A", "2015-06-01T08:00:00Z", "view A"),
        Entry("ImportRE", "A", "2015-06-01T10:00:00Z", "import A"),
        Entry("REViewUser", "B", "2015-06-01T07:00:00Z", "view B"),
        Entry("ExportRE", "B", "2015-06-02T10:00:00Z", "export B"),
        Entry("REViewUser", "A", "2015-06-01T06:00:00Z", "view A early"),
        Entry("ImportRE", "", "2015-06-03T10:00:00Z", "no event 1"),
        Entry("Modification", "B", "2015-06-01T09:00:00Z", "cut B"),
        EntryXml({{{"action", "ExportRE"}, {"dateTime", "2015-06-04T10:00:00Z"}}, "no event 2"}),
    });
    // Event groups come first by their earliest time: A at 06-01 10:00, B at 06-02 and the empty
    // event at 06-03. They stay ahead of the view and modification groups even though those hold
    // earlier times such as 06:00. An entry with no event attribute joins the "" group, just like
    // event "".
    EXPECT_EQ(GroupKeys(log), (Strings{"A", "B", "", "REViewUser", "Modification"}));
    // In the "" group, "no event 2" (ExportRE) comes before "no event 1" (ImportRE) by action key.
    // The views are ordered by event and then time: A 06:00, A 08:00, then B.
    EXPECT_EQ(ShownDetails(log), (Strings{"import A", "export B", "no event 2", "no event 1", "view A early",
                                          "view A", "view B", "cut A", "cut B"}));
    const CEntryGroup views = log.GetGroup(3);
    EXPECT_EQ(views.GetAction(), "REViewUser");
    EXPECT_EQ(log.GetGroup(4).GetAction(), "Modification");
    // The "" group was made by the ImportRE entry, because it was filed before the ExportRE one.
    // The group keeps the action of the entry that created it.
    EXPECT_EQ(log.GetGroup(2).GetAction(), "ImportRE");
}

TEST_F(CAuditLogTest, AnOrdinaryEntryForTheEventREViewUserJoinsTheViews)
{
    const CAuditLog exportFirst = LoadLog({
        Entry("ExportRE", "REViewUser", "2015-06-01T10:00:00Z", "export"),
        Entry("REViewUser", "A", "2015-06-01T09:00:00Z", "view"),
    });
    // An event named REViewUser uses the same key as the views group, so both entries land in one
    // group. Its action is that of whichever entry was filed first.
    ASSERT_EQ(exportFirst.GetGroupCount(), 1);
    EXPECT_EQ(exportFirst.GetGroup(0).GetAction(), "ExportRE");
    // ExportRE sorts before REViewUser by action key, whichever came first in the file.
    EXPECT_EQ(ShownDetails(exportFirst), (Strings{"export", "view"}));

    const CAuditLog viewFirst = LoadLog({
        Entry("REViewUser", "A", "2015-06-01T09:00:00Z", "view"),
        Entry("ExportRE", "REViewUser", "2015-06-01T10:00:00Z", "export"),
    });
    ASSERT_EQ(viewFirst.GetGroupCount(), 1);
    EXPECT_EQ(viewFirst.GetGroup(0).GetAction(), "REViewUser");
}

TEST_F(CAuditLogTest, FiltersSelectWholeGroupsByTheActionThatMadeThem)
{
    CAuditLog log = LoadLog({
        Entry("ImportRE", "A", "2015-06-01T10:00:00Z", "A import"),
        Entry("ExportRE", "A", "2015-06-02T10:00:00Z", "A export"),
        Entry("ExportRE", "B", "2015-06-03T10:00:00Z", "B export"),
        Entry("Lockout", "C", "2015-06-04T10:00:00Z", "C lockout"),
        Entry("Logout", "D", "2015-06-05T10:00:00Z", "D logout"),
        Entry("REViewUser", "A", "2015-06-06T10:00:00Z", "view"),
        Entry("Modification", "B", "2015-06-07T10:00:00Z", "cut"),
    });
    struct FilterCase {
        const char* key;
        int shownGroups;
        Strings details;
    };
    const FilterCase cases[] = {
        {"", 6, {"A export", "A import", "B export", "C lockout", "D logout", "view", "cut"}},
        {"ImportRE", 1, {"A export", "A import"}},
        {"ExportRE", 1, {"B export"}},
        {"Lockout", 1, {"C lockout"}},
        {"Logout", 1, {"D logout"}},
        {"REViewUser", 1, {"view"}},
        {"Modification", 1, {"cut"}},
        {"ArchiveRE", 0, {}},
        {"importre", 0, {}},
    };
    for (const FilterCase& c : cases) {
        log.SetFilter(c.key);
        EXPECT_EQ(log.GetFilter(), c.key);
        EXPECT_EQ(log.GetShownGroups(), c.shownGroups) << c.key;
        EXPECT_EQ(ShownDetails(log), c.details) << c.key;
    }
}

TEST_F(CAuditLogTest, EntriesOfAGroupFollowActionEventAndTime)
{
    const CAuditLog log = LoadLog({
        Entry("REViewUser", "B", "2015-06-01T10:00:00Z", "B 10h"),
        Entry("REViewUser", "A", "2015-06-02T10:00:00Z", "A day 2"),
        Entry("REViewUser", "B", "2015-06-01T09:00:00Z", "B 9h"),
        Entry("REViewUser", "A", "2015-06-01T10:00:00Z", "A day 1"),
        Entry("REViewUser", "A", "2015-06-01T10:00:00Z", "A day 1 again"),
    });
    // All five entries are views, so they share one group. There they order by event and then
    // time. The two equal "A day 1" entries keep their file order.
    EXPECT_EQ(ShownDetails(log), (Strings{"A day 1", "A day 1 again", "A day 2", "B 9h", "B 10h"}));
}

TEST_F(CAuditLogTest, EqualEntriesKeepTheirFileOrderInLargeGroups)
{
    // The group sizes lie below, at and above 64, so the sort must keep ties in file order at each
    // of these sizes.
    for (int count : {10, 64, 65, 200}) {
        std::vector<std::string> entries;
        entries.push_back(Entry("ImportRE", "A", "2015-06-01T10:00:00Z", "import"));
        Strings expected;
        for (int i = 0; i < count; ++i) {
            // Equal in action, event and time; the detail tells them apart.
            entries.push_back(Entry("ExportRE", "A", "2015-06-01T10:00:00." + std::to_string(i % 10) + "Z",
                                    "export " + std::to_string(i)));
            expected.push_back("export " + std::to_string(i));
            if (i % 7 == 0) {
                entries.push_back(
                    Entry("ExportRE", "A", "2015-06-01T09:00:00Z", "early " + std::to_string(i)));
                // i / 7 is the number of early entries already added. Each new one therefore goes
                // after them and before every 10:00 export. For example, after i = 7 the list
                // starts with "early 0", "early 7", "export 0".
                expected.insert(expected.begin() + i / 7, "early " + std::to_string(i));
            }
        }
        // The group was made by ImportRE, but its single import sorts after every export by action
        // key.
        expected.push_back("import");
        EXPECT_EQ(ShownDetails(LoadLog(entries)), expected) << count;
    }
}

TEST_F(CAuditLogTest, GroupsWithEqualTimesKeepTheOrderTheyWereMade)
{
    // Entries in the future leave each group at the moment it was made, so
    // many groups share a time.
    std::vector<std::string> entries;
    Strings expected;
    for (int i = 0; i < 150; ++i) {
        // 37 and 150 share no factor, so the keys E0, E37, E74, E111, E148, E35 and so on are all
        // distinct and not in name order. Only creation order can yield the expected list.
        const std::string key = "E" + std::to_string((i * 37) % 150);
        entries.push_back(Entry("ExportRE", key, "2999-01-01T00:00:00Z", key));
        expected.push_back(key);
    }
    entries.push_back(Entry("ExportRE", "past", "2015-01-01T00:00:00Z", "past"));
    // The 2015 entry makes a group whose time is older than the others, so that group comes first.
    expected.insert(expected.begin(), "past");
    const CAuditLog log = LoadLog(entries);
    EXPECT_EQ(GroupKeys(log), expected);
}

TEST_F(CAuditLogTest, AnEntryTimeThatCannotBeReadMakesTheLogUnavailable)
{
    // The bad times are: before 1970, a day that does not exist, text that is no time, and a year
    // below 1400. Each one must stop the load.
    for (const char* bad : {"1969-12-31T23:59:59Z", "2015-02-29T00:00:00Z", "soon", "1399-01-01T00:00:00Z"}) {
        CAuditLog log = LoadLog({Entry("ExportRE", "A", "2015-06-01T10:00:00Z", "before"),
                                 Entry("ImportRE", "B", bad, "bad"),
                                 Entry("ImportRE", "C", "2015-06-01T10:00:00Z", "after")},
                                false);
        // The identifier was read before the failing entry, so it survives the failed load.
        EXPECT_EQ(log.GetRecordingEventID(), "RE-42") << bad;
        EXPECT_EQ(log.GetEntryCount(), 0) << bad;
        EXPECT_EQ(log.GetShownGroups(), 0) << bad;
        // What was filed before the failure stays filed.
        log.Rebuild();
        // Entries filed before the failure become visible after Rebuild. The entry after the bad
        // one is never filed.
        EXPECT_EQ(ShownDetails(log), (Strings{"before"})) << bad;
        EXPECT_EQ(GroupKeys(log), (Strings{"A"})) << bad;
    }
}

TEST_F(CAuditLogTest, ALargeLogFilesEverythingBeforeItsFirstUnreadableEntry)
{
    // Wherever the bad entry lies, exactly the entries before it are filed,
    // in file order.
    constexpr int kEntries = 20000;
    // -1 means no entry is bad. The other positions cover the start, the middle and the last
    // entry.
    for (int bad : {-1, 5, 9999, 10000, 15000, kEntries - 1}) {
        std::vector<std::string> entries;
        for (int i = 0; i < kEntries; ++i)
            entries.push_back(Entry("ExportRE", "E" + std::to_string(i % 7),
                                    i == bad ? "2015-13-01T00:00:00Z" : "2015-06-01T10:00:00Z",
                                    std::to_string(i)));
        CAuditLog log = LoadLog(entries, bad < 0);
        log.Rebuild();
        const int filed = bad < 0 ? kEntries : bad;
        // Exactly the entries before the bad index are filed. For example, bad = 5 leaves entries
        // 0 to 4.
        ASSERT_EQ(log.GetEntryCount(), filed) << bad;
        std::vector<bool> seen(kEntries, false);
        for (int i = 0; i < log.GetEntryCount(); ++i)
            seen[static_cast<std::size_t>(std::stoi(log.GetEntry(i).GetDetail()))] = true;
        for (int i = 0; i < filed; ++i)
            ASSERT_TRUE(seen[static_cast<std::size_t>(i)]) << "entry " << i << " missing, bad " << bad;
        // Within each event group the equal entries keep their file order.
        for (int i = 1; i < log.GetEntryCount(); ++i)
            if (log.GetEntry(i).GetEvent() == log.GetEntry(i - 1).GetEvent()) {
                // Action and time are equal for every entry, so within one event only file order
                // can decide. The indexes must rise.
                ASSERT_LT(std::stoi(log.GetEntry(i - 1).GetDetail()), std::stoi(log.GetEntry(i).GetDetail()));
            }
    }
}

TEST_F(CAuditLogTest, ALargeLogIsFiledAsItsEntriesAddedOneByOne)
{
    // Large groups with every kind of group, ties in time, and events named
    // like the view and modification groups (which join those groups).
    const char* const actions[] = {"REViewUser", "Modification", "ExportRE", "ImportRE", "Played", "General"};
    // The fixed seed makes the same 4000 entries on every run. Hours 0 to 2 on 28 days of 12
    // months give many ties in time.
    std::mt19937 random(7);
    std::vector<std::string> entries;
    CAuditLog byHand;
    for (int i = 0; i < 4000; ++i) {
        const std::string action = actions[random() % std::size(actions)];
        const unsigned pick = random() % 50;
        const std::string event = pick == 0   ? "REViewUser"
                                  : pick == 1 ? "Modification"
                                              : "E" + std::to_string(pick);
        char time[32];
        std::snprintf(time, sizeof time, "2015-%02u-%02uT%02u:00:00Z",
                      static_cast<unsigned>(1 + random() % 12), static_cast<unsigned>(1 + random() % 28),
                      static_cast<unsigned>(random() % 3));
        entries.push_back(Entry(action, event, time, std::to_string(i)));
        // The same entries are filed one by one through AddEntry. The loaded log must match
        // exactly what these calls and a single Rebuild produce.
        byHand.AddEntry(MakeEntry(action, event, time, std::to_string(i)));
    }
    byHand.Rebuild();
    const CAuditLog loaded = LoadLog(entries);
    EXPECT_EQ(GroupKeys(loaded), GroupKeys(byHand));
    EXPECT_EQ(ShownDetails(loaded), ShownDetails(byHand));
}

TEST_F(CAuditLogTest, OfTwoTimesOnAnEntryTheLastCountsAndBothMustBeReadable)
{
    const std::string twice = R"(<entry action="ExportRE" event="E1" dateTime="%s" dateTime="%s">x</entry>)";
    const auto entry = [&](const char* first, const char* second) {
        char xml[256];
        std::snprintf(xml, sizeof xml, twice.c_str(), first, second);
        return std::string(xml);
    };
    // With two dateTime attributes, the later value 2016-07-02 is the one stored.
    const CAuditLog both = LoadLog({entry("2015-06-01T10:00:00Z", "2016-07-02T11:00:00Z")});
    ASSERT_EQ(both.GetEntryCount(), 1);
    EXPECT_EQ(both.GetEntry(0).GetDateTime(), DateTimeValue(2016, 7, 2, 11, 0, 0));
    // An unreadable value in either position fails the load, so each attribute value is parsed as
    // it is met.
    LoadLog({entry("soon", "2016-07-02T11:00:00Z")}, false);
    LoadLog({entry("2015-06-01T10:00:00Z", "soon")}, false);
}

TEST_F(CAuditLogTest, BadFilesAreNotAvailableAndNeverCrash)
{
    // 8 MiB of 'x', used for the huge attribute and text values.
    const std::string huge(8 << 20, 'x');
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<n>";
    deep += EntryXml({{{"action", "ExportRE"}, {"dateTime", "2015-06-01T10:00:00Z"}}, "deep"});
    for (int i = 0; i < 100000; ++i)
        deep += "</n>";

    struct FileCase {
        const char* name;
        std::string content;
        bool loaded;
        int entries;
    };
    const FileCase cases[] = {
        {"empty", "", false, 0},
        {"not xml", "\x01\x02garbage\xff", false, 0},
        {"unclosed", "<qvva recordingEventID=\"X\"><entry action=\"ExportRE\">", false, 0},
        {"truncated", Document({Entry("ExportRE", "A", "2015-06-01T10:00:00Z", "x")}).substr(0, 120), false,
         0},
        // The parser takes several top-level elements as a fragment.
        {"two roots", "<qvva/><qvva><entry/></qvva>", true, 1},
        {"no entries", Document({}), true, 0},
        {"invalid UTF-8",
         Document({Entry("ExportRE", "\xff\xfe", "2015-06-01T10:00:00Z", "bad \xc3\x28 bytes", "\x80\x80")}),
         true, 1},
        {"deep nesting", "<qvva recordingEventID=\"deep\">" + deep + "</qvva>", true, 1},
        {"huge values", Document({Entry("ExportRE", huge, "2015-06-01T10:00:00Z", huge, huge)}), true, 1},
        {"huge time", Document({Entry("ExportRE", "A", "2015-06-01T10:00:00" + huge, "x")}), false, 0},
        // Entities are never expanded from outside the file.
        {"entity", "<!DOCTYPE qvva [<!ENTITY e SYSTEM \"/etc/passwd\">]><qvva><entry>&e;</entry></qvva>",
         true, 1},
    };
    for (const FileCase& c : cases) {
        CAuditLog log;
        EXPECT_EQ(log.Load(m_folder.File("bad.qvva", c.content)), c.loaded) << c.name;
        EXPECT_EQ(log.GetEntryCount(), c.entries) << c.name;
        if (std::string(c.name) == "entity") {
            // The external entity is left unexpanded, and its reference text is stored as the
            // detail.
            EXPECT_EQ(log.GetEntry(0).GetDetail(), "&e;");
        }
    }

    CAuditLog missing;
    // A missing path, a folder, a FIFO and /dev/zero all make Load return false. /dev/zero would
    // never end.
    EXPECT_FALSE(missing.Load((m_folder.Path() / "missing.qvva").string()));
    CAuditLog folder;
    EXPECT_FALSE(folder.Load(m_folder.Path().string()));
    // A pipe nobody writes to would block a reader for ever.
    const std::string pipe = (m_folder.Path() / "pipe.qvva").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    CAuditLog fifo;
    EXPECT_FALSE(fifo.Load(pipe));
    CAuditLog device;
    EXPECT_FALSE(device.Load("/dev/zero"));
}

TEST_F(CAuditLogTest, AFailedLoadKeepsItsReason)
{
    using Kind = CAuditLoadError::Kind;
    const std::string before =
        "<qvva recordingEventID=\"RE-1\">" + Entry("ExportRE", "A", "2015-06-01T10:00:00Z", "ok");
    const std::string badEntry = m_folder.File(
        "entry.qvva", before + Entry("ImportRE", "B", "2015-02-29T00:00:00Z", "bad") + "</qvva>");
    const std::string malformed = m_folder.File("malformed.qvva", "<qvva><entry></qvva>");
    // Larger than allowed, yet taking no room on disc.
    const std::string tooLarge = m_folder.File("large.qvva", "<qvva>");
    // The file is first written as "<qvva>" and then grown to one byte over the limit, so the size
    // check must reject it before parsing.
    std::filesystem::resize_file(tooLarge, CAuditLog::kMaxFileBytes + 1);

    struct ReasonCase {
        std::string path;
        Kind kind;
        std::string described;
    };
    const ReasonCase cases[] = {
        {badEntry, Kind::badEntry,
         "entry 2 at byte " + std::to_string(before.size() + 1) + ": the date of an entry does not exist"},
        {malformed, Kind::malformed, "at byte 15: not well-formed XML: Start-end tags mismatch"},
        {(m_folder.Path() / "missing.qvva").string(), Kind::unreadable, "no such file"},
        {m_folder.Path().string(), Kind::unreadable, "not a regular file"},
        {tooLarge, Kind::tooLarge,
         "the file has " + std::to_string(CAuditLog::kMaxFileBytes + 1) +
             " bytes; an audit log may have at most 256 MiB"},
    };
    for (const ReasonCase& c : cases) {
        CAuditLog log;
        EXPECT_FALSE(log.Load(c.path)) << c.path;
        EXPECT_EQ(log.GetLoadError().m_kind, c.kind) << c.path;
        EXPECT_EQ(log.GetLoadError().Describe(), c.described) << c.path;
    }

    CAuditLog loaded;
    ASSERT_TRUE(loaded.Load(m_folder.File("good.qvva", before + "</qvva>")));
    // A successful load records kind none and an empty description.
    EXPECT_EQ(loaded.GetLoadError().m_kind, Kind::none);
    EXPECT_EQ(loaded.GetLoadError().Describe(), "");
}

TEST_F(CAuditLogTest, EmptyEntriesLoadInModestMemoryAndExhaustedMemoryIsReported)
{
    if (!kCanLimitMemory)
        GTEST_SKIP() << "the address sanitizer cannot run under an address space limit";
    // 4 MiB of "<entry/>" is about 466,000 entries; the parser alone needs
    // about 40 MiB for them.
    const std::string xml = EmptyEntriesDocument(4u << 20);
    // Each "<entry/>" holds one '/', and "</qvva>" adds one more, hence the minus one.
    const int entries = static_cast<int>(std::count(xml.begin(), xml.end(), '/')) - 1;
    const std::string path = m_folder.File("empty.qvva", xml);
    // From far too little room to plenty: every run either loads the whole
    // log or reports exhausted memory, and never aborts; from 128 MiB on it loads.
    int outOfMemory = 0;
    // The room doubles from 1 MiB to 256 MiB, which gives nine runs, each in its own child
    // process.
    for (std::size_t room = 1u << 20; room <= 256u << 20; room *= 2) {
        const int result = InChildWithMemoryLimit(
            room, [] {},
            [&] {
                CAuditLog log;
                if (log.Load(path))
                    return log.GetEntryCount() == entries ? 0 : 3;
                const bool reported = !log.IsLoaded() &&
                                      log.GetLoadError().m_kind == CAuditLoadError::Kind::outOfMemory &&
                                      log.GetLoadError().Describe() == "not enough memory to read the log";
                return reported ? 1 : 2;
            });
        ASSERT_TRUE(result == 0 || result == 1) << "room " << room << ", result " << result;
        if (room >= 128u << 20) {
            EXPECT_EQ(result, 0) << "room " << room;
        }
        // Only 0 or 1 gets past the assertion above, so the sum counts the runs that ran out of
        // memory. It must be above zero, so the smallest rooms really reach the limit.
        outOfMemory += result;
    }
    EXPECT_GT(outOfMemory, 0);
}

TEST_F(CAuditLogTest, InvalidBytesAndHugeValuesAreKeptAsTheyAre)
{
    const std::string huge(1 << 20, 'y');
    // The event and user name hold invalid UTF-8, and the detail is 1 MiB long.
    const CAuditLog log = LoadLog({Entry("ExportRE", "\xff", "2015-06-01T10:00:00Z", huge, "\xc3\x28")});
    ASSERT_EQ(log.GetEntryCount(), 1);
    EXPECT_EQ(log.GetEntry(0).GetEvent(), "\xff");
    EXPECT_EQ(log.GetEntry(0).GetUserName(), "\xc3\x28");
    EXPECT_EQ(log.GetEntry(0).GetDetail(), huge);
}

TEST_F(CAuditLogTest, CopiesAreDeep)
{
    auto original = std::make_unique<CAuditLog>(LoadLog({
        Entry("ImportRE", "A", "2015-06-01T10:00:00Z", "A import"),
        Entry("ExportRE", "B", "2015-06-03T10:00:00Z", "B export"),
    }));
    // The copy gets its own filter, entry and rebuild. None of these may reach the original.
    CAuditLog copy = *original;
    copy.SetFilter("ExportRE");
    copy.AddEntry(MakeEntry("ExportRE", "C", "2015-06-04T10:00:00Z", "C export"));
    copy.Rebuild();
    // Filter ExportRE shows group B and the new group C, because an ExportRE entry made each of
    // them. Group A, made by ImportRE, is hidden.
    EXPECT_EQ(ShownDetails(copy), (Strings{"B export", "C export"}));
    EXPECT_EQ(ShownDetails(*original), (Strings{"A import", "B export"}));
    EXPECT_EQ(original->GetGroupCount(), 2);
    EXPECT_EQ(original->GetFilter(), "");

    CAuditLog assigned;
    assigned = *original;
    // Destroying the original must leave the assigned copy whole, so the copy shares no storage
    // with it.
    original.reset();
    EXPECT_EQ(ShownDetails(assigned), (Strings{"A import", "B export"}));
    EXPECT_EQ(assigned.GetRecordingEventID(), "RE-42");
    EXPECT_TRUE(assigned.IsLoaded());
}

TEST_F(CAuditLogTest, FilingByHandKeepsTheShownListUntilTheNextRebuild)
{
    CAuditLog log;
    log.AddEntry(MakeEntry("ExportRE", "A", "2015-06-01T10:00:00Z", "A export"));
    log.AddEntry(MakeEntry("ImportRE", "A", "2015-05-01T10:00:00Z", "A import"));
    log.AddEntry(MakeEntry("ExportRE", "A", "2015-05-01T10:00:00Z", "A early export"));
    // AddEntry files entries into groups, but the shown list stays empty until Rebuild.
    EXPECT_EQ(log.GetEntryCount(), 0);
    // All three entries share event A. The exports come first by key, then by time: 05-01 before
    // 06-01.
    log.Rebuild();
    EXPECT_EQ(ShownDetails(log), (Strings{"A early export", "A export", "A import"}));
    EXPECT_EQ(log.GetShownGroups(), 1);

    log.AddEntry(MakeEntry("ArchiveRE", "A", "2015-04-01T10:00:00Z", "A archive"));
    const CEntryGroup replacement("A", "ArchiveRE", DateTimeValue(2015, 1, 1, 0, 0, 0), [] {
        CSortedArray<CAuditEntry> entries;
        entries.Add(MakeEntry("ImportRE", "A", "", "replaced 2"));
        entries.Add(MakeEntry("ExportRE", "A", "", "replaced 1"));
        return entries;
    }());
    // StoreGroup replaces group A whole, so the ArchiveRE entry filed just before is lost. A key
    // with no group adds nothing, which leaves one group. The shown list does not change until the
    // next Rebuild.
    log.StoreGroup("A", replacement);
    log.StoreGroup("nothing", replacement);
    EXPECT_EQ(ShownDetails(log), (Strings{"A early export", "A export", "A import"}));

    log.Rebuild();
    // The replacement's entries come out sorted, ExportRE before ImportRE, even though they were
    // added in the reverse order.
    EXPECT_EQ(ShownDetails(log), (Strings{"replaced 1", "replaced 2"}));
    ASSERT_EQ(log.GetGroupCount(), 1);
    EXPECT_EQ(log.GetGroup(0).GetAction(), "ArchiveRE");
    // The replacement's own action and time are kept, not values taken from its entries.
    EXPECT_EQ(log.GetGroup(0).GetTime(), DateTimeValue(2015, 1, 1, 0, 0, 0));
}

TEST_F(CAuditLogTest, FindOrAddGroupMakesAMissingGroupNow)
{
    CAuditLog log;
    log.AddEntry(MakeEntry("ExportRE", "A", "2015-06-01T10:00:00Z", "A export"));
    // An existing group is returned as it is, and the action passed in is ignored.
    const CEntryGroup found = log.FindOrAddGroup("A", "ignored");
    EXPECT_EQ(found.GetAction(), "ExportRE");
    ASSERT_EQ(found.GetEntries().GetSize(), 1);
    EXPECT_EQ(log.GetGroupCount(), 1);

    const DateTimeValue before = DateTimeValue::GetCurrentTime();
    const CEntryGroup made = log.FindOrAddGroup("B", "Shared");
    const DateTimeValue after = DateTimeValue::GetCurrentTime();
    EXPECT_EQ(made.GetKey(), "B");
    EXPECT_EQ(made.GetAction(), "Shared");
    EXPECT_EQ(made.GetEntries().GetSize(), 0);
    // A missing group is made with the current time, so its time lies between the two clock
    // readings. It is added to the log at once, without a Rebuild.
    EXPECT_FALSE(made.GetTime() < before);
    EXPECT_FALSE(after < made.GetTime());
    EXPECT_EQ(GroupKeys(log), (Strings{"A", "B"}));
}

TEST(CAuditLogFile, LoadRecordsThePathAndTheResult)
{
    const ScopedTimeZone zone("UTC0");
    const TempFolder folder;
    const std::string good =
        folder.File("good.qvva", Document({Entry("ExportRE", "A", "2015-06-01T10:00:00Z", "x")}));
    const std::string bad = folder.File("bad.qvva", "<qvva>");

    CAuditLogFile record;
    EXPECT_FALSE(record.m_bLoaded);
    EXPECT_EQ(record.m_strPath, "");
    record.Load(good);
    EXPECT_TRUE(record.m_bLoaded);
    EXPECT_EQ(record.m_strPath, good);
    EXPECT_EQ(record.m_log.GetEntryCount(), 1);

    const CAuditLogFile copy = record;
    // A failed load still records the path, clears the flag and leaves an empty log. The earlier
    // copy keeps its own loaded log.
    record.Load(bad);
    EXPECT_FALSE(record.m_bLoaded);
    EXPECT_EQ(record.m_strPath, bad);
    EXPECT_EQ(record.m_log.GetEntryCount(), 0);
    EXPECT_TRUE(copy.m_bLoaded);
    EXPECT_EQ(copy.m_log.GetEntryCount(), 1);
}

} // namespace
