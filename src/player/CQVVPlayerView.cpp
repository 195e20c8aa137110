/*
 * The player's main view. It owns a CPlayback that drives the engine into a video label, a
 * paused-frame label that covers that label, an idle panel, a transport strip along the bottom and
 * a separator bar used in full screen. The playback's signals come in through ConnectPlayback and
 * update the strip's state and position slider; through CPlaybackTexts they also update the state
 * and time texts, which go out again as the view's own signals. Buttons and commands act through
 * Transport(), which is the view's own playback unless a grid area and its transport are set.
 * Construction has an order: the controls come before the playback, which is given the video and
 * frame labels, and the texts object comes before ConnectPlayback, which wires into it.
 */
#include "player/CQVVPlayerView.h"

#include "auditdlg/CAuditLogDlg.h"
#include "picture/CAdjustPanel.h"
#include "picture/CFrameLabel.h"
#include "picture/CPictureViewControl.h"
#include "picture/CSnapshotKeep.h"
#include "playback/CPlayerCommands.h"
#include "playback/CTransport.h"
#include "playback/CVideoLabel.h"
#include "player/AuditLogPause.h"
#include "player/CAddPanel.h"
#include "player/CPictureButton.h"
#include "player/CPlaybackTexts.h"
#include "player/CPositionSlider.h"
#include "player/CSeparatorEx.h"
#include "player/CTransportStrip.h"
#include "player/PaneTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace {

constexpr int kStripHeight = CTransportStrip::kHeight;
constexpr int kFullScreenBar = CTransportStrip::kFullScreenBar;
using State = CTransportStrip::State;

} // namespace

CQVVPlayerView::CQVVPlayerView(QWidget* pParent, std::vector<std::string> arrEngineArguments, bool bDebug,
                               const std::atomic<bool>* pClosing)
    : QWidget(pParent)
{
    setFocusPolicy(Qt::StrongFocus);
    CreateControls();
    CPlayback::Options options;
    options.bDebug = bDebug;
    options.pClosing = pClosing;
    options.arrEngineArguments = std::move(arrEngineArguments);
    options.showMessage = [this](const QString& strText, const QString& strCaption) {
        QMessageBox::critical(this, strCaption, strText);
    };
    // The playback is given both labels by reference; CreateControls made them just above.
    m_pPlayback = std::make_unique<CPlayback>(*m_wndVideo, *m_wndFrame, std::move(options));
    // Parented to the view, so Qt deletes it with the view.
    m_pTexts = new CPlaybackTexts(*m_pPlayback, this);
    connect(m_pTexts, &CPlaybackTexts::StateTextChanged, this, &CQVVPlayerView::StateTextChanged);
    connect(m_pTexts, &CPlaybackTexts::TimeTextChanged, this, &CQVVPlayerView::TimeTextChanged);
    // The wheel and drags over the picture zoom and pan it, playing too.
    m_pPlayback->LeaveInputToWindow();
    m_pAdjustPanel = new CAdjustPanel(this);
    m_pAdjustPanel->setWindowFlag(Qt::Tool);
    m_pAdjustPanel->SetView(&m_pPlayback->View());
    // A negative volume from the playback puts the slider at 0.
    m_pStrip->VolumeSlider().setValue(std::max(0, m_pPlayback->Volume()));
    // Must follow the creation of m_pTexts, since several connections lead into it.
    ConnectPlayback();
    // Play stays enabled; everything that needs a playing video is not.
    m_pStrip->ApplyState(State::Idle);
    // Nothing plays yet: the idle panel says so from the start.
    ShowVideoArea(false);
    // The boxes start from the members' initial values for captions and sound.
    m_pStrip->CaptionsBox().setChecked(m_bCaptions);
    m_pStrip->MuteBox().setChecked(m_bSoundOn);
    RefreshAudioLabels();
    CreateShortcuts();
    // Layout comes last, once the strip, the areas and the audio labels all exist.
    LayOutControls();
}

