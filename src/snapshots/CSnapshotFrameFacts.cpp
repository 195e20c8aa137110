/*
 * Notes each requested snapshot's frame and clock time under its temporary file's path, and when
 * the list announces a new viewer, hands the matching note to that viewer's snapshot and forgets
 * it. At most 64 notes are kept, oldest dropped first.
 */
#include "snapshots/CSnapshotFrameFacts.h"

#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"

CSnapshotFrameFacts::CSnapshotFrameFacts(CThumbnailListCtrl& list) : QObject(&list)
{
    connect(&list, &CThumbnailListCtrl::SnapshotAdded, this, &CSnapshotFrameFacts::OnSnapshotAdded);
}

void CSnapshotFrameFacts::Note(const QString& strPath, const QString& strFrame, const QString& strClockTime)
{
    // When the deque is full, the oldest note makes room: the 65th note pushes out the first.
    if (m_arrNoted.size() == kMaxNoted)
        m_arrNoted.pop_front();
    m_arrNoted.push_back({strPath, strFrame, strClockTime});
}

void CSnapshotFrameFacts::OnSnapshotAdded(CSnapShotWnd* pViewer)
{
    CSnapShot* pSnapshot = pViewer->Snapshot();
    if (pSnapshot == nullptr)
        return;
    // Scanning from the front finds the oldest note for the path. The loop returns right after
    // erase, because erase invalidates the iterator. A snapshot without a matching note gets no
    // frame facts here.
    for (auto it = m_arrNoted.begin(); it != m_arrNoted.end(); ++it) {
        if (it->strPath == pSnapshot->GetPath()) {
            pSnapshot->SetFrameFacts(it->strFrame, it->strClockTime);
            m_arrNoted.erase(it);
            return;
        }
    }
}
