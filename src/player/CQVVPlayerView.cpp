#include "player/CQVVPlayerView.h"

#include "auditdlg/CAuditLogDlg.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "player/CAddPanel.h"
#include "player/CElidedLabel.h"
#include "player/CFrameLabel.h"
#include "player/CPictureButton.h"
#include "player/CPositionSlider.h"
#include "player/CSeparatorEx.h"
#include "player/CTransport.h"
#include "player/CVideoLabel.h"
#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// Height of the white control strip below the video, and of the bar that
// stays at the bottom of the screen in full screen.
constexpr int kStripHeight = 120;
constexpr int kFullScreenBar = 9;
// The widest a microphone label grows; a longer name is elided.
constexpr int kMicLabelMaxWidth = 120;

const QString kBlankTime(17, QLatin1Char(' '));

// The rate menu: command, text, rate.
struct RateItem {
    int nCommand;
    const char* strText;
    float fRate;
};
constexpr std::array<RateItem, 5> kRates{{{ID_RATE_025, "0.25X", 0.25f},
                                          {ID_RATE_05, "0.5X", 0.5f},
                                          {ID_RATE_1, "1X", 1.0f},
                                          {ID_RATE_2, "2X", 2.0f},
                                          {ID_RATE_4, "4X", 4.0f}}};

using Control = CQVVPlayerView::Control;
using ViewState = CQVVPlayerView::ViewState;
using Enable = CQVVPlayerView::Enable;
constexpr Enable On = Enable::On;
constexpr Enable Off = Enable::Off;
constexpr Enable Keep = Enable::Keep;
constexpr std::size_t kControls = static_cast<std::size_t>(Control::Count);

// What each state does to each control, in the order of Control: Play,
// Pause, Stop, Step, Rev, Snapshot, CC, Mute, Rate.
struct EnableRow {
    ViewState state;
    std::array<Enable, kControls> arrControls;
};
constexpr std::array<EnableRow, 5> kEnableTable{{
    {ViewState::Idle, {On, Off, Off, Off, Off, Off, Off, Off, Off}},
    {ViewState::Playing, {Off, On, On, On, On, On, On, On, On}},
    {ViewState::Paused, {On, Off, On, On, Off, Keep, Off, Off, Off}},
    {ViewState::Stopping, {Keep, Off, Off, Keep, Off, Off, Off, Off, Off}},
    {ViewState::Ended, {On, Off, Off, Keep, Keep, Keep, Keep, Keep, Keep}},
}};

QSlider* MakeTrackbar(QSlider* pSlider, int nMin, int nMax, int nTicks, int nPage, int nWidth)
{
    pSlider->setRange(nMin, nMax);
    pSlider->setTickInterval(nTicks);
    pSlider->setTickPosition(QSlider::TicksBelow);
    if (nPage > 0)
        pSlider->setPageStep(nPage);
    pSlider->setSingleStep(1);
    pSlider->setFocusPolicy(Qt::NoFocus);
    pSlider->resize(nWidth, 30);
    return pSlider;
}

QSlider* MakeTrackbar(QWidget* pParent, int nMin, int nMax, int nTicks, int nPage, int nWidth)
{
    return MakeTrackbar(new QSlider(Qt::Horizontal, pParent), nMin, nMax, nTicks, nPage, nWidth);
}

} // namespace

CQVVPlayerView::Enable CQVVPlayerView::ControlsEnabledIn(ViewState state, Control control)
{
    for (const EnableRow& row : kEnableTable)
        if (row.state == state)
            return row.arrControls[static_cast<std::size_t>(control)];
    return Keep;
}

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
    m_pPlayback = std::make_unique<CPlayback>(*m_wndVideo, *m_wndFrame, std::move(options));
    m_sliderVolume->setValue(std::max(0, m_pPlayback->Volume()));
    ConnectPlayback();
    // Play stays enabled; everything that needs a playing video is not.
    EnableControls(ViewState::Idle);
    m_wndVideo->hide();
    m_wndIdle->hide();
    m_chkCaptions->setChecked(m_bCaptions);
    m_chkMute->setChecked(m_bSoundOn);
    RefreshAudioLabels();
    CreateShortcuts();
    LayOutControls();
}

CQVVPlayerView::~CQVVPlayerView()
{
    // The playback goes before the controls: its frame threads end before
    // the label they show in, and the engine is released while its output
    // window still exists.
    m_pPlayback.reset();
}

// ---------------------------------------------------------------------------
// Set-up

