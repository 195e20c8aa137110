#include "auditdlg/CAuditGrid.h"

#include "audit/CAuditLog.h"
#include "auditdlg/AuditCellDrawing.h"
#include "auditdlg/CAuditCellDelegate.h"
#include "auditdlg/CAuditGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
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
    m_pDelegate = new CAuditCellDelegate(m_rows, *m_pModel, this);
    setModel(m_pModel);
    setItemDelegate(m_pDelegate);
    // The grid's own font, not the one the system's theme names for lists and tables.
    setFont(AuditGridFont());

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    // The cell delegate draws the grid lines, joined cells without lines inside.
    setShowGrid(false);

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
    // The icon column is 20 pixels, narrower than a heading section may be
    // by default; joined cells are drawn from these exact widths.
    columns->setMinimumSectionSize(1);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setSectionsMovable(false);
    columns->setFont(HeadingFont(font()));
    for (int column = 0; column < CAuditRowModel::kColumnCount; ++column)
        setColumnWidth(column, CAuditRowModel::GetColumnWidth(column));
}

CAuditGrid::~CAuditGrid() = default;

void CAuditGrid::Populate()
{
    static const CAuditLog empty;
    // A fill that runs out of memory leaves the grid without rows.
    m_rows.Populate(m_pLog != nullptr ? *m_pLog : empty, m_bPrinting);
    ShowOpenRows();
}

void CAuditGrid::Refresh()
{
    Populate();
}

void CAuditGrid::FlipExpansion()
{
    m_rows.FlipExpansion();
    ShowOpenRows();
}

void CAuditGrid::SetGroupOpen(int nHeadingRow, bool bOpen)
{
    if (m_rows.IsGroupOpen(nHeadingRow) == bOpen)
        return;
    m_rows.SetGroupOpen(nHeadingRow, bOpen);
    const int heading = m_pModel->ShowGroup(nHeadingRow, bOpen);
    if (heading >= 0 && bOpen)
        ApplyHeights(heading + 1, heading + m_rows.GetGroupEnd(nHeadingRow) - nHeadingRow);
    if (heading >= 0)
        update(m_pModel->index(heading, 0));
}

int CAuditGrid::ViewRow(int nGridRow) const
{
    return m_pModel->ModelRow(nGridRow);
}

void CAuditGrid::ShowOpenRows()
{
    m_pModel->Refill();
    ApplyHeights(0, m_pModel->rowCount() - 1);
}

void CAuditGrid::ApplyHeights(int nFirst, int nLast)
{
    // Row by row, without the view recomputing its layout after each.
    QHeaderView* header = verticalHeader();
    {
        const QSignalBlocker blocker(header);
        header->setUpdatesEnabled(false);
        for (int row = nFirst; row <= nLast; ++row) {
            const int height = m_rows.GetRowHeight(m_pModel->GridRow(row));
            if (height != CAuditRowModel::kDefaultRowHeight)
                header->resizeSection(row, height);
        }
        header->setUpdatesEnabled(true);
    }
    updateGeometries();
    viewport()->update();
}

int CAuditGrid::HeadingAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    const int gridRow = m_pModel->GridRow(index.row());
    return m_rows.GetRowKind(gridRow) == AuditRowKind::heading ? gridRow : -1;
}

void CAuditGrid::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint point = pEvent->position().toPoint();
    const int heading = HeadingAt(point);
    if (heading >= 0 && pEvent->button() == Qt::LeftButton) {
        const QModelIndex first = m_pModel->index(m_pModel->ModelRow(heading), 0);
        if (ExpandBoxRect(visualRect(first)).adjusted(-3, -3, 3, 3).contains(point)) {
            setCurrentIndex(first);
            SetGroupOpen(heading, !m_rows.IsGroupOpen(heading));
            pEvent->accept();
            return;
        }
    }
    QTableView::mousePressEvent(pEvent);
}

void CAuditGrid::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const int heading = HeadingAt(pEvent->position().toPoint());
    if (heading >= 0 && pEvent->button() == Qt::LeftButton) {
        SetGroupOpen(heading, !m_rows.IsGroupOpen(heading));
        pEvent->accept();
        return;
    }
    // Every other cell is read-only: a double click opens no editor.
    QTableView::mouseDoubleClickEvent(pEvent);
}

void CAuditGrid::keyPressEvent(QKeyEvent* pEvent)
{
    const QModelIndex current = currentIndex();
    const int gridRow = current.isValid() ? m_pModel->GridRow(current.row()) : -1;
    if (gridRow >= 0 && m_rows.GetRowKind(gridRow) == AuditRowKind::heading) {
        const bool open = m_rows.IsGroupOpen(gridRow);
        switch (pEvent->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            SetGroupOpen(gridRow, !open);
            pEvent->accept();
            return;
        case Qt::Key_Plus:
        case Qt::Key_Right:
            SetGroupOpen(gridRow, true);
            pEvent->accept();
            return;
        case Qt::Key_Minus:
        case Qt::Key_Left:
            SetGroupOpen(gridRow, false);
            pEvent->accept();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(pEvent);
}
