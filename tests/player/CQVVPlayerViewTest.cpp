// The player view on the real engine: transport, state, the enable rules,
// status and time texts, rates, seeking, captions, audio source, keys, full
// screen, a second video over a playing one, the end of a media and bad
// files; and its layout without playback.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "engine/VLCClient.h"
#include "frames/CFrameIndex.h"
#include "frames/FrameClips.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "picture/CFrameLabel.h"
#include "playback/CFrameReview.h"
#include "playback/CTransport.h"
#include "player/CElidedLabel.h"
#include "player/CMainFrame.h"
#include "player/CPictureButton.h"
#include "player/CQVVPlayerView.h"
#include "player/CSeparatorEx.h"
#include "player/CTransportStrip.h"
#include "player/PaneTexts.h"
#include "snapshots/CImageEx.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "snapshots/SnapshotFolder.h"
#include "support/FolderState.h"
#include "support/MovieBoxes.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UiStallMeter.h"

using namespace qvvtest;

namespace {

// The enabled state of Play, Pause, Stop, Step, Rev, Snapshot, CC, Mute and
// Rate as a row of 'E' and 'D'.
std::string EnabledRow(CQVVPlayerView& view)
{
    std::string strRow;
    const CTransportStrip& strip = view.Strip();
    for (const QWidget* pControl : std::initializer_list<const QWidget*>{
             &strip.PlayButton(), &strip.PauseButton(), &strip.StopButton(), &strip.StepButton(),
             &strip.ReverseButton(), &strip.SnapshotButton(), &strip.CaptionsBox(), &strip.MuteBox(),
             &strip.RateButton()})
        strRow += pControl->isEnabled() ? 'E' : 'D';
    return strRow;
}

PlayerState EngineState(CQVVPlayerView& view)
{
    return view.Playback().EngineState();
}

// Moves a trackbar as the user does, to a position.
void DragTo(QSlider* pSlider, int nPosition)
{
    pSlider->setSliderPosition(nPosition);
    pSlider->triggerAction(QAbstractSlider::SliderMove);
}

void Key(CQVVPlayerView& view, int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    view.setFocus();
    QTest::keyClick(&view, static_cast<Qt::Key>(nKey), modifiers);
}

bool IsPlaying(CQVVPlayerView& view)
{
    return view.Playback().IsStarted() && StatePane().startsWith(QStringLiteral("Playing...")) &&
           EngineState(view) == PlayerState::Playing;
}

// Plays a file through the document and waits for the engine's playing state.
void PlayFile(const std::string& strPath)
{
    TestDocument().OpenMediaFile(strPath);
    ASSERT_TRUE(WaitUntil([] { return IsPlaying(TestView()); })) << StatePane().toStdString();
}

// Brings the view back to idle between tests.
void StopIfPlaying(CQVVPlayerView& view)
{
    if (view.Playback().IsStarted() || EngineState(view) == PlayerState::Playing ||
        EngineState(view) == PlayerState::Paused) {
        view.OnStop();
        WaitUntil([&] { return StatePane() == QStringLiteral("Ready"); });
    }
}

// The number the exact frame on screen carries in its pixels.
int CodeOnScreen(CQVVPlayerView& view)
{
    const auto pPicture = view.Playback().Frames().Picture();
    return pPicture ? ReadFrameCode(pPicture->arrPixels.data(), pPicture->nWidth, pPicture->nHeight,
                                    pPicture->nWidth * 4)
                    : -2;
}

} // namespace

TEST(PlayerViewTexts, StatusLineAndTimeText)
{
    // Frame rate and length, length only, neither.
    EXPECT_EQ(StatusLineText(25.0f, 4000),
              QStringLiteral("Playing...      Fps : 25.000000        Length : 00:00:04"));
    EXPECT_EQ(StatusLineText(0.0f, 5400000), QStringLiteral("Playing...") + QString(14, QLatin1Char(' ')) +
                                                 QStringLiteral("Length : 01:30:00"));
    EXPECT_EQ(StatusLineText(-1.0f, 0), QStringLiteral("Playing..."));
    EXPECT_EQ(StatusLineText(29.97f, 0), QStringLiteral("Playing...      Fps : 29.969999"));

    struct Case {
        int nTime, nDuration;
        const char* strText;
    };
    for (const Case& c :
         {Case{3723000, 5400000, "01:02:03/01:30:00"}, Case{90000000, 90061999, "01:00:00/01:01:01"},
          Case{999, 5000, "00:00:00/00:00:05"}, Case{0, 5000, ""}, Case{1000, 0, ""}, Case{-5, 5000, ""}})
        EXPECT_EQ(PlayTimeText(c.nTime, c.nDuration), QString::fromLatin1(c.strText))
            << c.nTime << "/" << c.nDuration;
}

