// A clip from the window: In and Out on the frames on screen, the band on
// the slider, and Ctrl+E's dialog making the clip with its provenance.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "cameras/CCameraGridView.h"
#include "cameras/CCameraOffsets.h"
#include "cameras/CCameraTile.h"
#include "exportdlg/CClipExportControl.h"
#include "exportdlg/CClipExportRun.h"
#include "exportdlg/CClipMarks.h"
#include "exportdlg/CExportClipDlg.h"
#include "frames/CFrameIndex.h"
#include "frames/CFrameIndexer.h"
#include "frames/FrameClips.h"
#include "playback/CFrameReview.h"
#include "player/CMainFrame.h"
#include "playback/CPlayerCommands.h"
#include "player/CPositionSlider.h"
#include "player/CQVVPlayerView.h"
#include "player/CTransportStrip.h"
#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/DisclosureQueue.h"
#include "review/PackageReviewIdentity.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <numeric>

using namespace qvvtest;

namespace {

TEST(ClipMarks, InAndOutKeepARangeInOrder)
{
    struct Step {
        char cWhich; // 'I', 'O', 'R' (range of nFrame..nOther), 'C' (clear)
        int nFrame;
        int nOther;
        int nIn;
        int nOut;
    };
    const Step arrSteps[] = {
        {'I', 10, 0, 10, -1},  {'O', 20, 0, 10, 20}, {'O', 5, 0, -1, 5},
        {'I', 3, 0, 3, 5},     {'I', 8, 0, 8, -1},   {'O', 8, 0, 8, 8},
        {'R', 40, 30, 30, 40}, {'O', 99, 0, 30, -1}, {'C', 0, 0, -1, -1},
    };
    CClipMarks marks;
    int nSignals = 0;
    QObject::connect(&marks, &CClipMarks::RangeChanged, [&](int, int, int) { ++nSignals; });
    for (const Step& step : arrSteps) {
        SCOPED_TRACE(std::string(1, step.cWhich) + std::to_string(step.nFrame));
        if (step.cWhich == 'I')
            marks.SetIn(step.nFrame, 75);
        else if (step.cWhich == 'O')
            marks.SetOut(step.nFrame, 75);
        else if (step.cWhich == 'R')
            marks.SetRange(step.nFrame, step.nOther, 75);
        else
            marks.Clear();
        EXPECT_EQ(marks.In(), step.nIn);
        EXPECT_EQ(marks.Out(), step.nOut);
    }
    EXPECT_EQ(nSignals, static_cast<int>(std::size(arrSteps)));
    marks.SetRange(30, 60, 75);
    EXPECT_EQ(marks.Text(), QStringLiteral("Clip: frames 31 to 61 of 75 (31 frames)"));
}

// Runs what a modal window does once it shows: the dialog's or message
// box's part of the test.
template <typename Window> void WhenShown(const std::function<void(Window&)>& act)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(20);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, act] {
        if (auto* pWindow = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            pTimer->stop();
            pTimer->deleteLater();
            act(*pWindow);
        }
    });
    pTimer->start();
}

// Whether the clip the control makes finished, and whether it was made. It
// listens only while it lives, so later tests' clips never reach it, even
// when a test ends early.
class ClipFinishWatch {
  public:
    explicit ClipFinishWatch(CClipExportControl* pControl)
        : m_connection(QObject::connect(pControl, &CClipExportControl::ClipFinished, pControl,
                                        [this](bool bOk, const QString&) {
                                            m_bFinished = true;
                                            m_bMade = bOk;
                                        }))
    {
    }
    ~ClipFinishWatch() { QObject::disconnect(m_connection); }
    ClipFinishWatch(const ClipFinishWatch&) = delete;
    ClipFinishWatch& operator=(const ClipFinishWatch&) = delete;

    bool Finished() const { return m_bFinished; }
    bool Made() const { return m_bMade; }

  private:
    bool m_bFinished = false;
    bool m_bMade = false;
    QMetaObject::Connection m_connection;
};