CQVVPlayerView::~CQVVPlayerView()
{
    // The playback goes before the controls: its frame threads end before
    // the label they show in, and the engine is released while its output
    // window still exists.
    m_pAdjustPanel->SetView(nullptr);
    m_pPlayback.reset();
}

// ---------------------------------------------------------------------------
// Set-up

void CQVVPlayerView::CreateControls()
{
    // The video area and the idle panel fill the space above the strip.
    m_wndVideo = new CVideoLabel(this);
    m_wndVideo->setObjectName(QStringLiteral("VideoArea"));
    m_wndIdle = new CAddPanel(this);
    m_wndIdle->setObjectName(QStringLiteral("IdlePanel"));
    // An exact paused frame covers the engine's picture.
    m_wndFrame = new CFrameLabel(this);
    m_wndFrame->hide();
    m_wndSeparator = new CSeparatorEx(this);
    m_wndSeparator->SetNotify(true);
    // The pointer on the bar at the bottom of the full screen shows or hides
    // the controls.
    connect(m_wndSeparator, &CSeparatorEx::PointerEntered, this, &CQVVPlayerView::OnToggleControls);
    // Only the bar's height matters here; LayOutControls later sets its full geometry.
    m_wndSeparator->resize(100, kFullScreenBar);
    m_wndSeparator->setObjectName(QStringLiteral("Separator"));

    m_pStrip = std::make_unique<CTransportStrip>(*this);
    // The strip asks for the transport through this callback each time, so it follows a grid area
    // set later.
    m_pStrip->DriveTransport([this]() -> CTransport& { return Transport(); });
    // Ties a button's clicked signal to a view handler that takes no arguments.
    const auto click = [this](QAbstractButton& button, void (CQVVPlayerView::*handler)()) {
        connect(&button, &QAbstractButton::clicked, this, handler);
    };
    // The button marks a single frame; a range comes only from the MarkRange command.
    connect(&m_pStrip->MarkButton(), &QAbstractButton::clicked, this, [this] { OnMark(false); });
    click(m_pStrip->CaptionsBox(), &CQVVPlayerView::OnCaptions);
    click(m_pStrip->MuteBox(), &CQVVPlayerView::OnMute);
    click(m_pStrip->FullScreenButton(), &CQVVPlayerView::OnFullScreen);
    click(m_pStrip->LeftPaneButton(), &CQVVPlayerView::OnToggleLeftPane);
    connect(&m_pStrip->RateButton(), &QAbstractButton::clicked, this, &CQVVPlayerView::OnPlayRate);
    connect(&m_pStrip->AdjustButton(), &QAbstractButton::clicked, this, &CQVVPlayerView::OnAdjust);
}

void CQVVPlayerView::CreateShortcuts()
{
    // Made after CreateControls and after the playback: BindCommands reaches the strip's buttons
    // and the playback's view control.
    m_pCommands = std::make_unique<CPlayerCommands>(*this, CPlayerCommands::Owner::View);
    BindCommands();
}

void CQVVPlayerView::OnAdjust()
{
    m_pAdjustPanel->show();
    m_pAdjustPanel->raise();
    m_pAdjustPanel->activateWindow();
}

void CQVVPlayerView::OnMark(bool bRange)
{
    // What plays first stands still on the frame it shows: exactly, by its
    // number, where there are frame numbers; the marker is of that frame.
    CTransport& transport = Transport();
    const CShownFrame shown = transport.Shown();
    // Trace: while playing with frame 120 shown, GoToFrame(120) stops the video on that exact
    // frame. With no frame number, or when GoToFrame returns false, it pauses instead. A video
    // already paused or stopped is left as it is.
    if ((shown.bPlaying || shown.bReading) && (!shown.HasFrame() || !transport.GoToFrame(shown.nFrame)))
        transport.Pause();
    // The receiver of MarkWanted makes the marker; bRange says whether it is a range or a single
    // frame.
    emit MarkWanted(bRange);
}

void CQVVPlayerView::ShowMarkers(std::vector<CPositionSlider::Mark> arrMarkers)
{
    m_pStrip->Position().SetMarkers(std::move(arrMarkers));
}