TEST(PlayerViewLayout, NormalAndFullScreenTablesAtA640PixelHighView)
{
    TestFrame(); // the engine's plugins stay loaded
    CQVVPlayerView view;
    view.resize(800, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    EXPECT_EQ(view.Separator().geometry(), QRect(0, 520, 800, 9));
    EXPECT_EQ(view.VideoArea().geometry(), QRect(0, 0, 800, 520));
    EXPECT_EQ(view.IdlePanel().geometry(), QRect(0, 0, 800, 520));
    int x = 5;
    for (QWidget* pControl : std::initializer_list<QWidget*>{
             &view.Strip().ReverseButton(), &view.Strip().PlayButton(), &view.Strip().StopButton(),
             &view.Strip().PauseButton(), &view.Strip().StepButton(), &view.Strip().SnapshotButton(),
             &view.Strip().AdjustButton(), &view.Strip().MarkButton()}) {
        EXPECT_EQ(pControl->pos(), QPoint(x, 590)) << pControl->objectName().toStdString();
        EXPECT_TRUE(pControl->isVisible()) << pControl->objectName().toStdString();
        x += pControl->width() + 5;
    }
    const QRect rcPosition = view.Strip().Position().geometry();
    EXPECT_EQ(rcPosition.left(), x + 10);
    EXPECT_EQ(rcPosition.top(), 590);
    EXPECT_EQ(rcPosition.right(), 800 - 5 - 1);
    x = 5;
    for (QWidget* pControl :
         std::initializer_list<QWidget*>{&view.Strip().LeftPaneButton(), &view.Strip().FullScreenButton(),
                                         &view.Strip().CaptionsBox(), &view.Strip().MuteBox()}) {
        EXPECT_EQ(pControl->pos(), QPoint(x, 545)) << pControl->objectName().toStdString();
        x += pControl->width() + 5;
    }
    const QRect rcVolume = view.Strip().VolumeSlider().geometry();
    EXPECT_EQ(rcVolume.topLeft(), QPoint(x, 545));
    EXPECT_EQ(view.Strip().LeftMicLabel().geometry(), QRect(rcVolume.right() + 1, 545, 52, 20));
    EXPECT_EQ(view.Strip().AudioSourceSlider().x(), rcVolume.right() + 1 + 50);
    const QRect rcRate = view.Strip().RateButton().geometry();
    EXPECT_EQ(rcRate.right(), 800 - 5 - 1);
    EXPECT_EQ(rcRate.top(), 545);
    EXPECT_FALSE(view.Strip().BalanceButton().isVisible());
    EXPECT_FALSE(view.Strip().BalanceSlider().isVisible());
    // Nothing loaded: the idle panel, not a black video area; only Play.
    EXPECT_FALSE(view.VideoArea().isVisible());
    EXPECT_TRUE(view.IdlePanel().isVisible());
    EXPECT_EQ(EnabledRow(view), "EDDDDDDDD");
    EXPECT_EQ(view.Strip().RateButton().text(), QStringLiteral("Play Rate : 1X"));
    EXPECT_EQ(view.Strip().LeftMicLabel().text(), QStringLiteral("Wireless"));
    EXPECT_EQ(view.Strip().RightMicLabel().text(), QStringLiteral("Cabin"));
    EXPECT_EQ(view.Strip().AudioSourceSlider().value(), 2);
    // Tooltips name the key; the video, idle panel and labels have none.
    EXPECT_EQ(view.Strip().PlayButton().toolTip(), QStringLiteral("Play (Space)"));
    EXPECT_EQ(view.Strip().Position().toolTip(), QStringLiteral("Video Position"));
    for (QWidget* pControl :
         std::initializer_list<QWidget*>{&view.VideoArea(), &view.IdlePanel(), &view.Strip().LeftMicLabel(),
                                         &view.Strip().RightMicLabel()})
        EXPECT_TRUE(pControl->toolTip().isEmpty()) << pControl->objectName().toStdString();

    // Full screen (a view without a main window only lays itself out): the
    // video over all but the bottom 9 pixels, every control hidden.
    view.OnFullScreen();
    EXPECT_TRUE(view.IsFullScreen());
    EXPECT_EQ(view.Separator().geometry(), QRect(0, 631, 800, 9));
    EXPECT_EQ(view.VideoArea().geometry(), QRect(0, 0, 800, 631));
    for (QWidget* pControl : std::initializer_list<QWidget*>{
             &view.Strip().PlayButton(), &view.Strip().StepButton(), &view.Strip().Position(),
             &view.Strip().FullScreenButton(), &view.Strip().LeftPaneButton(), &view.Strip().ReverseButton(),
             &view.Strip().MuteBox(), &view.Strip().RateButton(), &view.Strip().AudioSourceSlider(),
             &view.Strip().AdjustButton()})
        EXPECT_FALSE(pControl->isVisible()) << pControl->objectName().toStdString();

    // The mouse entering the bar brings the controls back in the normal
    // layout, once per entry; entering it again hides them.
    // The pointer starts off the bar, wherever an earlier test left it.
    auto* pSeparator = static_cast<CSeparatorEx*>(&view.Separator());
    // The pointer is moved through the display, whose events come back
    // a little later.
    QTest::mouseMove(&view, QPoint(400, 300));
    QTest::mouseMove(pSeparator, QPoint(400, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.AreControlsShown(); }, 2000));
    EXPECT_EQ(pSeparator->geometry(), QRect(0, 520, 800, 9));
    EXPECT_TRUE(view.Strip().PlayButton().isVisible());
    EXPECT_TRUE(view.Strip().Position().isVisible());
    EXPECT_TRUE(view.Strip().ReverseButton().isVisible());
    EXPECT_EQ(view.VideoArea().geometry(), QRect(0, 0, 800, 520));
    QTest::mouseMove(&view, QPoint(400, 300));
    QTest::mouseMove(pSeparator, QPoint(400, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.AreControlsShown(); }, 2000));
    EXPECT_EQ(pSeparator->geometry(), QRect(0, 631, 800, 9));

    view.OnFullScreen();
    EXPECT_FALSE(view.IsFullScreen());
    EXPECT_EQ(view.Separator().geometry(), QRect(0, 520, 800, 9));
    EXPECT_TRUE(view.Strip().ReverseButton().isVisible());
}

TEST(PlayerViewLayout, SeparatorGripAndOneSignalPerEntry)
{
    QWidget parent;
    parent.resize(802, 60);
    auto* pBar = new CSeparatorEx(&parent);
    int nEntered = 0;
    QObject::connect(pBar, &CSeparatorEx::PointerEntered, [&nEntered] { ++nEntered; });
    pBar->setGeometry(0, 20, 802, 11); // client 800 x 9 inside the outline
    pBar->SetNotify(true);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    const QImage image = pBar->grab().toImage();
    // Dots at x = 1 + 380, 385 ... 420 and y = 1 + 3: dark, with a light
    // bottom-right pixel; the gap between dots is gradient.
    const QColor grip(0x28, 0x32, 0x47), light(0xE1, 0xE1, 0xE1);
    for (int i = 0; i < 9; ++i) {
        const int x = 381 + 5 * i;
        EXPECT_EQ(image.pixelColor(x, 4), grip) << i;
        EXPECT_EQ(image.pixelColor(x + 1, 4), grip) << i;
        EXPECT_EQ(image.pixelColor(x, 5), grip) << i;
        EXPECT_EQ(image.pixelColor(x + 1, 5), light) << i;
        EXPECT_NE(image.pixelColor(x + 2, 4), grip) << i;
    }
    EXPECT_EQ(image.pixelColor(376, 4) == grip, false);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));

    // Moves are handed to the bar directly: a pointer moved through the
    // display arrives whenever the display sends it back, after the check.
    const auto moveTo = [pBar](QPoint pt) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pt), pBar->mapToGlobal(QPointF(pt)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pBar, &move);
    };
    moveTo(QPoint(10, 5));
    moveTo(QPoint(200, 5));
    moveTo(QPoint(300, 6));
    EXPECT_EQ(nEntered, 1);
    // The bar holds the mouse while it is over it, so the move out comes to it.
    EXPECT_EQ(QWidget::mouseGrabber(), pBar);
    moveTo(QPoint(10, 30));
    EXPECT_FALSE(pBar->IsHovered());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    moveTo(QPoint(100, 5));
    EXPECT_EQ(nEntered, 2);
}

