// The Snapshots page's handling of the worker's two messages.

#include "SnapshotTestSupport.h"

#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "snapshots/SnapFileHandler.h"

#include <QFile>

#include <gtest/gtest.h>

using qvvtest::TempFolder;

TEST(SnapshotMessages, ReadyShowsTheSnapshotFailedTellsTheUserAndDropsTheRecord)
{
    TempFolder folder;
    CThumbnailListCtrl list;
    const QString strReady = qvvtest::WritePng(folder, "qvvs0.png", 64, 48);
    CSnapshotEvent ready(WM_SNAPSHOT_READY, std::make_unique<CSnapShot>(strReady));
    EXPECT_TRUE(list.HandleSnapshotMessage(&ready));
    ASSERT_EQ(list.GetViewerCount(), 1);
    EXPECT_EQ(list.GetViewer(0)->Snapshot()->GetPath(), strReady);

    const QString strLate = qvvtest::WritePng(folder, "qvvs1.png", 64, 48);
    CSnapshotEvent failed(WM_SNAPSHOT_FAILED, std::make_unique<CSnapShot>(strLate));
    qvvtest::ModalCloser closer;
    EXPECT_TRUE(list.HandleSnapshotMessage(&failed));
    EXPECT_TRUE(closer.Seen());
    EXPECT_EQ(closer.Title(), QStringLiteral("Error!"));
    EXPECT_EQ(closer.Text(), QStringLiteral("Unable to create snapshot for:\n") + strLate);
    EXPECT_EQ(list.GetViewerCount(), 1);
    EXPECT_FALSE(QFile::exists(strLate));

    CAppEvent other(WM_SNAPSHOT_DELETED);
    EXPECT_FALSE(list.HandleSnapshotMessage(&other));
}
