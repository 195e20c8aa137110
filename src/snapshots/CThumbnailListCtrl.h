#pragma once

#include "common/CSortedArray.h"

#include <QScrollArea>

#include <memory>

class CSnapShot;
class CSnapShotWnd;

// The "Snapshots" page: the run's snapshot viewers in one scrolling column,
// in the order their files became ready, with "No snapshots taken." while it
// is empty.
//
// Geometry, in content coordinates: viewers of 200 x 105, each 30 pixels
// below the one before (viewer i at top 30 + 135 i); left edge at the client
// width / 2 - 100 when the client is wider than 260 pixels, else 30; content
// max(260, client width) wide and max(client height, 135 n + 105) high. The
// bars appear when the content is larger than the client in their direction.
class CThumbnailListCtrl : public QScrollArea {
    Q_OBJECT

  public:
    explicit CThumbnailListCtrl(QWidget* pParent = nullptr);
    ~CThumbnailListCtrl() override;

    // Adds a viewer that takes the record over, at the bottom of the column,
    // and scrolls back to the top. Returns the viewer.
    CSnapShotWnd* AddSnapshot(std::unique_ptr<CSnapShot> pSnapshot);

    int GetViewerCount() const { return m_arrViewers.GetSize(); }
    CSnapShotWnd* GetViewer(int nIndex) const { return m_arrViewers[nIndex]; }
    // The widget the viewers live on (its size is the content size).
    QWidget* Content() const { return widget(); }

    void LayoutViewers();

  signals:
    // A viewer joined the page.
    void SnapshotAdded(CSnapShotWnd* pViewer);

  public:
    void UpdateScrollSizes();
    void ScrollToPosition(int x, int y);

  protected:
    bool event(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

  private:
    int LeftEdge() const;
    void OnSnapshotDeleted();

    CSortedArray<CSnapShotWnd*> m_arrViewers; // owned; insertion order
    int m_nNextTop = 0;
};
