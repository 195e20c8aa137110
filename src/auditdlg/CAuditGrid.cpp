#include "auditdlg/CAuditGrid.h"

#include "audit/CAuditLog.h"
#include "auditdlg/AuditCellDrawing.h"
#include "auditdlg/CAuditCellDelegate.h"
#include "auditdlg/CAuditGridModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

// Qt's own headings would take the dialog's font; the column headings are the
// same face, 200 units heavier.
QFont HeadingFont(QFont font)
{
    font.setWeight(static_cast<QFont::Weight>(qMin(1000, font.weight() + 200)));
    return font;
}

} // namespace

CAuditGrid::CAuditGrid(QWidget* pParent) : QTableView(pParent)
{
    m_pModel = new CAuditGridModel(m_rows, this);
    m_pDelegate = new CAuditCellDelegate(m_rows, this);
    setModel(m_pModel);
    setItemDelegate(m_pDelegate);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(true);
    setCornerButtonEnabled(false);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    viewport()->setAutoFillBackground(true);

    // No row headings; fixed heights that the row model sets row by row.
    QHeaderView* rows = verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(CAuditRowModel::kDefaultRowHeight);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setFont(HeadingFont(font()));
    for (int column = 0; column < CAuditRowModel::kColumnCount; ++column)
        setColumnWidth(column, CAuditRowModel::GetColumnWidth(column));
}

CAuditGrid::~CAuditGrid() = default;

void CAuditGrid::Populate()
{
    static const CAuditLog empty;
    const CAuditLog& log = m_pLog != nullptr ? *m_pLog : empty;

    setUpdatesEnabled(false);
    clearSpans();
    m_pModel->BeginRefill();
    m_rows.Populate(log, m_bPrinting);
    m_pModel->EndRefill();
    for (int column = 0; column < CAuditRowModel::kColumnCount; ++column)
        setColumnWidth(column, CAuditRowModel::GetColumnWidth(column));

    {
        // One row at a time, without the view recomputing its layout after each.
        QHeaderView* header = verticalHeader();
        const QSignalBlocker blocker(header);
        const int rowCount = m_rows.GetRowCount();
        for (int row = 0; row < rowCount; ++row) {
            const CAuditRow& entry = m_rows.GetRow(row);
            if (entry.m_kind == AuditRowKind::heading || entry.m_kind == AuditRowKind::detail)
                setSpan(row, 0, 1, CAuditRowModel::kColumnCount);
            if (entry.m_nHeight != CAuditRowModel::kDefaultRowHeight)
                header->resizeSection(row, entry.m_nHeight);
        }
    }
    ApplyHiddenRows();
    setUpdatesEnabled(true);
}

void CAuditGrid::Refresh()
{
    Populate();
}

void CAuditGrid::FlipExpansion()
{
    m_rows.FlipExpansion();
    setUpdatesEnabled(false);
    ApplyHiddenRows();
    setUpdatesEnabled(true);
}

void CAuditGrid::SetGroupOpen(int nHeadingRow, bool bOpen)
{
    if (m_rows.IsGroupOpen(nHeadingRow) == bOpen)
        return;
    m_rows.SetGroupOpen(nHeadingRow, bOpen);
    setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(verticalHeader());
        for (int row = nHeadingRow + 1; row <= m_rows.GetGroupEnd(nHeadingRow); ++row)
            setRowHidden(row, !bOpen);
    }
    updateGeometries();
    viewport()->update();
    setUpdatesEnabled(true);
}

void CAuditGrid::ApplyHiddenRows()
{
    {
        const QSignalBlocker blocker(verticalHeader());
        const int rowCount = m_rows.GetRowCount();
        for (int row = 0; row < rowCount; ++row)
            setRowHidden(row, m_rows.IsRowHidden(row));
    }
    updateGeometries();
    viewport()->update();
}

void CAuditGrid::mousePressEvent(QMouseEvent* pEvent)
{
    const QModelIndex index = indexAt(pEvent->position().toPoint());
    if (index.isValid() && pEvent->button() == Qt::LeftButton &&
        m_rows.GetRow(index.row()).m_kind == AuditRowKind::heading &&
        ExpandBoxRect(visualRect(index)).adjusted(-3, -3, 3, 3).contains(pEvent->position().toPoint())) {
        SetGroupOpen(index.row(), !m_rows.IsGroupOpen(index.row()));
        setCurrentIndex(index);
        pEvent->accept();
        return;
    }
    QTableView::mousePressEvent(pEvent);
}

void CAuditGrid::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const QModelIndex index = indexAt(pEvent->position().toPoint());
    if (index.isValid() && m_rows.GetRow(index.row()).m_kind == AuditRowKind::heading) {
        SetGroupOpen(index.row(), !m_rows.IsGroupOpen(index.row()));
        pEvent->accept();
        return;
    }
    // Every other cell is read-only: a double click opens no editor.
    QTableView::mouseDoubleClickEvent(pEvent);
}