namespace {

// A transport that notes what it was asked, in order.
class RecordingTransport : public CTransport {
  public:
    void Play() override { arrCalls.push_back("Play"); }
    void Pause() override { arrCalls.push_back("Pause"); }
    void Stop() override { arrCalls.push_back("Stop"); }
    void StepForward() override { arrCalls.push_back("StepForward"); }
    void StepBack() override { arrCalls.push_back("StepBack"); }
    void Reverse() override { arrCalls.push_back("Reverse"); }
    void SetRate(float fRate) override { arrCalls.push_back("SetRate " + std::to_string(fRate)); }
    void SeekToFraction(double fFraction) override
    {
        arrCalls.push_back("SeekToFraction " + std::to_string(fFraction));
    }
    void SetVolume(int nVolume) override { arrCalls.push_back("SetVolume " + std::to_string(nVolume)); }
    void SetAudioSource(AudioSource source) override
    {
        arrCalls.push_back("SetAudioSource " + std::to_string(static_cast<int>(source)));
    }
    void SetSoundOn(bool bOn) override { arrCalls.push_back(bOn ? "SetSoundOn 1" : "SetSoundOn 0"); }
    void Snapshot() override { arrCalls.push_back("Snapshot"); }
    bool GoToFrame(int nFrame) override
    {
        arrCalls.push_back("GoToFrame " + std::to_string(nFrame));
        return true;
    }
    bool GoToTime(std::int64_t nMomentMs) override
    {
        arrCalls.push_back("GoToTime " + std::to_string(nMomentMs));
        return true;
    }
    // Nothing shown: the view's marks and copies ask, nothing is noted.
    CShownFrame Shown() const override { return {}; }
    std::string CopyText() const override { return {}; }

    std::vector<std::string> arrCalls;
};

} // namespace

TEST(PlayerViewTransport, TheControlsDriveTheCamerasWhileTheyAreShownAndTheVideoAfter)
{
    TestFrame(); // the engine's plugins stay loaded
    CQVVPlayerView view;
    view.resize(800, 640);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QWidget area;
    RecordingTransport cameras;
    view.SetGridArea(&area, &cameras);
    view.ShowGridPlaying(true);

    const auto click = [](QAbstractButton& button) { button.click(); };
    const struct {
        std::function<void()> act;
        const char* szCall;
    } arrCases[] = {
        {[&] { click(view.Strip().PauseButton()); }, "Pause"},
        {[&] { click(view.Strip().StepButton()); }, "StepForward"},
        {[&] { Key(view, Qt::Key_Comma); }, "StepBack"},
        {[&] { Key(view, Qt::Key_S); }, "Snapshot"},
        {[&] { click(view.Strip().ReverseButton()); }, "Reverse"},
        {[&] { Key(view, Qt::Key_Up, Qt::ControlModifier); }, "SetRate 2.000000"},
        {[&] { DragTo(&view.Strip().Position(), 30); }, "SeekToFraction 0.300000"},
        {[&] { DragTo(&view.Strip().VolumeSlider(), 40); }, "SetVolume 40"},
        {[&] { DragTo(&view.Strip().AudioSourceSlider(), 1); }, "SetAudioSource 1"},
        {[&] { click(view.Strip().MuteBox()); }, "SetSoundOn 0"},
        {[&] { click(view.Strip().StopButton()); }, "Stop"},
        {[&] {
             view.ShowGridPlaying(false);
             click(view.Strip().PlayButton());
         },
         "Play"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.szCall);
        cameras.arrCalls.clear();
        c.act();
        // A trackbar reports a drag once for the move and once for the
        // action: the same call, repeated.
        cameras.arrCalls.erase(std::unique(cameras.arrCalls.begin(), cameras.arrCalls.end()),
                               cameras.arrCalls.end());
        EXPECT_EQ(cameras.arrCalls, std::vector<std::string>{c.szCall});
    }
    // The captions are the single video's: off while the cameras are shown.
    EXPECT_FALSE(view.Strip().CaptionsBox().isEnabled());

    // Back to one video: the cameras are asked nothing more, and Play with
    // nothing loaded asks for the current video.
    view.SetGridArea(nullptr);
    cameras.arrCalls.clear();
    bool bPlayWanted = false;
    QObject::connect(&view, &CQVVPlayerView::PlayWanted, [&] { bPlayWanted = true; });
    click(view.Strip().PlayButton());
    EXPECT_TRUE(bPlayWanted);
    DragTo(&view.Strip().VolumeSlider(), 60);
    EXPECT_TRUE(cameras.arrCalls.empty());
}

class PlayerViewPlayback : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestFrame().activateWindow();
        StopIfPlaying(TestView());
    }
    void TearDown() override
    {
        CQVVPlayerView& view = TestView();
        if (view.IsFullScreen())
            view.OnFullScreen();
        StopIfPlaying(view);
    }
};

