#include "auditdlg/CAuditGridModel.h"

#include "audit/CAuditRowModel.h"
#include "auditdlg/AuditCellDrawing.h"

namespace {

QString ToQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CAuditGridModel::CAuditGridModel(const CAuditRowModel& rows, QObject* pParent)
    : QAbstractTableModel(pParent), m_rows(rows)
{
}

int CAuditGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.GetRowCount();
}

int CAuditGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CAuditRowModel::kColumnCount;
}

QVariant CAuditGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.GetRowCount())
        return {};
    const CAuditRow& row = m_rows.GetRow(index.row());
    if (role == kRowKindRole)
        return static_cast<int>(row.m_kind);
    if (role == Qt::SizeHintRole)
        return QSize(CAuditRowModel::GetColumnWidth(index.column()), row.m_nHeight);
    const bool joined = row.m_kind == AuditRowKind::heading || row.m_kind == AuditRowKind::detail;
    if (role == Qt::DisplayRole) {
        if (joined)
            return index.column() == 0 ? ToQString(row.m_strText) : QVariant();
        if (row.m_kind != AuditRowKind::entry)
            return {};
        switch (index.column()) {
        case 1:
            return ToQString(row.m_strAction);
        case 2:
            return ToQString(row.m_strTime);
        case 3:
            return ToQString(row.m_strUser);
        case 4:
            return ToQString(row.m_strUser2);
        default:
            return {};
        }
    }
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
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CAuditGridModel::flags(const QModelIndex& index) const
{
    // Every cell can be selected and none can be edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
