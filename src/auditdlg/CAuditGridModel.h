#pragma once

#include <QAbstractTableModel>

#include <vector>

class CAuditRowModel;

// The Qt table model over the audit grid's rows: five read-only columns,
// answered straight from the row model without a copy per cell. It holds
// the rows that are shown (every row not below a closed heading), so the
// view never walks the rows of closed groups: a closed group of 100,000
// entries costs the view nothing.
class CAuditGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Which row kind (AuditRowKind as an int) a row is.
    static constexpr int kRowKindRole = Qt::UserRole + 1;

    explicit CAuditGridModel(const CAuditRowModel& rows, QObject* pParent = nullptr);

    // Takes the shown rows from the row model again (after a fill, or after
    // every group was opened or closed).
    void Refill();
    // The rows of one heading's group appear or disappear (the row model has
    // already opened or closed it). Returns the model row of the heading, or
    // -1 when the heading is not shown.
    int ShowGroup(int nHeadingRow, bool bOpen);

    // The grid row (row model index) of a model row, and the model row of a
    // grid row (-1 while it is hidden).
    int GridRow(int nModelRow) const { return m_shown[static_cast<std::size_t>(nModelRow)]; }
    int ModelRow(int nGridRow) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    void CollectShown();

    const CAuditRowModel& m_rows;
    // The shown grid rows, in increasing order.
    std::vector<int> m_shown;
};
