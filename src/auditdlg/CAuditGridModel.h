#pragma once

#include <QAbstractTableModel>

class CAuditRowModel;

// The Qt table model over the audit grid's rows: five read-only columns,
// answered straight from the row model without a copy per cell.
class CAuditGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Which row kind (AuditRowKind as an int) a row is.
    static constexpr int kRowKindRole = Qt::UserRole + 1;

    explicit CAuditGridModel(const CAuditRowModel& rows, QObject* pParent = nullptr);

    // Brackets a refill of the row model.
    void BeginRefill() { beginResetModel(); }
    void EndRefill() { endResetModel(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const CAuditRowModel& m_rows;
};