TEST(ClipWindow, IAndOMarkTheFramesOnScreenAndCtrlEExportsThem)
{
    CQVVPlayerView& view = TestView();
    CMainFrame& frame = TestFrame();
    auto* pControl = frame.findChild<CClipExportControl*>();
    ASSERT_NE(pControl, nullptr);
    // I and O are keys of the view in the active window.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    TestDocument().OpenMediaFile(CountedClip());
    // Playing this clip, with its own frame index.
    ASSERT_TRUE(WaitUntil([&] {
        return view.GetPlayItem().strPath == CountedClip() && view.Playback().IsStarted() &&
               StatePane().startsWith(QStringLiteral("Playing...")) &&
               view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready;
    })) << StatePane().toStdString();
    const CFrameIndex& index = *view.Playback().Frames().Index();

    for (const auto& [nFrame, nKey] : {std::pair{30, Qt::Key_I}, std::pair{60, Qt::Key_O}}) {
        ASSERT_TRUE(view.Playback().GoToFrame(nFrame));
        ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == nFrame; }));
        view.setFocus();
        QTest::keyClick(&view, nKey);
    }
    EXPECT_EQ(pControl->Marks().In(), 30);
    EXPECT_EQ(pControl->Marks().Out(), 60);
    EXPECT_EQ(StatePane(), QStringLiteral("Clip: frames 31 to 61 of 75 (31 frames)"));
    auto* pSlider = &view.Strip().Position();
    ASSERT_NE(pSlider, nullptr);
    ASSERT_TRUE(pSlider->Band().has_value());
    EXPECT_DOUBLE_EQ(pSlider->Band()->fFrom, static_cast<double>(index.MediaMs(30)) / index.DurationMs());
    EXPECT_DOUBLE_EQ(pSlider->Band()->fTo, static_cast<double>(index.MediaMs(61)) / index.DurationMs());

    // Ctrl+E: first into the video's own folder, refused with the reason
    // while the dialog stays; then a place of the reviewer's.
    TempFolder out("qvv-clip-window");
    const std::string strClip = out / "clip.mp4";
    QString strRefusal;
    const ClipFinishWatch finished(pControl);
    WhenShown<CExportClipDlg>([&](CExportClipDlg& dialog) {
        EXPECT_TRUE(dialog.ExactWay()->isChecked());
        // The name proposed says the way, and follows the way chosen.
        EXPECT_TRUE(dialog.FileName()->text().endsWith(QStringLiteral("_frames_31-61_exact.mp4")))
            << dialog.FileName()->text().toStdString();
        dialog.CaptionsWay()->setChecked(true);
        EXPECT_TRUE(dialog.FileName()->text().endsWith(QStringLiteral("_frames_31-61_captioned.mp4")))
            << dialog.FileName()->text().toStdString();
        dialog.ExactWay()->setChecked(true);
        dialog.FileName()->setText(QString::fromStdString(CountedClip() + ".clip.mp4"));
        dialog.accept();
        for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
            if (pLabel->isVisible() && pLabel->styleSheet().contains(QStringLiteral("#b00000")))
                strRefusal = pLabel->text();
        dialog.FileName()->setText(QString::fromStdString(strClip));
        WhenShown<QMessageBox>([](QMessageBox& box) { box.accept(); });
        dialog.accept();
    });
    frame.Action(CPlayerCommands::Command::ExportClip).trigger();
    const QString strVideoFolder = QString::fromStdString(CountedClip().substr(0, CountedClip().rfind('/')));
    EXPECT_TRUE(strRefusal.startsWith(QStringLiteral("the clip would go into")) &&
                strRefusal.contains(strVideoFolder))
        << strRefusal.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return finished.Finished(); }, 60000));
    EXPECT_TRUE(finished.Made());

    // What players show of it: exactly the frames marked.
    const auto arrFrames = FfmpegFrames(strClip, 0, 100, 320, 240);
    std::vector<int> arrCodes;
    for (const auto& arrPixels : arrFrames)
        arrCodes.push_back(ReadFrameCode(arrPixels.data(), 320, 240, 320 * 4));
    std::vector<int> arrExpected(31);
    std::iota(arrExpected.begin(), arrExpected.end(), 30);
    EXPECT_EQ(arrCodes, arrExpected);
    const std::string strProvenance = ReadFile(out / "clip.provenance.json");
    EXPECT_NE(strProvenance.find("\"first\": 31"), std::string::npos) << strProvenance;
    EXPECT_NE(strProvenance.find("\"program\": \"QVV Player "), std::string::npos);

    // The window the dialogs stood over takes the keys again, for the tests
    // after this one (without a window manager nobody else gives it back).
    view.OnStop();
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
}

