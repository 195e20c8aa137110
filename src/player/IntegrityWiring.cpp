#include "player/IntegrityWiring.h"

#include "player/CIntegrityTreeMarks.h"
#include "player/CMainFrame.h"
#include "player/CPackageIntegrity.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CQVVPlayerView.h"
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
    // A snapshot whose key came before its video's hash asks for it when
    // it is saved, printed or pointed at. The page goes before the integrity
    // object (made later, on the same frame).
    frame.SnapshotPage().SetHashLookup(
        [pIntegrity](const QString& path) { return pIntegrity->KnownSha256(path); });
    return pIntegrity;
}
