// The cameras side by side on the real engine: the grid's layout and labels,
// one transport for all, cameras outside their recording, cameras that fail
// (a broken file, a file deleted while playing), the kept whole-frame shifts
// and the grid's snapshot.

#include "PlayerTestSupport.h"

#include "cameras/CCameraChoiceDlg.h"
#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"
#include "frames/FrameClips.h"
#include "gui/PackageText.h"
#include "snapshots/SnapshotFolder.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

#include "UiStallMeter.h"

using namespace qvvtest;

namespace {

using Camera = CCameraGridView::Camera;

// A grid shown on its own, as the view's area would hold it.
struct ShownGrid {
    CCameraGridView grid;
    ShownGrid()
    {
        grid.setGeometry(0, 0, 800, 400);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    ~ShownGrid() { grid.CloseCameras(); }
};

bool Playing(const CCameraGridView& grid, int nCamera)
{
    return grid.Tile(nCamera)->IsEnginePlaying() && grid.Tile(nCamera)->EngineTime() > 0;
}

TEST(CameraGrid, TwoCamerasSideBySideWithLabelsAndOneTransport)
{
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    grid.ShowCameras(QStringLiteral("Event A"), {{QStringLiteral("1"), ClipWithSubtitles(), std::nullopt},
                                                 {QStringLiteral("2"), ClipWithSubtitles(), std::nullopt}});
    ASSERT_EQ(grid.CameraCount(), 2);
    ASSERT_TRUE(WaitUntil([&] { return Playing(grid, 0) && Playing(grid, 1); }));
    // Side by side, each half of the area.
    const QRect rc0 = grid.Tile(0)->geometry();
    const QRect rc1 = grid.Tile(1)->geometry();
    EXPECT_EQ(rc0.top(), rc1.top());
    EXPECT_EQ(rc0.width(), 400);
    EXPECT_EQ(rc1.left(), 400);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(grid.Tile(i)->Caption().startsWith(QString::number(i + 1) + QStringLiteral("   00:00:0")))
            << grid.Tile(i)->Caption().toStdString();
        EXPECT_TRUE(grid.Tile(i)->Caption().endsWith(QStringLiteral("clock unknown: aligned on start")));
    }

    // Pause stops both at one shared time; step moves both on.
    grid.Pause();
    ASSERT_TRUE(
        WaitUntil([&] { return !grid.Tile(0)->IsEnginePlaying() && !grid.Tile(1)->IsEnginePlaying(); }));
    QTest::qWait(500);
    const std::int64_t nShared = grid.SharedTime();
    QTest::qWait(300);
    EXPECT_EQ(grid.SharedTime(), nShared);
    EXPECT_NEAR(grid.Tile(0)->EngineTime(), grid.Tile(1)->EngineTime(), 40);
    ASSERT_TRUE(WaitUntil([&] { return grid.Tile(0)->FrameIndex() != nullptr; }));
    grid.StepForward();
    EXPECT_GT(grid.SharedTime(), nShared);
    EXPECT_LE(grid.SharedTime(), nShared + 40);
    grid.StepBack();
    const std::int64_t nBack = grid.SharedTime();
    EXPECT_LE(nBack, nShared);
    EXPECT_GT(nBack, nShared - 40);

    // Double click enlarges one camera, and again returns to the grid.
    QTest::mouseDClick(grid.Tile(1), Qt::LeftButton);
    EXPECT_EQ(grid.EnlargedCamera(), 1);
    EXPECT_EQ(grid.FocusedCamera(), 1);
    EXPECT_FALSE(grid.Tile(0)->isVisible());
    EXPECT_EQ(grid.Tile(1)->geometry(), grid.rect());
    QTest::mouseDClick(grid.Tile(1), Qt::LeftButton);
    EXPECT_EQ(grid.EnlargedCamera(), -1);
    EXPECT_TRUE(grid.Tile(0)->isVisible());
    EXPECT_EQ(grid.Tile(1)->geometry(), rc1);

