/*
 * Checks how CAuditRowModel turns a loaded CAuditLog into grid rows: headings, entry rows, detail
 * rows and a trailing empty row, each described as one string by the Describe helpers. Each
 * fixture test writes entries to a temporary log file, loads it, calls Populate and compares the
 * rows with GetHeadingRows and GetGroupEnd. The tests also cover which rows are hidden as groups
 * open and close, and how the expansion flag flips on each Populate or FlipExpansion. Row heights
 * for long details and the fixed column layout are checked separately, along with memory failure
 * during Populate.
 */
#include "audit/CAuditRowModel.h"
#include "audit/CAuditLog.h"

#include "AuditTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using audit_test::Document;
using audit_test::Entry;
using audit_test::ScopedTimeZone;
using qvvtest::TempFolder;

// A row in a form that is easy to compare: kind, then its texts.
std::string Describe(const CAuditRow& row)
{
    // Each kind gets a one-letter prefix, so one vector of strings can show both the order and the
    // content of rows. Entry rows join icon, action, time and both users with "|". Detail rows add
    // their height in parentheses.
    switch (row.m_kind) {
    case AuditRowKind::heading:
        return "H " + row.m_strText;
    case AuditRowKind::entry:
        return "E " + std::to_string(row.m_nIcon) + "|" + row.m_strAction + "|" + row.m_strTime + "|" +
               row.m_strUser + "|" + row.m_strUser2;
    case AuditRowKind::detail:
        return "D " + row.m_strText + " (" + std::to_string(row.m_nHeight) + ")";
    case AuditRowKind::empty:
        return "-";
    }
    // Reached only if m_kind holds a value outside the four cases, which makes the mismatch show
    // up in the comparison.
    return "?";
}

std::vector<std::string> Describe(const CAuditRowModel& model)
{
    std::vector<std::string> rows;
    // Walks rows 0 to GetRowCount()-1 in grid order, so the result can be compared with an
    // expected vector one row at a time.
    for (int i = 0; i < model.GetRowCount(); ++i)
        rows.push_back(Describe(model.GetRow(i)));
    return rows;
}

class CAuditRowModelTest : public ::testing::Test {
  protected:
    // Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros can only be used in
    // functions returning void; a failed load is still reported, and an empty log is returned.
    CAuditLog LoadLog(const std::vector<std::string>& entries)
    {
        CAuditLog log;
        EXPECT_TRUE(log.Load(m_folder.File("log.qvva", Document(entries))));
        return log;
    }

    // In POSIX TZ form "XXX-2" is two hours ahead of UTC, so an entry stamped 08:00:00Z shows as
    // 10:00 and 18:30:05Z shows as 20:30.
    ScopedTimeZone m_zone{"XXX-2"};
    TempFolder m_folder;
};

TEST_F(CAuditRowModelTest, OneEventShowsItsHeadingEntriesAndDetails)
{
    const CAuditLog log = LoadLog({
        Entry("ImportRE", "A", "2015-06-01T08:00:00Z", "Imported", "Carl", "N/A"),
        Entry("ExportRE", "A", "2015-06-01T18:30:05Z", "Exported to disc", "Alice", "Bob"),
    });
    CAuditRowModel model;
    model.Populate(log, false);
    // Both entries share event key "A", so they form one group under one heading. The newer export
    // comes first and names the heading. Each entry is followed by its detail row at the default
    // height of 20.
    EXPECT_EQ(Describe(model), (std::vector<std::string>{
                                   "H Export : 06/01/2015 20:30",
                                   "E 2|Export|06/01/2015 20:30|Alice|Bob",
                                   "D Exported to disc (20)",
                                   "E 0|Import|06/01/2015 10:00|Carl|N/A",
                                   "D Imported (20)",
                               }));
    EXPECT_EQ(model.GetHeadingRows(), (std::vector<int>{0}));
    // The group runs from its heading at row 0 through the last detail at row 4.
    EXPECT_EQ(model.GetGroupEnd(0), 4);

    // The grid opens with every group closed.
    EXPECT_FALSE(model.IsExpanded());
    EXPECT_FALSE(model.IsGroupOpen(0));
    EXPECT_FALSE(model.IsRowHidden(0));
    for (int row = 1; row <= 4; ++row)
        EXPECT_TRUE(model.IsRowHidden(row)) << row;
}

