#pragma once

#include <QObject>
#include <QString>

#include <deque>

class CSnapShotWnd;
class CThumbnailListCtrl;

// Gives each snapshot the frame it shows and that frame's clock time, as
// they stood when the snapshot was asked for. The snapshot joins the page
// later (its file is waited for), when the view may show another frame, so
// what was noted is matched to it by its temporary file's path.
class CSnapshotFrameFacts : public QObject {
    Q_OBJECT

  public:
    explicit CSnapshotFrameFacts(CThumbnailListCtrl& list);

    // The snapshot to be written to strPath shows the frame strFrame ("13 of
    // 24", "not available") at the clock time strClockTime (with its source,
    // or "no clock time (REASON)").
    void Note(const QString& strPath, const QString& strFrame, const QString& strClockTime);

  private:
    void OnSnapshotAdded(CSnapShotWnd* pViewer);

    struct Noted {
        QString strPath;
        QString strFrame;
        QString strClockTime;
    };
    // Snapshots that never arrive (the engine wrote nothing) leave their
    // notes behind; only the latest ones are kept.
    static constexpr std::size_t kMaxNoted = 64;
    std::deque<Noted> m_arrNoted;
};
