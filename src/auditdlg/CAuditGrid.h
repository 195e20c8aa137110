#pragma once

#include "audit/CAuditRowModel.h"

#include <QTableView>

class CAuditCellDelegate;
class CAuditGridModel;
class CAuditLog;

// The audit log grid: five read-only columns (" ", "Event", "Time", "User",
// "User2"), a heading row above each group that opens and closes the rows
// below it, entry rows with their icons, and joined detail rows whose text
// wraps, at the heights the row model gives. The row model is the only
// source of what is shown; a heading's expand box (or a double click on the
// heading, or the keyboard on it) opens and closes its group.
//
// Rows of closed groups are left out of the Qt model rather than hidden in
// the view, and joined cells are drawn across the row by the cell delegate
// rather than made of view spans: the view then keeps no state per row of a
// closed group, which keeps opening, filtering and expanding a log of
// 100,000 entries quick.
class CAuditGrid : public QTableView {
    Q_OBJECT
  public:
    explicit CAuditGrid(QWidget* pParent = nullptr);
    ~CAuditGrid() override;

    // The log to show (the dialog's own copy); nothing is shown without one.
    void SetLog(const CAuditLog* pLog) { m_pLog = pLog; }

    // Fills the grid from the log's shown entries; closes every group when
    // the grid counts as expanded, else opens every group, and flips that.
    void Populate();
    // Empties the grid and fills it again.
    void Refresh();
    // Closes every group when expanded, else opens every group; flips the state.
    void FlipExpansion();
    // The expansion flag: set before the first fill, clear after it (all closed).
    bool IsExpanded() const { return m_rows.IsExpanded(); }

    // While set, Populate gives long details the printed heights.
    void SetPrinting(bool bPrinting) { m_bPrinting = bPrinting; }
    bool IsPrinting() const { return m_bPrinting; }

    // Opens or closes one heading's group.
    void SetGroupOpen(int nHeadingRow, bool bOpen);

    const CAuditRowModel& GetRows() const { return m_rows; }
    // The view row showing a grid row, or -1 while the row is hidden.
    int ViewRow(int nGridRow) const;

  protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    // On a heading: Space or Enter opens or closes its group, "+" or Right
    // opens it, "-" or Left closes it.
    void keyPressEvent(QKeyEvent* pEvent) override;

  private:
    // Shows the rows of the open groups, at their heights.
    void ShowOpenRows();
    // Gives view rows first..last the row model's heights.
    void ApplyHeights(int nFirst, int nLast);
    // The grid row of a heading under a point of the viewport, or -1.
    int HeadingAt(const QPoint& point) const;

    const CAuditLog* m_pLog = nullptr;
    bool m_bPrinting = false;
    CAuditRowModel m_rows;
    CAuditGridModel* m_pModel = nullptr;
    CAuditCellDelegate* m_pDelegate = nullptr;
};
