#include "player/CQVVPlayerView.h"

#include "auditdlg/CAuditLogDlg.h"
#include "engine/StartupTimeline.h"
#include "engine/VLCClient.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "library/CAsxPlaylist.h"
#include "player/CAddPanel.h"
#include "player/CElidedLabel.h"
#include "player/CFrameLabel.h"
#include "player/CFrameReview.h"
#include "player/CPictureButton.h"
#include "player/CPositionSlider.h"
#include "player/CSeparatorEx.h"
#include "player/CVideoLabel.h"
#include "res/resource.h"
#include "snapshots/CImageEx.h"
#include "snapshots/SnapshotFolder.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>

#include <sys/stat.h>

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
// Time a loaded file has to start playing or fail before the view gives it
// up as one that cannot be played.
constexpr int kOpenTimeoutMs = 8000;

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

// A view without an application's flag never closes.
const std::atomic<bool> g_bNeverClosing{false};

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
    : QWidget(pParent), m_link([this](std::uint64_t nLoad) {
          QCoreApplication::postEvent(this,
                                      new CAppEvent(WM_PLAYER_EVENT, 0, static_cast<std::intptr_t>(nLoad)));
      })
{
    m_pClient = std::make_unique<CVLCClient>(
        bDebug, pClosing != nullptr ? *pClosing : g_bNeverClosing,
        [this](const std::string& strText, const std::string& strCaption) {
            QMessageBox::critical(this, QString::fromStdString(strCaption), QString::fromStdString(strText));
        },
        std::move(arrEngineArguments));
    setFocusPolicy(Qt::StrongFocus);
    OnInitialUpdate();
}

CQVVPlayerView::~CQVVPlayerView()
{
    // The frame threads end before the label they show in.
    m_pFrames.reset();
    // First: once this returns no callback runs or will run, so nothing is
    // posted to a view that is going away.
    m_pClient->DisableCallbacks();
    // The client goes before the controls: the engine is stopped and released
    // while its output window still exists.
    m_pClient.reset();
}

// ---------------------------------------------------------------------------
// Set-up

void CQVVPlayerView::OnInitialUpdate()
{
    CreateControls();
    // Play stays enabled; everything that needs a playing video is not.
    EnableControls(ViewState::Idle);
    m_wndVideo->hide();
    m_wndIdle->hide();
    WriteCheckBoxes();
    RefreshAudioLabels();
    CreateShortcuts();
    LayOutControls();
}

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
    m_pFrames = std::make_unique<CFrameReview>(*m_wndFrame);
    connect(m_pFrames.get(), &CFrameReview::FrameDisplayed, this, &CQVVPlayerView::OnFrameDisplayed);
    connect(m_pFrames.get(), &CFrameReview::FrameFailed, this,
            [this](int, const QString& strWhy) { SetStateText(strWhy); });
    connect(m_pFrames.get(), &CFrameReview::IndexStateChanged, this, &CQVVPlayerView::OnFrameIndexState);
    connect(m_pFrames.get(), &CFrameReview::TimelineChecked, this, &CQVVPlayerView::OnTimelineChecked);
    // A stopped or ended video shows no marks of its timeline.
    connect(this, &CQVVPlayerView::Stopped, this,
            [this] { static_cast<CPositionSlider*>(m_sliderPosition)->SetMarks({}); });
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
    m_sliderVolume->setValue(std::max(0, m_pClient->GetVolume()));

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

// ---------------------------------------------------------------------------
// Loading and playing

void CQVVPlayerView::OnUpdate(const CPlayItem& item)
{
    if (item.strPath.empty())
        return;
    m_playlist.Clear();
    if (!CAsxPlaylist::IsPlaylist(item.strPath)) {
        PlayVideo(item);
        return;
    }
    // A playlist is read here, and only its entries are played.
    CPlayItem entry;
    if (!m_playlist.Start(item, PackageFolder()) || !m_playlist.Next(entry)) {
        m_item = item;
        RefreshAudioLabels();
        EndUnplayableLoad(item.strPath);
        SetStateText(QStringLiteral("Ready - unable to play ") + m_playlist.Why());
        return;
    }
    PlayVideo(entry);
}

