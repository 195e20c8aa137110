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

// Failures that come while one is shown join its box: one box, each path in
// it once, never a stack of boxes to click away.
TEST(SnapshotMessages, FailuresThatComeWhileOneIsShownJoinItsBox)
{
    TempFolder folder;
    CThumbnailListCtrl list;
    const QString strFirst = QString::fromStdString(folder.Path("qvvs0.png"));
    const QString strSecond = QString::fromStdString(folder.Path("qvvs1.png"));
    const QString strThird = QString::fromStdString(folder.Path("qvvs2.png"));
    for (const QString& strPath : {strFirst, strSecond, strThird})
        QCoreApplication::postEvent(
            &list, new CSnapshotEvent(WM_SNAPSHOT_FAILED, std::make_unique<CSnapShot>(strPath)));
    // Every box that shows is noted and closed a little later, so that the
    // failures still queued arrive while it shows.
    QList<QMessageBox*> arrBoxes;
    QStringList arrTexts;
    QTimer closer;
    closer.setInterval(100);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr)
            return;
        if (!arrBoxes.contains(pBox)) {
            arrBoxes << pBox;
            return;
        }
        arrTexts << pBox->text();
        pBox->close();
    });
    closer.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !arrTexts.isEmpty() && QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_EQ(arrTexts, QStringList{QStringLiteral("Unable to create snapshot for:\n") + strFirst + "\n" +
                                    strSecond + "\n" + strThird});
}
