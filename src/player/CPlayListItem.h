#pragma once

#include <QTreeWidgetItem>

class CPlayListIcons;

// One row of the play list tree: an event, a camera folder or a video. What
// it shows besides its label (the library object, its kind, its picture
// indexes) is kept in plain members and answered under the tree's roles; its
// picture is taken from the play list's icons when the row is drawn. A fill of
// 80,000 videos thus sets no picture on any row: setting one on each took
// a third of a second of the start-up on the window's thread.
// Made on any thread while in no tree; in a tree, on the window's thread only.
class CPlayListItem : public QTreeWidgetItem {
  public:
    // The icons belong to the tree that will show the row and outlive it.
    CPlayListItem(const CPlayListIcons* pIcons, const QString& strText, int nKind, quintptr nObject,
                  int nImage, int nSelectedImage);

    QVariant data(int nColumn, int nRole) const override;
    void setData(int nColumn, int nRole, const QVariant& value) override;

  private:
    const CPlayListIcons* m_pIcons;
    quintptr m_nObject;
    int m_nKind;
    int m_nImage;
    int m_nSelectedImage;
};