TEST_F(PlayerViewPlayback, PlayPauseResumeRateSeekReverseCaptionsChannelStop)
{
    CQVVPlayerView& view = TestView();
    PlayFile(ClipWithSubtitles());

    // Playing: the enable table, the video shown, the status and time texts.
    EXPECT_EQ(EnabledRow(view), "DEEEEEEEE");
    EXPECT_TRUE(view.VideoArea().isVisible());
    EXPECT_FALSE(view.IdlePanel().isVisible());
    EXPECT_TRUE(StatePane().contains(QRegularExpression(
        QStringLiteral("^Playing\\.\\.\\.      Fps : 25\\.0+        Length : 00:00:0[56]$"))))
        << StatePane().toStdString();
    EXPECT_TRUE(WaitUntil([] {
        return TimePane().contains(QRegularExpression(QStringLiteral("^00:00:0[0-9]/00:00:06$")));
    })) << TimePane().toStdString();
    EXPECT_EQ(TestDocument().GetTitle(), IsolatedText(std::string("with subtitles")));

    // Ctrl+Up: 2X; a seek is refused at 2X.
    Key(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(view.Rate(), 2.0f);
    EXPECT_EQ(view.Strip().RateButton().text(), QStringLiteral("Play Rate : 2X"));
    DragTo(&view.Strip().Position(), 90);
    EXPECT_EQ(StatePane(), QStringLiteral("Unable to seek at higher playback rates!"));
    EXPECT_LT(view.Playback().Position(), 0.8f);

    // Space pauses: the picture's clock stands still, the rate button is off.
    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil(
        [&] { return EngineState(view) == PlayerState::Paused && StatePane() == QStringLiteral("Paused"); }));
    ASSERT_TRUE(WaitUntil([&] { return EnabledRow(view) == "EDEEDEDDD"; })) << EnabledRow(view);
    // The exact frame the engine paused at takes over: its own time to the
    // millisecond and its number.
    ASSERT_TRUE(WaitUntil([] {
        return TimePane().contains(
            QRegularExpression(QStringLiteral("^00:00:0\\d\\.\\d{3}  frame \\d+ of 150$")));
    })) << TimePane().toStdString();
    const std::int32_t nPausedAt = view.Playback().EngineTime();
    const QString strPausedTime = TimePane();
    EXPECT_FALSE(WaitUntil(
        [&] { return view.Playback().EngineTime() != nPausedAt || TimePane() != strPausedTime; }, 600));
    // Keys of disabled controls do nothing: Left (Rev) while paused.
    const float fPausedPosition = view.Playback().Position();
    Key(view, Qt::Key_Left);
    EXPECT_FALSE(WaitUntil([&] { return view.Playback().Position() != fPausedPosition; }, 200));

    // Space resumes at 2X.
    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return IsPlaying(view); }));
    EXPECT_EQ(view.Rate(), 2.0f);
    EXPECT_TRUE(WaitUntil([&] { return view.Playback().EngineRate() == 2.0f; }));
    EXPECT_EQ(EnabledRow(view), "DEEEEEEEE");

    // Back to 1X; seek to 30 %, then Rev goes to two thirds of where it is.
    Key(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view.Rate(), 1.0f);
    DragTo(&view.Strip().Position(), 30);
    ASSERT_TRUE(WaitUntil([&] { return std::abs(view.Playback().Position() - 0.3f) < 0.05f; }))
        << view.Playback().Position();
    const float fBefore = view.Playback().Position();
    Key(view, Qt::Key_Left);
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Position() < fBefore - 0.05f; }));
    EXPECT_NEAR(view.Playback().Position(), fBefore * 2 / 3, 0.05f);

    // C: this recording has a subtitle track, so the box stays ticked.
    Key(view, Qt::Key_C);
    EXPECT_TRUE(view.CaptionsOn());
    EXPECT_TRUE(view.Strip().CaptionsBox().isChecked());

    // The audio-source trackbar: left end channel 3, right end channel 4.
    DragTo(&view.Strip().AudioSourceSlider(), 1);
    EXPECT_TRUE(WaitUntil([&] { return view.Playback().AudioSourceNow() == AudioSource::Left; }, 3000));
    DragTo(&view.Strip().AudioSourceSlider(), 3);
    EXPECT_TRUE(WaitUntil([&] { return view.Playback().AudioSourceNow() == AudioSource::Right; }, 3000));

    // Ctrl+M mutes (the box is "sound on").
    Key(view, Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(view.SoundOn());
    // Also where the engine's sound output was being made anew.
    EXPECT_TRUE(WaitUntil([&] { return view.Playback().IsMuted(); }, 3000));
    Key(view, Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(view.Playback().IsMuted());

    // Stop: "Stopping", then the engine's stop brings "Ready" and the idle panel.
    view.Strip().StopButton().click();
    EXPECT_FALSE(view.Playback().IsStarted());
    EXPECT_EQ(TimePane(), QString(17, QLatin1Char(' ')));
    EXPECT_EQ(TestDocument().GetTitle(), QStringLiteral("No Selection Made."));
    ASSERT_TRUE(WaitUntil([] { return StatePane() == QStringLiteral("Ready"); }))
        << StatePane().toStdString();
    EXPECT_EQ(EnabledRow(view), "EDDDDDDDD");
    EXPECT_TRUE(view.IdlePanel().isVisible());
    EXPECT_FALSE(view.VideoArea().isVisible());
    EXPECT_EQ(view.Strip().Position().value(), 0);
}

TEST_F(PlayerViewPlayback, ASecondVideoOverAPlayingOneThenTheEndInFullScreen)
{
    CQVVPlayerView& view = TestView();
    CMainFrame& frame = TestFrame();
    PlayFile(ClipWithoutSubtitles());
    // No subtitle track: a click on CC leaves the box unticked.
    Key(view, Qt::Key_C);
    EXPECT_FALSE(view.CaptionsOn());
    EXPECT_FALSE(view.Strip().CaptionsBox().isChecked());

    // Many quick loads, the last one while the first still plays: the last
    // one plays and nothing of the earlier ones stops it.
    for (int i = 0; i < 5; ++i)
        TestDocument().OpenMediaFile(i % 2 == 0 ? ShortClip() : ClipWithoutSubtitles());
    ASSERT_TRUE(WaitUntil([&] { return IsPlaying(view); }));
    EXPECT_FALSE(WaitUntil([&] { return !IsPlaying(view); }, 300));
    EXPECT_TRUE(view.VideoArea().isVisible());
    EXPECT_EQ(EnabledRow(view), "DEEEEEEEE");
    const std::string strMedia = view.Playback().EngineMediaName();
    EXPECT_TRUE(strMedia.ends_with("short.mp4")) << strMedia;

    // F: full screen covers the screen with the view alone.
    const QRect rcBefore = frame.geometry();
    Key(view, Qt::Key_F);
    EXPECT_TRUE(view.IsFullScreen());
    const QRect rcScreen = frame.screen()->geometry();
    EXPECT_TRUE(
        WaitUntil([&] { return frame.geometry() == rcScreen && view.size() == rcScreen.size(); }, 3000))
        << frame.geometry().width() << "x" << frame.geometry().height();
    EXPECT_EQ(view.Separator().geometry().bottom(), view.height() - 1);

    // The end of the media: idle, "Ready", and back to the window's place.
    ASSERT_TRUE(WaitUntil([] { return StatePane() == QStringLiteral("Ready"); }))
        << StatePane().toStdString();
    EXPECT_FALSE(view.IsFullScreen());
    EXPECT_FALSE(view.Playback().IsStarted());
    EXPECT_TRUE(view.IdlePanel().isVisible());
    EXPECT_FALSE(view.VideoArea().isVisible());
    EXPECT_EQ(EnabledRow(view).substr(0, 3), "EDD");
    EXPECT_TRUE(WaitUntil([&] { return frame.geometry() == rcBefore; }, 3000))
        << frame.geometry().x() << "," << frame.geometry().y() << " " << frame.geometry().width() << "x"
        << frame.geometry().height() << " before " << rcBefore.x() << "," << rcBefore.y() << " "
        << rcBefore.width() << "x" << rcBefore.height();
    EXPECT_TRUE(frame.statusBar()->isVisible());
}

// A file that cannot be played ends idle in "Ready" with its name, and stays
// so: no "Playing" over the idle panel. A FIFO is never opened for reading.
TEST_F(PlayerViewPlayback, AFileThatCannotBePlayedEndsInReadyWithItsName)
{
    CQVVPlayerView& view = TestView();
    TempFolder folder("qvv-unplayable");
    const std::string strEmpty = folder.File("empty.mp4");
    const std::string strDeleted = folder.File("deleted.mp4", "gone soon");
    std::filesystem::remove(strDeleted);
    const std::string strFifo = folder.Path("fifo.mp4");
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    FifoWatch watch(strFifo);

    // A recording whose header claims two billion frames in a few kilobytes.
    const std::string strLying = folder.Path("claims-2e9.mp4");
    {
        std::vector<MovieBox> file = ParseMovieBoxes(ReadFile(CountedClip()));
        ClaimFrames(MovieTrack(file, "vide"), 2000000000u);
        std::ofstream(strLying, std::ios::binary) << WriteMovieBoxes(file);
    }

    // Bytes that are no recording, an empty file, a file that is gone, a
    // FIFO; the header that lies says why.
    struct Case {
        std::string strPath;
        QString strWhy;
    };
    for (const Case& c :
         {Case{BrokenClip(), {}}, Case{strEmpty, {}}, Case{strDeleted, {}}, Case{strFifo, {}},
          Case{strLying, QStringLiteral(": its header claims 2000000000 frames, more than the ")}}) {
        const std::string& strPath = c.strPath;
        SCOPED_TRACE(strPath);
        // Over a playing video, as a double click in the tree comes.
        PlayFile(ShortClip());
        TestDocument().OpenMediaFile(strPath);
        const QString strName = QString::fromStdString(std::filesystem::path(strPath).filename().string());
        const auto ended = [&] {
            return StatePane().startsWith(QStringLiteral("Ready - unable to play")) &&
                   StatePane().contains(strName) && (c.strWhy.isEmpty() || StatePane().contains(c.strWhy)) &&
                   !view.Playback().IsStarted();
        };
        ASSERT_TRUE(WaitUntil(ended)) << StatePane().toStdString();
        // Past the second after which the view reads the audio channel back.
        QTest::qWait(1500);
        EXPECT_TRUE(ended()) << StatePane().toStdString();
        EXPECT_TRUE(view.IdlePanel().isVisible());
        EXPECT_TRUE(view.Strip().PlayButton().isEnabled());
        EXPECT_FALSE(view.Strip().PauseButton().isEnabled());
    }
    EXPECT_FALSE(watch.Read()) << "the FIFO was opened for reading";
    // And the next video plays.
    PlayFile(ShortClip());
}

// A movie file of a flood of empty boxes held up the engine for seconds as
// it opened the file, and the window with it when another video was chosen
// (the engine let go of the file on the UI thread). Such a file never
// reaches the engine, the state pane says why, and the next video chosen
// plays.
TEST_F(PlayerViewPlayback, AFloodOfBoxesIsNeverHandedToTheEngineAndSaysWhy)
{
    CQVVPlayerView& view = TestView();
    TempFolder folder("qvv-box-flood");
    const auto box = [](const std::string& strType, const std::string& strContent) {
        const std::size_t nSize = 8 + strContent.size();
        return std::string{static_cast<char>(nSize >> 24), static_cast<char>(nSize >> 16),
                           static_cast<char>(nSize >> 8), static_cast<char>(nSize)} +
               strType + strContent;
    };
    std::string strFlood;
    for (int i = 0; i <= 100000; ++i)
        strFlood += box("free", {});
    struct Case {
        const char* szName;
        std::string strBytes;
        const char* szWhere;
    };
    const Case arrCases[] = {
        {"top.mp4", box("ftyp", "isom") + strFlood, "at its top level"},
        {"header.mp4", box("ftyp", "isom") + box("moov", strFlood), "in its movie header"},
    };
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.szName);
        const std::string strPath = folder.File(c.szName, c.strBytes);
        const auto before = FolderState(folder.Path().string());
        PlayFile(ShortClip());
        UiStallMeter stall;
        TestDocument().OpenMediaFile(strPath);
        const QString strRefused =
            QStringLiteral("Ready - unable to play ") + IsolatedText(std::string(c.szName)) +
            QStringLiteral(": holds more than 100,000 boxes ") + QString::fromLatin1(c.szWhere) +
            QStringLiteral(": made to stall a player, not a recording");
        EXPECT_TRUE(WaitUntil([&] { return StatePane() == strRefused; })) << StatePane().toStdString();
        EXPECT_FALSE(view.Playback().IsStarted());
        EXPECT_EQ(view.Playback().EngineMediaName().find(c.szName), std::string::npos)
            << view.Playback().EngineMediaName();
        // The next video chosen plays.
        TestDocument().OpenMediaFile(CountedClip());
        EXPECT_TRUE(WaitUntil([&] { return IsPlaying(view); })) << StatePane().toStdString();
        RecordProperty(std::string("longest_ui_stall_ms_") + c.szName, static_cast<int>(stall.LongestMs()));
        EXPECT_EQ(FolderState(folder.Path().string()), before);
    }
}

