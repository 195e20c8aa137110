// The frame and its clock time, noted when a snapshot is asked for, reach
// that snapshot when it joins the page, and every saved file and the printed
// page carry them.

#include "SnapshotTestSupport.h"

#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CSnapshotFrameFacts.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QFile>

#include <gtest/gtest.h>

using qvvtest::TempFolder;

namespace {

const QString kClock = QStringLiteral("2015-06-11 15:45:03.000 (camera clock, from the file name)");

TEST(SnapshotFrameFacts, EachSnapshotGetsWhatWasNotedForItsOwnFile)
{
    TempFolder folder;
    CThumbnailListCtrl list;
    CSnapshotFrameFacts facts(list);
    const QString strFirst = qvvtest::WritePng(folder, "qvvs1.png", 64, 48);
    const QString strSecond = qvvtest::WritePng(folder, "qvvs2.png", 64, 48);
    const QString strUnnoted = qvvtest::WritePng(folder, "qvvs3.png", 64, 48);
    facts.Note(strFirst, QStringLiteral("25 of 48"), kClock);
    facts.Note(strSecond, QStringLiteral("not available"), QStringLiteral("no clock time (no time)"));

    // They arrive in another order than they were asked for.
    CSnapShotWnd* pSecond = list.AddSnapshot(std::make_unique<CSnapShot>(strSecond, "a.mp4", 2000));
    CSnapShotWnd* pUnnoted = list.AddSnapshot(std::make_unique<CSnapShot>(strUnnoted, "a.mp4", 3000));
    CSnapShotWnd* pFirst = list.AddSnapshot(std::make_unique<CSnapShot>(strFirst, "a.mp4", 1000));
    EXPECT_EQ(pFirst->Snapshot()->Frame(), QStringLiteral("25 of 48"));
    EXPECT_EQ(pFirst->Snapshot()->ClockTime(), kClock);
    EXPECT_EQ(pSecond->Snapshot()->Frame(), QStringLiteral("not available"));
    EXPECT_EQ(pSecond->Snapshot()->ClockTime(), QStringLiteral("no clock time (no time)"));
    EXPECT_EQ(pUnnoted->Snapshot()->Frame(), QString());
    EXPECT_EQ(pUnnoted->Snapshot()->FrameLineText(), QString());
    EXPECT_EQ(pFirst->Snapshot()->FrameLineText(), QStringLiteral("Frame: 25 of 48   Clock Time: ") + kClock);

    // A saved file carries them.
    ASSERT_TRUE(pFirst->Snapshot()->LoadPicture());
    QString strError;
    const QString strSaved = QString::fromStdString(folder.Path("saved.jpg"));
    ASSERT_TRUE(pFirst->Snapshot()->WritePicture(strSaved, CImageEx::Format::Jpeg, strError))
        << strError.toStdString();
    QFile file(strSaved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(
        bytes.contains("Media Time: 1000 ms\nFrame: 25 of 48\nClock Time: " + kClock.toUtf8() + "\n"));
}

} // namespace
