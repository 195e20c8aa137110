// A real snapshot: the engine plays a recording into a native window, writes
// the frame into the run's private folder, the worker reports it and the
// list shows it; the picture is then saved as TIFF with its description.

#include "SnapshotTestSupport.h"

#include "engine/EngineTestSupport.h"
#include "engine/VLCClient.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "snapshots/SnapFileHandler.h"
#include "snapshots/SnapshotFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <atomic>

namespace {

// Runs the real engine end to end. A VLC client plays a generated six-second clip without
// subtitles into a native 320 x 240 window and writes a snapshot to the path SnapshotFilePath
// gives; SnapFileHandler then reports it to the list, which shows it. The picture is saved as TIFF
// and checked for compression and description, and a second test shows a client with no video
// window failing at once. The fixture points the snapshot folder's parent at a temporary folder
// first and clears that after. g_nPlaying counts PLAYER_PLAYING notifications from the engine's
// callback.
std::atomic<int> g_nPlaying{0};

void OnNotify(int nCode, void* /*pUser*/)
{
    if (nCode == PLAYER_PLAYING)
        ++g_nPlaying;
}

void OnEnd(void* /*pUser*/) {}

class RealSnapshotTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetSnapshotFolderParentForTest(QString::fromStdString(m_parent.Root()));
        m_strClip = m_parent.Path("demo clip.mp4");
        qvvtest::ClipRecipe recipe;
        recipe.fSeconds = 6.0;
        recipe.bSubtitles = false;
        qvvtest::MakeClip(m_strClip, recipe);
        // A native window gives the widget its own window id, which is handed to the engine as its
        // video output.
        m_video.setAttribute(Qt::WA_NativeWindow);
        m_video.resize(320, 240);
        m_video.show();
        // The window must be on screen before the engine is given it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_video));
        // No sound card here: the engine's silent audio output.
        m_pClient = std::make_unique<CVLCClient>(false, m_bClosing, CVLCClient::MessageBoxCallback{},
                                                 std::vector<std::string>{"--aout=adummy"});
        m_pClient->SetVideoWindow(static_cast<std::uint32_t>(m_video.winId()));
        m_pClient->SetCallbacks(&OnNotify, &OnEnd, nullptr);
        // The counter is global, so each test starts it again at zero.
        g_nPlaying = 0;
    }
    void TearDown() override
    {
        // The client goes before the folder is removed, and the folder override is cleared last.
        m_pClient.reset();
        RemoveSnapshotFolder();
        SetSnapshotFolderParentForTest({});
    }

    qvvtest::TempFolder m_parent;
    std::string m_strClip;
    QWidget m_video;
    std::atomic<bool> m_bClosing{false};
    std::unique_ptr<CVLCClient> m_pClient;
};

} // namespace