void CQVVPlayerView::CreateControls()
{
    const auto keep = [this](int nId, QWidget* pControl) {
        pControl->setObjectName(QStringLiteral("ctl%1").arg(nId));
        pControl->setProperty("controlId", nId);
        m_arrControls[nId] = pControl;
    };
    const auto button = [&](int nId, int nNormal, int nHover, const QString& strTip) {
        auto* pButton = new CPictureButton(nNormal, nHover, this);
        pButton->setToolTip(strTip);
        pButton->resize(pButton->sizeHint());
        keep(nId, pButton);
        return pButton;
    };

    // The video area and the idle panel fill the space above the strip.
    m_wndVideo = new CVideoLabel(this);
    keep(IDC_VIDEO_AREA, m_wndVideo);
    m_wndIdle = new CAddPanel(this);
    keep(IDC_IDLE_PANEL, m_wndIdle);
    // An exact paused frame covers the engine's picture.
    m_wndFrame = new CFrameLabel(this);
    m_wndFrame->hide();
    m_wndSeparator = new CSeparatorEx(this);
    m_wndSeparator->SetNotify(true);
    m_wndSeparator->resize(100, kFullScreenBar);
    keep(IDC_SEPARATOR, m_wndSeparator);

    m_chkCaptions =
        button(IDC_CAPTIONS, IDB_CAPTIONS_OFF, IDB_CAPTIONS_OFF, QStringLiteral("Toggle Captions (C)"));
    m_chkCaptions->setCheckable(true);
    m_chkCaptions->SetTickedPictures(IDB_CAPTIONS_ON, IDB_CAPTIONS_ON);
    m_btnPlay = button(IDC_PLAY, IDB_PLAY, IDB_PLAY_HOVER, QStringLiteral("Play (Space)"));
    m_btnPlay->SetLabel(QStringLiteral("Play"), CPictureButton::TextLeft);
    m_btnPlay->resize(m_btnPlay->sizeHint());
    m_btnReverse = button(IDC_REVERSE, IDB_REVERSE, IDB_REVERSE_HOVER, QStringLiteral("Reverse Play (Left)"));
    m_btnReverse->SetLabel(QStringLiteral("Rev"), CPictureButton::TextRight);
    m_btnReverse->resize(m_btnReverse->sizeHint());
    m_btnStop = button(IDC_STOP, IDB_STOP, IDB_STOP_HOVER, QStringLiteral("Stop"));
    m_btnPause = button(IDC_PAUSE, IDB_PAUSE, IDB_PAUSE_HOVER, QStringLiteral("Pause (Space)"));
    m_btnStep = button(IDC_STEP, IDB_STEP, IDB_STEP_HOVER,
                       QStringLiteral("Advance by Frame (Right or .; back: Shift+Left or ,)"));
    m_btnSnapshot =
        button(IDC_SNAPSHOT, IDB_SNAPSHOT, IDB_SNAPSHOT_HOVER, QStringLiteral("Take Snapshot (S)"));
    m_btnFullScreen = button(IDC_FULL_SCREEN, IDB_FULL_SCREEN, IDB_FULL_SCREEN,
                             QStringLiteral("Toggle Full Screen (F11, F)"));
    m_btnLeftPane = button(IDC_TOGGLE_LEFT_PANE, IDB_TOGGLE_LEFT_PANE, IDB_TOGGLE_LEFT_PANE,
                           QStringLiteral("Toggle Left Pane"));

    // The rate button drops down the "-- RATE --" menu.
    m_menuRate = new QMenu(QStringLiteral("-- RATE --"), this);
    for (const RateItem& item : kRates) {
        QAction* pAction = m_menuRate->addAction(QString::fromLatin1(item.strText));
        pAction->setData(item.nCommand);
        pAction->setCheckable(true);
    }
    m_btnRate = new QPushButton(this);
    m_btnRate->setFocusPolicy(Qt::NoFocus);
    m_btnRate->setToolTip(QStringLiteral("Play Rate (Ctrl+Up, Ctrl+Down)"));
    m_btnRate->setText(QStringLiteral("Play Rate : 0.25X")); // the widest text sizes it
    m_btnRate->resize(m_btnRate->sizeHint().width() + 16, 28);
    keep(IDC_PLAY_RATE, m_btnRate);
    SetRateText();

    m_chkMute = button(IDC_MUTE, IDB_SOUND_OFF, IDB_SOUND_OFF_HOVER, QStringLiteral("Mute (M)"));
    m_chkMute->setCheckable(true);
    m_chkMute->SetTickedPictures(IDB_SOUND_ON, IDB_SOUND_ON_HOVER);
    m_btnBalance = button(IDC_BALANCE, IDB_BALANCE, IDB_BALANCE_HOVER, QString());
    m_btnBalance->hide();

    m_sliderPosition = MakeTrackbar(new CPositionSlider(this), 0, 100, 10, 5, 200);
    m_sliderPosition->setToolTip(QStringLiteral("Video Position"));
    keep(IDC_POSITION, m_sliderPosition);
    m_sliderVolume = MakeTrackbar(this, 0, 100, 25, 5, 110);
    m_sliderVolume->setToolTip(QStringLiteral("Volume"));
    keep(IDC_VOLUME, m_sliderVolume);
    m_sliderBalance = MakeTrackbar(this, -100, 100, 25, 5, 110);
    m_sliderBalance->hide();
    keep(IDC_BALANCE_SLIDER, m_sliderBalance);
    m_sliderAudio = MakeTrackbar(this, 1, 3, 1, 0, 60);
    m_sliderAudio->setValue(2);
    m_sliderAudio->setToolTip(QStringLiteral("Audio Source"));
    keep(IDC_AUDIO_SOURCE, m_sliderAudio);

    m_labelFont = QFont(QStringLiteral("Arial"));
    m_labelFont.setPointSize(8);
    m_lblLeft = new CElidedLabel(this);
    m_lblRight = new CElidedLabel(this);
    for (CElidedLabel* pLabel : {m_lblLeft, m_lblRight}) {
        pLabel->setFont(m_labelFont);
        pLabel->resize(52, 20);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    keep(IDC_AUDIO_LEFT, m_lblLeft);
    keep(IDC_AUDIO_RIGHT, m_lblRight);

    // Every child paints on white.
    for (QWidget* pControl : {static_cast<QWidget*>(m_btnRate), static_cast<QWidget*>(m_lblLeft),
                              static_cast<QWidget*>(m_lblRight), static_cast<QWidget*>(m_sliderPosition),
                              static_cast<QWidget*>(m_sliderVolume), static_cast<QWidget*>(m_sliderAudio)}) {
        QPalette palette = pControl->palette();
        palette.setBrush(QPalette::Window, m_brWhite);
        pControl->setPalette(palette);
    }

    connect(m_btnPlay, &QAbstractButton::clicked, this, &CQVVPlayerView::OnPlay);
    connect(m_btnStop, &QAbstractButton::clicked, this, &CQVVPlayerView::OnStop);
    connect(m_btnPause, &QAbstractButton::clicked, this, &CQVVPlayerView::OnPause);
    connect(m_btnStep, &QAbstractButton::clicked, this, &CQVVPlayerView::OnStep);
    connect(m_btnReverse, &QAbstractButton::clicked, this, &CQVVPlayerView::OnReverse);
    connect(m_chkCaptions, &QAbstractButton::clicked, this, &CQVVPlayerView::OnCaptions);
    connect(m_chkMute, &QAbstractButton::clicked, this, &CQVVPlayerView::OnMute);
    connect(m_btnRate, &QAbstractButton::clicked, this, &CQVVPlayerView::OnPlayRate);
    connect(m_btnSnapshot, &QAbstractButton::clicked, this, &CQVVPlayerView::OnSnapshot);
    connect(m_btnFullScreen, &QAbstractButton::clicked, this, &CQVVPlayerView::OnFullScreen);
    connect(m_btnLeftPane, &QAbstractButton::clicked, this, &CQVVPlayerView::OnToggleLeftPane);
    // Every scroll action of a trackbar (a drag step, a page, a key) and the
    // end of a drag, but not the view's own moves of the thumb.
    for (QSlider* pSlider : {m_sliderPosition, m_sliderVolume, m_sliderBalance, m_sliderAudio}) {
        connect(pSlider, &QAbstractSlider::actionTriggered, this,
                [this, pSlider](int) { OnHScroll(pSlider); });
        connect(pSlider, &QAbstractSlider::sliderReleased, this, [this, pSlider] { OnHScroll(pSlider); });
    }
}

void CQVVPlayerView::CreateShortcuts()
{
    // The keys work while the view or one of its controls has the focus, and
    // each only while its control is enabled, as a click would.
    const auto key = [this](const QKeySequence& sequence, auto handler) {
        auto* pShortcut = new QShortcut(sequence, this);
        pShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(pShortcut, &QShortcut::activated, this, handler);
    };
    key(QKeySequence(Qt::Key_Space), [this] {
        if (m_btnPause->isEnabled())
            m_btnPause->click();
        else if (m_btnPlay->isEnabled())
            m_btnPlay->click();
    });
    key(QKeySequence(Qt::Key_Right), [this] { m_btnStep->click(); });
    key(QKeySequence(Qt::Key_Period), [this] { m_btnStep->click(); });
    // Back by one frame works where the step does, while paused.
    const auto back = [this] {
        if (m_btnStep->isEnabled())
            OnStepBack();
    };
    key(QKeySequence(Qt::Key_Comma), back);
    key(QKeySequence(Qt::SHIFT | Qt::Key_Left), back);
    key(QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
        if (m_btnStep->isEnabled())
            OnGoToFrame();
    });
    key(QKeySequence(Qt::Key_Left), [this] { m_btnReverse->click(); });
    key(QKeySequence(Qt::Key_S), [this] { m_btnSnapshot->click(); });
    key(QKeySequence(Qt::Key_M), [this] { m_chkMute->click(); });
    key(QKeySequence(Qt::Key_C), [this] { m_chkCaptions->click(); });
    key(QKeySequence(Qt::Key_F), [this] { m_btnFullScreen->click(); });
    key(QKeySequence(Qt::Key_Escape), [this] {
        if (m_bFullScreen)
            m_btnFullScreen->click();
    });
    const auto step = [this](int nDirection) {
        if (!m_btnRate->isEnabled())
            return;
        int nIndex = 2;
        for (int i = 0; i < static_cast<int>(kRates.size()); ++i)
            if (kRates[i].fRate == m_fRate)
                nIndex = i;
        nIndex = std::clamp(nIndex + nDirection, 0, static_cast<int>(kRates.size()) - 1);
        OnRateCommand(kRates[nIndex].nCommand);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Up), [step] { step(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Down), [step] { step(-1); });
}

