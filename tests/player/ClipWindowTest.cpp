// A clip from the window: In and Out on the frames on screen, the band on
// the slider, and Ctrl+E's dialog making the clip with its provenance.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "frames/CFrameIndex.h"
#include "frames/FrameClips.h"
#include "player/CClipExportControl.h"
#include "player/CClipExportRun.h"
#include "player/CClipMarks.h"
#include "player/CExportClipDlg.h"
#include "player/CFrameReview.h"
#include "player/CMainFrame.h"
#include "player/CPositionSlider.h"
#include "player/CQVVPlayerView.h"
#include "res/resource.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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
    auto* pSlider = qobject_cast<CPositionSlider*>(view.GetDlgItem(IDC_POSITION));
    ASSERT_NE(pSlider, nullptr);
    ASSERT_TRUE(pSlider->Band().has_value());
    EXPECT_DOUBLE_EQ(pSlider->Band()->fFrom, static_cast<double>(index.MediaMs(30)) / index.DurationMs());
    EXPECT_DOUBLE_EQ(pSlider->Band()->fTo, static_cast<double>(index.MediaMs(61)) / index.DurationMs());

    // Ctrl+E: first into the video's own folder, refused with the reason
    // while the dialog stays; then a place of the reviewer's.
    TempFolder out("qvv-clip-window");
    const std::string strClip = out / "clip.mp4";
    QString strRefusal;
    bool bFinished = false;
    bool bMade = false;
    QObject::connect(pControl, &CClipExportControl::ClipFinished, pControl, [&](bool bOk, const QString&) {
        bFinished = true;
        bMade = bOk;
    });
    WhenShown<CExportClipDlg>([&](CExportClipDlg& dialog) {
        EXPECT_TRUE(dialog.ExactWay()->isChecked());
        dialog.FileName()->setText(QString::fromStdString(CountedClip() + ".clip.mp4"));
        dialog.accept();
        for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
            if (pLabel->isVisible() && pLabel->styleSheet().contains(QStringLiteral("#b00000")))
                strRefusal = pLabel->text();
        dialog.FileName()->setText(QString::fromStdString(strClip));
        WhenShown<QMessageBox>([](QMessageBox& box) { box.accept(); });
        dialog.accept();
    });
    frame.CommandAction(ID_EXPORT_CLIP)->trigger();
    const QString strVideoFolder = QString::fromStdString(CountedClip().substr(0, CountedClip().rfind('/')));
    EXPECT_TRUE(strRefusal.startsWith(QStringLiteral("the clip would go into")) &&
                strRefusal.contains(strVideoFolder))
        << strRefusal.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return bFinished; }, 60000));
    EXPECT_TRUE(bMade);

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

} // namespace
