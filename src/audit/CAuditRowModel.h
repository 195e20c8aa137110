#pragma once

#include "audit/CAuditRow.h"

#include <string_view>
#include <vector>

class CAuditLog;

// The rows of the audit grid, without any drawing: the dialog's grid and the
// printed report both draw what this model says.
//
// Populate lays out a log's shown entries as heading, entry and detail rows.
// A row keeps only its kind, its height and the entry it shows; its texts are
// made when it is asked for, so that laying out a log of a hundred thousand
// entries copies none of them. The rows therefore refer to the log, which
// must outlive them and be laid out again after each change of its filter.
// The grid has m_nShownGroups + 2 x (shown entries) rows; a heading stands
// where the event value changes, except inside the runs of views and of
// modifications, which share one heading each. So the grid can end with
// empty rows (when a group gets no heading) and rows laid out past its end
// are not shown (when a group gets more than one).
//
// Each heading opens and closes the rows below it up to the next heading (or
// the end of the grid). The model starts "expanded"; every Populate and
// every FlipExpansion closes all groups when it is expanded and opens them
// all otherwise, then flips the state, so the first fill shows every group
// closed.
class CAuditRowModel {
  public:
    static constexpr int kColumnCount = 5;
    static constexpr int kDefaultRowHeight = 20;

    static int GetColumnWidth(int column);
    static std::string_view GetColumnHeading(int column);
    // The field of an entry row a column shows: the grid's cells, the
    // printed cells and the model take it from here. Null for the icon's
    // column and outside the grid.
    static const std::string* GetEntryText(const CAuditRow& row, int column);
    // The height of a detail row: the default height, or for a detail of
    // more than 100 bytes (default - d) x (length / 100 + 1), with d = 5 on
    // screen and 8 in print.
    static int DetailRowHeight(std::size_t detailLength, bool printing);

    // False, with no rows at all, when memory runs out: the log then counts
    // as not loaded for whoever shows it.
    bool Populate(const CAuditLog& log, bool printing);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // A row with its texts.
    CAuditRow GetRow(int row) const;
    AuditRowKind GetRowKind(int row) const { return m_rows[static_cast<std::size_t>(row)].kind; }
    int GetRowHeight(int row) const { return m_rows[static_cast<std::size_t>(row)].height; }
    // Indices of the heading rows, in increasing order.
    const std::vector<int>& GetHeadingRows() const { return m_headingRows; }
    // The last row that the heading at headingRow opens and closes.
    int GetGroupEnd(int headingRow) const;

    bool IsExpanded() const { return m_bExpanded; }
    // Closes every group when expanded, else opens every group; then flips the state.
    void FlipExpansion();
    void ExpandAll() { SetAllGroupsOpen(true); }
    void CollapseAll() { SetAllGroupsOpen(false); }
    // One heading's group, as a click on its expand cell opens or closes it.
    bool IsGroupOpen(int headingRow) const;
    void SetGroupOpen(int headingRow, bool open);
    // True for a row below a closed heading. Heading rows and rows above the
    // first heading are never hidden.
    bool IsRowHidden(int row) const;

  private:
    void Lay(const CAuditLog& log, bool printing);
    void SetAllGroupsOpen(bool open);
    // Position of a heading row in m_headingRows, or -1.
    int HeadingIndex(int headingRow) const;

    // A laid-out row: its kind, its height and the shown entry whose heading,
    // cells or detail it holds.
    struct Laid {
        int entry = 0;
        int height = kDefaultRowHeight;
        AuditRowKind kind = AuditRowKind::empty;
    };

    // The log laid out; the rows refer to its shown entries.
    const CAuditLog* m_pLog = nullptr;
    std::vector<Laid> m_rows;
    std::vector<int> m_headingRows;
    // Per heading, in the order of m_headingRows.
    std::vector<char> m_groupOpen;
    bool m_bExpanded = true;
};