QWidget* CQVVPlayerView::GetDlgItem(int nId) const
{
    const auto it = m_arrControls.find(nId);
    return it != m_arrControls.end() ? it->second : nullptr;
}

void CQVVPlayerView::ConnectPlayback()
{
    CPlayback& playback = *m_pPlayback;
    connect(&playback, &CPlayback::StateChanged, this, &CQVVPlayerView::OnPlaybackState);
    connect(&playback, &CPlayback::Failed, this, &CQVVPlayerView::OnPlaybackFailed);
    connect(&playback, &CPlayback::PlayStarted, this, &CQVVPlayerView::OnPlayStarted);
    connect(&playback, &CPlayback::SoundRead, this, &CQVVPlayerView::OnSoundRead);
    connect(&playback, &CPlayback::StillShown, this, &CQVVPlayerView::OnStillShown);
    connect(&playback, &CPlayback::TimeChanged, this, &CQVVPlayerView::OnTimeChanged);
    connect(&playback, &CPlayback::PositionChanged, this, &CQVVPlayerView::OnPositionChanged);
    connect(&playback, &CPlayback::TimelineChecked, this, &CQVVPlayerView::OnTimelineChecked);
    connect(&playback, &CPlayback::ItemLoaded, this, &CQVVPlayerView::OnItemLoaded);
    connect(&playback, &CPlayback::LengthKnown, this, [this](float fFps, qint32 nLength) {
        ++m_nStatusWrites;
        SetStateText(FormatStatusLine(fFps, nLength));
    });
    connect(&playback, &CPlayback::Notice, this, &CQVVPlayerView::SetStateText);
    connect(&playback, &CPlayback::RateChanged, this, [this](float fRate) {
        m_fRate = fRate;
        SetRateText();
    });
    connect(&playback, &CPlayback::CaptionsChanged, this, [this](bool bOn) {
        m_bCaptions = bOn;
        m_chkCaptions->setChecked(bOn);
    });
    connect(&playback, &CPlayback::NothingToPlay, this, &CQVVPlayerView::PlayWanted);
    connect(&playback, &CPlayback::FrameShown, this, &CQVVPlayerView::FrameShown);
    connect(&playback, &CPlayback::SnapshotTaken, this, &CQVVPlayerView::SnapshotTaken);
}