    // Play again lets both go from where they stood.
    grid.Play();
    ASSERT_TRUE(WaitUntil([&] { return Playing(grid, 0) && Playing(grid, 1); }));
    EXPECT_GE(grid.SharedTime(), nBack);
}

// A media time as the copied lines give it.
QString MediaText(std::int64_t nMs)
{
    return QString::asprintf("00:00:%02lld.%03lld", static_cast<long long>(nMs / 1000),
                             static_cast<long long>(nMs % 1000));
}

// The number a camera's picture carries, read through its snapshot.
int CodeInPicture(CCameraTile& tile, const TempFolder& folder)
{
    const QImage picture = tile.Picture(folder.Path("picture.png")).convertToFormat(QImage::Format_RGB32);
    return picture.isNull() ? -2
                            : ReadFrameCode(picture.constBits(), picture.width(), picture.height(),
                                            static_cast<int>(picture.bytesPerLine()));
}

// Sixteen engines started on the UI thread held up the window for most of a
// second: each camera's engine is started on a thread of its own, and every
// camera shows its idle panel until its engine is in; then all play.
TEST(CameraGrid, SixteenCamerasStartTheirEnginesOffTheUiThreadShowingTheirIdlePanelTillThen)
{
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    std::vector<Camera> arrCameras;
    for (int i = 1; i <= 16; ++i)
        arrCameras.push_back({QString::number(i), ClipWithSubtitles(), std::nullopt});
    UiStallMeter stall;
    grid.ShowCameras(QStringLiteral("Event S"), std::move(arrCameras));
    ASSERT_EQ(grid.CameraCount(), 16);
    // As the command returns, no engine is in yet.
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(grid.Tile(i)->HasEngineReady()) << i;
        EXPECT_EQ(grid.Tile(i)->IdleText(), QStringLiteral("opening")) << i;
    }
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (int i = 0; i < 16; ++i)
                if (!grid.Tile(i)->HasShownMedia() || !grid.Tile(i)->IdleText().isEmpty())
                    return false;
            return true;
        },
        60000));
    RecordProperty("longest_ui_stall_ms", static_cast<int>(stall.LongestMs()));
}

