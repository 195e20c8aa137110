#include "player/CQVVPlayerView.h"

#include "app/CQVVApp.h"
#include "app/CQVVPlayerDoc.h"
#include "app/EvidenceFolders.h"
#include "auditdlg/CAuditLogDlg.h"
#include "engine/VLCClient.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "library/CVideoFile.h"
#include "player/CAddPanel.h"
#include "player/CElidedLabel.h"
#include "player/CMainFrame.h"
#include "player/CPackageIntegrity.h"
#include "player/CPictureButton.h"
#include "player/CSeparatorEx.h"
#include "player/CVideoLabel.h"
#include "res/resource.h"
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

#include <vlc/vlc.h>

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
// Time PlayOrResume gives the engine before it reads the audio channel back.
constexpr int kChannelReadDelayMs = 1000;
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

// The engine's state numbers the view asks about.
constexpr int kStatePlaying = libvlc_Playing; // 3
constexpr int kStatePaused = libvlc_Paused;   // 4

// A process that has no application object never closes.
const std::atomic<bool>& ClosingFlag()
{
    static const std::atomic<bool> s_bNeverClosing{false};
    if (CQVVApp* pApp = QVVApp())
        return pApp->m_bClosing;
    return s_bNeverClosing;
}

bool DebugFlag()
{
    CQVVApp* pApp = QVVApp();
    return pApp != nullptr && pApp->m_bDebug;
}

QSlider* MakeTrackbar(QWidget* pParent, int nMin, int nMax, int nTicks, int nPage, int nWidth)
{
    auto* pSlider = new QSlider(Qt::Horizontal, pParent);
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

} // namespace

CQVVPlayerView::CQVVPlayerView(QWidget* pParent, std::vector<std::string> arrEngineArguments)
    : QWidget(pParent)
{
    m_link.pView = this;
    m_pClient = std::make_unique<CVLCClient>(
        DebugFlag(), ClosingFlag(),
        [this](const std::string& strText, const std::string& strCaption) {
            QMessageBox::critical(this, QString::fromStdString(strCaption), QString::fromStdString(strText));
        },
        std::move(arrEngineArguments));
    setFocusPolicy(Qt::StrongFocus);
    OnInitialUpdate();
}

CQVVPlayerView::~CQVVPlayerView()
{
    // First: once this returns no callback runs or will run, so nothing is
    // posted to a view that is going away.
    m_pClient->DisableCallbacks();
    // The client goes before the controls: the engine is stopped and released
    // while its output window still exists.
    m_pClient.reset();
}

void CQVVPlayerView::NotifyCallback(int nCode, void* pUser)
{
    // The engine's thread: post only.
    auto* pLink = static_cast<PlayerLink*>(pUser);
    QCoreApplication::postEvent(
        pLink->pView, new CAppEvent(WM_PLAYER_EVENT, nCode, static_cast<std::intptr_t>(pLink->nLoad.load())));
}

void CQVVPlayerView::EndCallback(void* pUser)
{
    auto* pLink = static_cast<PlayerLink*>(pUser);
    QCoreApplication::postEvent(
        pLink->pView, new CAppEvent(WM_PLAYER_ENDED, 0, static_cast<std::intptr_t>(pLink->nLoad.load())));
}

// ---------------------------------------------------------------------------
// Set-up

