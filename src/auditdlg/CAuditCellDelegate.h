#pragma once

#include <QStyledItemDelegate>

class CAuditRowModel;

// Draws the grid's cells from the row model (the same drawing as the printed
// report), on white, with the selection colours and a dotted focus rectangle
// one pixel inside the cell's right and bottom edges. Cells have no editor.
class CAuditCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit CAuditCellDelegate(const CAuditRowModel& rows, QObject* pParent = nullptr);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

  private:
    const CAuditRowModel& m_rows;
};