TEST(CameraGrid, StepsAreExactFramesOfEachCameraAtTheSharedClockTime)
{
    TempFolder folder("qvv-grid-steps");
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    // Two cameras of 25 frames per second, the second starting 60 ms
    // (a frame and a half) later: at the time of the first camera's frame
    // n, the second shows its frame n - 2.
    const std::int64_t nStart = 1434101400000; // 2015-06-12 09:30:00
    grid.ShowCameras(QStringLiteral("Event S"), {{QStringLiteral("front"), CountedClip(), nStart},
                                                 {QStringLiteral("cabin"), CountedClip(), nStart + 60}});
    ASSERT_TRUE(WaitUntil([&] {
        return Playing(grid, 0) && Playing(grid, 1) && grid.Tile(0)->FrameIndex() != nullptr &&
               grid.Tile(1)->FrameIndex() != nullptr;
    }));
    grid.Pause();
    QSignalSpy states(&grid, &CCameraGridView::StateTextChanged);
    QSignalSpy times(&grid, &CCameraGridView::TimeTextChanged);
    const auto last = [](const QSignalSpy& spy) {
        return spy.isEmpty() ? QString() : spy.last()[0].toString();
    };
    const int nCount = grid.Tile(0)->FrameIndex()->Count();
    const QString strFile = QFileInfo(QString::fromStdString(grid.Tile(0)->Path())).fileName();
    // Into the second key-frame interval (key frame 25), then back across
    // the key frames of both cameras and forward again.
    grid.SeekTo(nStart + 26 * 40 + 10);
    struct Step {
        int nDirection;
        int nFront;
    };
    const Step arrSteps[] = {{0, 26}, {-1, 25}, {-1, 24}, {-1, 23}, {-1, 22},
                             {1, 23}, {1, 24},  {1, 25},  {1, 26}};
    for (const Step& step : arrSteps) {
        SCOPED_TRACE(step.nFront);
        if (step.nDirection > 0)
            grid.StepForward();
        else if (step.nDirection < 0)
            grid.StepBack();
        const int nCabin = step.nFront - 2;
        ASSERT_TRUE(WaitUntil([&] {
            return grid.Tile(0)->FrameShown() == step.nFront && grid.Tile(1)->FrameShown() == nCabin;
        })) << grid.Tile(0)->FrameShown()
            << " " << grid.Tile(1)->FrameShown();
        // The pictures are those frames, and so are the snapshots.
        EXPECT_EQ(CodeInPicture(*grid.Tile(0), folder), step.nFront);
        EXPECT_EQ(CodeInPicture(*grid.Tile(1), folder), nCabin);
        const QString strFrontClock = CCameraGridView::ClockTimeText(nStart + step.nFront * 40);
        if (step.nDirection != 0) {
            EXPECT_EQ(grid.SharedTime(), nStart + step.nFront * 40);
        }
        // The status bar's clock is the focused camera's label's, also
        // where the shared time lies between two of its frames.
        EXPECT_TRUE(WaitUntil([&] { return last(times) == strFrontClock; })) << last(times).toStdString();
        // The state pane names the focused camera's frame, counted from 1.
        EXPECT_TRUE(WaitUntil([&] {
            return last(states) == QStringLiteral("Paused - %1: frame %2 of %3")
                                       .arg(IsolatedText(QStringLiteral("front")))
                                       .arg(step.nFront + 1)
                                       .arg(nCount);
        })) << last(states).toStdString();
        // The clipboard's lines: one per camera, each as its label gives it.
        const QStringList arrLines = grid.CopyLines();
        ASSERT_EQ(arrLines.size(), 2);
        EXPECT_EQ(arrLines[0], QStringLiteral("%1 | front | media time %2 | frame %3 of %4 | %5")
                                   .arg(strFrontClock, MediaText(step.nFront * 40))
                                   .arg(step.nFront + 1)
                                   .arg(nCount)
                                   .arg(strFile));
        EXPECT_EQ(arrLines[1],
                  QStringLiteral("%1 | cabin | media time %2 | frame %3 of %4 | %5")
                      .arg(CCameraGridView::ClockTimeText(nStart + 60 + nCabin * 40), MediaText(nCabin * 40))
                      .arg(nCabin + 1)
                      .arg(nCount)
                      .arg(strFile));
        // Each label gives the clock time of its own frame.
        EXPECT_TRUE(
            grid.Tile(0)->Caption().contains(CCameraGridView::ClockTimeText(nStart + step.nFront * 40)))
            << grid.Tile(0)->Caption().toStdString();
        EXPECT_TRUE(
            grid.Tile(1)->Caption().contains(CCameraGridView::ClockTimeText(nStart + 60 + nCabin * 40)))
            << grid.Tile(1)->Caption().toStdString();
    }
    QSignalSpy taken(&grid, &CCameraGridView::SnapshotTaken);
    grid.FocusCamera(1);
    grid.SnapshotFocused();
    ASSERT_EQ(taken.size(), 1);
    // The clipboard takes the same lines.
    grid.CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              grid.CopyLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    const auto request = taken[0][0].value<CSnapshotRequest>();
    const QImage snapshot = QImage(request.strPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(snapshot.isNull());
    EXPECT_EQ(ReadFrameCode(snapshot.constBits(), snapshot.width(), snapshot.height(),
                            static_cast<int>(snapshot.bytesPerLine())),
              24);
    // Its record, made at the key: the camera's own frame, media time and
    // clock time.
    EXPECT_EQ(request.nMediaTime, 24 * 40);
    EXPECT_EQ(request.FrameText(), QStringLiteral("25 of %1").arg(nCount));
    EXPECT_EQ(request.strCamera, QStringLiteral("cabin"));
    EXPECT_TRUE(request.strClockTime.startsWith(CCameraGridView::ClockTimeText(nStart + 60 + 24 * 40) +
                                                QStringLiteral(" (")))
        << request.strClockTime.toStdString();
    // Now the cabin camera leads: a step back is one of its frames, and the
    // front camera shows its frame of that time.
    grid.StepBack();
    ASSERT_TRUE(WaitUntil([&] {
        return grid.Tile(1)->FrameShown() == 23 && grid.Tile(0)->FrameShown() == 24;
    })) << grid.Tile(0)->FrameShown()
        << " " << grid.Tile(1)->FrameShown();
}

// 24 frames carrying their numbers, in pairs 0.4 ms apart (frames 2k and
// 2k + 1 at 40k ms and 40k.4 ms): two frames to each millisecond of the clock.
void MakePairedFramesClip(const std::string& strPath)
{
    const std::string strCode =
        "nullsrc=s=16x1:r=25,trim=end_frame=24,geq=lum='255*mod(floor(N/pow(2\\,X))\\,2)':"
        "cb=128:cr=128,scale=320:30:flags=neighbor";
    const std::string strFilter = "[0:v][1:v]overlay=0:0:shortest=1,format=yuv420p,settb=1/10000,"
                                  "setpts='floor(N/2)*400+mod(N\\,2)*4'";
    const ProgramRun result = RunProgram("ffmpeg",
                                         {"-hide_banner",
                                          "-loglevel",
                                          "error",
                                          "-y",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "testsrc2=s=320x240:r=25",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          strCode,
                                          "-filter_complex",
                                          strFilter,
                                          "-frames:v",
                                          "24",
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "veryfast",
                                          "-bf",
                                          "0",
                                          "-g",
                                          "8",
                                          "-crf",
                                          "18",
                                          "-fps_mode",
                                          "passthrough",
                                          "-video_track_timescale",
                                          "10000",
                                          strPath},
                                         {}, 120s);
    ASSERT_EQ(result.status, 0) << result.err;
}

TEST(CameraGrid, StepsTakeEveryFrameOfTheFocusedCameraWhenFramesShareAMillisecond)
{
    TempFolder folder("qvv-grid-pairs");
    const std::string strPairs = folder.Path("pairs.mp4");
    ASSERT_NO_FATAL_FAILURE(MakePairedFramesClip(strPairs));
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    grid.ShowCameras(QStringLiteral("Event P"),
                     {{QStringLiteral("pairs"), strPairs}, {QStringLiteral("other"), CountedClip()}});
    CCameraTile& tile = *grid.Tile(0);
    ASSERT_TRUE(WaitUntil([&] { return Playing(grid, 0) && tile.FrameIndex() != nullptr; }));
    ASSERT_EQ(tile.FrameIndex()->Count(), 24);
    grid.Pause();
    grid.SeekTo(grid.Clock().Begin());
    // On from the frame the start shows, through pairs, and back again past
    // the first frame: each step is the next or previous frame by number.
    // The start's frame is the one asked for last: the pause's, asked for
    // just before it, may still reach the screen first.
    ASSERT_TRUE(
        WaitUntil([&] { return tile.FrameWanted() >= 0 && tile.FrameShown() == tile.FrameWanted(); }));
    int nExpected = tile.FrameShown();
    const int arrSteps[] = {1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 1};
    for (const int nDirection : arrSteps) {
        if (nDirection > 0)
            grid.StepForward();
        else
            grid.StepBack();
        nExpected = std::max(0, nExpected + nDirection);
        SCOPED_TRACE(nExpected);
        ASSERT_TRUE(WaitUntil([&] { return tile.FrameShown() == nExpected; })) << tile.FrameShown();
        EXPECT_EQ(CodeInPicture(tile, folder), nExpected);
        // The shared clock stands at that frame's own millisecond.
        EXPECT_EQ(grid.SharedTime() - grid.Clock().Begin(), nExpected / 2 * 40);
    }
}

TEST(CameraGrid, NumberedFilesOfACameraPlayOnAsOneRecording)
{
    TempFolder folder("qvv-grid-chain");
    const std::string strFirst = folder.Path("CAR1_20150612093000_0001.mp4");
    const std::string strSecond = folder.Path("CAR1_20150612093000_0002.mp4");
    std::filesystem::copy_file(CountedClip(), strFirst);
    std::filesystem::copy_file(CountedClip(), strSecond);
    const std::vector<CRecordingChain::File> arrFiles = CRecordingChain::Of(strFirst, {strSecond, strFirst});
    ASSERT_EQ(arrFiles.size(), 2U);
    const std::int64_t nSecondStart = arrFiles[1].nStartMs;
    ASSERT_EQ(nSecondStart, 3000);

    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    grid.ShowCameras(QStringLiteral("Event G"), {{QStringLiteral("car"), strFirst, std::nullopt, arrFiles},
                                                 {QStringLiteral("single"), CountedClip()}});
    CCameraTile& tile = *grid.Tile(0);
    ASSERT_TRUE(WaitUntil([&] { return Playing(grid, 0) && tile.FrameIndex() != nullptr; }));
    // The recording is as long as both files, and the single camera ends
    // half way through it.
    EXPECT_EQ(tile.Length(), 2 * nSecondStart);
    EXPECT_TRUE(WaitUntil([&] { return grid.Clock().End() - grid.Clock().Begin() == 2 * nSecondStart; }));

    // A move into the second file lands on its frame there, paused.
    grid.Pause();
    grid.SeekTo(grid.Clock().Begin() + nSecondStart + 1 * 40 + 10);
    EXPECT_EQ(tile.Path(), strSecond);
    ASSERT_TRUE(WaitUntil([&] { return tile.FrameShown() == 1; })) << tile.FrameShown();
    EXPECT_EQ(CodeInPicture(tile, folder), 1);
    EXPECT_EQ(grid.Tile(1)->IdleText(), QStringLiteral("not recording at this time"));
    // Steps back cross into the first file's last frame, and on again.
    const int arrBack[] = {0, 74, 73};
    for (const int nFrame : arrBack) {
        grid.StepBack();
        ASSERT_TRUE(WaitUntil([&] { return tile.FrameShown() == nFrame; }))
            << nFrame << " " << tile.FrameShown();
        EXPECT_EQ(CodeInPicture(tile, folder), nFrame);
    }
    EXPECT_EQ(tile.Path(), strFirst);
    grid.StepForward();
    grid.StepForward();
    ASSERT_TRUE(WaitUntil([&] { return tile.FrameShown() == 0 && tile.Path() == strSecond; }));
    EXPECT_EQ(grid.SharedTime(), grid.Clock().Begin() + nSecondStart);

    // Played from the end of the first file, the second one follows on.
    grid.SeekTo(grid.Clock().Begin() + nSecondStart - 500);
    EXPECT_EQ(tile.Path(), strFirst);
    grid.Play();
    ASSERT_TRUE(WaitUntil([&] { return tile.Path() == strSecond && Playing(grid, 0); }));
    EXPECT_TRUE(WaitUntil([&] { return tile.EngineTime() > nSecondStart + 200; }));
    EXPECT_FALSE(tile.IsFailed());
}

TEST(CameraGrid, CameraOutsideItsRecordingShowsNotRecording)
{
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    // 1 s and 2 s, aligned on their starts: after 1 s the short one has
    // ended, and a seek back brings it back.
    grid.ShowCameras(QStringLiteral("Event B"),
                     {{QStringLiteral("short"), ShortClip(), std::nullopt},
                      {QStringLiteral("long"), ClipWithoutSubtitles(), std::nullopt}});
    ASSERT_TRUE(WaitUntil([&] { return grid.SharedTime() > 1300; }));
    EXPECT_EQ(grid.Tile(0)->IdleText(), QStringLiteral("not recording at this time"));
    EXPECT_FALSE(grid.Tile(0)->IsRecording());
    EXPECT_TRUE(grid.Tile(1)->IsRecording());
    EXPECT_FALSE(grid.Tile(1)->IsFailed());
    grid.Pause();
    grid.SeekToFraction(0.1);
    EXPECT_TRUE(grid.Tile(0)->IsRecording());
    EXPECT_TRUE(grid.Tile(0)->IdleText().isEmpty());
}

TEST(CameraGrid, ACameraWhoseRecordingBeginsLaterWaitsAtItsFirstFrameAndPlaysWhenTheClockGetsThere)
{
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    constexpr std::int64_t nStart = 1'434'101'400'000;
    grid.ShowCameras(QStringLiteral("Event L"), {{QStringLiteral("front"), ClipWithSubtitles(), nStart},
                                                 {QStringLiteral("body"), ShortClip(), nStart + 2'500}});
    // Before its recording begins: its idle panel, and behind it its video
    // open and waiting at its first frame.
    ASSERT_TRUE(WaitUntil([&] { return grid.Tile(1)->PreparedAt().has_value(); }));
    EXPECT_EQ(*grid.Tile(1)->PreparedAt(), 0);
    EXPECT_LT(grid.SharedTime(), nStart + 2'500);
    EXPECT_EQ(grid.Tile(1)->IdleText(), QStringLiteral("not recording at this time"));
    EXPECT_FALSE(grid.Tile(1)->IsRecording());
    EXPECT_TRUE(Playing(grid, 0));
    // From its start on it plays, its picture shown.
    ASSERT_TRUE(WaitUntil([&] { return Playing(grid, 1); }));
    EXPECT_GE(grid.SharedTime(), nStart + 2'500);
    EXPECT_TRUE(grid.Tile(1)->IsRecording());
    EXPECT_TRUE(grid.Tile(1)->IdleText().isEmpty());
    EXPECT_FALSE(grid.Tile(1)->PreparedAt());
    // Paused before its start, it waits at its first frame again.
    grid.Pause();
    grid.SeekTo(nStart + 500);
    EXPECT_EQ(grid.Tile(1)->PreparedAt(), std::optional<std::int64_t>(0));
    EXPECT_EQ(grid.Tile(1)->IdleText(), QStringLiteral("not recording at this time"));
}

TEST(CameraGrid, OnlyTheFocusedCameraIsHeard)
{
    UseNullSoundDevice();
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    grid.ShowCameras(QStringLiteral("Event S"), {{QStringLiteral("1"), ClipWithSubtitles(), std::nullopt},
                                                 {QStringLiteral("2"), ClipWithSubtitles(), std::nullopt}});
    // The sound outputs open with the first sound played, after the
    // cameras were told which one is heard.
    ASSERT_TRUE(WaitUntil([&] {
        return Playing(grid, 0) && Playing(grid, 1) && grid.Tile(0)->Volume() >= 0 &&
               grid.Tile(1)->Volume() >= 0;
    }));
    QTest::qWait(300);
    EXPECT_TRUE(grid.Tile(0)->IsHeard());
    EXPECT_FALSE(grid.Tile(1)->IsHeard());
    grid.FocusCamera(1);
    EXPECT_FALSE(grid.Tile(0)->IsHeard());
    EXPECT_TRUE(grid.Tile(1)->IsHeard());
}

TEST(CameraGrid, ACameraNameFromThePackageIsPlainTextInItsLabelAndTooltip)
{
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    const QString strName = QStringLiteral("<img src='/dev/zero'><b>cam</b> &amp;");
    grid.ShowCameras(QStringLiteral("Event M"), {{strName, BrokenClip(), std::nullopt},
                                                 {QStringLiteral("2"), BrokenClip(), std::nullopt}});
    const QString strCaption = grid.Tile(0)->Caption();
    ASSERT_TRUE(strCaption.contains(strName)) << strCaption.toStdString();
    const QLabel* pCaption = nullptr;
    for (const QLabel* pLabel : grid.Tile(0)->findChildren<QLabel*>())
        if (pLabel->text() == strCaption)
            pCaption = pLabel;
    ASSERT_NE(pCaption, nullptr);
    EXPECT_EQ(pCaption->textFormat(), Qt::PlainText);
    // A tooltip is drawn as rich text when it looks like markup: what it
    // draws must be the caption itself, markup characters and all.
    QTextDocument shownTip;
    shownTip.setHtml(pCaption->toolTip());
    EXPECT_EQ(shownTip.toPlainText(), strCaption);
}

TEST(CameraGrid, FailingCamerasShowTheirErrorWhileTheOthersPlayOn)
{
    TempFolder folder("qvv-grid-gone");
    const std::string strCopy = folder.Path("deleted.mp4");
    std::filesystem::copy_file(ClipWithSubtitles(), strCopy);
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    grid.ShowCameras(QStringLiteral("Event C"),
                     {{QStringLiteral("good"), ClipWithSubtitles(), std::nullopt},
                      {QStringLiteral("broken"), BrokenClip(), std::nullopt},
                      {QStringLiteral("deleted"), strCopy, std::nullopt},
                      {QStringLiteral("missing"), folder.Path("none.mp4"), std::nullopt}});
    ASSERT_TRUE(WaitUntil([&] { return grid.Tile(1)->IsFailed() && Playing(grid, 0) && Playing(grid, 2); }));
    EXPECT_TRUE(grid.Tile(1)->IdleText().startsWith(QStringLiteral("Unable to play")));
    EXPECT_TRUE(grid.Tile(3)->IsFailed());
    std::filesystem::remove(strCopy);
    ASSERT_TRUE(WaitUntil([&] { return grid.Tile(2)->IsFailed(); }, 5000));
    EXPECT_TRUE(grid.Tile(2)->IdleText().endsWith(QStringLiteral("The file is gone.")));
    const std::int64_t nTime = grid.Tile(0)->EngineTime();
    EXPECT_TRUE(WaitUntil([&] { return grid.Tile(0)->EngineTime() > nTime + 300; }));
    EXPECT_FALSE(grid.Tile(0)->IsFailed());
}

TEST(CameraGrid, WholeFrameShiftIsKeptPerEventAndShownInTheLabelAndSnapshot)
{
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    const std::vector<Camera> arrCameras{{QStringLiteral("front/1"), ClipWithSubtitles(), std::nullopt},
                                         {QStringLiteral("2"), ClipWithSubtitles(), std::nullopt}};
    grid.ShowCameras(QStringLiteral("Event = D"), arrCameras);
    ASSERT_TRUE(WaitUntil([&] { return Playing(grid, 0) && Playing(grid, 1); }));
    grid.Pause();
    grid.ShiftFocused(2);
    grid.ShiftFocused(1);
    EXPECT_EQ(grid.Clock().At(0).nOffsetFrames, 3);
    EXPECT_TRUE(grid.Tile(0)->Caption().endsWith(QStringLiteral("shifted +3 frames")));
    EXPECT_FALSE(grid.Tile(1)->Caption().contains(QStringLiteral("shifted")));
    // The name with '/' and '=' is one key, not a group.
    EXPECT_EQ(QSettings().value(QStringLiteral("CameraOffsets/Event%20%3D%20D/front%2F1")).toInt(), 3);

    QSignalSpy taken(&grid, &CCameraGridView::SnapshotTaken);
    grid.SnapshotFocused();
    ASSERT_EQ(taken.size(), 1);
    const auto shifted = taken[0][0].value<CSnapshotRequest>();
    EXPECT_TRUE(shifted.strSourceName.endsWith(QStringLiteral("(camera shifted +3 frames)")));
    EXPECT_EQ(shifted.nOffsetFrames, 3);

    // The same event again has it; another event does not.
    grid.ShowCameras(QStringLiteral("Event = D"), arrCameras);
    EXPECT_EQ(grid.Clock().At(0).nOffsetFrames, 3);
    grid.ShowCameras(QStringLiteral("Event E"), arrCameras);
    EXPECT_EQ(grid.Clock().At(0).nOffsetFrames, 0);
    grid.ShowCameras(QStringLiteral("Event = D"), arrCameras);
    grid.ShiftFocused(-3);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("CameraOffsets/Event%20%3D%20D/front%2F1")));
}

TEST(CameraGrid, GridSnapshotHasEveryCameraWithItsLabelAndSaysSo)
{
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    grid.ShowCameras(QStringLiteral("Event F"), {{QStringLiteral("1"), ClipWithSubtitles(), std::nullopt},
                                                 {QStringLiteral("2"), BrokenClip(), std::nullopt},
                                                 {QStringLiteral("3"), ClipWithSubtitles(), std::nullopt}});
    ASSERT_TRUE(WaitUntil([&] { return Playing(grid, 0) && Playing(grid, 2) && grid.Tile(1)->IsFailed(); }));
    grid.Pause();
    QTest::qWait(300);
    QSignalSpy taken(&grid, &CCameraGridView::SnapshotTaken);
    grid.SnapshotGrid();
    ASSERT_EQ(taken.size(), 1);
    const auto request = taken[0][0].value<CSnapshotRequest>();
    EXPECT_TRUE(request.bWritten);
    const QString strName = request.strSourceName;
    EXPECT_TRUE(strName.startsWith(QStringLiteral("All cameras of Event F (1: ")));
    EXPECT_TRUE(strName.contains(QStringLiteral("; 3: ")));
    const QImage picture(request.strPath);
    ASSERT_FALSE(picture.isNull());
    // Three cameras as 2 x 2 parts, each at least the size a camera's
    // picture has on the screen, each with its 28-pixel line under it.
    ASSERT_EQ(picture.width() % 2, 0);
    ASSERT_EQ(picture.height() % 2, 0);
    const int nCellWidth = picture.width() / 2;
    const int nCellHeight = picture.height() / 2 - 28;
    EXPECT_GE(nCellWidth, 320);
    EXPECT_GE(nCellHeight, 160);
    const auto whiteIn = [&](const QRect& rc) {
        int nWhite = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                nWhite += qGray(picture.pixel(x, y)) > 200 ? 1 : 0;
        return nWhite;
    };
    // The lines under the parts hold text; the empty fourth part does not.
    const int nSecondRow = nCellHeight + 28;
    EXPECT_GT(whiteIn(QRect(0, nCellHeight, nCellWidth, 28)), 20);
    EXPECT_GT(whiteIn(QRect(nCellWidth, nCellHeight, nCellWidth, 28)), 20);
    EXPECT_GT(whiteIn(QRect(0, nSecondRow + nCellHeight, nCellWidth, 28)), 20);
    EXPECT_EQ(whiteIn(QRect(nCellWidth, nSecondRow, nCellWidth, nCellHeight + 28)), 0);
    // The broken camera's part says why it has no picture.
    EXPECT_GT(whiteIn(QRect(nCellWidth, 0, nCellWidth, nCellHeight)), 20);
    // The scratch pictures of the cameras are gone.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(QFileInfo::exists(request.strPath + QStringLiteral(".camera%1.png").arg(i)));
}

// Threads of this process now.
int ThreadCount()
{
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator()));
}

std::vector<Camera> NumberedCameras(int nCount)
{
    std::vector<Camera> arrCameras;
    for (int i = 0; i < nCount; ++i)
        arrCameras.push_back({QStringLiteral("cam%1").arg(i, 2, 10, QLatin1Char('0')), ShortClip()});
    return arrCameras;
}

QStringList ShownNames(const CCameraGridView& grid)
{
    QStringList arrNames;
    for (int i = 0; i < grid.CameraCount(); ++i)
        arrNames << grid.Tile(i)->Name();
    return arrNames;
}

// Every camera shown showed its picture and read its frames; then all stand.
void SettleAndPause(CCameraGridView& grid)
{
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (int i = 0; i < grid.CameraCount(); ++i) {
                const CCameraTile& tile = *grid.Tile(i);
                if (!tile.IsFailed() &&
                    (!tile.HasShownMedia() || tile.FrameIndexState() == CFrameReview::IndexState::Building))
                    return false;
            }
            return true;
        },
        60000));
    grid.Pause();
    QTest::qWait(1000);
}

