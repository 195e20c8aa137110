/*
 * Keeps each snapshot's source hash and its viewer's tooltip in step. When a viewer joins the
 * list, the lookup is asked for the hash of the snapshot's source path. Later, OnFileHashed fills
 * in every viewer still without a hash for that path. Every change goes through SetHash, which
 * rebuilds the tooltip as well, so the tooltip always matches the stored hash.
 */
#include "snapshots/CSnapshotSourceHashes.h"

#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"

CSnapshotSourceHashes::CSnapshotSourceHashes(CThumbnailListCtrl& list, Lookup lookup)
    : QObject(&list), m_list(list), m_lookup(std::move(lookup))
{
    connect(&m_list, &CThumbnailListCtrl::SnapshotAdded, this, &CSnapshotSourceHashes::OnSnapshotAdded);
}

QString CSnapshotSourceHashes::ToolTipOf(const CSnapShotWnd& viewer)
{
    const CSnapShot* pSnapshot = viewer.Snapshot();
    // No source name means no tooltip, and setting an empty string clears any tooltip the viewer
    // had.
    if (pSnapshot == nullptr || pSnapshot->SourceName().isEmpty())
        return {};
    QString text = QStringLiteral("Source Video: ") + pSnapshot->SourceName();
    text += pSnapshot->SourceSha256().isEmpty()
                ? QStringLiteral("\nSource Video SHA-256: not known yet")
                : QStringLiteral("\nSource Video SHA-256: ") + pSnapshot->SourceSha256();
    // The name comes from the package: escaped, it shows as the plain text it is.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void CSnapshotSourceHashes::SetHash(CSnapShotWnd& viewer, const QString& sha256)
{
    // Callers have already checked that Snapshot() is not null. An empty hash is stored as well,
    // and the tooltip then says "not known yet".
    viewer.Snapshot()->SetSourceSha256(sha256);
    viewer.setToolTip(ToolTipOf(viewer));
}

void CSnapshotSourceHashes::OnSnapshotAdded(CSnapShotWnd* pViewer)
{
    const CSnapShot* pSnapshot = pViewer->Snapshot();
    if (pSnapshot == nullptr)
        return;
    // A picture of all cameras has no source path, and without a lookup nothing is asked, so the
    // hash stays empty. SetHash still runs, so every viewer with a snapshot gets its tooltip.
    const QString sha256 =
        pSnapshot->SourcePath().isEmpty() || !m_lookup ? QString() : m_lookup(pSnapshot->SourcePath());
    SetHash(*pViewer, sha256);
}

void CSnapshotSourceHashes::OnFileHashed(const QString& path, const QString& sha256)
{
    for (int i = 0; i < m_list.GetViewerCount(); ++i) {
        CSnapShotWnd* pViewer = m_list.GetViewer(i);
        CSnapShot* pSnapshot = pViewer->Snapshot();
        // Only snapshots still without a hash are set, so a known hash is never replaced. Several
        // snapshots of the same recording all receive it.
        if (pSnapshot != nullptr && pSnapshot->SourceSha256().isEmpty() &&
            pSnapshot->SourcePath() == path)
            SetHash(*pViewer, sha256);
    }
}
