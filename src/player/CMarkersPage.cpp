/*
 * Shows the marker rows in a table through a private model that only holds a vector of Row. The
 * model answers display text, tooltips, red text for rows with a check and the row's id under
 * Qt::UserRole. Every row action (double click, context menu, Edit and Delete buttons) reads that
 * id back and emits it, never a row number. Export, Import and Print emit without an id. SetRows
 * replaces all rows at once, refits the file column and puts the current row back on the same id
 * if it is still there.
 */
#include "player/CMarkersPage.h"

#include "player/PageTable.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The most the file column takes before its path is cut in the middle.
constexpr int kMostFileWidth = 150;

} // namespace

class CMarkersPage::Model : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<Row> arrRows)
    {
        // A full reset around the swap makes the view drop its indexes into the old vector and
        // reread everything, even when only one row changed.
        beginResetModel();
        m_arrRows = std::move(arrRows);
        endResetModel();
    }
    const std::vector<Row>& Rows() const { return m_arrRows; }

    int rowCount(const QModelIndex& parent) const override
    {
        // A flat table: no index has child rows.
        return parent.isValid() ? 0 : static_cast<int>(m_arrRows.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex& index, int nRole) const override
    {
        // Guards against an index whose row is past the current vector, for example one left over
        // from before a reset.
        if (!index.isValid() || index.row() >= rowCount({}))
            return {};
        const Row& row = m_arrRows[static_cast<std::size_t>(index.row())];
        switch (nRole) {
        case Qt::DisplayRole:
            return Text(row, index.column());
        // Both tooltips are HTML-escaped and wrapped in a paragraph, so Qt shows them as rich text
        // while characters such as < in a path or note appear as written. An empty file or tip
        // gives no tooltip at all.
        case Qt::ToolTipRole:
            // The file's whole path, which its column may show cut.
            if (index.column() == File)
                return row.strFile.isEmpty() ? QVariant()
                                             : QVariant(QStringLiteral("<p style='white-space:pre'>") +
                                                        row.strFile.toHtmlEscaped() + QStringLiteral("</p>"));
            // Review text as the plain text it is, its lines kept.
            return row.strTip.isEmpty() ? QVariant()
                                        : QVariant(QStringLiteral("<p style='white-space:pre-wrap'>") +
                                                   row.strTip.toHtmlEscaped() + QStringLiteral("</p>"));
        case Qt::ForegroundRole:
            // Any non-empty check text turns the whole row red, in every column, not only the
            // Check column.
            return row.strCheck.isEmpty() ? QVariant() : QVariant(QBrush(QColor(180, 0, 0)));
        case Qt::UserRole:
            // Every column answers this role with the same id, so the id can be taken from
            // whichever cell was clicked.
            return row.strId;
        default:
            return {};
        }
    }

    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override
    {
        if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole)
            return {};
        // The order must match the Column enum, because nSection indexes this array directly.
        static const char* const kHeaders[ColumnCount] = {"Camera",     "File",  "Frame", "Media Time",
                                                          "Clock Time", "Title", "Check"};
        return QString::fromLatin1(kHeaders[nSection]);
    }

  private:
    static QString Text(const Row& row, int nColumn)
    {
        switch (nColumn) {
        case Camera:
            return row.strCamera;
        case File:
            return row.strFile;
        case Frame:
            return row.strFrame;
        case MediaTime:
            return row.strMediaTime;
        case ClockTime:
            return row.strClockTime;
        case Title:
            return row.strTitle;
        case Check:
            return row.strCheck;
        default:
            return {};
        }
    }

    std::vector<Row> m_arrRows;
};