// ---------------------------------------------------------------------------
// What the playback tells

void CQVVPlayerView::OnUpdate(const CPlayItem& item)
{
    m_pPlayback->Open(item);
}

void CQVVPlayerView::OnItemLoaded(const CPlayItem& /*item*/)
{
    RefreshAudioLabels();
}

void CQVVPlayerView::OnPlaybackState(CPlayback::State state)
{
    switch (state) {
    case CPlayback::State::Playing:
        EnableControls(ViewState::Playing);
        break;
    case CPlayback::State::Paused:
        EnableControls(ViewState::Paused);
        SetStateText(QStringLiteral("Paused"));
        break;
    case CPlayback::State::Idle:
        EnableControls(ViewState::Idle);
        ++m_nStatusWrites;
        SetStateText(ReadyText());
        emit Stopped();
        // A stopped video shows no marks of its timeline.
        static_cast<CPositionSlider*>(m_sliderPosition)->SetMarks({});
        SetTimeText(kBlankTime);
        ShowVideoArea(false);
        break;
    case CPlayback::State::Stopping:
        m_sliderPosition->setValue(0);
        EnableControls(ViewState::Stopping);
        SetStateText(QStringLiteral("Stopping"));
        emit Stopped();
        // A stopped video shows no marks of its timeline.
        static_cast<CPositionSlider*>(m_sliderPosition)->SetMarks({});
        SetTimeText(kBlankTime);
        break;
    case CPlayback::State::Ended:
        m_sliderPosition->setValue(0);
        EnableControls(ViewState::Ended);
        ++m_nStatusWrites;
        SetStateText(ReadyText());
        ShowVideoArea(false);
        if (m_bFullScreen)
            OnFullScreen();
        break;
    }
}

