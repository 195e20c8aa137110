#pragma once

#include <QAbstractTableModel>

#include <utility>
#include <vector>

// The model under a page's table (see PageTable.h): a list of rows, one
// line of the table each, replaced whole. A page's model adds what its rows
// show (data, headerData) and how they are edited.
template <typename Row, int nColumns> class CPageTableModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<Row> arrRows)
    {
        beginResetModel();
        m_arrRows = std::move(arrRows);
        endResetModel();
    }
    const std::vector<Row>& Rows() const { return m_arrRows; }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_arrRows.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : nColumns; }

  protected:
    std::vector<Row> m_arrRows;
};