// The dialog proposes what works for the recording on screen: the exact copy
// of an AVI is an AVI file; a name the way cannot take is refused with what
// can be done instead, and the dialog stays.
TEST(ClipWindow, TheDialogProposesTheContainerTheExactCopyGoesInto)
{
    CQVVPlayerView& view = TestView();
    CMainFrame& frame = TestFrame();
    auto* pControl = frame.findChild<CClipExportControl*>();
    ASSERT_NE(pControl, nullptr);
    static const TempFolder recordings("qvv-clip-avi");
    const std::string strAvi = recordings / "packed.avi";
    if (!std::filesystem::exists(strAvi)) {
        CountedClipRecipe recipe;
        recipe.arrCodec = {"-c:v", "mpeg4", "-bf", "2", "-g", "25", "-q:v", "2"};
        MakeCountedClip(strAvi, recipe);
    }
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    TestDocument().OpenMediaFile(strAvi);
    ASSERT_TRUE(WaitUntil([&] {
        return view.GetPlayItem().strPath == strAvi && view.Playback().IsStarted() &&
               view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready;
    })) << StatePane().toStdString();
    for (const auto& [nFrame, nKey] : {std::pair{30, Qt::Key_I}, std::pair{40, Qt::Key_O}}) {
        ASSERT_TRUE(view.Playback().GoToFrame(nFrame));
        ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == nFrame; }));
        view.setFocus();
        QTest::keyClick(&view, nKey);
    }
    ASSERT_EQ(pControl->Marks().Out(), 40);

    TempFolder out("qvv-clip-avi-out");
    QString strProposed;
    QString strWhere;
    QString strRefusal;
    QString strCaptionsName;
    const ClipFinishWatch finished(pControl);
    WhenShown<CExportClipDlg>([&](CExportClipDlg& dialog) {
        EXPECT_TRUE(dialog.ExactWay()->isChecked());
        strProposed = dialog.FileName()->text();
        for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
            if (pLabel->text().contains(QStringLiteral("own container")))
                strWhere = pLabel->text();
        dialog.FileName()->setText(QString::fromStdString(out / "clip.mp4"));
        dialog.accept();
        for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
            if (pLabel->isVisible() && pLabel->styleSheet().contains(QStringLiteral("#b00000")))
                strRefusal = pLabel->text();
        // The other way takes the name as it is; back to the exact copy, the
        // name follows the recording's container.
        dialog.CaptionsWay()->setChecked(true);
        strCaptionsName = dialog.FileName()->text();
        dialog.ExactWay()->setChecked(true);
        WhenShown<QMessageBox>([](QMessageBox& box) { box.accept(); });
        dialog.accept();
    });
    frame.Action(CPlayerCommands::Command::ExportClip).trigger();
    EXPECT_TRUE(strProposed.endsWith(QStringLiteral(".avi"))) << strProposed.toStdString();
    EXPECT_TRUE(strWhere.contains(QStringLiteral("AVI (.avi)"))) << strWhere.toStdString();
    EXPECT_TRUE(strRefusal.contains(QStringLiteral("cannot be a .mp4 file")) &&
                strRefusal.contains(QStringLiteral("Name it .avi")) &&
                strRefusal.contains(QStringLiteral("frame-exact copy with captions")))
        << strRefusal.toStdString();
    EXPECT_EQ(strCaptionsName.toStdString(), out / "clip.mp4");
    ASSERT_TRUE(WaitUntil([&] { return finished.Finished(); }, 60000));
    EXPECT_TRUE(finished.Made());
    EXPECT_TRUE(std::filesystem::is_regular_file(out / "clip.avi"));

    view.OnStop();
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
}