void CQVVPlayerView::OnPlaybackFailed(CPlayback::Failure failure, const QString& strPath,
                                      const QString& strWhy)
{
    ClearPosition();
    EnableControls(ViewState::Idle);
    ShowVideoArea(false);
    if (m_bFullScreen)
        OnFullScreen();
    ++m_nStatusWrites;
    SetStateText(failure == CPlayback::Failure::Playlist ? QStringLiteral("Ready - unable to play ") + strWhy
                 : failure == CPlayback::Failure::IndexRefused ? UnplayableText(strPath, strWhy)
                                                               : UnplayableText(strPath));
}

void CQVVPlayerView::OnPlayStarted(int nVolume)
{
    ShowVideoArea(true);
    m_sliderVolume->setValue(nVolume);
    m_sliderVolume->update();
    // "Playing" stands only until the first status line of this playback.
    m_nStatusWritesAtPlay = m_nStatusWrites;
    // The player's keys reach the video from now on.
    setFocus(Qt::OtherFocusReason);
}

void CQVVPlayerView::OnSoundRead(AudioSource source, int nVolume)
{
    m_sliderAudio->setValue(source == AudioSource::Left ? 1 : source == AudioSource::Right ? 3 : 2);
    m_sliderAudio->update();
    // The volume is known once the sound output runs.
    if (nVolume >= 0)
        m_sliderVolume->setValue(nVolume);
    if (m_nStatusWritesAtPlay == m_nStatusWrites)
        SetStateText(QStringLiteral("Playing"));
}

void CQVVPlayerView::OnStillShown(qint64 nMediaMs, int nFrame, int nFrameCount)
{
    SetTimeText(FormatFrameTimeText(nMediaMs, nFrame, nFrameCount));
    if (nFrame < 0)
        return;
    m_bTimeShown = true;
    const CFrameIndex* pIndex = m_pPlayback->Frames().Index();
    if (!m_sliderPosition->isSliderDown() && pIndex != nullptr && pIndex->DurationMs() > 0)
        m_sliderPosition->setValue(static_cast<int>(nMediaMs * 100 / pIndex->DurationMs()));
}

void CQVVPlayerView::OnTimeChanged(qint32 nTime, qint32 nDuration)
{
    const QString strTime = FormatTimeText(nTime, nDuration);
    if (!strTime.isEmpty()) {
        SetTimeText(strTime);
        m_bTimeShown = true;
    } else if (!m_bTimeShown) {
        SetTimeText(QString());
    }
}

void CQVVPlayerView::OnPositionChanged(double fFraction)
{
    // A thumb the user holds stays where the user has it.
    if (m_sliderPosition->isSliderDown())
        return;
    m_sliderPosition->setValue(static_cast<int>(fFraction * 100));
    m_sliderPosition->update();
}

void CQVVPlayerView::OnTimelineChecked(const QString& strSummary, const QStringList& arrFindings)
{
    // The gaps on the position slider's scale: the index's length, as the
    // slider follows it.
    const CTimelineCheck::Result* pResult = m_pPlayback->Frames().Timeline();
    const CFrameIndex* pIndex = m_pPlayback->Frames().Index();
    std::vector<CPositionSlider::Mark> arrMarks;
    if (pResult != nullptr && pIndex != nullptr && pIndex->DurationMs() > 0) {
        const double fLengthUs = static_cast<double>(pIndex->DurationMs()) * 1000.0;
        for (const CTimelineCheck::Finding& finding : pResult->arrFindings)
            if (finding.kind == CTimelineCheck::Kind::Gap)
                arrMarks.push_back({static_cast<double>(finding.nMediaUs) / fLengthUs,
                                    static_cast<double>(finding.nMediaUs + finding.nLengthUs) / fLengthUs,
                                    QString::fromStdString(finding.Text())});
    }
    static_cast<CPositionSlider*>(m_sliderPosition)->SetMarks(std::move(arrMarks));
    emit TimelineChecked(strSummary, arrFindings);
}

void CQVVPlayerView::ClearPosition()
{
    m_sliderPosition->setValue(0);
    static_cast<CPositionSlider*>(m_sliderPosition)->SetMarks({});
    SetTimeText(kBlankTime);
}

QString CQVVPlayerView::UnplayableText(const QString& strPath, const QString& strWhy)
{
    const QString strText =
        QStringLiteral("Ready - unable to play %1")
            .arg(IsolatedText(std::filesystem::path(strPath.toStdString()).filename().string()));
    return strWhy.isEmpty() ? strText : strText + QStringLiteral(": ") + strWhy;
}