TEST_F(PlayerViewPlayback, SnapshotKeyAddsAViewerAndTheAuditLogIsRefusedWithoutALog)
{
    CQVVPlayerView& view = TestView();
    TempFolder parent("qvv-view-snapshots");
    SetSnapshotFolderParentForTest(QString::fromStdString(parent.Root()));
    PlayFile(ClipWithSubtitles());
    // A picture on screen first.
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().EngineTime() > 500; }));
    const int nViewers = TestFrame().SnapshotPage().GetViewerCount();
    const int nCount = TestFrame().SnapshotPage().SnapshotCount();
    Key(view, Qt::Key_S);
    // Taken once the video stands on its exact frame.
    EXPECT_TRUE(WaitUntil([&] { return TestFrame().SnapshotPage().SnapshotCount() == nCount + 1; }));
    EXPECT_TRUE(QFileInfo::exists(SnapshotFilePath(nCount)));

    // No event selected, so no log: the video pauses and the refusal shows.
    QString strShown;
    QTimer::singleShot(300, [&] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            strShown = pBox->text();
            pBox->accept();
        }
    });
    view.OnViewAuditLog(nullptr);
    EXPECT_EQ(strShown, QStringLiteral("Audit Log for this View is not available."));
    EXPECT_TRUE(WaitUntil([&] { return EngineState(view) == PlayerState::Paused; }));

    // The snapshot arrives as a viewer on the Snapshots page.
    ASSERT_TRUE(
        WaitUntil([&] { return TestFrame().SnapshotPage().GetViewerCount() == nViewers + 1; }, 10000));
    // Its saved and printed copies are kept out of the played video's folder.
    const QStringList arrEvidence = TestFrame().SnapshotPage().GetViewer(nViewers)->EvidenceFolders();
    EXPECT_TRUE(arrEvidence.contains(QFileInfo(QString::fromStdString(ClipWithSubtitles())).absolutePath()))
        << arrEvidence.join(QLatin1Char('|')).toStdString();
    RemoveSnapshotFolder();
    SetSnapshotFolderParentForTest({});
}