void CQVVPlayerView::PlayVideo(const CPlayItem& item)
{
    const std::string strPath = item.strPath;
    // Only a regular file goes to the engine: opening a FIFO for reading
    // would wait for a writer for ever, and a file that is gone has nothing
    // to play.
    struct stat status {};
    if (::stat(strPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_item = item;
        RefreshAudioLabels();
        EndUnplayableLoad(strPath);
        return;
    }
    LoadVideo(item);
    PlayOrResume();
    // A file that neither plays nor fails in time is given up.
    const std::uint64_t nLoad = m_nLoad;
    QTimer::singleShot(kOpenTimeoutMs, this, [this, nLoad, strPath] {
        if (nLoad == m_nLoad && m_nLoadSettled != nLoad)
            EndUnplayableLoad(strPath);
    });
    // The player's keys reach the video from now on.
    setFocus(Qt::OtherFocusReason);
}

bool CQVVPlayerView::EndOfLoadIsFailure()
{
    // An end before the load showed any media is the engine's error, or
    // nothing it could play; the engine may report the end more than once.
    if (m_nLoadSettled != m_nLoad)
        m_nLoadFailed = m_nLoad;
    m_nLoadSettled = m_nLoad;
    return m_nLoadFailed == m_nLoad;
}

void CQVVPlayerView::NoteMediaShown()
{
    // A length or a time played: the engine found something to play.
    if (m_pClient->Length() > 0 || m_pClient->CurrentTime() > 0)
        m_nLoadSettled = m_nLoad;
}

QString CQVVPlayerView::UnplayableText(const std::string& strPath, const QString& strWhy)
{
    const QString strText = QStringLiteral("Ready - unable to play %1")
                                .arg(IsolatedText(std::filesystem::path(strPath).filename().string()));
    return strWhy.isEmpty() ? strText : strText + QStringLiteral(": ") + strWhy;
}

QString CQVVPlayerView::ReadyText(bool bNeverPlayed) const
{
    if (bNeverPlayed)
        return UnplayableText(m_item.strPath);
    // The entries of a playlist that were not played are said at its end.
    return m_playlist.Why().isEmpty() ? QStringLiteral("Ready")
                                      : QStringLiteral("Ready - ") + m_playlist.Why();
}

void CQVVPlayerView::DropCurrentLoad()
{
    // Whatever the engine still reports of this load is dropped.
    m_link.Drop();
    m_nLoad = ++m_nLoadsMade;
    m_nLoadSettled = m_nLoad;
    m_pClient->Stop();
    m_pFrames->Unload();
    OnTimelineChecked();
    m_bStarted = 0;
    m_sliderPosition->setValue(0);
    m_strTimeText = kBlankTime;
    SetTimeText(m_strTimeText);
}

void CQVVPlayerView::OnTimelineChecked()
{
    const CTimelineCheck::Result* pResult = m_pFrames->Timeline();
    const CFrameIndex* pIndex = m_pFrames->Index();
    std::vector<CPositionSlider::Mark> arrMarks;
    QStringList arrFindings;
    if (pResult != nullptr && pIndex != nullptr) {
        // On the slider's scale: the index's length, as the slider follows it.
        const double fLengthUs = static_cast<double>(pIndex->DurationMs()) * 1000.0;
        for (const CTimelineCheck::Finding& finding : pResult->arrFindings) {
            arrFindings.push_back(QString::fromStdString(finding.Text()));
            if (finding.kind == CTimelineCheck::Kind::Gap && fLengthUs > 0)
                arrMarks.push_back({static_cast<double>(finding.nMediaUs) / fLengthUs,
                                    static_cast<double>(finding.nMediaUs + finding.nLengthUs) / fLengthUs,
                                    arrFindings.back()});
        }
    }
    static_cast<CPositionSlider*>(m_sliderPosition)->SetMarks(std::move(arrMarks));
    emit TimelineChecked(pResult != nullptr ? QString::fromStdString(CTimelineCheck::Summary(*pResult))
                                            : QString(),
                         arrFindings);
}

void CQVVPlayerView::EndUnplayableLoad(const std::string& strPath, const QString& strWhy)
{
    DropCurrentLoad();
    EnableControls(ViewState::Idle);
    ShowVideoArea(false);
    if (m_bFullScreen != 0)
        OnFullScreen();
    ++m_nStatusWrites;
    SetStateText(UnplayableText(strPath, strWhy));
}

void CQVVPlayerView::LoadVideo(const CPlayItem& item)
{
    m_item = item;
    m_pClient->SetVideoWindow(static_cast<std::uint32_t>(m_wndVideo->winId()));
    // While the media is switched, whatever the engine still reports is
    // tagged 0 and dropped; events already queued carry the old load's tag.
    m_link.Attach(*m_pClient);
    m_pClient->LoadMedia(m_item.strPath, CPlaylistRun::BoundOf(m_item.strPath, PackageFolder()));
    NoteStartupStep("media loaded");
    m_nLoad = ++m_nLoadsMade;
    m_bStepAfterPause = false;
    m_nFrameAfterPause = -1;
    // The frame index is read beside the engine, never before it.
    m_pFrames->Load(m_item.strPath);
    // Codes marked for the load that was replaced are not this load's.
    m_link.Start(m_nLoad);
    RefreshAudioLabels();
}

void CQVVPlayerView::PlayOrResume()
{
    const bool bHasPlayer = m_pClient->HasPlayer();
    if (m_pClient->State() == PlayerState::Paused) {
        // Play goes on from the exact frame on screen.
        const int nShown = m_pFrames->FrameShown();
        if (nShown >= 0)
            m_pClient->CurrentTime(m_pFrames->Index()->MediaMs(nShown));
        m_pFrames->Leave();
        m_pClient->Pause(); // resumes
    } else {
        m_fRate = 1.0f;
        SetRateText();
        m_pClient->Play();
        ShowVideoArea(true);
        if (m_bCaptions != 0) {
            m_bCaptions = 0;
            m_chkCaptions->setChecked(false);
        }
        if (m_bSoundOn == 0 && bHasPlayer)
            m_pClient->Mute(true);
        m_pClient->Rate(m_fRate);
    }
    m_sliderVolume->setValue(bHasPlayer ? m_pClient->GetVolume() : 0);
    m_sliderVolume->update();
    // The engine applies the channel once its sound output runs. It reports
    // no event for that start (the volume event did not come for it in the
    // engine tests), so each time notification looks until the output is
    // there and the channel is read back then, once.
    m_nStatusWritesAtPlay = m_nStatusWrites;
    m_bChannelRead = false;
}

void CQVVPlayerView::ReadAudioChannelBack()
{
    const int nChannel = m_pClient->GetAudioChannel();
    m_sliderAudio->setValue(nChannel == libvlc_AudioChannel_Left    ? 1
                            : nChannel == libvlc_AudioChannel_Right ? 3
                                                                    : 2);
    m_sliderAudio->update();
    // The volume is known once the sound output runs.
    const int nVolume = m_pClient->GetVolume();
    if (nVolume >= 0)
        m_sliderVolume->setValue(nVolume);
    // "Playing" stands until the first status line; it does not cover one.
    if (m_nStatusWritesAtPlay == m_nStatusWrites)
        SetStateText(QStringLiteral("Playing"));
}

// ---------------------------------------------------------------------------
// Commands

void CQVVPlayerView::OnPlay()
{
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::Play, 0);
        return;
    }
    if (m_bStarted != 0) {
        PlayOrResume();
        return;
    }
    // A video just opened is on its way to playing: Play (or a second press
    // of it) asks for nothing more, neither the Open dialog nor another video.
    if (m_nLoadSettled != m_nLoad)
        return;
    emit PlayWanted();
}

