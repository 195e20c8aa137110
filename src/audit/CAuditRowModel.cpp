/*
 * Turns a log's shown entries into grid rows and answers the grid's and the printed report's
 * questions about them. Lay walks the shown entries once. It writes a heading row where a group
 * starts and an entry row plus a detail row for each entry, and it records where the headings are.
 * GetRow later builds a row's texts from the log only when that row is asked for. The sorted list
 * of heading rows, with one open flag per heading, drives the group-end, open/close and hidden-row
 * queries through binary searches.
 */
#include "audit/CAuditRowModel.h"

#include "audit/AuditActionKeys.h"
#include "audit/AuditDateTime.h"
#include "audit/CAuditLog.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <new>
#include <string>

namespace {

// The grid's columns, one table for the screen, the paper and the model:
// heading, width in pixels, and the entry's field the column shows (none:
// the action's icon).
struct Column {
    std::string_view heading;
    int width;
    // A pointer to the CAuditRow member the column shows, so one table serves GetEntryText for
    // every text column.
    std::string CAuditRow::*text;
};
constexpr Column kColumns[] = {
    {" ", 20, nullptr},
    {"Event", 100, &CAuditRow::m_strAction},
    {"Time", 101, &CAuditRow::m_strTime},
    {"User", 212, &CAuditRow::m_strUser},
    {"User2", 212, &CAuditRow::m_strUser2},
};
static_assert(std::size(kColumns) == CAuditRowModel::kColumnCount,
              "every column of the grid has its row here");
// The icon is the first column's alone; every other column shows a field.
static_assert(std::all_of(std::begin(kColumns) + 1, std::end(kColumns),
                          [](const Column& column) { return column.text != nullptr; }) &&
                  kColumns[0].text == nullptr,
              "each text column names the field it shows");
// Detail bytes per step of detail-row height (see DetailRowHeight).
constexpr std::size_t kDetailBlock = 100;

bool IsViewOrModification(std::string_view action)
{
    return action == kViewAction || action == kModificationAction;
}

std::string HeadingText(std::string_view action, const DateTimeValue& time)
{
    const std::string name = CAuditEntry::ActionName(action);
    // Runs of views and of modifications share one heading, so their heading names the whole run
    // rather than one event's time.
    if (action == kViewAction)
        return "All " + name + "s";
    if (action == kModificationAction)
        return "All Modifications";
    return name + " : " + FormatDateTime(time);
}

} // namespace

int CAuditRowModel::GetColumnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kColumns[column].width : 0;
}

std::string_view CAuditRowModel::GetColumnHeading(int column)
{
    return column >= 0 && column < kColumnCount ? kColumns[column].heading : std::string_view();
}

const std::string* CAuditRowModel::GetEntryText(const CAuditRow& row, int column)
{
    if (column < 0 || column >= kColumnCount || kColumns[column].text == nullptr)
        return nullptr;
    return &(row.*kColumns[column].text);
}

int CAuditRowModel::DetailRowHeight(std::size_t detailLength, bool printing)
{
    if (detailLength <= kDetailBlock)
        return kDefaultRowHeight;
    const int shrink = printing ? 8 : 5;
    // For a 250-byte detail: on screen (20 - 5) x (2 + 1) = 45 pixels, in print 12 x 3 = 36; 100
    // bytes stay at 20, and 101 bytes give 30 on screen.
    return (kDefaultRowHeight - shrink) * static_cast<int>(detailLength / kDetailBlock + 1);
}

bool CAuditRowModel::Populate(const CAuditLog& log, bool printing)
{
    m_pLog = &log;
    try {
        Lay(log, printing);
    } catch (const std::bad_alloc&) {
        // Swapping with empty vectors frees their memory as well, which clear alone would not, and
        // leaves no half-laid rows behind.
        std::vector<Laid>().swap(m_rows);
        std::vector<int>().swap(m_headingRows);
        std::vector<char>().swap(m_groupOpen);
        return false;
    }
    return true;
}