QWidget& CQVVPlayerView::VideoArea() const
{
    return *m_wndVideo;
}

QWidget& CQVVPlayerView::IdlePanel() const
{
    return *m_wndIdle;
}

QWidget& CQVVPlayerView::Separator() const
{
    return *m_wndSeparator;
}

void CQVVPlayerView::ConnectPlayback()
{
    CPlayback& playback = *m_pPlayback;
    connect(&playback, &CPlayback::StateChanged, this, &CQVVPlayerView::OnPlaybackState);
    connect(&playback, &CPlayback::Failed, this, &CQVVPlayerView::OnPlaybackFailed);
    connect(&playback, &CPlayback::PlayStarted, this, &CQVVPlayerView::OnPlayStarted);
    connect(&playback, &CPlayback::SoundRead, this, &CQVVPlayerView::OnSoundRead);
    connect(&playback, &CPlayback::StillShown, this, &CQVVPlayerView::OnStillShown);
    // The time goes straight to the texts object, with no step in the view.
    connect(&playback, &CPlayback::TimeChanged, m_pTexts, &CPlaybackTexts::OnTimeChanged);
    connect(&playback, &CPlayback::PositionChanged, this, &CQVVPlayerView::OnPositionChanged);
    connect(&playback, &CPlayback::TimelineChecked, this, &CQVVPlayerView::OnTimelineChecked);
    connect(&playback, &CPlayback::ItemLoaded, this, &CQVVPlayerView::RefreshAudioLabels);
    connect(&playback, &CPlayback::LengthKnown, this,
            [this](float fFps, qint32 nLength) { m_pTexts->Say(StatusLineText(fFps, nLength)); });
    // Notices go to the state pane directly, without being counted as status lines.
    connect(&playback, &CPlayback::Notice, this, &CQVVPlayerView::StateTextChanged);
    connect(&playback, &CPlayback::RateChanged, this, [this](float fRate) {
        // Kept so that the rate menu and the Faster and Slower commands step from the rate the
        // playback reports.
        m_fRate = fRate;
        m_pStrip->ShowRate(fRate);
    });
    connect(&playback, &CPlayback::CaptionsChanged, this, [this](bool bOn) {
        m_bCaptions = bOn;
        m_pStrip->CaptionsBox().setChecked(bOn);
    });
    // A request to play with nothing loaded is passed on as PlayWanted.
    connect(&playback, &CPlayback::NothingToPlay, this, &CQVVPlayerView::PlayWanted);
    connect(&playback, &CPlayback::FrameShown, this, &CQVVPlayerView::FrameShown);
    connect(&playback, &CPlayback::SnapshotTaken, this, &CQVVPlayerView::SnapshotTaken);
    // What a snapshot of a changed view keeps: the kept choice, or the user's
    // answer asked here, in the window.
    connect(&playback, &CPlayback::SnapshotKeepAsked, this, [this] {
        // True only when the choice is Keep::AsShown.
        m_pPlayback->AnswerSnapshotKeep(CSnapshotKeep::Choice(this) == CSnapshotKeep::Keep::AsShown);
    });
}

// ---------------------------------------------------------------------------
// What the playback tells

void CQVVPlayerView::OnUpdate(const CPlayItem& item)
{
    m_pPlayback->Open(item);
}

void CQVVPlayerView::OnPlaybackState(CPlayback::State state)
{
    // Each playback state maps to a strip state. Idle restores Ready, clears marks and time and
    // shows the idle panel. Stopping zeroes the slider and clears, but leaves the video area.
    // Ended says Ready and hides the area without clearing the gap marks.
    switch (state) {
    case CPlayback::State::Playing:
        m_pStrip->ApplyState(State::Playing);
        break;
    case CPlayback::State::Paused:
        m_pStrip->ApplyState(State::Paused);
        emit StateTextChanged(QStringLiteral("Paused"));
        break;
    case CPlayback::State::Idle:
        m_pStrip->ApplyState(State::Idle);
        m_pTexts->SayReady();
        ShowStopped();
        ShowVideoArea(false);
        break;
    case CPlayback::State::Stopping:
        m_pStrip->Position().setValue(0);
        m_pStrip->ApplyState(State::Stopping);
        emit StateTextChanged(QStringLiteral("Stopping"));
        ShowStopped();
        break;
    case CPlayback::State::Ended:
        m_pStrip->Position().setValue(0);
        m_pStrip->ApplyState(State::Ended);
        m_pTexts->SayReady();
        ShowVideoArea(false);
        // OnFullScreen toggles, so it is called only while full screen is on, to leave it.
        if (m_bFullScreen)
            OnFullScreen();
        break;
    }
}