void CQVVPlayerView::OnStop()
{
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::Stop, 0);
        return;
    }
    m_nLoadSettled = m_nLoad;
    m_bStarted = 0;
    // Stop and release as one request: a queued item cannot start between.
    m_pClient->Stop();
    m_pFrames->Leave();
    m_sliderPosition->setValue(0);
    EnableControls(ViewState::Stopping);
    SetStateText(QStringLiteral("Stopping"));
    emit Stopped();
    m_strTimeText = kBlankTime;
    SetTimeText(m_strTimeText);
}

void CQVVPlayerView::OnPause()
{
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::Pause, 0);
        return;
    }
    m_pClient->Pause();
    SetStateText(QStringLiteral("Paused"));
}

void CQVVPlayerView::OnStep()
{
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::StepForward, 0);
        return;
    }
    const PlayerState state = m_pClient->State();
    if (m_pFrames->GetIndexState() != CFrameReview::IndexState::Ready) {
        // Without the index the engine steps on its own: the next picture,
        // with no number to it.
        m_pClient->Step();
        return;
    }
    if (state == PlayerState::Playing) {
        // The step is taken from the frame the pause lands on.
        m_bStepAfterPause = true;
        OnPause();
        return;
    }
    if (state != PlayerState::Paused)
        return;
    const int nFrom = m_pFrames->FrameWanted() >= 0 ? m_pFrames->FrameWanted() : FrameAtEngineTime();
    // At the last frame there is nothing further.
    if (nFrom + 1 < m_pFrames->Index()->Count())
        ShowExactFrame(nFrom + 1);
}