TEST(CameraGrid, OfAnEventWithMoreThanSixteenCamerasTheChosenSixteenAreShownAndTheChoiceIsKept)
{
    QSettings().remove(QStringLiteral("CamerasShown"));
    ShownGrid shown;
    CCameraGridView& grid = shown.grid;
    grid.ShowCameras(QStringLiteral("Event 16"), NumberedCameras(16));
    ASSERT_EQ(grid.CameraCount(), 16);
    const auto* pBar = grid.findChild<QWidget*>(QStringLiteral("CameraChoiceBar"));
    ASSERT_NE(pBar, nullptr);
    EXPECT_FALSE(pBar->isVisible());
    ASSERT_NO_FATAL_FAILURE(SettleAndPause(grid));
    const int nThreadsAll = ThreadCount();

    // 40 cameras: the first 16, 4 x 4 below the bar that says so; no more
    // engines, and so no more threads, than for 16.
    grid.ShowCameras(QStringLiteral("Event 40"), NumberedCameras(40));
    EXPECT_EQ(grid.PresentCount(), 40);
    ASSERT_EQ(grid.CameraCount(), 16);
    EXPECT_EQ(grid.findChildren<CCameraTile*>().size(), 16);
    EXPECT_EQ(ShownNames(grid).join(' '), QStringLiteral("cam00 cam01 cam02 cam03 cam04 cam05 cam06 cam07 "
                                                         "cam08 cam09 cam10 cam11 cam12 cam13 cam14 cam15"));
    EXPECT_TRUE(pBar->isVisible());
    const auto* pLabel = pBar->findChild<QLabel*>();
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->text(), QStringLiteral("16 of 40 cameras shown"));
    EXPECT_EQ(grid.Tile(3)->geometry().top(), grid.Tile(0)->geometry().top());
    EXPECT_GT(grid.Tile(4)->geometry().top(), grid.Tile(0)->geometry().top());
    EXPECT_GE(grid.Tile(0)->geometry().top(), pBar->geometry().bottom());
    ASSERT_NO_FATAL_FAILURE(SettleAndPause(grid));
    // The engines of the cameras closed end their threads on their own
    // time: a leak never comes down to the figure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThreadCount() <= nThreadsAll + 8; }, 10000))
        << ThreadCount() << " " << nThreadsAll;

    // The reviewer chooses others with the bar's button.
    QTimer::singleShot(300, [] {
        auto* pDialog = qobject_cast<CCameraChoiceDlg*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        for (int i = 0; i < pDialog->List().count(); ++i)
            pDialog->List().item(i)->setCheckState(i == 5 || i == 20 || i == 39 ? Qt::Checked
                                                                                : Qt::Unchecked);
        pDialog->OkButton().click();
    });
    auto* pChoose = pBar->findChild<QPushButton*>(QStringLiteral("ChooseCameras"));
    ASSERT_NE(pChoose, nullptr);
    pChoose->click();
    const QStringList arrChosen{QStringLiteral("cam05"), QStringLiteral("cam20"), QStringLiteral("cam39")};
    EXPECT_EQ(ShownNames(grid), arrChosen);
    EXPECT_EQ(grid.ShownCameras(), (std::vector<int>{5, 20, 39}));
    EXPECT_EQ(pLabel->text(), QStringLiteral("3 of 40 cameras shown"));
    // None, or more than the grid holds, changes nothing.
    grid.ChooseCameras({});
    grid.ChooseCameras({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(ShownNames(grid), arrChosen);

    // Kept for the event: again, the same; another event, the first 16; and
    // of the cameras kept, those still present.
    grid.ShowCameras(QStringLiteral("Event 40"), NumberedCameras(40));
    EXPECT_EQ(ShownNames(grid), arrChosen);
    grid.ShowCameras(QStringLiteral("Event 41"), NumberedCameras(40));
    EXPECT_EQ(grid.CameraCount(), 16);
    EXPECT_EQ(grid.Tile(0)->Name(), QStringLiteral("cam00"));
    grid.ShowCameras(QStringLiteral("Event 40"), NumberedCameras(21));
    EXPECT_EQ(ShownNames(grid), (QStringList{QStringLiteral("cam05"), QStringLiteral("cam20")}));
    QSettings().remove(QStringLiteral("CamerasShown"));
}

TEST(CameraGrid, TheCameraChoiceTakesOneUpToSixteenByTheirPlainNames)
{
    QStringList arrNames;
    for (int i = 0; i < 20; ++i)
        arrNames << QStringLiteral("<b>cam</b> %1").arg(i);
    CCameraChoiceDlg dialog(arrNames, {0, 1, 2});
    ASSERT_EQ(dialog.List().count(), 20);
    EXPECT_EQ(dialog.List().item(0)->text(), arrNames[0]);
    EXPECT_EQ(dialog.Chosen(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(dialog.OkButton().isEnabled());
    const auto tick = [&](int nUpTo, Qt::CheckState state) {
        for (int i = 0; i < nUpTo; ++i)
            dialog.List().item(i)->setCheckState(state);
    };
    const struct {
        int nTicked;
        bool bOk;
    } arrCases[] = {{16, true}, {17, false}, {0, false}, {1, true}};
    for (const auto& c : arrCases) {
        tick(20, Qt::Unchecked);
        tick(c.nTicked, Qt::Checked);
        EXPECT_EQ(static_cast<int>(dialog.Chosen().size()), c.nTicked);
        EXPECT_EQ(dialog.OkButton().isEnabled(), c.bOk) << c.nTicked;
    }
}

} // namespace
