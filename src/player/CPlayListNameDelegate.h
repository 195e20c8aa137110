#pragma once

#include <QStyledItemDelegate>

// Draws a play list row's label, and beside a video's label its file name
// while file names are shown. The row's own text stays the label.
class CPlayListNameDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetFileNamesShown(bool bShown) { m_bFileNames = bShown; }
    bool FileNamesShown() const { return m_bFileNames; }

  protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override;

  private:
    bool m_bFileNames = false;
};