void CQVVPlayerView::ShowStopped()
{
    // Emitted for Idle and Stopping only; Ended and failures do not emit it.
    emit Stopped();
    // A stopped video shows no marks of its timeline, and no time.
    m_pStrip->Position().SetMarks({});
    m_pTexts->ClearTime();
}

void CQVVPlayerView::OnPlaybackFailed(CPlayback::Failure failure, const QString& strPath,
                                      const QString& strWhy)
{
    // A failure gives the idle look of a stop without emitting Stopped, leaves full screen, and
    // then says why.
    ClearPosition();
    m_pStrip->ApplyState(State::Idle);
    ShowVideoArea(false);
    if (m_bFullScreen)
        OnFullScreen();
    m_pTexts->SayFailed(failure, strPath, strWhy);
}

void CQVVPlayerView::OnPlayStarted(int nVolume)
{
    ShowVideoArea(true);
    // The slider takes the volume reported at start; OnSoundRead sets it again once a volume of 0
    // or more is known.
    m_pStrip->VolumeSlider().setValue(nVolume);
    m_pStrip->VolumeSlider().update();
    // "Playing" stands only until the first status line of this playback.
    m_pTexts->OnPlayStarted();
    // The player's keys reach the video from now on.
    setFocus(Qt::OtherFocusReason);
}

void CQVVPlayerView::OnSoundRead(AudioSource source, int nVolume)
{
    m_pStrip->ShowAudioSource(source);
    // The volume is known once the sound output runs.
    if (nVolume >= 0)
        m_pStrip->VolumeSlider().setValue(nVolume);
    m_pTexts->OnSoundRead();
}

void CQVVPlayerView::OnStillShown(qint64 nMediaMs, int nFrame, int nFrameCount)
{
    m_pTexts->OnStillShown(nMediaMs, nFrame, nFrameCount);
    // A negative frame updates only the texts, not the slider.
    if (nFrame < 0)
        return;
    const CFrameIndex* pIndex = m_pPlayback->Frames().Index();
    // The slider holds hundredths of the length: a still at 4,500 ms in a 9,000 ms index sets 50.
    // The update is skipped while the thumb is held or when the index has no length, which also
    // avoids dividing by zero.
    if (!m_pStrip->Position().isSliderDown() && pIndex != nullptr && pIndex->DurationMs() > 0)
        m_pStrip->Position().setValue(static_cast<int>(nMediaMs * 100 / pIndex->DurationMs()));
}

void CQVVPlayerView::OnPositionChanged(double fFraction)
{
    // A thumb the user holds stays where the user has it.
    if (m_pStrip->Position().isSliderDown())
        return;
    // A fraction of 0.427 becomes 42; the cast cuts off the rest.
    m_pStrip->Position().setValue(static_cast<int>(fFraction * 100));
    m_pStrip->Position().update();
}

void CQVVPlayerView::OnTimelineChecked(const QString& strSummary, const QStringList& arrFindings)
{
    // The gaps on the position slider's scale: the index's length, as the
    // slider follows it.
    const CTimelineCheck::Result* pResult = m_pPlayback->Frames().Timeline();
    const CFrameIndex* pIndex = m_pPlayback->Frames().Index();
    // Without a timeline or an index the marks are cleared, so no gaps from an earlier video stay
    // on the slider.
    m_pStrip->Position().SetMarks(pResult != nullptr && pIndex != nullptr
                                      ? CPositionSlider::GapMarks(*pResult, pIndex->DurationMs())
                                      : std::vector<CPositionSlider::Mark>{});
    emit TimelineChecked(strSummary, arrFindings);
}

