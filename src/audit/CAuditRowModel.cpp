#include "audit/CAuditRowModel.h"

#include "audit/AuditActionKeys.h"
#include "audit/AuditDateTime.h"
#include "audit/CAuditLog.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>

namespace {

constexpr std::array<int, CAuditRowModel::kColumnCount> kColumnWidths{20, 100, 101, 212, 212};
constexpr std::array<std::string_view, CAuditRowModel::kColumnCount> kColumnHeadings{" ", "Event", "Time",
                                                                                     "User", "User2"};
constexpr std::size_t kDetailBlock = 100;

bool IsViewOrModification(const std::string& action)
{
    return action == kViewAction || action == kModificationAction;
}

std::string HeadingText(const CAuditEntry& entry)
{
    if (entry.GetAction() == kViewAction)
        return std::string("All ") + entry.GetActionName() + "s";
    if (entry.GetAction() == kModificationAction)
        return "All Modifications";
    return std::string(entry.GetActionName()) + " : " + FormatDateTime(entry.GetDateTime());
}

} // namespace

int CAuditRowModel::GetColumnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kColumnWidths[static_cast<std::size_t>(column)] : 0;
}

std::string_view CAuditRowModel::GetColumnHeading(int column)
{
    return column >= 0 && column < kColumnCount ? kColumnHeadings[static_cast<std::size_t>(column)]
                                                : std::string_view();
}

int CAuditRowModel::DetailRowHeight(std::size_t detailLength, bool printing)
{
    if (detailLength <= kDetailBlock)
        return kDefaultRowHeight;
    const int shrink = printing ? 8 : 5;
    return (kDefaultRowHeight - shrink) * static_cast<int>(detailLength / kDetailBlock + 1);
}

bool CAuditRowModel::Populate(const CAuditLog& log, bool printing)
{
    try {
        Lay(log, printing);
    } catch (const std::bad_alloc&) {
        std::vector<CAuditRow>().swap(m_rows);
        std::vector<int>().swap(m_headingRows);
        std::vector<char>().swap(m_groupOpen);
        return false;
    }
    return true;
}

void CAuditRowModel::Lay(const CAuditLog& log, bool printing)
{
    const int entryCount = log.GetEntryCount();
    const long long rowCount = static_cast<long long>(log.GetShownGroups()) + 2LL * entryCount;
    m_rows.assign(static_cast<std::size_t>(rowCount), CAuditRow());
    m_headingRows.clear();

    // Rows laid out past the end of the grid are lost, as the grid has no room for them.
    const auto inGrid = [rowCount](long long row) { return row < rowCount; };
    std::string currentEvent;
    std::string currentAction;
    long long r = 0;
    for (int i = 0; i < entryCount; ++i) {
        const CAuditEntry entry = log.GetEntry(i);
        if (entry.GetEvent() != currentEvent) {
            if (IsViewOrModification(currentAction) && currentAction != entry.GetAction())
                currentAction.clear();
            if (!IsViewOrModification(currentAction)) {
                if (inGrid(r)) {
                    CAuditRow& heading = m_rows[static_cast<std::size_t>(r)];
                    heading.m_kind = AuditRowKind::heading;
                    heading.m_strText = HeadingText(entry);
                    m_headingRows.push_back(static_cast<int>(r));
                }
                ++r;
                currentEvent = entry.GetEvent();
                currentAction = entry.GetAction();
            }
        }
        if (inGrid(r)) {
            CAuditRow& row = m_rows[static_cast<std::size_t>(r)];
            row.m_kind = AuditRowKind::entry;
            row.m_nIcon = entry.GetActionImage();
            row.m_strAction = entry.GetActionName();
            row.m_strTime = FormatDateTime(entry.GetDateTime());
            row.m_strUser = entry.GetUserName();
            row.m_strUser2 = entry.GetUser2Name();
        }
        if (inGrid(r + 1)) {
            CAuditRow& row = m_rows[static_cast<std::size_t>(r + 1)];
            row.m_kind = AuditRowKind::detail;
            row.m_strText = entry.GetDetail();
            row.m_nHeight = DetailRowHeight(entry.GetDetail().size(), printing);
        }
        r += 2;
    }

    m_groupOpen.assign(m_headingRows.size(), 1);
    FlipExpansion();
}

int CAuditRowModel::GetGroupEnd(int headingRow) const
{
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
    return index >= 0 && m_groupOpen[static_cast<std::size_t>(index)] != 0;
}

void CAuditRowModel::SetGroupOpen(int headingRow, bool open)
{
    const int index = HeadingIndex(headingRow);
    if (index >= 0)
        m_groupOpen[static_cast<std::size_t>(index)] = open ? 1 : 0;
}

bool CAuditRowModel::IsRowHidden(int row) const
{
    // The heading at or above the row; the row itself being a heading is never hidden.
    const auto above = std::upper_bound(m_headingRows.begin(), m_headingRows.end(), row);
    if (above == m_headingRows.begin())
        return false;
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
    const auto found = std::lower_bound(m_headingRows.begin(), m_headingRows.end(), headingRow);
    if (found == m_headingRows.end() || *found != headingRow)
        return -1;
    return static_cast<int>(found - m_headingRows.begin());
}