void CQVVPlayerView::OnStepBack()
{
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::StepBack, 0);
        return;
    }
    if (m_pClient->State() != PlayerState::Paused)
        return;
    if (m_pFrames->GetIndexState() != CFrameReview::IndexState::Ready) {
        ShowExactFrame(-1); // says why not
        return;
    }
    const int nFrom = m_pFrames->FrameWanted() >= 0 ? m_pFrames->FrameWanted() : FrameAtEngineTime();
    // Back from the first frame does nothing.
    if (nFrom > 0)
        ShowExactFrame(nFrom - 1);
}

void CQVVPlayerView::OnGoToFrame()
{
    if (m_pFrames->GetIndexState() != CFrameReview::IndexState::Ready) {
        ShowExactFrame(-1);
        return;
    }
    const int nCurrent = m_pFrames->FrameWanted() >= 0 ? m_pFrames->FrameWanted() : FrameAtEngineTime();
    CGoToFrameDlg dialog(*m_pFrames->Index(), m_readClockTime, nCurrent, this);
    if (dialog.exec() == QDialog::Accepted)
        GoToFrame(dialog.ChosenFrame());
}

bool CQVVPlayerView::GoToFrame(int nFrame)
{
    if (m_pFrames->GetIndexState() != CFrameReview::IndexState::Ready || nFrame < 0 ||
        nFrame >= m_pFrames->Index()->Count())
        return false;
    const PlayerState state = m_pClient->State();
    if (state == PlayerState::Playing) {
        m_nFrameAfterPause = nFrame;
        OnPause();
        return true;
    }
    return state == PlayerState::Paused && ShowExactFrame(nFrame);
}

bool CQVVPlayerView::ShowExactFrame(int nFrame)
{
    switch (m_pFrames->GetIndexState()) {
    case CFrameReview::IndexState::Ready:
        return m_pFrames->Show(nFrame);
    case CFrameReview::IndexState::Building:
        // Never a frame guessed while the index is not there.
        SetStateText(QStringLiteral("Frame numbers are being read: try again in a moment"));
        return false;
    default:
        SetStateText(QStringLiteral("Frame numbers not available"));
        return false;
    }
}