QString CQVVPlayerView::ReadyText() const
{
    if (m_pPlayback->NeverPlayed())
        return UnplayableText(QString::fromStdString(m_pPlayback->Item().strPath));
    // The entries of a playlist that were not played are said at its end.
    const QString strWhy = m_pPlayback->PlaylistWhy();
    return strWhy.isEmpty() ? QStringLiteral("Ready") : QStringLiteral("Ready - ") + strWhy;
}

// ---------------------------------------------------------------------------
// Commands

CTransport& CQVVPlayerView::Transport() const
{
    if (m_pGridArea != nullptr && m_pGridTransport != nullptr)
        return *m_pGridTransport;
    return *m_pPlayback;
}

void CQVVPlayerView::OnPlay()
{
    Transport().Play();
}

void CQVVPlayerView::OnStop()
{
    Transport().Stop();
}

void CQVVPlayerView::OnPause()
{
    Transport().Pause();
}

void CQVVPlayerView::OnStep()
{
    Transport().StepForward();
}

void CQVVPlayerView::OnStepBack()
{
    Transport().StepBack();
}

void CQVVPlayerView::OnReverse()
{
    Transport().Reverse();
}

void CQVVPlayerView::OnSnapshot()
{
    Transport().Snapshot();
}

void CQVVPlayerView::OnGoToFrame()
{
    if (!m_pPlayback->FramesNumbered())
        return;
    CGoToFrameDlg dialog(*m_pPlayback->Frames().Index(), m_readClockTime, m_pPlayback->CurrentFrame(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_pPlayback->GoToFrame(dialog.ChosenFrame());
}

void CQVVPlayerView::OnCaptions()
{
    // The box shows what the engine does.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bCaptions = m_pPlayback->SetCaptions(m_chkCaptions->isChecked());
    QApplication::restoreOverrideCursor();
    m_chkCaptions->setChecked(m_bCaptions);
    m_chkMute->setChecked(m_bSoundOn);
}

void CQVVPlayerView::OnMute()
{
    m_bSoundOn = m_chkMute->isChecked();
    Transport().SetSoundOn(m_bSoundOn);
}

void CQVVPlayerView::OnPlayRate()
{
    for (QAction* pAction : m_menuRate->actions()) {
        const int nCommand = pAction->data().toInt();
        bool bChecked = false;
        for (const RateItem& item : kRates)
            bChecked = bChecked || (item.nCommand == nCommand && item.fRate == m_fRate);
        pAction->setChecked(bChecked);
    }
    QAction* pChosen = m_menuRate->exec(m_btnRate->mapToGlobal(QPoint(0, m_btnRate->height())));
    OnRateCommand(pChosen != nullptr ? pChosen->data().toInt() : 0);
}

void CQVVPlayerView::OnRateCommand(int nCommand)
{
    m_fRate = 1.0f;
    for (const RateItem& item : kRates)
        if (item.nCommand == nCommand)
            m_fRate = item.fRate;
    SetRateText();
    Transport().SetRate(m_fRate);
}

void CQVVPlayerView::SetRateText()
{
    QString strRate = QStringLiteral("1X");
    for (const RateItem& item : kRates)
        if (item.fRate == m_fRate)
            strRate = QString::fromLatin1(item.strText);
    m_btnRate->setText(QStringLiteral("Play Rate : ") + strRate);
}

void CQVVPlayerView::OnFullScreen()
{
    m_btnLeftPane->setEnabled(m_bFullScreen);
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
    const bool bWasPlaying = m_pPlayback->EngineState() == PlayerState::Playing;
    if (bWasPlaying)
        m_pPlayback->SetPaused(true);
    if (pLog == nullptr) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                        QStringLiteral("Audit Log for this View is not available."), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    {
        CAuditLogDlg dialog(*pLog, this);
        if (prepare)
            prepare(dialog);
        dialog.exec();
    }
    if (bWasPlaying)
        m_pPlayback->SetPaused(false);
}

// ---------------------------------------------------------------------------
// Other messages

bool CQVVPlayerView::event(QEvent* pEvent)
{
    if (static_cast<int>(pEvent->type()) == WM_TOGGLE_CONTROLS) {
        OnToggleControls();
        return true;
    }
    return QWidget::event(pEvent);
}

void CQVVPlayerView::OnToggleControls()
{
    if (!m_bFullScreen)
        return;
    m_bControlsShown = !m_bControlsShown;
    LayOutControls();
}

void CQVVPlayerView::OnHScroll(QSlider* pSlider)
{
    const int nPosition = pSlider->sliderPosition();
    if (pSlider == m_sliderPosition)
        Transport().SeekToFraction(nPosition / 100.0);
    else if (pSlider == m_sliderVolume)
        Transport().SetVolume(nPosition);
    else if (pSlider == m_sliderAudio)
        Transport().SetAudioSource(nPosition == 1   ? AudioSource::Left
                                   : nPosition == 3 ? AudioSource::Right
                                                    : AudioSource::Both);
}

// ---------------------------------------------------------------------------
// Controls and texts

void CQVVPlayerView::EnableControls(ViewState state)
{
    QWidget* const arrControls[kControls] = {m_btnPlay,     m_btnPause,    m_btnStop, m_btnStep, m_btnReverse,
                                             m_btnSnapshot, m_chkCaptions, m_chkMute, m_btnRate};
    for (std::size_t i = 0; i < kControls; ++i) {
        const Enable enable = ControlsEnabledIn(state, static_cast<Control>(i));
        if (enable != Keep)
            arrControls[i]->setEnabled(enable == On);
    }
}

void CQVVPlayerView::RefreshAudioLabels()
{
    // The names of the video loaded (the defaults before any). Each label
    // holds the name alone, as plain text: no words of the program share its
    // line to be isolated from.
    const CPlayItem& item = m_pPlayback->Item();
    m_lblLeft->SetFullText(QString::fromStdString(item.labels.left));
    m_lblRight->SetFullText(QString::fromStdString(item.labels.right));
    // A longer name may need a wider label.
    LayOutControls();
}

namespace {

// Milliseconds as the status texts show them: "hh:mm:ss" of whole seconds,
// the hours taken modulo 24.
QString ClockText(std::int32_t nMilliseconds)
{
    const int s = nMilliseconds / 1000;
    return QString::asprintf("%02d:%02d:%02d", (s / 3600) % 24, (s / 60) % 60, s % 60);
}

} // namespace

QString CQVVPlayerView::FormatStatusLine(float fFps, std::int32_t nLength)
{
    const QString strFrames =
        fFps > 0.0f ? QString::asprintf("Fps : %f", static_cast<double>(fFps)) : QString();
    const QString strLength = nLength > 0 ? QStringLiteral("Length : ") + ClockText(nLength) : QString();
    return QStringLiteral("Playing...      %1        %2").arg(strFrames, strLength).trimmed();
}

QString CQVVPlayerView::FormatTimeText(std::int32_t nTime, std::int32_t nDuration)
{
    if (nTime <= 0 || nDuration <= 0)
        return {};
    return ClockText(nTime) + QLatin1Char('/') + ClockText(nDuration);
}

QString CQVVPlayerView::FormatFrameTimeText(std::int64_t nMediaMs, int nFrame, int nFrameCount)
{
    const std::int64_t nMs = std::max<std::int64_t>(0, nMediaMs);
    const QString strTime =
        QString::asprintf("%02lld:%02lld:%02lld.%03lld", static_cast<long long>(nMs / 3600000),
                          static_cast<long long>(nMs / 60000 % 60), static_cast<long long>(nMs / 1000 % 60),
                          static_cast<long long>(nMs % 1000));
    if (nFrame < 0)
        return strTime + QStringLiteral("  frame numbers not available");
    return strTime + QStringLiteral("  frame %1 of %2").arg(nFrame + 1).arg(nFrameCount);
}

void CQVVPlayerView::SetStateText(const QString& strText)
{
    emit StateTextChanged(strText);
}

void CQVVPlayerView::SetTimeText(const QString& strText)
{
    m_strTimeText = strText;
    emit TimeTextChanged(strText);
}

void CQVVPlayerView::ShowVideoArea(bool bShow)
{
    m_wndVideo->setVisible(bShow && m_pGridArea == nullptr);
    m_wndIdle->setVisible(!bShow && m_pGridArea == nullptr);
}

void CQVVPlayerView::SetGridArea(QWidget* pArea, CTransport* pTransport)
{
    if (pArea == m_pGridArea)
        return;
    if (m_pGridArea != nullptr)
        m_pGridArea->hide();
    m_pGridArea = pArea;
    m_pGridTransport = pArea != nullptr ? pTransport : nullptr;
    // The view's own video stops.
    m_pPlayback->Close();
    ClearPosition();
    if (pArea != nullptr) {
        pArea->setParent(this);
        m_chkCaptions->setChecked(false);
        m_bCaptions = false;
        ShowGridPlaying(true);
        LayOutControls();
        pArea->show();
        pArea->raise();
        pArea->setFocus(Qt::OtherFocusReason);
    } else {
        EnableControls(ViewState::Idle);
        ++m_nStatusWrites;
        SetStateText(QStringLiteral("Ready"));
        setFocus(Qt::OtherFocusReason);
    }
    ShowVideoArea(false);
}

void CQVVPlayerView::ShowGridPlaying(bool bPlaying)
{
    if (m_pGridArea == nullptr)
        return;
    EnableControls(bPlaying ? ViewState::Playing : ViewState::Paused);
    // Snapshots are taken playing or still; captions are the single video's.
    m_btnSnapshot->setEnabled(true);
    m_chkCaptions->setEnabled(false);
    m_btnStep->setEnabled(true);
}

void CQVVPlayerView::ShowGridPosition(double fFraction)
{
    if (m_pGridArea == nullptr || m_sliderPosition->isSliderDown())
        return;
    m_sliderPosition->setValue(static_cast<int>(std::clamp(fFraction, 0.0, 1.0) * 100));
}

void CQVVPlayerView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayOutControls();
}

void CQVVPlayerView::LayOutControls()
{
    if (m_wndVideo == nullptr)
        return;
    const int W = width();
    const int H = height();

    if (m_bFullScreen) {
        for (QWidget* pControl :
             std::initializer_list<QWidget*>{m_chkCaptions, m_chkMute, m_sliderVolume, m_btnReverse,
                                             m_btnStop, m_btnPause, m_btnSnapshot, m_btnRate})
            pControl->hide();
        if (!m_bControlsShown) {
            for (QWidget* pControl :
                 std::initializer_list<QWidget*>{m_btnLeftPane, m_btnFullScreen, m_lblLeft, m_lblRight,
                                                 m_sliderAudio, m_btnPlay, m_btnStep, m_sliderPosition})
                pControl->hide();
            m_wndVideo->setGeometry(0, 0, W, H - kFullScreenBar);
            if (m_pGridArea != nullptr)
                m_pGridArea->setGeometry(0, 0, W, H - kFullScreenBar);
            m_wndIdle->setGeometry(0, 0, W, H - kFullScreenBar);
            m_wndFrame->setGeometry(0, 0, W, H - kFullScreenBar);
            m_wndSeparator->setGeometry(0, H - kFullScreenBar, W, kFullScreenBar);
            m_wndSeparator->show();
            update();
            return;
        }
    }

    // Normal layout (also full screen with the controls brought back).
    if (m_pGridArea != nullptr)
        m_pGridArea->setGeometry(0, 0, W, H - kStripHeight);
    m_wndVideo->setGeometry(0, 0, W, H - kStripHeight);
    m_wndIdle->setGeometry(0, 0, W, H - kStripHeight);
    m_wndFrame->setGeometry(0, 0, W, H - kStripHeight);
    m_wndSeparator->setGeometry(0, H - kStripHeight, W, kFullScreenBar);
    m_wndSeparator->show();

    const auto place = [](QWidget* pControl, int x, int y) {
        pControl->move(x, y);
        pControl->show();
        return x + pControl->width();
    };
    // Upper row.
    const int yUpper = H - 95;
    int x = 5;
    for (QWidget* pControl :
         std::initializer_list<QWidget*>{m_btnLeftPane, m_btnFullScreen, m_chkCaptions, m_chkMute})
        x = place(pControl, x, yUpper) + 5;
    x = place(m_sliderVolume, x, yUpper);
    // A microphone name wider than its label's 52 or 50 pixels grows the
    // label to its text, up to a limit past which it is elided; the controls
    // after a grown label move along.
    const auto micWidth = [](const CElidedLabel* pLabel, int nWidth) {
        return std::clamp(pLabel->FullTextWidth(), nWidth, kMicLabelMaxWidth);
    };
    const int nLeftWidth = micWidth(m_lblLeft, 52);
    m_lblLeft->resize(nLeftWidth, m_lblLeft->height());
    place(m_lblLeft, x, yUpper);
    x += nLeftWidth > 52 ? nLeftWidth : 50;
    x = place(m_sliderAudio, x, yUpper);
    const int nRightWidth = micWidth(m_lblRight, 50);
    m_lblRight->resize(nRightWidth, m_lblRight->height());
    place(m_lblRight, x, yUpper);
    x += nRightWidth > 50 ? nRightWidth + 5 : 55;
    // Balance button and trackbar keep their places but stay hidden.
    m_btnBalance->move(x, yUpper);
    m_sliderBalance->move(x + m_btnBalance->width() + 5, yUpper);
    place(m_btnRate, W - 5 - m_btnRate->width(), yUpper);

    // Lower row.
    const int yLower = H - 50;
    x = 5;
    for (QWidget* pControl : std::initializer_list<QWidget*>{m_btnReverse, m_btnPlay, m_btnStop, m_btnPause,
                                                             m_btnStep, m_btnSnapshot})
        x = place(pControl, x, yLower) + 5;
    x += 10; // 15 after the snapshot button
    m_sliderPosition->setGeometry(x, yLower, std::max(0, W - x - 5), m_sliderPosition->height());
    m_sliderPosition->show();
    update();
}

void CQVVPlayerView::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(0, height() - kStripHeight, width(), kStripHeight, m_brWhite);
}
