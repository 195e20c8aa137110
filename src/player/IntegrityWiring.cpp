#include "player/IntegrityWiring.h"

#include "player/CIntegrityTreeMarks.h"
#include "player/CMainFrame.h"
#include "player/CPackageIntegrity.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"
#include "snapshots/CSnapshotSourceHashes.h"
#include "snapshots/CThumbnailListCtrl.h"

CPackageIntegrity* AttachIntegrity(CMainFrame& frame, std::function<std::string()> packageDir)
{
    // Made after the tree and the snapshot page, so it goes after them: the
    // hooks below refer to it until they go.
    auto* pIntegrity = new CPackageIntegrity(&frame);
    auto* pMarks = new CIntegrityTreeMarks(frame.PlayListTree(), *pIntegrity);
    // What the videos refer to (playlist entries, sub-items) is kept to the
    // same package.
    if (CQVVPlayerView* pView = frame.GetActiveView())
        pView->SetPackageFolder(packageDir);
    QObject::connect(&frame.PlayListTree(), &CPlayListTreeCtrl::FillFinished, pMarks,
                     [pMarks, packageDir = std::move(packageDir)] { pMarks->OnTreeFilled(packageDir()); });
    auto* pHashes = new CSnapshotSourceHashes(
        frame.SnapshotPage(), [pIntegrity](const QString& path) { return pIntegrity->KnownSha256(path); });
    QObject::connect(pIntegrity, &CPackageIntegrity::FileHashed, pHashes,
                     &CSnapshotSourceHashes::OnFileHashed);
    return pIntegrity;
}