int CQVVPlayerView::FrameAtEngineTime()
{
    const CFrameIndex* pIndex = m_pFrames->Index();
    return pIndex != nullptr ? pIndex->FrameAt(m_pClient->CurrentTime()) : -1;
}

std::int64_t CQVVPlayerView::MediaTimeShown()
{
    if (const auto pPicture = m_pFrames->Picture())
        return pPicture->nMediaMs;
    // Playing: the time of the frame the engine's time falls in.
    const int nFrame = FrameAtEngineTime();
    return nFrame >= 0 ? m_pFrames->Index()->MediaMs(nFrame) : m_pClient->CurrentTime();
}

void CQVVPlayerView::OnFrameDisplayed(int nFrame, qint64 nMediaMs)
{
    // A frame of the file decoded and on screen: it plays, even where the
    // engine tells no length yet and was paused before any time played (a
    // transport stream), so it is not given up when its time to start ends.
    m_nLoadSettled = m_nLoad;
    const CFrameIndex& index = *m_pFrames->Index();
    m_strTimeText = FormatFrameTimeText(nMediaMs, nFrame, index.Count());
    SetTimeText(m_strTimeText);
    m_bTimeShown = 1;
    if (!m_sliderPosition->isSliderDown() && index.DurationMs() > 0)
        m_sliderPosition->setValue(static_cast<int>(nMediaMs * 100 / index.DurationMs()));
    emit FrameShown(nMediaMs, nFrame + 1, index.Count());
}

void CQVVPlayerView::OnFrameIndexState()
{
    // A header that claims more frames than the file holds: the file is not
    // played, whatever the engine makes of it.
    if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Failed && m_pFrames->IndexRefused()) {
        // A copy: ending the load clears the review's reason.
        const QString strWhy = m_pFrames->IndexError();
        EndUnplayableLoad(m_item.strPath, strWhy);
        return;
    }
    if (m_pClient->State() != PlayerState::Paused || m_pFrames->IsActive())
        return;
    // Paused before the index was there: the exact frame takes over now.
    if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Ready)
        m_pFrames->Show(FrameAtEngineTime());
    else if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Failed)
        ShowPausedTimeWithoutFrame();
}

void CQVVPlayerView::ShowPausedTimeWithoutFrame()
{
    const std::int64_t nMs = m_pClient->CurrentTime();
    m_strTimeText = FormatFrameTimeText(nMs, -1, -1);
    SetTimeText(m_strTimeText);
    emit FrameShown(nMs, -1, -1);
}

void CQVVPlayerView::OnReverse()
{
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::Reverse, 0);
        return;
    }
    if (m_pClient->State() != PlayerState::Playing)
        return;
    m_pClient->Position(m_pClient->Position() / 3 * 2);
}

void CQVVPlayerView::OnCaptions()
{
    if (m_pClient->State() != PlayerState::Playing) {
        // The box shows what the engine does.
        WriteCheckBoxes();
        return;
    }
    ReadCheckBoxes();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_pClient->EnableSubTitles(m_bCaptions) == 0) {
        m_bCaptions = 0;
        m_chkCaptions->setChecked(false);
    }
    QApplication::restoreOverrideCursor();
}

void CQVVPlayerView::OnMute()
{
    ReadCheckBoxes();
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::Sound, m_bSoundOn);
        return;
    }
    m_pClient->Mute(m_bSoundOn == 0);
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
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::Rate, m_fRate);
        return;
    }
    // Without a player the rate waits for the next PLAYER_PLAYING.
    m_pClient->Rate(m_fRate);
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
    m_btnLeftPane->setEnabled(m_bFullScreen != 0);
    emit FullScreenWanted(m_bFullScreen == 0);
    m_bControlsShown = 0;
    m_bFullScreen = m_bFullScreen != 0 ? 0 : 1;
    LayOutControls();
    setFocus(Qt::OtherFocusReason);
}

void CQVVPlayerView::OnToggleLeftPane()
{
    emit NavigationToggleWanted();
}