TEST_F(PlayerViewPlayback, ASnapshotWhilePlayingIsTheExactFrameItsNumberNames)
{
    // The engine's picture lags behind its clock while it plays: the
    // snapshot stops on an exact frame, whose number and time it records.
    CQVVPlayerView& view = TestView();
    TempFolder parent("qvv-view-playing-snapshots");
    SetSnapshotFolderParentForTest(QString::fromStdString(parent.Root()));
    QObject connections;
    std::optional<CSnapshotRequest> request;
    QObject::connect(&view, &CQVVPlayerView::SnapshotTaken, &connections,
                     [&](const CSnapshotRequest& taken) { request = taken; });
    PlayFile(CountedClip());
    ASSERT_TRUE(WaitUntil(
        [&] { return view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready; }));
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().EngineTime() > 800 && IsPlaying(view); }));
    Key(view, Qt::Key_S);
    ASSERT_TRUE(WaitUntil([&] { return request.has_value(); }));
    EXPECT_EQ(EngineState(view), PlayerState::Paused);
    const QImage snapshot = CImageEx::DecodePng(request->strPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(snapshot.isNull());
    const int nCode = ReadFrameCode(snapshot.constBits(), snapshot.width(), snapshot.height(),
                                    static_cast<int>(snapshot.bytesPerLine()));
    ASSERT_GE(nCode, 0);
    EXPECT_EQ(request->nFrame, nCode + 1);
    EXPECT_EQ(request->nFrameCount, 75);
    EXPECT_EQ(request->nMediaTime, view.Playback().Frames().Index()->MediaMs(nCode));
    EXPECT_EQ(CodeOnScreen(view), nCode);
    StopIfPlaying(view);
    RemoveSnapshotFolder();
}

TEST_F(PlayerViewPlayback, ExactStepsBothWaysShowTimeNumberAndSnapshotOfTheFrame)
{
    CQVVPlayerView& view = TestView();
    TempFolder parent("qvv-view-frame-snapshots");
    SetSnapshotFolderParentForTest(QString::fromStdString(parent.Root()));
    struct Shown {
        qint64 nMs = -1;
        int nFrame = 0;
        int nCount = 0;
    } shown;
    // The connections end with the test: the view outlives it.
    QObject connections;
    QObject::connect(&view, &CQVVPlayerView::FrameShown, &connections,
                     [&shown](qint64 nMs, int nFrame, int nCount) {
                         shown = {nMs, nFrame, nCount};
                     });
    CSnapshotRequest request;
    QString strSnapshot;
    QObject::connect(&view, &CQVVPlayerView::SnapshotTaken, &connections, [&](const CSnapshotRequest& taken) {
        request = taken;
        strSnapshot = taken.strPath;
    });
    PlayFile(CountedClip());
    ASSERT_TRUE(WaitUntil(
        [&] { return view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready; }));
    const CFrameIndex& index = *view.Playback().Frames().Index();
    ASSERT_EQ(index.Count(), 75);
    // While playing, each time update names the frame of the engine's time.
    ASSERT_TRUE(WaitUntil([&] { return shown.nFrame >= 1 && shown.nCount == 75; }));

    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() >= 0; }));
    // Into the second key-frame interval, then back across its key frame
    // (25) and forward again: "," three times, "." twice, Shift+Left and
    // Right once each.
    ASSERT_TRUE(view.Playback().GoToFrame(26));
    struct Step {
        int nKey;
        Qt::KeyboardModifiers modifiers;
        int nExpected;
    };
    const Step arrSteps[] = {{0, Qt::NoModifier, 26},
                             {Qt::Key_Comma, Qt::NoModifier, 25},
                             {Qt::Key_Comma, Qt::NoModifier, 24},
                             {Qt::Key_Comma, Qt::NoModifier, 23},
                             {Qt::Key_Period, Qt::NoModifier, 24},
                             {Qt::Key_Period, Qt::NoModifier, 25},
                             {Qt::Key_Left, Qt::ShiftModifier, 24},
                             {Qt::Key_Right, Qt::NoModifier, 25}};
    for (const Step& step : arrSteps) {
        SCOPED_TRACE(step.nExpected);
        if (step.nKey != 0)
            Key(view, step.nKey, step.modifiers);
        ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == step.nExpected; }))
            << view.Playback().Frames().FrameShown();
        const qint64 nMs = index.MediaMs(step.nExpected);
        EXPECT_EQ(CodeOnScreen(view), step.nExpected);
        EXPECT_EQ(TimePane(), QStringLiteral("00:00:0%1.%2  frame %3 of 75")
                                  .arg(nMs / 1000)
                                  .arg(nMs % 1000, 3, 10, QLatin1Char('0'))
                                  .arg(step.nExpected + 1));
        EXPECT_EQ(shown.nMs, nMs);
        EXPECT_EQ(shown.nFrame, step.nExpected + 1);
        EXPECT_EQ(shown.nCount, 75);
        EXPECT_EQ(view.Strip().Position().value(), static_cast<int>(nMs * 100 / index.DurationMs()));
    }

    // The snapshot is the frame on screen, with its own time.
    Key(view, Qt::Key_S);
    ASSERT_FALSE(strSnapshot.isEmpty());
    const QImage snapshot = CImageEx::DecodePng(strSnapshot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(snapshot.isNull());
    EXPECT_EQ(ReadFrameCode(snapshot.constBits(), snapshot.width(), snapshot.height(),
                            static_cast<int>(snapshot.bytesPerLine())),
              25);
    // What the snapshot records of it is that frame's, made at the key.
    EXPECT_EQ(request.nMediaTime, index.MediaMs(25));
    EXPECT_TRUE(request.bFrameNoted);
    EXPECT_EQ(request.FrameText(), QStringLiteral("26 of 75"));
    EXPECT_TRUE(request.bWritten);

    // A held key repeats: five presses in a row end five frames back.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&view, Qt::Key_Comma, Qt::NoModifier);
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == 20; }))
        << view.Playback().Frames().FrameShown();
    EXPECT_EQ(CodeOnScreen(view), 20);

    // Back from the first frame does nothing; on from the last neither.
    ASSERT_TRUE(view.Playback().GoToFrame(0));
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == 0; }));
    Key(view, Qt::Key_Comma);
    EXPECT_FALSE(WaitUntil([&] { return view.Playback().Frames().FrameWanted() != 0; }, 300));
    ASSERT_TRUE(view.Playback().GoToFrame(74));
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == 74; }));
    EXPECT_EQ(CodeOnScreen(view), 74);
    Key(view, Qt::Key_Period);
    EXPECT_FALSE(WaitUntil([&] { return view.Playback().Frames().FrameWanted() != 74; }, 300));

    // Play goes on from the frame on screen, in the engine's picture.
    ASSERT_TRUE(view.Playback().GoToFrame(40));
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == 40; }));
    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return IsPlaying(view); }));
    EXPECT_FALSE(view.Playback().Frames().IsActive());
    EXPECT_GE(view.Playback().EngineTime(), index.MediaMs(40) - 40);
    RemoveSnapshotFolder();
    SetSnapshotFolderParentForTest({});
}