void CQVVPlayerView::ClearPosition()
{
    // Like ShowStopped, but it emits nothing and also puts the thumb at 0.
    m_pStrip->Position().setValue(0);
    m_pStrip->Position().SetMarks({});
    m_pTexts->ClearTime();
}

const QString& CQVVPlayerView::TimeText() const
{
    return m_pTexts->TimeText();
}

// ---------------------------------------------------------------------------
// Commands

CTransport& CQVVPlayerView::Transport() const
{
    // Both grid pointers must be set; a grid area without a transport leaves the view's own
    // playback in charge.
    if (m_pGridArea != nullptr && m_pGridTransport != nullptr)
        return *m_pGridTransport;
    return *m_pPlayback;
}

void CQVVPlayerView::OnStop()
{
    Transport().Stop();
}

void CQVVPlayerView::OnPause()
{
    Transport().Pause();
}

void CQVVPlayerView::OnSnapshot()
{
    Transport().Snapshot();
}

void CQVVPlayerView::OnGoToFrame()
{
    // The dialog is built from Frames().Index(), which is read only after FramesNumbered returns
    // true.
    if (!m_pPlayback->FramesNumbered())
        return;
    CGoToFrameDlg dialog(*m_pPlayback->Frames().Index(), m_readClockTime, m_pPlayback->CurrentFrame(), this);
    if (dialog.exec() == QDialog::Accepted)
        Transport().GoToFrame(dialog.ChosenFrame());
}

void CQVVPlayerView::OnCaptions()
{
    // The box shows what the engine does.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The box is set back to what SetCaptions returns, so a request the engine does not carry out
    // leaves the box showing its real state.
    m_bCaptions = m_pPlayback->SetCaptions(m_pStrip->CaptionsBox().isChecked());
    QApplication::restoreOverrideCursor();
    m_pStrip->CaptionsBox().setChecked(m_bCaptions);
    m_pStrip->MuteBox().setChecked(m_bSoundOn);
}

void CQVVPlayerView::OnMute()
{
    m_bSoundOn = m_pStrip->MuteBox().isChecked();
    // Goes through Transport, so while a grid is shown the sound setting goes to the grid's
    // transport.
    Transport().SetSoundOn(m_bSoundOn);
}

void CQVVPlayerView::OnPlayRate()
{
    OnRate(m_pStrip->ChooseRate(m_fRate));
}

void CQVVPlayerView::OnRate(float fRate)
{
    m_fRate = fRate;
    m_pStrip->ShowRate(m_fRate);
    // Used by the rate menu and by the Faster and Slower commands, which step from m_fRate.
    Transport().SetRate(m_fRate);
}

void CQVVPlayerView::OnFullScreen()
{
    // m_bFullScreen still holds the old state here. Entering full screen disables the left-pane
    // button and asks for full screen; leaving enables the button and asks to leave. Either way
    // the controls start hidden, and layout runs with the new state.
    m_pStrip->LeftPaneButton().setEnabled(m_bFullScreen);
    emit FullScreenWanted(!m_bFullScreen);
    m_bControlsShown = false;
    m_bFullScreen = !m_bFullScreen;
    LayOutControls();
    setFocus(Qt::OtherFocusReason);
}

void CQVVPlayerView::OnToggleLeftPane()
{
    emit NavigationToggleWanted();
}

void CQVVPlayerView::OnViewAuditLog(const CAuditLog* pLog, const std::function<void(CAuditLogDlg&)>& prepare)
{
    ShowAuditLogPaused(*this, pLog, prepare);
}

void CQVVPlayerView::OnToggleControls()
{
    // Only full screen hides the controls; elsewhere the pointer entering the separator is
    // ignored.
    if (!m_bFullScreen)
        return;
    m_bControlsShown = !m_bControlsShown;
    LayOutControls();
}

// ---------------------------------------------------------------------------
// Controls and texts