void CQVVPlayerView::OnSnapshot()
{
    if (m_pGridArea != nullptr) {
        emit GridCommandWanted(GridCommand::Snapshot, 0);
        return;
    }
    // Into the run's private folder; an empty path (no folder) makes no file
    // and the failure is reported where the snapshot was to show.
    const QString strPath = NextSnapshotFilePath();
    const std::int64_t nMediaTime = MediaTimeShown();
    bool bTaken = false;
    if (m_pFrames->Picture()) {
        // Paused on an exact frame: the snapshot is that frame, as decoded.
        QString strError;
        bTaken = !strPath.isEmpty() &&
                 CImageEx::Save(m_wndFrame->Image(), strPath, CImageEx::Format::Png, {}, strError);
    } else {
        // The engine writes the file before it returns, so a failure is
        // known now and reported now.
        bTaken = m_pClient->SnapShot(strPath.toStdString());
    }
    const QString strSourcePath = QString::fromStdString(m_item.strPath);
    emit SnapshotTaken(strPath, QFileInfo(strSourcePath).fileName(), nMediaTime, bTaken, strSourcePath);
}

void CQVVPlayerView::OnViewAuditLog(const CAuditLog* pLog, const std::function<void(CAuditLogDlg&)>& prepare)
{
    const bool bWasPlaying = m_pClient->State() == PlayerState::Playing;
    if (bWasPlaying)
        m_pClient->Pause();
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
        m_pClient->Play();
}

// ---------------------------------------------------------------------------
// Engine notifications and other messages

bool CQVVPlayerView::event(QEvent* pEvent)
{
    switch (static_cast<int>(pEvent->type())) {
    case WM_PLAYER_EVENT: {
        // An event of an earlier load leaves the mask alone: the current
        // load's codes have an event of their own.
        const auto* pMessage = static_cast<CAppEvent*>(pEvent);
        if (m_nLoad != 0 && static_cast<std::uint64_t>(pMessage->LParam()) == m_nLoad)
            OnPlayerEvents(m_link.Take());
        return true;
    }
    case WM_TOGGLE_CONTROLS:
        OnToggleControls();
        return true;
    default:
        return QWidget::event(pEvent);
    }
}

void CQVVPlayerView::OnPlayerEvents(unsigned nCodes)
{
    // Folded codes lose their order: the values first, then the state the
    // engine is in now, then the stop and the end, which leave the view idle.
    const auto marked = [nCodes](unsigned nBit) { return (nCodes & nBit) != 0; };
    for (const int nCode : {PLAYER_DURATION, PLAYER_TIME, PLAYER_POSITION, PLAYER_PLAYING})
        if (marked(1u << nCode))
            OnPlayerEvent(nCode);
    // A pause that a resume already overtook is not shown.
    if (marked(1u << PLAYER_PAUSED) && m_pClient->State() != PlayerState::Playing)
        OnPlayerEvent(PLAYER_PAUSED);
    if (marked(1u << PLAYER_STOPPED))
        OnPlayerEvent(PLAYER_STOPPED);
    if (marked(CEngineNotifyLink::kEndedBit))
        OnPlayerEnded();
}

