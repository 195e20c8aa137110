#pragma once

#include <QScrollArea>

// The "Snapshots" page: the run's snapshot viewers in one scrolling column.
class CThumbnailListCtrl : public QScrollArea {
    Q_OBJECT

  public:
    explicit CThumbnailListCtrl(QWidget* pParent = nullptr);
    ~CThumbnailListCtrl() override;
};