void CAuditRowModel::Lay(const CAuditLog& log, bool printing)
{
    const int entryCount = log.GetEntryCount();
    // Worked out in long long so that twice the entry count cannot overflow int; 2 shown groups
    // and 3 entries give 2 + 6 = 8 rows.
    const long long rowCount = static_cast<long long>(log.GetShownGroups()) + 2LL * entryCount;
    // Every row starts empty, so rows the walk never reaches show as empty rows.
    m_rows.assign(static_cast<std::size_t>(rowCount), Laid());
    m_headingRows.clear();

    // Rows laid out past the end of the grid are lost, as the grid has no room for them.
    const auto inGrid = [rowCount](long long row) { return row < rowCount; };
    // The texts stay where the log keeps them while it is laid out.
    std::string_view currentEvent;
    std::string_view currentAction;
    long long r = 0;
    for (int i = 0; i < entryCount; ++i) {
        const std::string_view event = log.GetEntryText(i, EntryField::event);
        const std::string_view action = log.GetEntryText(i, EntryField::action);
        if (event != currentEvent) {
            // Leaving a run of views or modifications for a different action ends the run, so that
            // entry gets its own heading; a new event with the same action stays in the run, and
            // currentEvent is left unchanged.
            if (IsViewOrModification(currentAction) && currentAction != action)
                currentAction = std::string_view();
            if (!IsViewOrModification(currentAction)) {
                if (inGrid(r)) {
                    // A heading refers to the first entry of its group, and GetRow takes the
                    // heading's action and time from it. Events A, A, B with ordinary actions lay
                    // heading 0, entry 1, detail 2, entry 3, detail 4, heading 5, entry 6 and
                    // detail 7.
                    m_rows[static_cast<std::size_t>(r)] = Laid{i, kDefaultRowHeight, AuditRowKind::heading};
                    m_headingRows.push_back(static_cast<int>(r));
                }
                // r keeps counting past the end of the grid, where nothing is written.
                ++r;
                currentEvent = event;
                currentAction = action;
            }
        }
        if (inGrid(r))
            m_rows[static_cast<std::size_t>(r)] = Laid{i, kDefaultRowHeight, AuditRowKind::entry};
        // Checked on its own, since the entry row can fit while its detail row falls just past the
        // end.
        if (inGrid(r + 1)) {
            const int height = DetailRowHeight(log.GetEntryText(i, EntryField::detail).size(), printing);
            m_rows[static_cast<std::size_t>(r + 1)] = Laid{i, height, AuditRowKind::detail};
        }
        r += 2;
    }

    // m_bExpanded is not reset here, so whether a fresh layout comes out closed or open alternates
    // with each Populate and FlipExpansion.
    m_groupOpen.assign(m_headingRows.size(), 1);
    FlipExpansion();
}

CAuditRow CAuditRowModel::GetRow(int row) const
{
    const Laid& laid = m_rows[static_cast<std::size_t>(row)];
    CAuditRow shown;
    shown.m_kind = laid.kind;
    shown.m_nHeight = laid.height;
    // A row of a log that changed since it was laid out shows nothing.
    if (laid.kind == AuditRowKind::empty || m_pLog == nullptr || laid.entry >= m_pLog->GetEntryCount())
        return shown;
    const CAuditLog& log = *m_pLog;
    const std::string_view action = log.GetEntryText(laid.entry, EntryField::action);
    switch (laid.kind) {
    case AuditRowKind::heading:
        shown.m_strText = HeadingText(action, log.GetEntryTime(laid.entry));
        break;
    case AuditRowKind::entry:
        shown.m_nIcon = CAuditEntry::ActionImage(action);
        shown.m_strAction = CAuditEntry::ActionName(action);
        shown.m_strTime = FormatDateTime(log.GetEntryTime(laid.entry));
        shown.m_strUser = log.GetEntryText(laid.entry, EntryField::userName);
        shown.m_strUser2 = log.GetEntryText(laid.entry, EntryField::user2Name);
        break;
    case AuditRowKind::detail:
        shown.m_strText = log.GetEntryText(laid.entry, EntryField::detail);
        break;
    case AuditRowKind::empty:
        break;
    }
    return shown;
}

int CAuditRowModel::GetGroupEnd(int headingRow) const
{
    // The first heading after headingRow; the group runs to the row before it, or to the last row.
    // With headings at 0 and 5 in 8 rows, the group of 0 ends at 4 and that of 5 ends at 7.
    const auto next = std::upper_bound(m_headingRows.begin(), m_headingRows.end(), headingRow);
    return next == m_headingRows.end() ? GetRowCount() - 1 : *next - 1;
}

void CAuditRowModel::FlipExpansion()
{
    SetAllGroupsOpen(!m_bExpanded);
    m_bExpanded = !m_bExpanded;
}

bool CAuditRowModel::IsGroupOpen(int headingRow) const
{
    const int index = HeadingIndex(headingRow);
    // A row that is not a heading counts as closed.
    return index >= 0 && m_groupOpen[static_cast<std::size_t>(index)] != 0;
}

void CAuditRowModel::SetGroupOpen(int headingRow, bool open)
{
    const int index = HeadingIndex(headingRow);
    // Rows that are not headings are ignored.
    if (index >= 0)
        m_groupOpen[static_cast<std::size_t>(index)] = open ? 1 : 0;
}

bool CAuditRowModel::IsRowHidden(int row) const
{
    // The heading at or above the row; the row itself being a heading is never hidden.
    const auto above = std::upper_bound(m_headingRows.begin(), m_headingRows.end(), row);
    if (above == m_headingRows.begin())
        return false;
    // The last heading at or before the row. With headings at 0 and 5, row 6 finds 5 and takes the
    // flag at index 1.
    const auto heading = above - 1;
    if (*heading == row)
        return false;
    return m_groupOpen[static_cast<std::size_t>(heading - m_headingRows.begin())] == 0;
}

void CAuditRowModel::SetAllGroupsOpen(bool open)
{
    std::fill(m_groupOpen.begin(), m_groupOpen.end(), open ? 1 : 0);
}

int CAuditRowModel::HeadingIndex(int headingRow) const
{
    // Headings are kept in increasing order, so a binary search either finds an exact match or
    // yields -1.
    const auto found = std::lower_bound(m_headingRows.begin(), m_headingRows.end(), headingRow);
    if (found == m_headingRows.end() || *found != headingRow)
        return -1;
    return static_cast<int>(found - m_headingRows.begin());
}
