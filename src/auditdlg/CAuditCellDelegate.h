#pragma once

#include <QStyledItemDelegate>

class CAuditGridModel;
class CAuditRowModel;

// Draws the grid's cells from the row model (the same drawing as the printed
// report), on white, with the grid lines, the selection colours and a dotted
// focus rectangle one pixel inside the right and bottom edges. A heading or
// detail row is one joined cell across the five columns: each column draws
// its own part of it, so any part repaints correctly on its own. Cells have
// no editor.
class CAuditCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    CAuditCellDelegate(const CAuditRowModel& rows, const CAuditGridModel& model, QObject* pParent = nullptr);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

    // The rectangle of the whole row that a cell of a joined row belongs to.
    static QRect JoinedRect(const QRect& cell, int nColumn);

  private:
    const CAuditRowModel& m_rows;
    const CAuditGridModel& m_model;
};