void CQVVPlayerView::OnInitialUpdate()
{
    CreateControls();
    // Play stays enabled; everything that needs a playing video is not.
    m_btnPause->setEnabled(false);
    m_btnStop->setEnabled(false);
    m_btnStep->setEnabled(false);
    m_btnReverse->setEnabled(false);
    m_btnSnapshot->setEnabled(false);
    m_chkCaptions->setEnabled(false);
    m_chkMute->setEnabled(false);
    m_btnRate->setEnabled(false);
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
    m_btnStep = button(IDC_STEP, IDB_STEP, IDB_STEP_HOVER, QStringLiteral("Advance by Frame (Right)"));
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

    m_sliderPosition = MakeTrackbar(this, 0, 100, 10, 5, 200);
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
    m_sliderVolume->setValue(m_pClient->Player() != nullptr ? libvlc_audio_get_volume(m_pClient->Player())
                                                            : 0);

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

void CQVVPlayerView::OnUpdate(int nHint)
{
    if (nHint != HINT_LOAD_VIDEO || m_pDocument == nullptr)
        return;
    const std::string strPath = m_pDocument->GetVideoPath();
    if (strPath.empty())
        return;
    // Only a regular file goes to the engine: opening a FIFO for reading
    // would wait for a writer for ever, and a file that is gone has nothing
    // to play.
    struct stat status {};
    if (::stat(strPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        EndUnplayableLoad(strPath);
        return;
    }
    LoadVideo(strPath);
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

QString CQVVPlayerView::UnplayableText(const std::string& strPath)
{
    return QStringLiteral("Ready - unable to play %1")
        .arg(IsolatedText(std::filesystem::path(strPath).filename().string()));
}

void CQVVPlayerView::EndUnplayableLoad(const std::string& strPath)
{
    // Whatever the engine still reports of this load is dropped.
    m_link.nLoad = 0;
    m_nLoad = ++m_nLoadsMade;
    m_nLoadSettled = m_nLoad;
    m_pClient->Stop();
    m_bStarted = 0;
    m_sliderPosition->setValue(0);
    EnableControls("EDDDDDDDD");
    m_strTimeText = kBlankTime;
    SetTimeText(m_strTimeText);
    ShowVideoArea(false);
    if (m_bFullScreen != 0)
        OnFullScreen();
    ++m_nStatusWrites;
    SetStateText(UnplayableText(strPath));
}

void CQVVPlayerView::LoadVideo(const std::string& strPath)
{
    m_pClient->SetVideoWindow(static_cast<std::uint32_t>(m_wndVideo->winId()));
    // While the media is switched, whatever the engine still reports is
    // tagged 0 and dropped; events already queued carry the old load's tag.
    m_link.nLoad = 0;
    m_pClient->SetCallbacks(&CQVVPlayerView::NotifyCallback, &CQVVPlayerView::EndCallback, &m_link);
    m_pClient->LoadMedia(strPath);
    m_nLoad = ++m_nLoadsMade;
    m_link.nLoad = m_nLoad;
    RefreshAudioLabels();
}

void CQVVPlayerView::PlayOrResume()
{
    libvlc_media_player_t* pPlayer = m_pClient->Player();
    if (pPlayer != nullptr && EngineState() == kStatePaused) {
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
        if (m_bSoundOn == 0 && pPlayer != nullptr)
            libvlc_audio_set_mute(pPlayer, 1);
        m_pClient->Rate(m_fRate);
    }
    m_sliderVolume->setValue(pPlayer != nullptr ? libvlc_audio_get_volume(pPlayer) : 0);
    m_sliderVolume->update();
    // The engine applies the channel once the stream runs: it is read back a
    // second later, without holding the window still meanwhile.
    const std::uint64_t nLoad = m_nLoad;
    const int nStatusWrites = m_nStatusWrites;
    QTimer::singleShot(kChannelReadDelayMs, this,
                       [this, nLoad, nStatusWrites] { ReadAudioChannelBack(nLoad, nStatusWrites); });
}

void CQVVPlayerView::ReadAudioChannelBack(std::uint64_t nLoad, int nStatusWrites)
{
    // A newer load has its own read.
    if (nLoad != m_nLoad)
        return;
    const int nChannel = m_pClient->GetAudioChannel();
    m_sliderAudio->setValue(nChannel == libvlc_AudioChannel_Left    ? 1
                            : nChannel == libvlc_AudioChannel_Right ? 3
                                                                    : 2);
    m_sliderAudio->update();
    // The volume is known once the sound output runs.
    if (libvlc_media_player_t* pPlayer = m_pClient->Player()) {
        const int nVolume = libvlc_audio_get_volume(pPlayer);
        if (nVolume >= 0)
            m_sliderVolume->setValue(nVolume);
    }
    // "Playing" stands until the first status line; it does not cover one.
    if (nStatusWrites == m_nStatusWrites)
        SetStateText(QStringLiteral("Playing"));
}

int CQVVPlayerView::EngineState() const
{
    libvlc_media_player_t* pPlayer = m_pClient->Player();
    return pPlayer != nullptr ? static_cast<int>(libvlc_media_player_get_state(pPlayer)) : -1;
}

// ---------------------------------------------------------------------------
// Commands

void CQVVPlayerView::OnPlay()
{
    if (m_bStarted != 0) {
        PlayOrResume();
        return;
    }
    if (m_pDocument == nullptr)
        return;
    CMainFrame* pFrame = Frame();
    m_pDocument->OpenVideo(pFrame != nullptr ? pFrame->GetCurrentVideo() : nullptr);
}

void CQVVPlayerView::OnStop()
{
    m_nLoadSettled = m_nLoad;
    m_bStarted = 0;
    // Stop and release as one request: a queued item cannot start between.
    m_pClient->Stop();
    m_sliderPosition->setValue(0);
    EnableControls("-DD-DDDDD");
    SetStateText(QStringLiteral("Stopping"));
    if (m_pDocument != nullptr)
        m_pDocument->SetTitleFromPath({});
    m_strTimeText = kBlankTime;
    SetTimeText(m_strTimeText);
}

void CQVVPlayerView::OnPause()
{
    m_pClient->Pause();
    SetStateText(QStringLiteral("Paused"));
}

void CQVVPlayerView::OnStep()
{
    m_pClient->Step();
}

void CQVVPlayerView::OnReverse()
{
    if (EngineState() != kStatePlaying)
        return;
    m_pClient->Position(m_pClient->Position() / 3 * 2);
}

void CQVVPlayerView::OnCaptions()
{
    if (EngineState() != kStatePlaying) {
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
    if (libvlc_media_player_t* pPlayer = m_pClient->Player())
        libvlc_audio_set_mute(pPlayer, m_bSoundOn == 0 ? 1 : 0);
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
    CMainFrame* pFrame = Frame();
    if (m_bFullScreen == 0) {
        m_btnLeftPane->setEnabled(false);
        if (pFrame != nullptr)
            pFrame->ShowViewFullScreen(true);
    } else {
        m_btnLeftPane->setEnabled(true);
        if (pFrame != nullptr)
            pFrame->ShowViewFullScreen(false);
    }
    m_bControlsShown = 0;
    m_bFullScreen = m_bFullScreen != 0 ? 0 : 1;
    LayOutControls();
    setFocus(Qt::OtherFocusReason);
}

void CQVVPlayerView::OnToggleLeftPane()
{
    if (CMainFrame* pFrame = Frame()) {
        pFrame->ToggleNavigationBar();
        pFrame->update();
    }
}

void CQVVPlayerView::OnSnapshot()
{
    CMainFrame* pFrame = Frame();
    if (pFrame == nullptr)
        return;
    // Into the run's private folder; an empty path (no folder) makes no file
    // and the frame reports the failure.
    const QString strPath = SnapshotFilePath(pFrame->m_nSnapshotCount);
    const std::int64_t nMediaTime = m_pClient->CurrentTime();
    // The engine writes the file before it returns, so a failure is known
    // now and reported now.
    const bool bTaken = m_pClient->SnapShot(strPath.toStdString());
    const QString strSourcePath =
        m_pDocument != nullptr ? QString::fromStdString(m_pDocument->GetVideoPath()) : QString();
    pFrame->BeginSnapshot(strPath, QFileInfo(strSourcePath).fileName(), nMediaTime, bTaken, strSourcePath);
}

void CQVVPlayerView::OnViewAuditLog()
{
    const bool bWasPlaying = EngineState() == kStatePlaying;
    if (bWasPlaying)
        m_pClient->Pause();
    CMainFrame* pFrame = Frame();
    const CAuditLog* pLog = pFrame != nullptr ? pFrame->GetCurrentLog() : nullptr;
    if (pFrame == nullptr || !pFrame->IsLogAvailable() || pLog == nullptr) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                        QStringLiteral("Audit Log for this View is not available."), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    {
        CAuditLogDlg dialog(*pLog, this);
        dialog.SetEvidenceFolders(EvidenceFolders());
        if (CPackageIntegrity* pIntegrity = pFrame->findChild<CPackageIntegrity*>())
            dialog.SetEventFiles([pIntegrity] { return pIntegrity->CurrentEventFilesNow(); });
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
        const auto* pMessage = static_cast<CAppEvent*>(pEvent);
        if (m_nLoad != 0 && static_cast<std::uint64_t>(pMessage->LParam()) == m_nLoad)
            OnPlayerEvent(static_cast<int>(pMessage->WParam()));
        return true;
    }
    case WM_PLAYER_ENDED: {
        const auto* pMessage = static_cast<CAppEvent*>(pEvent);
        if (m_nLoad != 0 && static_cast<std::uint64_t>(pMessage->LParam()) == m_nLoad)
            OnPlayerEnded();
        return true;
    }
    case WM_TOGGLE_CONTROLS:
        OnToggleControls();
        return true;
    case WM_STOP_PLAYBACK:
        OnStopPlayback();
        return true;
    default:
        return QWidget::event(pEvent);
    }
}

void CQVVPlayerView::OnPlayerEvent(int nCode)
{
    switch (nCode) {
    case PLAYER_PLAYING:
        NoteMediaShown();
        if (m_fRate != 1.0f)
            m_pClient->Rate(m_fRate);
        EnableControls("DEEEEEEEE");
        m_bStarted = 1;
        RefreshStatusLine();
        break;
    case PLAYER_POSITION:
        // A thumb the user holds stays where the user has it.
        if (!m_sliderPosition->isSliderDown()) {
            m_sliderPosition->setValue(static_cast<int>(m_pClient->Position() * 100));
            m_sliderPosition->update();
        }
        break;
    case PLAYER_TIME:
        NoteMediaShown();
        RefreshStatusLine();
        RefreshTimeText();
        break;
    case PLAYER_DURATION:
        RefreshTimeText();
        break;
    case PLAYER_STOPPED: {
        const bool bNeverPlayed = EndOfLoadIsFailure();
        EnableControls("EDDDDDDDD");
        ++m_nStatusWrites;
        SetStateText(bNeverPlayed && m_pDocument != nullptr ? UnplayableText(m_pDocument->GetVideoPath())
                                                            : QStringLiteral("Ready"));
        if (m_pDocument != nullptr)
            m_pDocument->SetTitleFromPath({});
        m_strTimeText = kBlankTime;
        SetTimeText(m_strTimeText);
        m_bStarted = 0;
        m_pClient->ReleaseMedia();
        ShowVideoArea(false);
        break;
    }
    case PLAYER_PAUSED:
        EnableControls("EDEED-DDD");
        SetStateText(QStringLiteral("Paused"));
        break;
    default:
        break;
    }
}

void CQVVPlayerView::OnPlayerEnded()
{
    const bool bNeverPlayed = EndOfLoadIsFailure();
    m_bStarted = 0;
    m_pClient->ReleaseMedia();
    m_sliderPosition->setValue(0);
    EnableControls("EDD------");
    ++m_nStatusWrites;
    SetStateText(bNeverPlayed && m_pDocument != nullptr ? UnplayableText(m_pDocument->GetVideoPath())
                                                        : QStringLiteral("Ready"));
    ShowVideoArea(false);
    if (m_bFullScreen != 0)
        OnFullScreen();
}

void CQVVPlayerView::OnStopPlayback()
{
    const int nState = EngineState();
    if (nState == kStatePlaying || nState == kStatePaused)
        OnStop();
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
    if (pSlider == m_sliderPosition) {
        if (m_pClient->IsSeekable() != 0 && m_fRate <= 1.0f)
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

void CQVVPlayerView::EnableControls(const char* strRow)
{
    QWidget* const arrControls[] = {m_btnPlay,     m_btnPause,    m_btnStop, m_btnStep, m_btnReverse,
                                    m_btnSnapshot, m_chkCaptions, m_chkMute, m_btnRate};
    for (int i = 0; i < 9 && strRow[i] != '\0'; ++i) {
        if (strRow[i] == 'E')
            arrControls[i]->setEnabled(true);
        else if (strRow[i] == 'D')
            arrControls[i]->setEnabled(false);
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
    CMainFrame* pFrame = Frame();
    const CVideoFile* pVideo = pFrame != nullptr ? pFrame->GetCurrentVideo() : nullptr;
    // Each label holds the name alone, as plain text: no words of the program
    // share its line to be isolated from.
    m_lblLeft->SetFullText(pVideo != nullptr ? QString::fromStdString(pVideo->GetAudioLeft())
                                             : QStringLiteral("Wireless"));
    m_lblRight->SetFullText(pVideo != nullptr ? QString::fromStdString(pVideo->GetAudioRight())
                                              : QStringLiteral("Cabin"));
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
    m_wndVideo->setVisible(bShow);
    m_wndIdle->setVisible(!bShow);
}

CMainFrame* CQVVPlayerView::Frame() const
{
    // The main window this view lives in (also in full screen, which the
    // main window itself shows).
    return qobject_cast<CMainFrame*>(window());
}

void CQVVPlayerView::SetStateText(const QString& strText)
{
    if (CMainFrame* pFrame = Frame())
        pFrame->SetPaneText(ID_STATUSBAR_PANE_STATE, strText);
}

void CQVVPlayerView::SetTimeText(const QString& strText)
{
    if (CMainFrame* pFrame = Frame())
        pFrame->SetPaneText(ID_STATUSBAR_PANE_TIME, strText);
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
            m_wndIdle->setGeometry(0, 0, W, H - kFullScreenBar);
            m_wndSeparator->setGeometry(0, H - kFullScreenBar, W, kFullScreenBar);
            m_wndSeparator->show();
            update();
            return;
        }
    }

    // Normal layout (also full screen with the controls brought back).
    m_wndVideo->setGeometry(0, 0, W, H - kStripHeight);
    m_wndIdle->setGeometry(0, 0, W, H - kStripHeight);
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