TEST_F(CAuditRowModelTest, ViewAndModificationGroupsHaveOneHeadingEach)
{
    CAuditLog log = LoadLog({
        Entry("ExportRE", "A", "2015-06-01T10:00:00Z", "export"),
        Entry("REViewUser", "B", "2015-06-02T10:00:00Z", "view B"),
        Entry("REViewUser", "C", "2015-06-02T09:00:00Z", "view C"),
        Entry("Modification", "D", "2015-06-03T10:00:00Z", "cut D"),
        Entry("Modification", "E", "2015-06-03T09:00:00Z", "cut E"),
    });
    CAuditRowModel model;
    model.Populate(log, false);
    // Three headings plus an entry row and a detail row for each of the five entries: 3 + 10 = 13
    // rows.
    EXPECT_EQ(model.GetRowCount(), 3 + 2 * 5);
    std::vector<std::string> headings;
    for (int row : model.GetHeadingRows())
        headings.push_back(model.GetRow(row).m_strText);
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Export : 06/01/2015 12:00", "All Views", "All Modifications"}));
    // The export group takes rows 0 to 2. The two views take heading 3 plus four rows, through 7.
    // The two modifications start at 8 and end at 12, as the next two checks confirm.
    EXPECT_EQ(model.GetHeadingRows(), (std::vector<int>{0, 3, 8}));
    EXPECT_EQ(model.GetGroupEnd(3), 7);
    EXPECT_EQ(model.GetGroupEnd(8), 12);

    // Filtering on the view action key keeps only the view group. Entry B (10:00Z, shown 12:00)
    // sorts before C (09:00Z, shown 11:00).
    log.SetFilter("REViewUser");
    model.Populate(log, false);
    EXPECT_EQ(Describe(model), (std::vector<std::string>{
                                   "H All Views",
                                   "E 6|View|06/02/2015 12:00|Alice|Bob",
                                   "D view B (20)",
                                   "E 6|View|06/02/2015 11:00|Alice|Bob",
                                   "D view C (20)",
                               }));

    // No entry in this log has this action, so the filter leaves nothing to lay out: no rows and
    // no headings.
    log.SetFilter("ArchiveRE");
    model.Populate(log, false);
    EXPECT_EQ(model.GetRowCount(), 0);
    EXPECT_TRUE(model.GetHeadingRows().empty());
}

TEST_F(CAuditRowModelTest, AFirstGroupWithoutEventGetsNoHeading)
{
    const CAuditLog log = LoadLog({
        Entry("ExportRE", "A", "2015-06-02T10:00:00Z", "export A"),
        Entry("ImportRE", "", "2015-06-01T10:00:00Z", "no event"),
    });
    CAuditRowModel model;
    model.Populate(log, false);
    // The entry with an empty event key sorts first (its time is a day earlier) and is laid out
    // without a heading. The export group's heading follows at row 2.
    EXPECT_EQ(Describe(model), (std::vector<std::string>{
                                   "E 0|Import|06/01/2015 12:00|Alice|Bob",
                                   "D no event (20)",
                                   "H Export : 06/02/2015 12:00",
                                   "E 2|Export|06/02/2015 12:00|Alice|Bob",
                                   "D export A (20)",
                                   "-",
                               }));
    // Rows above the first heading never close; the empty last row goes with
    // the heading above it.
    EXPECT_FALSE(model.IsRowHidden(0));
    EXPECT_FALSE(model.IsRowHidden(1));
    EXPECT_TRUE(model.IsRowHidden(5));
    // The group opened at row 2 reaches row 5, which is the empty row, so it hides together with
    // that group's entries.
    EXPECT_EQ(model.GetGroupEnd(2), 5);
}

TEST_F(CAuditRowModelTest, AGroupContinuesUnderTheHeadingAboveWhenTheEventIsTheSame)
{
    const CAuditLog log = LoadLog({
        Entry("ExportRE", "A", "2015-06-01T10:00:00Z", "export A"),
        Entry("REViewUser", "A", "2015-06-02T10:00:00Z", "view A"),
    });
    CAuditRowModel model;
    model.Populate(log, false);
    // The view shares key "A" with the export, so its rows stay under the Export heading rather
    // than starting an "All Views" heading.
    EXPECT_EQ(Describe(model), (std::vector<std::string>{
                                   "H Export : 06/01/2015 12:00",
                                   "E 2|Export|06/01/2015 12:00|Alice|Bob",
                                   "D export A (20)",
                                   "E 6|View|06/02/2015 12:00|Alice|Bob",
                                   "D view A (20)",
                                   "-",
                               }));
}