void CQVVPlayerView::RefreshAudioLabels()
{
    // The names of the video loaded (the defaults before any). Each label
    // holds the name alone, as plain text: no words of the program share its
    // line to be isolated from.
    const CPlayItem& item = m_pPlayback->Item();
    // Reads the labels of the loaded item, so the call also refreshes them after each ItemLoaded.
    m_pStrip->SetMicrophones(QString::fromStdString(item.labels.left),
                             QString::fromStdString(item.labels.right));
    // A longer name may need a wider label.
    LayOutControls();
}

void CQVVPlayerView::ShowVideoArea(bool bShow)
{
    // While a grid area is set, both the video and the idle panel stay hidden, so only the grid
    // shows.
    m_wndVideo->setVisible(bShow && m_pGridArea == nullptr);
    m_wndIdle->setVisible(!bShow && m_pGridArea == nullptr);
}

void CQVVPlayerView::SetGridArea(QWidget* pArea, CTransport* pTransport)
{
    // Setting the same area again does nothing, so the playback is not closed again.
    if (pArea == m_pGridArea)
        return;
    // The earlier grid area is hidden, not deleted.
    if (m_pGridArea != nullptr)
        m_pGridArea->hide();
    m_pGridArea = pArea;
    // A null area clears the transport too, so Transport() returns to the view's own playback.
    m_pGridTransport = pArea != nullptr ? pTransport : nullptr;
    // The view's own video stops.
    m_pPlayback->Close();
    ClearPosition();
    if (pArea != nullptr) {
        // Reparented into the view, so LayOutControls places it over the same rectangle as the
        // video.
        pArea->setParent(this);
        m_pStrip->CaptionsBox().setChecked(false);
        // Both the box and the member show captions as off while the grid is shown.
        m_bCaptions = false;
        ShowGridPlaying(true);
        LayOutControls();
        pArea->show();
        pArea->raise();
        pArea->setFocus(Qt::OtherFocusReason);
    } else {
        m_pStrip->ApplyState(State::Idle);
        // Written as a counted status line through Say.
        m_pTexts->Say(QStringLiteral("Ready"));
        setFocus(Qt::OtherFocusReason);
    }
    // Hides the video label either way, and the idle panel too while a grid is set.
    ShowVideoArea(false);
}

bool CQVVPlayerView::EndGrid()
{
    // False tells the caller that no grid was showing.
    if (m_pGridArea == nullptr)
        return false;
    SetGridArea(nullptr);
    return true;
}

void CQVVPlayerView::ShowGridPlaying(bool bPlaying)
{
    if (m_pGridArea == nullptr)
        return;
    m_pStrip->ShowGrid(bPlaying);
}

void CQVVPlayerView::ShowGridPosition(double fFraction)
{
    if (m_pGridArea == nullptr || m_pStrip->Position().isSliderDown())
        return;
    // Clamped, so a fraction outside 0 to 1 keeps the thumb at an end: 1.2 gives 100.
    m_pStrip->Position().setValue(static_cast<int>(std::clamp(fFraction, 0.0, 1.0) * 100));
}

void CQVVPlayerView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayOutControls();
}

void CQVVPlayerView::LayOutControls()
{
    // Nothing is laid out until CreateControls has made the strip.
    if (m_pStrip == nullptr)
        return;
    const int W = width();
    const int H = height();
    m_pStrip->LayOut(W, H, m_bFullScreen, m_bControlsShown);
    // The video fills what the strip leaves; in full screen without the
    // controls, all but the bar at the bottom of the screen.
    const int nAreaHeight = H - (m_bFullScreen && !m_bControlsShown ? kFullScreenBar : kStripHeight);
    // Every area gets the same rectangle; which one is seen depends on their visibility.
    for (QWidget* pArea : {m_pGridArea, static_cast<QWidget*>(m_wndVideo), static_cast<QWidget*>(m_wndIdle),
                           static_cast<QWidget*>(m_wndFrame)})
        if (pArea != nullptr)
            pArea->setGeometry(0, 0, W, nAreaHeight);
    // The separator sits just below the areas.
    m_wndSeparator->setGeometry(0, nAreaHeight, W, kFullScreenBar);
    m_wndSeparator->show();
    update();
}