// Side by side, In and Out are moments of the cameras' shared clock, and
// Ctrl+E makes a clip of each camera starting on the frame it shows at In
// (its start and its shift taken into account) and ending on the one it
// shows at Out; Cancel leaves none of them.
TEST(ClipWindow, SideBySideEachCamerasClipIsCutAtTheFramesItShowsAtInAndOut)
{
    CQVVPlayerView& view = TestView();
    CMainFrame& frame = TestFrame();
    auto* pControl = frame.findChild<CClipExportControl*>();
    auto* pGrid = frame.findChild<CCameraGridView*>(QStringLiteral("CameraGrid"));
    ASSERT_NE(pControl, nullptr);
    ASSERT_NE(pGrid, nullptr);
    CCameraGridView& grid = *pGrid;
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // The event's two cameras start together by their file names; camera 2
    // is shifted by three frames, so the two show different frames.
    const QString strEvent = QStringLiteral("CAR12_20150612_093000");
    CCameraOffsets::Save(strEvent, QStringLiteral("2"), 3);
    // However the test ends, the grid goes and the shift with it, for the
    // tests after this one.
    struct Unshift {
        ~Unshift() { CCameraOffsets::Save(kCar12Event, QStringLiteral("2"), 0); }
    } unshift;
    const GridInView shown;
    grid.ShowCameras(strEvent, Car12Cameras());
    ASSERT_TRUE(
        WaitUntil([&] { return grid.IsPlaying() && grid.SharedTime() > grid.Clock().Begin() + 300; }));
    ASSERT_EQ(grid.Clock().At(1).nOffsetFrames, 3);
    grid.Pause();
    const auto standing = [&] {
        for (int i = 0; i < grid.CameraCount(); ++i)
            if (!grid.Tile(i)->FrameMediaMs() || grid.Tile(i)->FrameShown() < 0 ||
                grid.Tile(i)->FrameShown() != grid.Tile(i)->FrameWanted())
                return false;
        return !grid.IsPlaying();
    };
    // What each camera shows at a moment: its file and its frame there.
    using Shown = std::pair<std::string, int>;
    const auto showAt = [&](std::int64_t nMoment, std::vector<Shown>& arrShown) {
        grid.SeekTo(nMoment);
        ASSERT_TRUE(WaitUntil([&] { return standing() && grid.SharedTime() == nMoment; }));
        arrShown.clear();
        for (int i = 0; i < grid.CameraCount(); ++i)
            arrShown.emplace_back(grid.Tile(i)->Path(), grid.Tile(i)->FrameShown());
    };

    // In within the first files, Out within the second: I and O on the grid
    // take the moments of the focused camera's frames.
    std::map<Qt::Key, std::vector<Shown>> shownAt;
    for (const auto& [nAfterBegin, nKey] : {std::pair{700, Qt::Key_I}, std::pair{2600, Qt::Key_O}}) {
        std::vector<Shown> arrIgnored;
        ASSERT_NO_FATAL_FAILURE(showAt(grid.Clock().Begin() + nAfterBegin, arrIgnored));
        grid.setFocus();
        QTest::keyClick(&grid, nKey);
    }
    ASSERT_TRUE(pControl->Moments().IsComplete());
    const std::int64_t nIn = *pControl->Moments().In();
    const std::int64_t nOut = *pControl->Moments().Out();
    EXPECT_TRUE(StatePane().startsWith(QStringLiteral("Clip of every camera: 2015-06-12 09:30:00.")))
        << StatePane().toStdString();
    ASSERT_NO_FATAL_FAILURE(showAt(nIn, shownAt[Qt::Key_I]));
    ASSERT_NO_FATAL_FAILURE(showAt(nOut, shownAt[Qt::Key_O]));
    EXPECT_NE(shownAt[Qt::Key_I][0].second, shownAt[Qt::Key_I][1].second);
    auto* pSlider = &view.Strip().Position();
    ASSERT_NE(pSlider, nullptr);
    ASSERT_TRUE(pSlider->Band().has_value());
    const double fSpan = static_cast<double>(grid.Clock().End() - grid.Clock().Begin());
    EXPECT_DOUBLE_EQ(pSlider->Band()->fFrom, static_cast<double>(nIn - grid.Clock().Begin()) / fSpan);

    // What the package's disclosure record holds, once every output kept
    // is entered.
    const std::string strIdentity = PackageReviewIdentity(QuickDemoPackage()).sha256;
    const auto Disclosed = [&] {
        WaitForDisclosures();
        return CDisclosureRecord(CReviewStore::ReviewsFolder(), strIdentity, "demo").Entries();
    };
    const std::size_t nDisclosedBefore = Disclosed().size();

    // Ctrl+E, first cancelled as soon as it runs, then to the end.
    TempFolder out("qvv-clip-cameras");
    for (const bool bCancel : {true, false}) {
        SCOPED_TRACE(bCancel ? "cancelled" : "made");
        const std::string strFolder = out.Folder(bCancel ? "cancelled" : "made");
        QString strNames;
        const ClipFinishWatch finished(pControl);
        WhenShown<CExportClipDlg>([&](CExportClipDlg& dialog) {
            EXPECT_TRUE(dialog.ExactWay()->isChecked());
            for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
                if (pLabel->text().startsWith(QStringLiteral("The clips:")))
                    strNames = pLabel->text();
            dialog.FileName()->setText(QString::fromStdString(strFolder));
            WhenShown<QMessageBox>([](QMessageBox& box) { box.accept(); });
            dialog.accept();
        });
        frame.Action(CPlayerCommands::Command::ExportClip).trigger();
        ASSERT_NE(pControl->Run(), nullptr);
        if (bCancel) {
            // The progress bar's Cancel, as the reviewer clicks it.
            auto* pCancel = pControl->Run()->Progress()->findChild<QPushButton*>();
            ASSERT_NE(pCancel, nullptr);
            pCancel->click();
        }
        ASSERT_TRUE(WaitUntil([&] { return finished.Finished(); }, 60000));
        EXPECT_EQ(finished.Made(), !bCancel);
        // One clip of each camera's file the range reaches: both files of
        // each, named after the camera and the recording.
        EXPECT_TRUE(strNames.contains(QStringLiteral("1_CAR12_20150612093000_0001_0930")) &&
                    strNames.contains(QStringLiteral("2_CAR12_20150612093000_0002_0930")))
            << strNames.toStdString();
        if (bCancel) {
            EXPECT_TRUE(std::filesystem::is_empty(strFolder));
        }
    }

    // Each camera's clips: the first starts on the frame it showed at In,
    // the last ends on the one it showed at Out, by the provenance, by the
    // frame index of its file at that camera's media time, and decoded.
    std::map<std::string, QJsonObject> provenanceOf;
    for (const auto& entry : std::filesystem::directory_iterator(out / "made"))
        if (entry.path().string().ends_with(".provenance.json")) {
            const QJsonObject provenance =
                QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(entry.path().string()))).object();
            // Named by its path in the package, or whole when read from no
            // package.
            const std::string strPath = provenance["source"].toObject()["path"].toString().toStdString();
            const std::string strSource =
                strPath.starts_with('/') ? strPath : QuickDemoPackage() + "/" + strPath;
            provenanceOf[strSource] = provenance;
        }
    EXPECT_EQ(provenanceOf.size(), 4u);
    // The cameras were shown with no package open, so their clips belong to
    // none (the provenance names each recording whole): a clip of no package
    // is entered in no package's disclosure record.
    for (const auto& [strSource, provenance] : provenanceOf)
        EXPECT_TRUE(provenance["source"].toObject()["path"].toString().startsWith(QLatin1Char('/')));
    EXPECT_EQ(Disclosed().size(), nDisclosedBefore);
    for (int i = 0; i < grid.CameraCount(); ++i) {
        SCOPED_TRACE(i);
        for (const Qt::Key nKey : {Qt::Key_I, Qt::Key_O}) {
            const auto& [strSource, nFrame] = shownAt[nKey][static_cast<std::size_t>(i)];
            ASSERT_EQ(provenanceOf.count(strSource), 1u)
                << strSource << "\n"
                << [&] {
                       std::string strKeys;
                       for (const auto& [strKey, object] : provenanceOf)
                           strKeys += strKey + "\n";
                       return strKeys;
                   }();
            const QJsonObject& provenance = provenanceOf[strSource];
            const bool bIn = nKey == Qt::Key_I;
            EXPECT_EQ(provenance["frames"].toObject()[bIn ? "first" : "last"].toInt(), nFrame + 1);
            const QJsonObject together = provenance["cameras side by side"].toObject();
            EXPECT_EQ(together["event"].toString(), strEvent);
            EXPECT_EQ(together["camera shifted"].toString(),
                      i == 1 ? QStringLiteral("+3 frames by the reviewer") : QStringLiteral("no"));
            EXPECT_EQ(together["cameras"].toArray().size(), 2);

            std::string strError;
            const std::optional<CFrameIndex> index = CFrameIndexer::Read(strSource, false, strError);
            ASSERT_TRUE(index) << strError;
            const std::int64_t nFileStart =
                strSource.ends_with("_0002.mp4")
                    ? grid.PresentCameras()[static_cast<std::size_t>(i)].arrFiles.at(1).nStartMs
                    : 0;
            EXPECT_EQ(index->FrameAt((bIn ? nIn : nOut) -
                                     grid.Clock().SharedTimeOf(static_cast<std::size_t>(i), 0) - nFileStart),
                      nFrame);

            const std::string strClip =
                (out / "made") + "/" + provenance["clip"].toObject()["file"].toString().toStdString();
            const auto arrClip = FfmpegFrames(strClip, 0, 1000, 320, 240);
            const auto arrSource = FfmpegFrames(strSource, nFrame, nFrame, 320, 240);
            ASSERT_FALSE(arrClip.empty());
            ASSERT_EQ(arrSource.size(), 1u);
            EXPECT_TRUE((bIn ? arrClip.front() : arrClip.back()) == arrSource.front());
        }
    }

    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
}