TEST_F(RealSnapshotTest, APlayingVideosFrameArrivesAsAViewerAndSavesAsADescribedTiff)
{
    CThumbnailListCtrl list;
    list.resize(260, 400);
    list.show();
    std::vector<CSnapshotReport::Outcome> arrMessages;
    // Records every outcome, and moves Ready snapshots into the list.
    SnapFileHandler worker(&list, [&](const CSnapshotReport& report) {
        arrMessages.push_back(report.GetOutcome());
        if (report.GetOutcome() == CSnapshotReport::Outcome::Ready)
            list.AddSnapshot(report.TakeSnapshot());
    });

    m_pClient->LoadMedia(m_strClip);
    m_pClient->Play();
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nPlaying > 0; }, 10000));
    // More than 500 ms of playback, so a frame is on screen to take.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pClient->CurrentTime() > 500; }, 10000));

    const QString strPath = SnapshotFilePath(0);
    ASSERT_FALSE(strPath.isEmpty());
    // Read just before the snapshot, so this time matches the one in the saved description.
    const std::int64_t nMediaTime = m_pClient->CurrentTime();
    const bool bTaken = m_pClient->SnapShot(strPath.toStdString());
    EXPECT_TRUE(bTaken);
    worker.Begin(std::make_unique<CSnapShot>(qvvtest::Request(
                     strPath, QFileInfo(QString::fromStdString(m_strClip)).fileName(), nMediaTime, bTaken)),
                 bTaken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetViewerCount() == 1; }, 10000));
    EXPECT_EQ(arrMessages, std::vector<CSnapshotReport::Outcome>{CSnapshotReport::Outcome::Ready});

    CSnapShotWnd* pViewer = list.GetViewer(0);
    CSnapShot* pSnapshot = pViewer->Snapshot();
    ASSERT_TRUE(pSnapshot->LoadPicture());
    // The frame has the video window's size.
    EXPECT_EQ(pSnapshot->PictureSize(), QSize(320, 240));
    QTest::qWait(50);
    // 320 x 240 fitted 85 high gives 85 x 320 / 240 = 113.3, so 113.
    EXPECT_EQ(pSnapshot->LastDrawn(), QRect(0, 0, 113, 85));
    // If QVV_KEEP_SHOTS names a file, a screenshot of the list is saved there.
    if (const char* szKeep = std::getenv("QVV_KEEP_SHOTS"))
        list.grab().save(QString::fromLocal8Bit(szKeep));

    QString strTiff = QString::fromStdString(m_parent.Path("saved.tiff"));
    const CImageEx::Format format = CSnapShot::SaveTarget(strTiff);
    QString strError;
    ASSERT_TRUE(pSnapshot->WritePicture(strTiff, format, strError)) << strError.toStdString();
    TIFF* pTiff = TIFFOpen(QFile::encodeName(strTiff).constData(), "r");
    ASSERT_NE(pTiff, nullptr);
    uint16_t nCompression = 0;
    char* pDescription = nullptr;
    TIFFGetField(pTiff, TIFFTAG_COMPRESSION, &nCompression);
    ASSERT_TRUE(TIFFGetField(pTiff, TIFFTAG_IMAGEDESCRIPTION, &pDescription));
    // Copied into a QString before TIFFClose, since the string libtiff returns belongs to the open
    // handle.
    const QString strDescription = QString::fromUtf8(pDescription);
    TIFFClose(pTiff);
    EXPECT_EQ(nCompression, COMPRESSION_PACKBITS);
    EXPECT_TRUE(strDescription.contains(QStringLiteral("Source Video: demo clip.mp4"))) << pDescription;
    // CurrentTime is in milliseconds, as the description's "ms" states.
    EXPECT_TRUE(strDescription.contains(QStringLiteral("Media Time: %1 ms").arg(nMediaTime))) << pDescription;

    // Deleting the snapshot deletes its file.
    pViewer->DeleteSnapshot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetViewerCount() == 0; }, 2000));
    // Deleting the viewer's snapshot removed the file the engine wrote.
    EXPECT_FALSE(QFile::exists(strPath));
}

TEST_F(RealSnapshotTest, WithoutAVideoOutputTheSnapshotFails)
{
    // Any object on this thread can receive the worker's posted report.
    QObject receiver;
    std::vector<CSnapshotReport::Outcome> arrMessages;
    m_pClient->LoadMedia(m_strClip);
    const QString strPath = SnapshotFilePath(0);
    // The engine's call says so at once, and the failure is posted at once.
    const bool bTaken = m_pClient->SnapShot(strPath.toStdString());
    EXPECT_FALSE(bTaken);
    SnapFileHandler worker(
        &receiver, [&](const CSnapshotReport& report) { arrMessages.push_back(report.GetOutcome()); });
    worker.Begin(std::make_unique<CSnapShot>(qvvtest::Request(strPath)), bTaken);
    // Delivers the report already posted, without running a full event loop.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(arrMessages, std::vector<CSnapshotReport::Outcome>{CSnapshotReport::Outcome::Failed});
    // The engine refused, so no file was written.
    EXPECT_FALSE(QFile::exists(strPath));
}
