#pragma once

#include "common/CSortedArray.h"
#include "gui/EvidenceFolders.h"

#include <QPointer>
#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <memory>

class CSnapShot;
struct CSnapshotRequest;
class CSnapshotReport;
class CSnapShotWnd;
class QMessageBox;
class SnapFileHandler;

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

    // Number of snapshots begun in this run.
    int SnapshotCount() const { return m_nSnapshotCount; }
    // Counts and starts the snapshot a key asked for: its record is made
    // from the request. The page's one worker reports back to this page,
    // which shows the viewer or the failure.
    void BeginSnapshot(const CSnapshotRequest& request);
    // The snapshot worker's report, on the UI thread: a ready snapshot's
    // record comes to this page, which shows it; a failed one shows "Unable
    // to create snapshot for:\n<path>" (title "Error!", warning icon) over
    // the page's window, and the record goes with its file, should the
    // engine still write one. A failure that comes while that box is shown
    // adds its path to the box instead of opening another. A report whose
    // record was taken already changes nothing.
    void HandleSnapshotReport(const CSnapshotReport& report);

    // Adds a viewer that takes the record over, at the bottom of the column,
    // and scrolls back to the top. Returns the viewer.
    CSnapShotWnd* AddSnapshot(std::unique_ptr<CSnapShot> pSnapshot);

    // The open package (it outlives the page): where no saved or printed
    // snapshot may go, and the source's hash its checksum state knows.
    // Given to every viewer and snapshot.
    void SetPackage(const CPackage* pPackage) { m_pPackage = pPackage; }

    int GetViewerCount() const { return m_arrViewers.GetSize(); }
    CSnapShotWnd* GetViewer(int nIndex) const { return m_arrViewers[nIndex]; }
    // The widget the viewers live on (its size is the content size).
    QWidget* Content() const { return widget(); }

    void LayoutViewers();

  signals:
    // A viewer joined the page.
    void SnapshotAdded(CSnapShotWnd* pViewer);
    // A snapshot was saved as strPath.
    void SnapshotSaved(const QString& strPath);

  public:
    void UpdateScrollSizes();
    void ScrollToPosition(int x, int y);

  protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

  private:
    int LeftEdge() const;
    void OnSnapshotDeleted();

    CSortedArray<CSnapShotWnd*> m_arrViewers; // owned; insertion order
    int m_nNextTop = 0;
    // The one worker that waits for every snapshot's file of this page.
    std::unique_ptr<SnapFileHandler> m_pSnapshotWorker;
    // The failure box while it is shown.
    QPointer<QMessageBox> m_pFailureBox;
    const CPackage* m_pPackage = nullptr;
    int m_nSnapshotCount = 0;
};