TEST_F(CAuditRowModelTest, RowsLaidOutPastTheEndOfTheGridAreLost)
{
    // One group (all modifications) that the layout gives two headings: an
    // ordinary entry of the event "Modification" sorts after the
    // modifications and starts a heading of its own.
    const CAuditLog log = LoadLog({
        Entry("Modification", "A", "2015-06-01T10:00:00Z", "cut A"),
        Entry("Modification", "B", "2015-06-01T11:00:00Z", "cut B"),
        Entry("RestoreRE", "Modification", "2015-06-01T12:00:00Z", "restored"),
    });
    // The test requires a single shown group before going on, because the expected layout rests on
    // all three entries falling into it.
    ASSERT_EQ(log.GetShownGroups(), 1);
    CAuditRowModel model;
    model.Populate(log, false);
    // The expected rows are one heading plus two rows per entry, seven in all. The second heading
    // at row 5 takes one of those places, so the detail "restored" falls past row 6 and is not
    // shown.
    EXPECT_EQ(Describe(model), (std::vector<std::string>{
                                   "H All Modifications",
                                   "E 7|Modified|06/01/2015 12:00|Alice|Bob",
                                   "D cut A (20)",
                                   "E 7|Modified|06/01/2015 13:00|Alice|Bob",
                                   "D cut B (20)",
                                   "H Restore : 06/01/2015 14:00",
                                   "E 5|Restore|06/01/2015 14:00|Alice|Bob",
                               }));
    EXPECT_EQ(model.GetGroupEnd(5), 6);
}

TEST_F(CAuditRowModelTest, LongDetailsGetTallerRows)
{
    struct HeightCase {
        std::size_t length;
        int screen;
        int print;
    };
    // The lengths straddle 100 and 200. Up to 100 characters gives the default 20 on both screen
    // and print; 101 gives 30 on screen and 24 in print; 200 and 250 give 45 and 36; 1000 gives
    // 165 and 132.
    const HeightCase cases[] = {
        {0, 20, 20},   {99, 20, 20},  {100, 20, 20}, {101, 30, 24},
        {199, 30, 24}, {200, 45, 36}, {250, 45, 36}, {1000, 165, 132},
    };
    for (const HeightCase& c : cases) {
        EXPECT_EQ(CAuditRowModel::DetailRowHeight(c.length, false), c.screen) << c.length;
        EXPECT_EQ(CAuditRowModel::DetailRowHeight(c.length, true), c.print) << c.length;
    }

    const CAuditLog log = LoadLog({
        Entry("ExportRE", "A", "2015-06-01T10:00:00Z", std::string(250, 'd')),
        Entry("ImportRE", "A", "2015-06-01T10:00:00Z", std::string(100, 'e')),
    });
    CAuditRowModel screen;
    screen.Populate(log, false);
    // Row 2 is the 250-character export detail (45 on screen). Row 4 is the 100-character import
    // detail, which stays at 20.
    EXPECT_EQ(screen.GetRow(2).m_nHeight, 45);
    EXPECT_EQ(screen.GetRow(4).m_nHeight, 20);
    CAuditRowModel print;
    print.Populate(log, true);
    EXPECT_EQ(print.GetRow(2).m_nHeight, 36);
    EXPECT_EQ(print.GetRow(4).m_nHeight, 20);
    // Headings and entry rows keep kDefaultRowHeight even in print layout; only detail rows grow.
    for (int row : {0, 1, 3})
        EXPECT_EQ(print.GetRow(row).m_nHeight, CAuditRowModel::kDefaultRowHeight);
}

TEST_F(CAuditRowModelTest, EachFillAndEachFlipTurnsEveryGroupTheOtherWay)
{
    const CAuditLog log = LoadLog({
        Entry("ExportRE", "A", "2015-06-01T10:00:00Z", "export A"),
        Entry("ExportRE", "B", "2015-06-02T10:00:00Z", "export B"),
    });
    CAuditRowModel model;
    EXPECT_TRUE(model.IsExpanded()); // before the first fill
    model.Populate(log, false);
    // Each Populate flips the expansion flag: true before the first fill becomes false, so both
    // groups start closed.
    EXPECT_FALSE(model.IsExpanded());
    EXPECT_EQ(model.GetHeadingRows(), (std::vector<int>{0, 3}));
    EXPECT_TRUE(model.IsRowHidden(1));
    EXPECT_TRUE(model.IsRowHidden(5));

    // One group opened by hand.
    model.SetGroupOpen(3, true);
    EXPECT_TRUE(model.IsGroupOpen(3));
    // Opening the group at row 3 reveals its rows 4 and 5 only. Row 2 belongs to the still-closed
    // group at row 0.
    EXPECT_TRUE(model.IsRowHidden(2));
    EXPECT_FALSE(model.IsRowHidden(4));

    // Flipping to expanded opens every group, including the one that was closed, so no row stays
    // hidden.
    model.FlipExpansion();
    EXPECT_TRUE(model.IsExpanded());
    for (int row = 0; row < model.GetRowCount(); ++row)
        EXPECT_FALSE(model.IsRowHidden(row)) << row;

    model.Populate(log, false); // a refill flips again: all closed
    EXPECT_FALSE(model.IsExpanded());
    EXPECT_TRUE(model.IsRowHidden(4));
    model.Populate(log, false);
    EXPECT_TRUE(model.IsExpanded());
    EXPECT_FALSE(model.IsRowHidden(4));

    // Expanding or collapsing everything leaves the flag alone.
    model.CollapseAll();
    EXPECT_TRUE(model.IsExpanded());
    EXPECT_TRUE(model.IsRowHidden(4));
    model.ExpandAll();
    EXPECT_FALSE(model.IsRowHidden(4));

    // Rows that are no heading have no group to open.
    model.SetGroupOpen(1, false);
    EXPECT_FALSE(model.IsGroupOpen(1));
    EXPECT_FALSE(model.IsRowHidden(2));
}