TEST_F(PlayerViewPlayback, AVideoPausedAtItsStartStaysPausedOnItsFrame)
{
    // A transport stream tells the engine no length at first: paused at
    // once, it shows no time played either, and must not be taken for a
    // file that never plays once its time to start has passed.
    CQVVPlayerView& view = TestView();
    TempFolder dir("qvv-view-paused-start");
    const std::string strTs = dir / "counted.ts";
    CopyToTransportStream(CountedClip(), strTs);
    // Play pressed again while the video is on its way to playing asks for
    // nothing more: before, it found no video chosen in the tree and put up
    // the Open dialog over the starting video.
    QWidget* pModalSeen = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            pModalSeen = pModal;
            pModal->close();
        }
    });
    watch.start(20);
    TestDocument().OpenMediaFile(strTs);
    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return IsPlaying(view); })) << StatePane().toStdString();
    watch.stop();
    EXPECT_EQ(pModalSeen, nullptr);
    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() >= 0; }));
    const int nPaused = view.Playback().Frames().FrameShown();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(EngineState(view), PlayerState::Paused);
    EXPECT_EQ(view.Playback().Frames().FrameShown(), nPaused);
    EXPECT_EQ(StatePane(), QStringLiteral("Paused"));
}

TEST_F(PlayerViewPlayback, StepsWaitForTheIndexAndSayWhenThereIsNone)
{
    CQVVPlayerView& view = TestView();
    PlayFile(CountedClip());
    ASSERT_TRUE(WaitUntil(
        [&] { return view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready; }));
    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() >= 0; }));
    const int nPaused = view.Playback().Frames().FrameShown();

    // The index read again: until it is there, a step back is refused with
    // a reason and shows no frame; once it is, the paused frame comes back.
    view.Playback().Frames().Load(CountedClip());
    Key(view, Qt::Key_Comma);
    EXPECT_EQ(StatePane(), QStringLiteral("Frame numbers are being read: try again in a moment"));
    EXPECT_EQ(view.Playback().Frames().FrameWanted(), -1);
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() >= 0; }));
    EXPECT_LE(std::abs(view.Playback().Frames().FrameShown() - nPaused), 1);
    view.OnStop();
    ASSERT_TRUE(WaitUntil(
        [] { return StatePane() == QStringLiteral("Stopping") || StatePane() == QStringLiteral("Ready"); }));

    // Sound alone: no frames to number.
    TempFolder dir;
    const std::string strSound = dir / "sound.m4a";
    MakeSoundFile(strSound, 8);
    TestDocument().OpenMediaFile(strSound);
    ASSERT_TRUE(WaitUntil(
        [&] { return view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Failed; }));
    ASSERT_TRUE(WaitUntil([&] { return IsPlaying(view); })) << StatePane().toStdString();
    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([] {
        return TimePane().endsWith(QStringLiteral("  frame numbers not available"));
    })) << TimePane().toStdString();
    Key(view, Qt::Key_Comma);
    EXPECT_EQ(StatePane(), QStringLiteral("Frame numbers not available"));
    EXPECT_EQ(view.Playback().Frames().FrameWanted(), -1);
}

TEST_F(PlayerViewPlayback, EveryKindOfVideoStepsExactlyUnderItsNumberOnScreenAndInTheSnapshot)
{
    CQVVPlayerView& view = TestView();
    TempFolder parent("qvv-view-format-snapshots");
    SetSnapshotFolderParentForTest(QString::fromStdString(parent.Root()));
    QObject connections;
    CSnapshotRequest request;
    QString strSnapshot;
    QObject::connect(&view, &CQVVPlayerView::SnapshotTaken, &connections, [&](const CSnapshotRequest& taken) {
        request = taken;
        strSnapshot = taken.strPath;
    });
    for (const FormatClip& clip : FormatClips()) {
        SCOPED_TRACE(clip.strName);
        PlayFile(clip.strPath);
        Key(view, Qt::Key_Space);
        ASSERT_TRUE(WaitUntil(
            [&] { return view.Playback().Frames().GetIndexState() != CFrameReview::IndexState::Building; }));
        ASSERT_EQ(view.Playback().Frames().GetIndexState(), CFrameReview::IndexState::Ready)
            << view.Playback().Frames().IndexError().toStdString();
        const CFrameIndex& index = *view.Playback().Frames().Index();
        ASSERT_EQ(index.Count(), clip.nFrames);
        ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() >= 0; }));

        // Frame K just after the second key frame, three back across it, two on.
        const int nK = 2 * clip.nKeyInterval + 1;
        const auto pFirst = view.Playback().Frames().Picture();
        const std::vector<std::vector<std::uint8_t>> arrReference =
            FfmpegFrames(clip.strPath, nK - 3, nK, pFirst->nWidth, pFirst->nHeight);
        ASSERT_EQ(arrReference.size(), 4u);
        ASSERT_TRUE(view.Playback().GoToFrame(nK));
        const std::pair<int, int> arrSteps[] = {{0, nK},
                                                {Qt::Key_Comma, nK - 1},
                                                {Qt::Key_Comma, nK - 2},
                                                {Qt::Key_Comma, nK - 3},
                                                {Qt::Key_Period, nK - 2},
                                                {Qt::Key_Period, nK - 1}};
        for (const auto& [nKey, nExpected] : arrSteps) {
            SCOPED_TRACE(nExpected);
            if (nKey != 0)
                Key(view, nKey);
            ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == nExpected; }))
                << view.Playback().Frames().FrameShown();
            EXPECT_EQ(CodeOnScreen(view), nExpected);
            EXPECT_TRUE(
                TimePane().endsWith(QStringLiteral("  frame %1 of %2").arg(nExpected + 1).arg(clip.nFrames)))
                << TimePane().toStdString();
            EXPECT_GE(Psnr(view.Playback().Frames().Picture()->arrPixels,
                           arrReference[static_cast<std::size_t>(nExpected - (nK - 3))]),
                      40.0);
            strSnapshot.clear();
            Key(view, Qt::Key_S);
            ASSERT_FALSE(strSnapshot.isEmpty());
            const QImage snapshot = CImageEx::DecodePng(strSnapshot).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(snapshot.isNull());
            EXPECT_EQ(ReadFrameCode(snapshot.constBits(), snapshot.width(), snapshot.height(),
                                    static_cast<int>(snapshot.bytesPerLine())),
                      nExpected);
            EXPECT_EQ(request.nMediaTime, index.MediaMs(nExpected));
            EXPECT_EQ(request.nFrame, nExpected + 1);
            EXPECT_EQ(request.nFrameCount, clip.nFrames);
        }
        StopIfPlaying(view);
    }
    RemoveSnapshotFolder();
    SetSnapshotFolderParentForTest({});
}