// A camera that cannot be played gives no clip, and the dialog says so
// rather than the whole set failing on it.
TEST(ClipWindow, SideBySideACameraThatCannotPlayIsLeftOutAndNamed)
{
    CMainFrame& frame = TestFrame();
    auto* pControl = frame.findChild<CClipExportControl*>();
    auto* pGrid = frame.findChild<CCameraGridView*>(QStringLiteral("CameraGrid"));
    ASSERT_NE(pControl, nullptr);
    ASSERT_NE(pGrid, nullptr);
    CCameraGridView& grid = *pGrid;
    const GridInView shown;
    grid.ShowCameras(QStringLiteral("Event broken"), {{QStringLiteral("front"), CountedClip(), std::nullopt},
                                                      {QStringLiteral("rear"), BrokenClip(), std::nullopt}});
    ASSERT_TRUE(WaitUntil([&] { return grid.IsPlaying() && grid.Tile(1)->IsFailed(); }));
    grid.Pause();
    pControl->UseMoments(grid.Clock().Begin() + 200, grid.Clock().Begin() + 1000);
    QString strTop;
    QString strNames;
    WhenShown<CExportClipDlg>([&](CExportClipDlg& dialog) {
        for (const QLabel* pLabel : dialog.findChildren<QLabel*>()) {
            if (pLabel->text().startsWith(QStringLiteral("The cameras side by side")))
                strTop = pLabel->text();
            if (pLabel->text().startsWith(QStringLiteral("The clips:")))
                strNames = pLabel->text();
        }
        EXPECT_EQ(dialog.Requests().size(), 1u);
        dialog.reject();
    });
    frame.Action(CPlayerCommands::Command::ExportClip).trigger();
    EXPECT_TRUE(strTop.contains(QStringLiteral("No clip of: rear (cannot be played)")))
        << strTop.toStdString();
    EXPECT_TRUE(strNames.contains(QStringLiteral("front_")) && !strNames.contains(QStringLiteral("rear_")))
        << strNames.toStdString();
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
}

} // namespace
