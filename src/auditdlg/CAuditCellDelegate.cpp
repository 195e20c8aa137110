#include "auditdlg/CAuditCellDelegate.h"

#include "audit/CAuditRowModel.h"
#include "auditdlg/AuditCellDrawing.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

CAuditCellDelegate::CAuditCellDelegate(const CAuditRowModel& rows, QObject* pParent)
    : QStyledItemDelegate(pParent), m_rows(rows)
{
}

void CAuditCellDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.GetRowCount())
        return;
    const CAuditRow& row = m_rows.GetRow(index.row());
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    pPainter->fillRect(option.rect, selected ? option.palette.highlight() : QBrush(Qt::white));
    const QColor textColour = selected ? option.palette.highlightedText().color() : QColor(Qt::black);

    pPainter->save();
    pPainter->setFont(option.font);
    switch (row.m_kind) {
    case AuditRowKind::heading:
        DrawHeadingCell(*pPainter, option.rect, row.m_strText, m_rows.IsGroupOpen(index.row()), textColour);
        break;
    case AuditRowKind::entry:
        DrawEntryCell(*pPainter, option.rect, row, index.column(), textColour);
        break;
    case AuditRowKind::detail:
        DrawDetailCell(*pPainter, option.rect, row.m_strText, textColour);
        break;
    case AuditRowKind::empty:
        break;
    }
    pPainter->restore();

    if ((option.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect.adjusted(0, 0, -1, -1);
        focus.backgroundColor = selected ? option.palette.highlight().color() : QColor(Qt::white);
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, pPainter, widget);
    }
}

QSize CAuditCellDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const
{
    // The row model's heights; no text is laid out to measure a row.
    if (!index.isValid() || index.row() >= m_rows.GetRowCount())
        return {};
    return QSize(CAuditRowModel::GetColumnWidth(index.column()), m_rows.GetRow(index.row()).m_nHeight);
}

QWidget* CAuditCellDelegate::createEditor(QWidget* /*pParent*/, const QStyleOptionViewItem& /*option*/,
                                          const QModelIndex& /*index*/) const
{
    return nullptr;
}
