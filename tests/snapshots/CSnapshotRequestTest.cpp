// A snapshot's record is made whole from what its key gathered; only a
// source hash not known at the key is looked up, when the snapshot is
// saved or pointed at. Names from the package show as plain text.

#include "SnapshotTestSupport.h"

#include "library/CPackage.h"
#include "library/CPackageChecksums.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QFile>

#include <gtest/gtest.h>

using qvvtest::TempFolder;

namespace {

const QString kAtKey(64, QLatin1Char('a'));
const QString kLater(64, QLatin1Char('b'));

CSnapshotRequest CameraRequest(const QString& strPath, const QString& strSourcePath, const QString& strSha256)
{
    CSnapshotRequest request = qvvtest::Request(strPath, QStringLiteral("<b>v</b>.mp4"), 1040);
    request.strSourcePath = strSourcePath;
    request.strSourceSha256 = strSha256;
    request.bFrameNoted = true;
    request.nFrame = 27;
    request.nFrameCount = 250;
    request.strClockTime = QStringLiteral("2015-06-11 15:45:03.040 (camera clock, from the file name)");
    request.strCamera = QStringLiteral("front");
    request.nOffsetFrames = 2;
    return request;
}

TEST(SnapshotRequest, TheRecordIsWholeWhenMadeAndAHashUnknownAtTheKeyIsLookedUpAtOutput)
{
    TempFolder folder;
    // The package's checksum state as the window's hashing keeps it: the
    // late video's hash becomes known after its snapshot was taken.
    struct Checksums : CPackageChecksums {
        std::string strKnownNow;
        std::string KnownSha256(const std::string& strPath) const override
        {
            return strPath == "/pkg/late.mp4" ? strKnownNow : kLater.toStdString();
        }
        std::string ManifestName() const override { return {}; }
    } checksums;
    CPackage package;
    package.SetChecksums(&checksums);
    CThumbnailListCtrl list;
    list.SetPackage(&package);
    list.BeginSnapshot(CameraRequest(qvvtest::WritePng(folder, "s0.png", 64, 48),
                                     QStringLiteral("/pkg/late.mp4"), QString()));
    list.BeginSnapshot(
        CameraRequest(qvvtest::WritePng(folder, "s1.png", 64, 48), QStringLiteral("/pkg/known.mp4"), kAtKey));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetViewerCount() == 2; }, 10000));
    const CSnapShotWnd& late = *list.GetViewer(0);
    const CSnapShotWnd& known = *list.GetViewer(1);

    EXPECT_EQ(late.ToolTipText(), QStringLiteral("Source Video: <b>v</b>.mp4\nCamera: front\n"
                                                 "Source Video SHA-256: not known yet\nFrame: 27 of 250\n"
                                                 "Media Time: 1040 ms\nClock Time: 2015-06-11 "
                                                 "15:45:03.040 (camera clock, from the file name)"));
    // The thumbnail's line over the foot of its picture (64 x 48 in 180 x 85:
    // 113 x 85): camera, frame and time of day, on a dark band.
    EXPECT_EQ(late.Snapshot()->Request().CaptionText(),
              QStringLiteral("front  frame 27 of 250  15:45:03.040"));
    // Against the same picture without any facts: darker at the foot only.
    const QImage shown = list.GetViewer(0)->grab().toImage();
    const QImage plain =
        list.AddSnapshot(std::make_unique<CSnapShot>(qvvtest::WritePng(folder, "s2.png", 64, 48)))
            ->grab()
            .toImage();
    EXPECT_LT(qGray(shown.pixel(2, 84)), qGray(plain.pixel(2, 84)) - 25);
    EXPECT_EQ(shown.pixel(2, 60), plain.pixel(2, 60));
    // The hash known at the key stays the record's, whatever is known later.
    EXPECT_EQ(known.Snapshot()->SourceSha256(), kAtKey);
    // Once the video's hash is known, the snapshot taken before names it.
    checksums.strKnownNow = kLater.toStdString();
    EXPECT_TRUE(late.ToolTipText().contains(QStringLiteral("Source Video SHA-256: ") + kLater));

    // A saved file carries all of it.
    ASSERT_TRUE(late.Snapshot()->LoadPicture());
    QString strError;
    const QString strSaved = QString::fromStdString(folder.Path("saved.jpg"));
    ASSERT_TRUE(late.Snapshot()->WritePicture(strSaved, CImageEx::Format::Jpeg, strError))
        << strError.toStdString();
    QFile file(strSaved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    for (const QString& strLine :
         {QStringLiteral("Source Video SHA-256: ") + kLater, QStringLiteral("Camera: front"),
          QStringLiteral("Frame: 27 of 250"), QStringLiteral("Media Time: 1040 ms"),
          QStringLiteral("Clock Time: 2015-06-11 15:45:03.040 (camera clock, from the file name)")})
        EXPECT_TRUE(saved.contains(strLine.toUtf8())) << strLine.toStdString();
}

TEST(SnapshotRequest, FrameTextSaysWhatIsKnown)
{
    struct Case {
        int nFrame;
        int nCount;
        const char* szText;
    };
    for (const Case& c : {Case{13, 24, "13 of 24"}, Case{13, 0, "13"}, Case{-1, 24, "not available"}})
        EXPECT_EQ(CSnapshotRequest::FrameText(c.nFrame, c.nCount), QString::fromLatin1(c.szText));
    // A snapshot whose key noted no frame (all cameras as one) says none.
    CSnapShot unnoted(QStringLiteral("/nonexistent/none.png"));
    EXPECT_EQ(unnoted.Frame(), QString());
}

} // namespace