// Populate flips the flag even when there is nothing to lay out, so the default-true flag reads
// false afterwards.
TEST(CAuditRowModel, AnEmptyLogHasNoRows)
{
    CAuditLog log;
    log.Rebuild();
    CAuditRowModel model;
    model.Populate(log, false);
    EXPECT_EQ(model.GetRowCount(), 0);
    EXPECT_TRUE(model.GetHeadingRows().empty());
    EXPECT_FALSE(model.IsExpanded());
}

TEST(CAuditRowModel, RunningOutOfMemoryLeavesNoRowsAndSaysSo)
{
    // Limiting memory needs the child process, which address sanitizer builds cannot provide, so
    // the test is skipped there.
    if (!audit_test::kCanLimitMemory)
        GTEST_SKIP() << "the address sanitizer cannot run under an address space limit";
    // A row costs little beside its entry, so the log is filed entry by
    // entry (a file's load would leave its parse's freed memory for the rows
    // to use); the rows, two million of them, are then laid out under the
    // limit, from far too little room to plenty.
    int failed = 0;
    // The room grows by fourfold steps from 1 MiB to 256 MiB, giving five runs: 1, 4, 16, 64 and
    // 256 MiB.
    for (std::size_t room = 1u << 20; room <= 256u << 20; room *= 4) {
        CAuditLog log;
        CAuditRowModel model;
        const int result = audit_test::InChildWithMemoryLimit(
            room,
            [&] {
                for (int i = 0; i < (1 << 20); ++i)
                    log.AddEntry(CAuditEntry());
                log.Rebuild();
            },
            [&] {
                // The child's result codes: 3 means the log did not hold all 1,048,576 entries. 0
                // means Populate succeeded with 2,097,153 rows, one heading plus two per entry. 4
                // means it succeeded with another count. 1 means it failed and left no rows or
                // headings. 2 means it failed but left rows behind.
                if (log.GetEntryCount() != (1 << 20))
                    return 3;
                if (model.Populate(log, false))
                    return model.GetRowCount() == 2 * log.GetEntryCount() + 1 ? 0 : 4;
                return model.GetRowCount() == 0 && model.GetHeadingRows().empty() ? 1 : 2;
            });
        // Only codes 0 and 1 are accepted, so each failure must leave the model empty.
        ASSERT_TRUE(result == 0 || result == 1) << "room " << room << ", result " << result;
        failed += result;
    }
    // Successes add 0 and clean failures add 1, so a positive sum shows that at least one of the
    // five runs really ran out of memory.
    EXPECT_GT(failed, 0);
}

TEST(CAuditRowModel, TheGridHasFiveFixedColumns)
{
    // Column 0 is a narrow blank-titled column of width 20; the other four carry their titles and
    // widths.
    const int widths[] = {20, 100, 101, 212, 212};
    const char* headings[] = {" ", "Event", "Time", "User", "User2"};
    for (int column = 0; column < CAuditRowModel::kColumnCount; ++column) {
        EXPECT_EQ(CAuditRowModel::GetColumnWidth(column), widths[column]);
        EXPECT_EQ(CAuditRowModel::GetColumnHeading(column), headings[column]);
    }
    // Indices outside 0 to kColumnCount-1 give width 0 and an empty heading rather than failing.
    EXPECT_EQ(CAuditRowModel::GetColumnWidth(5), 0);
    EXPECT_EQ(CAuditRowModel::GetColumnHeading(-1), "");
}

} // namespace
