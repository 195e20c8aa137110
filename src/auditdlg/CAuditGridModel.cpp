/*
 * Presents the row model's rows to a Qt view as a flat table whose rows are only the shown grid
 * rows, listed in m_shown in increasing order. Refill rebuilds that list under a model reset.
 * ShowGroup splices one group's rows in or out with insert and remove notifications instead of a
 * reset. data maps a view row to a grid row through GridRow and answers each role from the row
 * model, and ModelRow maps back by binary search, which depends on the order.
 */
#include "auditdlg/CAuditGridModel.h"

#include "audit/CAuditRowModel.h"
#include "auditdlg/AuditCellDrawing.h"

#include <algorithm>

namespace {

QString ToQString(const std::string& text)
{
    // The explicit length reads the whole string, including any embedded null bytes, without
    // relying on a terminator.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CAuditGridModel::CAuditGridModel(const CAuditRowModel& rows, QObject* pParent)
    : QAbstractTableModel(pParent), m_rows(rows)
{
}

void CAuditGridModel::Refill()
{
    // The reset brackets the rebuild so views drop every index before m_shown changes; rebuilding
    // alone would leave them holding stale row counts.
    beginResetModel();
    CollectShown();
    endResetModel();
}

void CAuditGridModel::CollectShown()
{
    m_shown.clear();
    const std::vector<int>& headings = m_rows.GetHeadingRows();
    const int rowCount = m_rows.GetRowCount();
    // Rows above the first heading belong to no group and are always shown.
    const int firstHeading = headings.empty() ? rowCount : headings.front();
    // Reserves for the case where every row is shown, so the pushes never reallocate.
    m_shown.reserve(static_cast<std::size_t>(rowCount));
    for (int row = 0; row < firstHeading; ++row)
        m_shown.push_back(row);
    // Each heading is always listed, and its rows (heading + 1 through GetGroupEnd, inclusive)
    // only when its group is open. m_shown stays increasing as long as the headings increase and
    // each group ends before the next heading.
    for (const int heading : headings) {
        m_shown.push_back(heading);
        if (m_rows.IsGroupOpen(heading)) {
            const int end = m_rows.GetGroupEnd(heading);
            for (int row = heading + 1; row <= end; ++row)
                m_shown.push_back(row);
        }
    }
}

int CAuditGridModel::ShowGroup(int nHeadingRow, bool bOpen)
{
    // A heading that is itself hidden has no model row, so nothing changes and -1 is returned.
    const int heading = ModelRow(nHeadingRow);
    if (heading < 0)
        return -1;
    // The number of rows in the group: a heading at grid row 10 whose group ends at 14 gives 4,
    // rows 11 to 14.
    const int end = m_rows.GetGroupEnd(nHeadingRow);
    const int count = end - nHeadingRow;
    const auto next = m_shown.begin() + heading + 1;
    // The current state is read from m_shown itself: the group is open exactly when the entry
    // after the heading is the heading's next grid row.
    const bool open = next != m_shown.end() && *next == nHeadingRow + 1;
    // An empty group, or one already in the requested state, changes nothing, but the heading's
    // model row is still returned.
    if (count <= 0 || open == bOpen)
        return heading;
    if (bOpen) {
        // With the heading at model row 3 and a count of 4, model rows 4 to 7 appear. The begin
        // call must come before m_shown changes and the end call after it.
        beginInsertRows(QModelIndex(), heading + 1, heading + count);
        std::vector<int> rows(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            rows[static_cast<std::size_t>(i)] = nHeadingRow + 1 + i;
        // The inserted grid rows are consecutive and lie between the heading and the next shown
        // row, so the order that ModelRow searches by is kept.
        m_shown.insert(next, rows.begin(), rows.end());
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), heading + 1, heading + count);
        // The open group's rows are exactly the count entries that follow the heading.
        m_shown.erase(next, next + count);
        endRemoveRows();
    }
    return heading;
}

int CAuditGridModel::ModelRow(int nGridRow) const
{
    // With m_shown {0, 1, 2, 10, 15}, grid row 10 gives model row 3, while grid row 11 finds 15,
    // does not match, and gives -1.
    const auto found = std::lower_bound(m_shown.begin(), m_shown.end(), nGridRow);
    return found != m_shown.end() && *found == nGridRow ? static_cast<int>(found - m_shown.begin()) : -1;
}

int CAuditGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int CAuditGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CAuditRowModel::kColumnCount;
}

QVariant CAuditGridModel::data(const QModelIndex& index, int role) const
{
    // GridRow indexes m_shown unchecked, so rows past its end are refused here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int gridRow = GridRow(index.row());
    if (role == kRowKindRole)
        return static_cast<int>(m_rows.GetRowKind(gridRow));
    // The width is the column's fixed width and the height is the row's own, so rows of one table
    // can differ in height.
    if (role == Qt::SizeHintRole)
        return QSize(CAuditRowModel::GetColumnWidth(index.column()), m_rows.GetRowHeight(gridRow));
    if (role != Qt::DisplayRole && role != Qt::DecorationRole)
        return {};
    const CAuditRow row = m_rows.GetRow(gridRow);
    // Heading and detail rows carry a single text, given only in column 0; their other columns
    // stay empty.
    const bool joined = row.m_kind == AuditRowKind::heading || row.m_kind == AuditRowKind::detail;
    if (role == Qt::DisplayRole) {
        if (joined)
            return index.column() == 0 ? ToQString(row.m_strText) : QVariant();
        // Only entry rows have per-column text, so any other kind shows blank cells.
        if (row.m_kind != AuditRowKind::entry)
            return {};
        const std::string* text = CAuditRowModel::GetEntryText(row, index.column());
        return text != nullptr ? ToQString(*text) : QVariant();
    }
    // Only entry rows get an icon, and only in the first column.
    if (role == Qt::DecorationRole && row.m_kind == AuditRowKind::entry && index.column() == 0)
        return AuditIcon(row.m_nIcon);
    return {};
}

QVariant CAuditGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const std::string_view heading = CAuditRowModel::GetColumnHeading(section);
        return QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size()));
    }
    // Vertical headers and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CAuditGridModel::flags(const QModelIndex& index) const
{
    // Every cell can be selected and none can be edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
