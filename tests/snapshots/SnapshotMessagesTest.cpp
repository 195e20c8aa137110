// The Snapshots page's handling of the worker's two reports.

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
    const CSnapshotReport ready(CSnapshotReport::Outcome::Ready, std::make_unique<CSnapShot>(strReady));
    // A queued call hands the slot a copy; the copies share the one record.
    const CSnapshotReport copy = ready;
    list.HandleSnapshotReport(copy);
    ASSERT_EQ(list.GetViewerCount(), 1);
    EXPECT_EQ(ready.Snapshot(), nullptr) << "the page took the record";
    EXPECT_EQ(list.GetViewer(0)->Snapshot()->GetPath(), strReady);

    const QString strLate = qvvtest::WritePng(folder, "qvvs1.png", 64, 48);
    const CSnapshotReport failed(CSnapshotReport::Outcome::Failed, std::make_unique<CSnapShot>(strLate));
    qvvtest::ModalCloser closer;
    list.HandleSnapshotReport(failed);
    EXPECT_TRUE(closer.Seen());
    EXPECT_EQ(closer.Title(), QStringLiteral("Error!"));
    EXPECT_EQ(closer.Text(), QStringLiteral("Unable to create snapshot for:\n") + strLate);
    EXPECT_EQ(list.GetViewerCount(), 1);
    EXPECT_FALSE(QFile::exists(strLate));

    // A report whose record is taken already (delivered twice, say) adds
    // nothing and tells nothing.
    qvvtest::ModalCloser noBox;
    list.HandleSnapshotReport(ready);
    list.HandleSnapshotReport(failed);
    EXPECT_EQ(list.GetViewerCount(), 1);
    EXPECT_FALSE(noBox.Seen());

    // A report nobody takes deletes the record and its file with its last copy.
    const QString strUntaken = qvvtest::WritePng(folder, "qvvs2.png", 8, 8);
    {
        const CSnapshotReport untaken(CSnapshotReport::Outcome::Ready,
                                      std::make_unique<CSnapShot>(strUntaken));
        const CSnapshotReport queued = untaken;
        EXPECT_TRUE(QFile::exists(strUntaken));
    }
    EXPECT_FALSE(QFile::exists(strUntaken));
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
        QMetaObject::invokeMethod(
            &list,
            [&list, report = CSnapshotReport(CSnapshotReport::Outcome::Failed,
                                             std::make_unique<CSnapShot>(strPath))] {
                list.HandleSnapshotReport(report);
            },
            Qt::QueuedConnection);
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