CMarkersPage::CMarkersPage(QWidget* pParent) : QWidget(pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(2, 2, 2, 2);
    m_pModel = new Model(this);
    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("MarkersTable"));
    m_pTable->setModel(m_pModel);
    SetUpPageTable(*m_pTable);
    // Each column as wide as its content; the file's path, the longest,
    // has a width of its own and is cut in the middle, where its folders
    // are, keeping the name's end. The frame follows the camera, so the
    // narrow page always shows it.
    QHeaderView* pHeader = m_pTable->horizontalHeader();
    // Moving Frame changes only where it is shown. The model and the code still use the logical
    // Column numbers: Frame stays 2 but appears second, giving Camera, Frame, File and so on.
    pHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
    pHeader->setSectionResizeMode(File, QHeaderView::Interactive);
    pHeader->moveSection(pHeader->visualIndex(Frame), 1);
    m_pTable->setTextElideMode(Qt::ElideMiddle);
    // A custom menu policy makes the view emit customContextMenuRequested, which the handler below
    // turns into the menu.
    m_pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    pLayout->addWidget(m_pTable);

    connect(m_pTable, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit GoToWanted(index.data(Qt::UserRole).toString()); });
    connect(m_pTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // A right-click below the last row hits an invalid index whose data is empty, so no menu
        // opens.
        const QString strId = m_pTable->indexAt(point).data(Qt::UserRole).toString();
        if (strId.isEmpty())
            return;
        QMenu menu(this);
        QAction* pGo = menu.addAction(QStringLiteral("Go To Frame"));
        QAction* pEdit = menu.addAction(QStringLiteral("Edit..."));
        QAction* pDelete = menu.addAction(QStringLiteral("Delete"));
        // The row is looked up again to see whether it is a range. The bounds check keeps the
        // lookup inside Rows().
        const int nRow = m_pTable->indexAt(point).row();
        QAction* pClip = nullptr;
        if (nRow >= 0 && nRow < static_cast<int>(Rows().size()) &&
            Rows()[static_cast<std::size_t>(nRow)].bRange) {
            menu.addSeparator();
            pClip = menu.addAction(QStringLiteral("Use as Clip Range"));
        }
        // exec returns null when the menu is dismissed. pClip is also null when the row is not a
        // range, which is why the last branch also requires a chosen action: without that check,
        // dismissing the menu on such a row would emit ClipRangeWanted.
        QAction* pChosen = menu.exec(m_pTable->viewport()->mapToGlobal(point));
        if (pChosen == pGo)
            emit GoToWanted(strId);
        else if (pChosen == pEdit)
            emit EditWanted(strId);
        else if (pChosen == pDelete)
            emit DeleteWanted(strId);
        else if (pChosen != nullptr && pChosen == pClip)
            emit ClipRangeWanted(strId);
    });

    // Each button gets an object name, so it can be found by name with findChild.
    const auto button = [this](const QString& strText, const QString& strName) {
        auto* pButton = new QPushButton(strText, this);
        pButton->setObjectName(strName);
        return pButton;
    };
    QPushButton* pEdit = button(QStringLiteral("Edit..."), QStringLiteral("MarkerEdit"));
    QPushButton* pDelete = button(QStringLiteral("Delete"), QStringLiteral("MarkerDelete"));
    QPushButton* pExport = button(QStringLiteral("Export Markers..."), QStringLiteral("MarkersExport"));
    QPushButton* pImport = button(QStringLiteral("Import Markers..."), QStringLiteral("MarkersImport"));
    QPushButton* pPrint = button(QStringLiteral("Print Review..."), QStringLiteral("ReviewPrint"));
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pEdit);
    pRow->addWidget(pDelete);
    pLayout->addLayout(pRow);
    auto* pShare = new QHBoxLayout;
    pShare->addWidget(pExport);
    pShare->addWidget(pImport);
    pLayout->addLayout(pShare);
    pLayout->addWidget(pPrint);
    // Edit and Delete act on the current row and emit nothing when no row is current.
    connect(pEdit, &QPushButton::clicked, this, [this] {
        if (const QString strId = CurrentId(); !strId.isEmpty())
            emit EditWanted(strId);
    });
    connect(pDelete, &QPushButton::clicked, this, [this] {
        if (const QString strId = CurrentId(); !strId.isEmpty())
            emit DeleteWanted(strId);
    });
    // Connected signal to signal: clicked's checked argument is dropped, because the page's
    // signals take none.
    connect(pExport, &QPushButton::clicked, this, &CMarkersPage::ExportWanted);
    connect(pImport, &QPushButton::clicked, this, &CMarkersPage::ImportWanted);
    connect(pPrint, &QPushButton::clicked, this, &CMarkersPage::PrintWanted);
}

void CMarkersPage::SetRows(std::vector<Row> arrRows)
{
    // The id is read before the reset, because the reset clears the view's current index.
    const QString strCurrent = CurrentId();
    m_pModel->SetRows(std::move(arrRows));
    // Fit to the content first, then cap it: a content width of 320 becomes 150, while 90 stays
    // 90.
    m_pTable->resizeColumnToContents(File);
    m_pTable->setColumnWidth(File, std::min(m_pTable->columnWidth(File), kMostFileWidth));
    // If the id is gone from the new rows, SelectId finds nothing and no row is current.
    if (!strCurrent.isEmpty())
        SelectId(strCurrent);
}

const std::vector<CMarkersPage::Row>& CMarkersPage::Rows() const
{
    return m_pModel->Rows();
}

QString CMarkersPage::CurrentId() const
{
    // With no current row the index is invalid, its data is empty, and so the result is an empty
    // string.
    return m_pTable->currentIndex().data(Qt::UserRole).toString();
}

void CMarkersPage::SelectId(const QString& strId)
{
    const std::vector<Row>& arrRows = m_pModel->Rows();
    // A linear scan that selects the first row with this id, in logical column 0.
    for (std::size_t i = 0; i < arrRows.size(); ++i)
        if (arrRows[i].strId == strId) {
            m_pTable->setCurrentIndex(m_pModel->index(static_cast<int>(i), 0));
            return;
        }
}
