/*
 * Paints each cell of the audit grid view. It maps the view row through CAuditGridModel to a row
 * of CAuditRowModel and hands that row to the shared cell drawing functions. Background, content,
 * grid lines and focus frame are drawn in that order, each between its own save and restore of the
 * painter. Cell sizes come from the row model, not from measured text.
 */
#include "auditdlg/CAuditCellDelegate.h"

#include "audit/CAuditRowModel.h"
#include "auditdlg/AuditCellDrawing.h"
#include "auditdlg/CAuditGridModel.h"
#include "auditdlg/CPainterSurface.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

CAuditCellDelegate::CAuditCellDelegate(const CAuditRowModel& rows, const CAuditGridModel& model,
                                       QObject* pParent)
    : QStyledItemDelegate(pParent), m_rows(rows), m_model(model)
{
}

QRect CAuditCellDelegate::JoinedRect(const QRect& cell, int nColumn)
{
    // Example: a cell at x = 500 in a column whose left edge is 120 gives a row rectangle from x =
    // 380, as wide as all the columns together.
    return QRect(cell.left() - AuditColumnLeft(nColumn), cell.top(),
                 AuditColumnLeft(CAuditRowModel::kColumnCount), cell.height());
}

void CAuditCellDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // An index past the view model's rows draws nothing.
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const int gridRow = m_model.GridRow(index.row());
    const CAuditRow row = m_rows.GetRow(gridRow);
    const int column = index.column();
    const bool joined = row.m_kind == AuditRowKind::heading || row.m_kind == AuditRowKind::detail;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QRect& cell = option.rect;
    // The fill covers the whole cell, grid-line pixels included, before anything else is drawn.
    pPainter->fillRect(cell, selected ? option.palette.highlight() : QBrush(Qt::white));
    const QColor textColour = selected ? option.palette.highlightedText().color() : QColor(Qt::black);

    // The content inside the grid lines, which take the last pixel column and row.
    const QRect inside = cell.adjusted(0, 0, -1, -1);
    // Joined rows draw against the whole row's rectangle; the clip below keeps each column to its
    // own part.
    const QRect joinedInside = JoinedRect(cell, column).adjusted(0, 0, -1, -1);
    pPainter->save();
    pPainter->setFont(option.font);
    // A joined cell's text runs on over the lines between its columns.
    const bool lastColumn = column == CAuditRowModel::kColumnCount - 1;
    // A joined cell outside the last column keeps its right pixel column, so its text meets the
    // next column's part without a gap.
    pPainter->setClipRect(joined && !lastColumn ? cell.adjusted(0, 0, 0, -1) : inside, Qt::IntersectClip);
    CPainterSurface surface(*pPainter);
    switch (row.m_kind) {
    case AuditRowKind::heading:
        DrawHeadingCell(surface, joinedInside, row.m_strText, m_rows.IsGroupOpen(gridRow), textColour);
        break;
    case AuditRowKind::entry:
        DrawEntryCell(surface, inside, row, column, textColour);
        break;
    case AuditRowKind::detail:
        DrawDetailCell(surface, joinedInside, row.m_strText, textColour);
        break;
    case AuditRowKind::empty:
        break;
    }
    pPainter->restore();

    pPainter->save();
    pPainter->setPen(AuditGridLineColour());
    pPainter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    // Joined rows get a vertical line only at the right end of the row.
    if (!joined || lastColumn)
        pPainter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    pPainter->restore();

    if ((option.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        // Copies the base QStyleOption fields, such as state and palette, from the option.
        focus.QStyleOption::operator=(option);
        focus.rect = joined ? joinedInside : inside;
        focus.backgroundColor = selected ? option.palette.highlight().color() : QColor(Qt::white);
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        pPainter->save();
        // Each column clips the frame to its own cell, so a joined row's frame is drawn piece by
        // piece.
        pPainter->setClipRect(cell, Qt::IntersectClip);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, pPainter, widget);
        pPainter->restore();
    }
}

QSize CAuditCellDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const
{
    // The row model's heights; no text is laid out to measure a row.
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return {};
    return QSize(CAuditRowModel::GetColumnWidth(index.column()),
                 m_rows.GetRowHeight(m_model.GridRow(index.row())));
}

QWidget* CAuditCellDelegate::createEditor(QWidget* /*pParent*/, const QStyleOptionViewItem& /*option*/,
                                          const QModelIndex& /*index*/) const
{
    // No editor is made, so a cell is never edited in place.
    return nullptr;
}