void CQVVPlayerView::OnPlayerEvent(int nCode)
{
    switch (nCode) {
    case PLAYER_PLAYING:
        NoteMediaShown();
        if (m_fRate != 1.0f)
            m_pClient->Rate(m_fRate);
        EnableControls(ViewState::Playing);
        m_bStarted = 1;
        RefreshStatusLine();
        break;
    case PLAYER_POSITION:
        // A thumb the user holds stays where the user has it; an exact
        // paused frame has put it where that frame is.
        if (!m_sliderPosition->isSliderDown() && !m_pFrames->IsActive()) {
            m_sliderPosition->setValue(static_cast<int>(m_pClient->Position() * 100));
            m_sliderPosition->update();
        }
        break;
    case PLAYER_TIME: {
        // The first time played of the run: the first picture is out.
        static bool bFirstTimeNoted = false;
        if (!bFirstTimeNoted) {
            bFirstTimeNoted = true;
            NoteStartupStep("first time played");
        }
        NoteMediaShown();
        // Before the status line: "Playing" does not cover one.
        if (!m_bChannelRead && m_pClient->GetAudioChannel() > 0) {
            m_bChannelRead = true;
            ReadAudioChannelBack();
        }
        RefreshStatusLine();
        // A late time of the engine does not cover the exact frame's.
        if (m_pFrames->IsActive())
            break;
        if (m_pClient->State() == PlayerState::Paused &&
            m_pFrames->GetIndexState() == CFrameReview::IndexState::Failed) {
            ShowPausedTimeWithoutFrame();
            break;
        }
        RefreshTimeText();
        if (m_pClient->State() == PlayerState::Playing) {
            const int nFrame = FrameAtEngineTime();
            const int nCount = nFrame >= 0 ? m_pFrames->Index()->Count() : -1;
            emit FrameShown(MediaTimeShown(), nFrame >= 0 ? nFrame + 1 : -1, nCount);
        }
        break;
    }
    case PLAYER_DURATION:
        if (!m_pFrames->IsActive())
            RefreshTimeText();
        break;
    case PLAYER_STOPPED: {
        const bool bNeverPlayed = EndOfLoadIsFailure();
        EnableControls(ViewState::Idle);
        ++m_nStatusWrites;
        SetStateText(ReadyText(bNeverPlayed));
        emit Stopped();
        m_strTimeText = kBlankTime;
        SetTimeText(m_strTimeText);
        m_bStarted = 0;
        m_pClient->ReleaseMedia();
        m_pFrames->Leave();
        ShowVideoArea(false);
        break;
    }
    case PLAYER_PAUSED: {
        EnableControls(ViewState::Paused);
        SetStateText(QStringLiteral("Paused"));
        // The exact frame the engine paused at (or the step or go-to that
        // asked for the pause) replaces the engine's picture.
        const CFrameIndex* pIndex = m_pFrames->Index();
        const int nTarget = m_nFrameAfterPause >= 0 ? m_nFrameAfterPause
                            : pIndex != nullptr ? std::min(FrameAtEngineTime() + (m_bStepAfterPause ? 1 : 0),
                                                           pIndex->Count() - 1)
                                                : -1;
        m_bStepAfterPause = false;
        m_nFrameAfterPause = -1;
        if (nTarget >= 0 && !m_pFrames->IsActive())
            m_pFrames->Show(nTarget);
        else if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Failed)
            ShowPausedTimeWithoutFrame();
        break;
    }
    default:
        break;
    }
}

void CQVVPlayerView::OnPlayerEnded()
{
    CPlayItem next;
    if (m_playlist.Next(next)) {
        PlayVideo(next);
        return;
    }
    const bool bNeverPlayed = EndOfLoadIsFailure();
    m_bStarted = 0;
    m_pClient->ReleaseMedia();
    m_pFrames->Leave();
    m_sliderPosition->setValue(0);
    EnableControls(ViewState::Ended);
    ++m_nStatusWrites;
    SetStateText(ReadyText(bNeverPlayed));
    ShowVideoArea(false);
    if (m_bFullScreen != 0)
        OnFullScreen();
}

void CQVVPlayerView::OnToggleControls()
{
    if (m_bFullScreen == 0)
        return;
    m_bControlsShown = m_bControlsShown != 0 ? 0 : 1;
    LayOutControls();
}