void CQVVPlayerView::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Black behind the areas, and the strip's band at the bottom filled with m_brWhite.
    painter.fillRect(0, height() - kStripHeight, width(), kStripHeight, m_brWhite);
}

void CQVVPlayerView::BindCommands()
{
    CPlayerCommands& commands = *m_pCommands;
    using Command = CPlayerCommands::Command;
    // Raw pointers are captured; the bindings are held in m_pCommands, which the view owns.
    CQVVPlayerView* pView = this;
    CTransportStrip* pStrip = &Strip();
    // Binds a command to clicking a button, enabled exactly when the button is, so keys follow the
    // strip's state.
    const auto click = [&commands](Command command, QAbstractButton& button) {
        QAbstractButton* pButton = &button;
        commands.Bind(
            command, [pButton] { pButton->click(); }, [pButton] { return pButton->isEnabled(); });
    };
    // No enabled test: it clicks Pause if that is enabled, else Play if that is enabled, and
    // otherwise does nothing.
    commands.Bind(Command::PlayPause, [pStrip] {
        if (pStrip->PauseButton().isEnabled())
            pStrip->PauseButton().click();
        else if (pStrip->PlayButton().isEnabled())
            pStrip->PlayButton().click();
    });
    click(Command::StepForward, pStrip->StepButton());
    click(Command::Reverse, pStrip->ReverseButton());
    click(Command::Snapshot, pStrip->SnapshotButton());
    click(Command::Mark, pStrip->MarkButton());
    click(Command::Sound, pStrip->MuteBox());
    click(Command::Captions, pStrip->CaptionsBox());
    click(Command::FullScreen, pStrip->FullScreenButton());
    const auto stepping = [pStrip] { return pStrip->StepButton().isEnabled(); };
    // Step back and go-to-frame are enabled together with the step-forward button.
    commands.Bind(
        Command::StepBack, [pView] { pView->Transport().StepBack(); }, stepping);
    commands.Bind(
        Command::GoToFrame, [pView] { pView->OnGoToFrame(); }, stepping);
    // Enabled only in full screen; clicking the full-screen button toggles it off.
    commands.Bind(
        Command::LeaveFullScreen, [pStrip] { pStrip->FullScreenButton().click(); },
        [pView] { return pView->IsFullScreen(); });
    const auto rated = [pStrip] { return pStrip->RateButton().isEnabled(); };
    commands.Bind(
        Command::Faster, [pView] { pView->OnRate(CTransportStrip::StepRate(pView->Rate(), 1)); }, rated);
    commands.Bind(
        Command::Slower, [pView] { pView->OnRate(CTransportStrip::StepRate(pView->Rate(), -1)); }, rated);
    // Markers: a range where a marker can be made, going to one wherever.
    commands.Bind(
        Command::MarkRange, [pView] { pView->OnMark(true); },
        [pStrip] { return pStrip->MarkButton().isEnabled(); });
    // Marker steps, like Adjust below, are bound with no enabled test.
    commands.Bind(Command::NextMarker, [pView] { emit pView->MarkerStepWanted(1); });
    commands.Bind(Command::PreviousMarker, [pView] { emit pView->MarkerStepWanted(-1); });
    // What the controls drive is the view's own video unless the cameras
    // side by side stand in its place.
    const auto single = [pView] { return &pView->Transport() == &pView->Playback(); };
    CPictureViewControl* pPicture = &Playback().ViewControl();
    commands.Bind(
        Command::ZoomIn, [pPicture] { pPicture->ZoomIn(); }, single);
    commands.Bind(
        Command::ZoomOut, [pPicture] { pPicture->ZoomOut(); }, single);
    commands.Bind(
        Command::Fit, [pPicture] { pPicture->Fit(); }, single);
    commands.Bind(
        Command::SourcePixels, [pPicture] { pPicture->ShowSourcePixels(); }, single);
    commands.Bind(Command::Adjust, [pView] { pView->OnAdjust(); });
}