TEST_F(PlayerViewPlayback, AnIndexTheDecoderContradictsShowsNoNumberAndThePictureShownCarriesItsOwnTime)
{
    // H.264 with B-frames remuxed from an AVI into MP4 keeps decoding times
    // alone: its index numbers the frames in decoding order.
    CQVVPlayerView& view = TestView();
    TempFolder dir("qvv-view-contradicted");
    const std::string strRemuxed = dir / "h264-remuxed.mp4";
    Remux(FormatClips()[7].strPath, strRemuxed);
    TempFolder parent("qvv-view-contradicted-snapshots");
    SetSnapshotFolderParentForTest(QString::fromStdString(parent.Root()));
    QObject connections;
    QString strSnapshot;
    CSnapshotRequest taken;
    QObject::connect(&view, &CQVVPlayerView::SnapshotTaken, &connections,
                     [&](const CSnapshotRequest& request) {
                         taken = request;
                         strSnapshot = request.strPath;
                     });
    PlayFile(strRemuxed);
    Key(view, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil(
        [&] { return view.Playback().Frames().GetIndexState() != CFrameReview::IndexState::Building; }));
    // Wherever it goes, a frame on screen carries its own number, until the
    // decoder shows the order is not the index's.
    for (const int nFrame : {41, 40, 39, 38, 2, 1}) {
        if (view.Playback().Frames().GetIndexState() != CFrameReview::IndexState::Ready)
            break;
        view.Playback().GoToFrame(nFrame);
        WaitUntil([&] {
            return view.Playback().Frames().FrameShown() == nFrame ||
                   view.Playback().Frames().GetIndexState() != CFrameReview::IndexState::Ready;
        });
        if (view.Playback().Frames().FrameShown() >= 0) {
            EXPECT_EQ(CodeOnScreen(view), view.Playback().Frames().FrameShown());
        }
    }
    ASSERT_EQ(view.Playback().Frames().GetIndexState(), CFrameReview::IndexState::Failed);
    EXPECT_EQ(view.Playback().Frames().FrameShown(), -1);
    EXPECT_TRUE(WaitUntil([] {
        return TimePane().endsWith(QStringLiteral("  frame numbers not available"));
    })) << TimePane().toStdString();
    EXPECT_FALSE(view.Playback().GoToFrame(10));
    Key(view, Qt::Key_Comma);
    EXPECT_EQ(StatePane(), QStringLiteral("Frame numbers not available"));
    EXPECT_EQ(view.Playback().Frames().FrameWanted(), -1);

    // Without numbers the picture at the engine's time is decoded and shown
    // under its own time, as ffmpeg's decoder times that picture; a step on
    // shows the next picture under its time.
    std::vector<std::int64_t> arrTimes;
    {
        const ProgramRun probe =
            RunProgram("ffprobe",
                       {"-v", "error", "-select_streams", "v:0", "-show_entries",
                        "frame=best_effort_timestamp_time", "-of", "csv=p=0", strRemuxed},
                       {}, std::chrono::seconds(60));
        std::stringstream lines(probe.out);
        std::string strLine;
        while (std::getline(lines, strLine))
            if (!strLine.empty())
                arrTimes.push_back(std::llround(std::stod(strLine) * 1000));
        ASSERT_FALSE(arrTimes.empty());
        const std::int64_t nOrigin = arrTimes.front();
        for (std::int64_t& nTime : arrTimes)
            nTime -= nOrigin;
    }
    const auto timeOfCode = [&](int nCode) {
        return nCode >= 0 && nCode < static_cast<int>(arrTimes.size())
                   ? arrTimes[static_cast<std::size_t>(nCode)]
                   : std::int64_t{-1};
    };
    ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().Picture() != nullptr; }));
    int nCode = CodeOnScreen(view);
    ASSERT_GE(nCode, 0);
    EXPECT_EQ(TimePane(), FrameTimeText(timeOfCode(nCode), -1, -1));
    Key(view, Qt::Key_Period);
    ASSERT_TRUE(WaitUntil([&] { return CodeOnScreen(view) == nCode + 1; })) << CodeOnScreen(view);
    nCode = CodeOnScreen(view);
    EXPECT_TRUE(WaitUntil([&] { return TimePane() == FrameTimeText(timeOfCode(nCode), -1, -1); }))
        << TimePane().toStdString();
    EXPECT_EQ(view.Playback().FrameNumberShown(), -1);

    // The engine's paused picture on screen before and after a snapshot:
    // nothing the engine draws of its own (the snapshot's path, a preview
    // of it) comes over it, nor into the snapshot.
    QWidget* pVideo = &view.VideoArea();
    const auto grab = [&] {
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(pVideo->winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        return std::vector<std::uint8_t>(image.constBits(), image.constBits() + image.sizeInBytes());
    };
    const auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 700)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    settle();
    const std::vector<std::uint8_t> arrBefore = grab();
    strSnapshot.clear();
    Key(view, Qt::Key_S);
    ASSERT_FALSE(strSnapshot.isEmpty());
    settle();
    EXPECT_GE(Psnr(arrBefore, grab()), 40.0);
    const QImage snapshot = CImageEx::DecodePng(strSnapshot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(snapshot.isNull());
    // The snapshot is the picture shown, under its time and no number.
    EXPECT_EQ(ReadFrameCode(snapshot.constBits(), snapshot.width(), snapshot.height(),
                            static_cast<int>(snapshot.bytesPerLine())),
              nCode);
    EXPECT_EQ(taken.nMediaTime, timeOfCode(nCode));
    EXPECT_EQ(taken.nFrame, -1);
    RemoveSnapshotFolder();
    SetSnapshotFolderParentForTest({});
}