void CQVVPlayerView::OnHScroll(QSlider* pSlider)
{
    const int nPosition = pSlider->sliderPosition();
    if (m_pGridArea != nullptr) {
        if (pSlider == m_sliderPosition)
            emit GridCommandWanted(GridCommand::Position, nPosition / 100.0);
        else if (pSlider == m_sliderVolume)
            emit GridCommandWanted(GridCommand::Volume, nPosition);
        else if (pSlider == m_sliderAudio)
            emit GridCommandWanted(GridCommand::AudioChannel, nPosition == 1   ? libvlc_AudioChannel_Left
                                                              : nPosition == 3 ? libvlc_AudioChannel_Right
                                                                               : libvlc_AudioChannel_RStereo);
        return;
    }
    if (pSlider == m_sliderPosition) {
        if (m_pFrames->IsActive()) {
            // Paused on exact frames: the thumb picks the frame at its place.
            const CFrameIndex& index = *m_pFrames->Index();
            m_pFrames->Show(index.FrameAt(index.DurationMs() * nPosition / 100));
        } else if (m_pClient->IsSeekable() != 0 && m_fRate <= 1.0f)
            m_pClient->Position(static_cast<float>(nPosition / 100.0));
        else
            SetStateText(QStringLiteral("Unable to seek at higher playback rates!"));
    } else if (pSlider == m_sliderVolume) {
        m_pClient->Volume(nPosition);
    } else if (pSlider == m_sliderAudio) {
        ReadCheckBoxes();
        m_pClient->SetAudioChannel(nPosition == 1   ? libvlc_AudioChannel_Left
                                   : nPosition == 3 ? libvlc_AudioChannel_Right
                                                    : libvlc_AudioChannel_RStereo);
    }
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

void CQVVPlayerView::ReadCheckBoxes()
{
    m_bCaptions = m_chkCaptions->isChecked() ? 1 : 0;
    m_bSoundOn = m_chkMute->isChecked() ? 1 : 0;
}

void CQVVPlayerView::WriteCheckBoxes()
{
    m_chkCaptions->setChecked(m_bCaptions != 0);
    m_chkMute->setChecked(m_bSoundOn != 0);
}

void CQVVPlayerView::RefreshAudioLabels()
{
    // The names of the video loaded (the defaults before any). Each label
    // holds the name alone, as plain text: no words of the program share its
    // line to be isolated from.
    m_lblLeft->SetFullText(QString::fromStdString(m_item.labels.left));
    m_lblRight->SetFullText(QString::fromStdString(m_item.labels.right));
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

void CQVVPlayerView::RefreshStatusLine()
{
    m_strStatusText = FormatStatusLine(m_pClient->FramesPerSecond(), m_pClient->Length());
    ++m_nStatusWrites;
    SetStateText(m_strStatusText);
}

void CQVVPlayerView::RefreshTimeText()
{
    const QString strTime = FormatTimeText(m_pClient->CurrentTime(), m_pClient->Duration());
    if (!strTime.isEmpty()) {
        m_strTimeText = strTime;
        SetTimeText(m_strTimeText);
        m_bTimeShown = 1;
    } else if (m_bTimeShown == 0) {
        SetTimeText(QString());
    }
}

void CQVVPlayerView::ShowVideoArea(bool bShow)
{
    m_wndVideo->setVisible(bShow && m_pGridArea == nullptr);
    m_wndIdle->setVisible(!bShow && m_pGridArea == nullptr);
}

void CQVVPlayerView::SetGridArea(QWidget* pArea)
{
    if (pArea == m_pGridArea)
        return;
    if (m_pGridArea != nullptr)
        m_pGridArea->hide();
    m_pGridArea = pArea;
    // The view's own video stops.
    DropCurrentLoad();
    if (pArea != nullptr) {
        pArea->setParent(this);
        m_chkCaptions->setChecked(false);
        m_bCaptions = 0;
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

// ---------------------------------------------------------------------------
// Layout and painting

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

    if (m_bFullScreen != 0) {
        for (QWidget* pControl :
             std::initializer_list<QWidget*>{m_chkCaptions, m_chkMute, m_sliderVolume, m_btnReverse,
                                             m_btnStop, m_btnPause, m_btnSnapshot, m_btnRate})
            pControl->hide();
        if (m_bControlsShown == 0) {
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
