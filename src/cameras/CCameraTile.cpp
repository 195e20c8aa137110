#include "cameras/CCameraTile.h"

#include "cameras/CCameraIdlePanel.h"
#include "engine/VLCClient.h"
#include "gui/PackageText.h"
#include "picture/CFrameLabel.h"
#include "picture/CPictureView.h"
#include "playback/CVideoLabel.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include <sys/stat.h>

#include <filesystem>
#include <utility>

namespace {

constexpr int kCaptionHeight = 20;
constexpr int kBorder = 2;

const char* const kNotRecording = "not recording at this time";
const char* const kOpening = "opening";

} // namespace

CCameraTile::CCameraTile(QString strName, std::vector<CRecordingChain::File> arrFiles, bool bDebug,
                         const std::atomic<bool>& bClosing, std::vector<std::string> arrEngineArguments,
                         QWidget* pParent)
    : QFrame(pParent), m_strName(std::move(strName)), m_arrFiles(std::move(arrFiles))
{
    if (m_arrFiles.empty())
        m_arrFiles.push_back({});
    m_strPath = m_arrFiles.front().strPath;
    setObjectName(QStringLiteral("CameraTile"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    setPalette(palette);
    m_wndVideo = new CVideoLabel(this);
    m_wndFrame = new CFrameLabel(this);
    m_wndFrame->hide();
    m_pWaitingView = std::make_unique<CPictureView>();
    m_wndIdle = new CCameraIdlePanel(this);
    m_lblCaption = new QLabel(this);
    m_lblCaption->setTextFormat(Qt::PlainText);
    m_lblCaption->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #282828; padding-left: 4px; }"));
    m_lblCaption->setObjectName(QStringLiteral("CameraCaption"));
    SetCaption(m_strName);
    m_wndIdle->SetText(QString::fromLatin1(kOpening));
    ShowPicture(false);
    // The camera steers its exact frames itself. An engine that cannot start
    // is reported in the camera's own area, not in a box for each camera.
    m_engineOptions.bReview = false;
    m_engineOptions.bDebug = bDebug;
    m_engineOptions.pClosing = &bClosing;
    m_engineOptions.arrEngineArguments = std::move(arrEngineArguments);
    m_engineOptions.showMessage = [](const QString&, const QString&) {};
}

void CCameraTile::MakeEngine()
{
    if (m_bEngineAsked)
        return;
    m_bEngineAsked = true;
    // The window the engine draws in is made here, on the UI thread; the
    // engine and its player are made on the thread, which then hands them
    // over and touches them no more.
    const auto nWindow = static_cast<std::uint32_t>(m_wndVideo->winId());
    m_engineStarter = std::thread([this, nWindow, options = std::move(m_engineOptions)]() mutable {
        auto pClient = std::make_shared<std::unique_ptr<CVLCClient>>(CPlayback::MakeClient(options));
        (*pClient)->SetVideoWindow(nWindow);
        (*pClient)->LeaveInputToWindow();
        (*pClient)->MakePlayerAhead();
        // Dropped, and the engine released on the UI thread, should the
        // tile be gone by then. It waits there till the grid takes it in.
        QMetaObject::invokeMethod(
            this,
            [this, pClient] {
                m_pMadeClient = std::move(*pClient);
                emit EngineWaiting(this);
            },
            Qt::QueuedConnection);
    });
}

CCameraTile::~CCameraTile()
{
    // The engine starting is waited for: it hands itself to this tile.
    if (m_engineStarter.joinable())
        m_engineStarter.join();
    // The engine is released while its output window still exists.
    m_pPlayback.reset();
}

void CCameraTile::TakeEngine()
{
    if (m_pMadeClient)
        OnEngineMade(std::move(m_pMadeClient));
}

void CCameraTile::OnEngineMade(std::unique_ptr<CVLCClient> pClient)
{
    m_pPlayback = std::make_unique<CPlayback>(*m_wndVideo, *m_wndFrame, false, std::move(pClient));
    m_pPlayback->LeaveInputToWindow();
    // Only the focused camera is heard.
    m_pPlayback->SetSoundOn(m_bSoundOn);
    m_pPlayback->SetRate(m_fRate);
    m_pPlayback->SetPaceFactor(m_fPace);
    if (m_nVolume)
        m_pPlayback->SetVolume(*m_nVolume);
    if (m_source)
        m_pPlayback->SetAudioSource(*m_source);
    connect(m_pPlayback.get(), &CPlayback::StateChanged, this, &CCameraTile::OnPlaybackState);
    connect(m_pPlayback.get(), &CPlayback::Failed, this, &CCameraTile::OnPlaybackFailed);
    connect(m_pPlayback.get(), &CPlayback::MediaShown, this, [this] { emit Changed(this); });
    // The index comes after the first picture: a camera already told to
    // stand still shows its exact frame then.
    connect(&m_pPlayback->Frames(), &CFrameReview::IndexStateChanged, this, [this] { ShowStillFrame(); });
    if (!m_pPlayback->HasEngine()) {
        Fail(QStringLiteral("The playback engine could not be started."));
        return;
    }
    if (m_bFailed)
        return;
    // Where the grid sent the camera meanwhile.
    const std::optional<Request> pending = std::exchange(m_pending, std::nullopt);
    if (!pending)
        return;
    if (pending->bPrepare)
        Prepare(pending->nMediaMs);
    else
        GoAt(pending->nMediaMs, pending->bPlay, pending->bExact, pending->nFrame);
}

CPictureView& CCameraTile::View() const
{
    return m_pPlayback ? m_pPlayback->View() : *m_pWaitingView;
}

void CCameraTile::Open(std::int64_t nMediaMs, bool bPlay)
{
    // A file that is not a regular one fails the camera (OnPlaybackFailed).
    if (!m_pPlayback->Load(m_strPath))
        return;
    m_bOpen = true;
    m_nSeekOnPlay = nMediaMs > 0 ? std::optional<std::int64_t>(nMediaMs) : std::nullopt;
    m_bPauseOnPlay = !bPlay;
    m_pPlayback->StartEngine();
    ShowPicture(true);
    ShowStillFrame();
}

std::size_t CCameraTile::FileAt(std::int64_t nMediaMs) const
{
    std::size_t nFile = 0;
    while (nFile + 1 < m_arrFiles.size() && m_arrFiles[nFile + 1].nStartMs <= nMediaMs)
        ++nFile;
    return nFile;
}

void CCameraTile::Go(std::int64_t nMediaMs, bool bPlay, bool bExact)
{
    GoAt(nMediaMs, bPlay, bExact, std::nullopt);
}

void CCameraTile::GoToFrame(const Frame& frame)
{
    GoAt(frame.nMediaMs, false, true, frame.nFrame);
}

void CCameraTile::ForgetStill()
{
    m_nStillMs.reset();
    m_nStillFrame.reset();
}

void CCameraTile::GoAt(std::int64_t nMediaMs, bool bPlay, bool bExact, std::optional<int> nFrame)
{
    if (m_bFailed)
        return;
    if (!m_pPlayback) {
        m_pending = Request{false, nMediaMs, bPlay, bExact, nFrame};
        return;
    }
    m_nPreparedMs.reset();
    SetPaceFactor(1.0);
    m_bNotRecording = false;
    ForgetStill();
    if (!bPlay && bExact) {
        m_nStillMs = nMediaMs;
        m_nStillFrame = nFrame;
    }
    const std::size_t nFile = FileAt(nMediaMs);
    if (nFile != m_nFile) {
        // Another file of the recording: the engine and the frame index
        // start on it afresh (loading it stops the engine on the other).
        m_pPlayback->Close();
        m_nFile = nFile;
        m_strPath = m_arrFiles[nFile].strPath;
        m_bOpen = false;
    }
    nMediaMs -= m_arrFiles[m_nFile].nStartMs;
    const PlayerState state = m_pPlayback->EngineState();
    if (!m_bOpen || state == PlayerState::Ended || state == PlayerState::Stopped ||
        state == PlayerState::None || state == PlayerState::Idle) {
        Open(nMediaMs, bPlay);
        return;
    }
    ShowPicture(true);
    ShowStillFrame();
    if (!HasShownMedia() && (state == PlayerState::Opening || state == PlayerState::Buffering)) {
        // Still opening: the first "playing" moves it there.
        m_nSeekOnPlay = nMediaMs;
        m_bPauseOnPlay = !bPlay;
        return;
    }
    m_pPlayback->MoveTo(nMediaMs);
    m_pPlayback->SetPaused(!bPlay);
}

void CCameraTile::Prepare(std::int64_t nMediaMs)
{
    if (m_bFailed || (m_nPreparedMs == nMediaMs && m_bOpen))
        return;
    if (!m_pPlayback) {
        m_pending = Request{true, nMediaMs, false, false, std::nullopt};
        return;
    }
    Go(nMediaMs, false, false);
    ShowNotRecording();
    if (m_bOpen)
        m_nPreparedMs = nMediaMs;
}

bool CCameraTile::IsWaitingToPlay() const
{
    return m_nPreparedMs && !m_bFailed && m_bOpen && HasShownMedia() &&
           m_pPlayback->EngineState() == PlayerState::Paused;
}

bool CCameraTile::PlayPrepared()
{
    if (!IsWaitingToPlay())
        return false;
    m_nPreparedMs.reset();
    m_bNotRecording = false;
    m_bPauseOnPlay = false;
    ForgetStill();
    ShowPicture(true);
    m_pPlayback->SetPaused(false);
    return true;
}

void CCameraTile::SetPlaying(bool bPlay)
{
    if (m_pending && !m_pending->bPrepare)
        m_pending->bPlay = bPlay;
    if (m_bFailed || m_bNotRecording || !m_bOpen)
        return;
    if (bPlay) {
        // Play hands back to the engine, which stands at the frame's time.
        ForgetStill();
        m_pPlayback->Frames().Leave();
    }
    // The engine's first "playing" of a load may still be on its way: it
    // is not to undo this.
    m_bPauseOnPlay = !bPlay;
    if (!HasShownMedia())
        return;
    m_pPlayback->SetPaused(!bPlay);
}

void CCameraTile::Step()
{
    if (IsRecording() && m_bOpen)
        m_pPlayback->EngineStep();
}

void CCameraTile::ShowStillFrame()
{
    const CFrameIndex* pIndex = FrameIndex();
    if (!m_nStillMs || pIndex == nullptr || !IsRecording())
        return;
    const int nFrame = m_nStillFrame ? std::min(*m_nStillFrame, pIndex->Count() - 1)
                                     : pIndex->FrameAt(*m_nStillMs - m_arrFiles[m_nFile].nStartMs);
    if (nFrame != FrameWanted())
        m_pPlayback->Frames().Show(nFrame);
}

std::optional<std::int64_t> CCameraTile::FrameMediaMs() const
{
    const int nFrame = FrameWanted();
    if (nFrame < 0)
        return std::nullopt;
    return m_arrFiles[m_nFile].nStartMs + FrameIndex()->MediaMs(nFrame);
}

std::optional<CCameraTile::Frame> CCameraTile::NeighbourFrame(std::int64_t nMediaMs, int nDirection) const
{
    const CFrameIndex* pIndex = FrameIndex();
    if (pIndex == nullptr || !IsRecording() || FileAt(nMediaMs) != m_nFile)
        return std::nullopt;
    const std::int64_t nFileStart = m_arrFiles[m_nFile].nStartMs;
    const int nFrom = FrameWanted() >= 0 ? FrameWanted() : pIndex->FrameAt(nMediaMs - nFileStart);
    const int nTo = nFrom + nDirection;
    if (nTo >= 0 && nTo < pIndex->Count())
        return Frame{nFileStart + pIndex->MediaMs(nTo), nTo};
    // Beyond this file's frames: the first frame of the next file, or the
    // last one of the file before (the frame on screen just before its end).
    if (nDirection > 0 && m_nFile + 1 < m_arrFiles.size())
        return Frame{m_arrFiles[m_nFile + 1].nStartMs, 0};
    if (nDirection < 0 && m_nFile > 0)
        return Frame{nFileStart - 1, kLastFrame};
    return std::nullopt;
}

void CCameraTile::SetRate(float fRate)
{
    m_fRate = fRate;
    m_fPace = 1.0;
    if (m_pPlayback)
        m_pPlayback->SetRate(fRate);
}

void CCameraTile::SetPaceFactor(double fFactor)
{
    m_fPace = fFactor;
    if (m_pPlayback)
        m_pPlayback->SetPaceFactor(fFactor);
}

void CCameraTile::SetSoundOn(bool bOn)
{
    m_bSoundOn = bOn;
    if (m_pPlayback)
        m_pPlayback->SetSoundOn(bOn);
}

void CCameraTile::SetVolume(int nVolume)
{
    m_nVolume = nVolume;
    if (m_pPlayback)
        m_pPlayback->SetVolume(nVolume);
}

int CCameraTile::Volume() const
{
    return m_pPlayback ? m_pPlayback->Volume() : -1;
}

bool CCameraTile::IsHeard() const
{
    return m_bOpen && m_pPlayback->Volume() >= 0 && !m_pPlayback->IsMuted();
}

void CCameraTile::SetAudioSource(AudioSource source)
{
    m_source = source;
    if (m_pPlayback)
        m_pPlayback->SetAudioSource(source);
}

void CCameraTile::ShowNotRecording()
{
    if (m_bFailed)
        return;
    if (m_bOpen && m_pPlayback->EngineState() == PlayerState::Playing)
        m_pPlayback->SetPaused(true);
    m_bNotRecording = true;
    m_wndIdle->SetText(QString::fromLatin1(kNotRecording));
    ShowPicture(false);
    ForgetStill();
}

void CCameraTile::Fail(const QString& strReason)
{
    if (m_bFailed)
        return;
    m_bFailed = true;
    if (m_pPlayback)
        m_pPlayback->Close();
    m_bOpen = false;
    ForgetStill();
    m_nPreparedMs.reset();
    m_wndIdle->SetText(
        QStringLiteral("Unable to play %1\n%2")
            .arg(IsolatedText(std::filesystem::path(m_strPath).filename().string()), strReason));
    ShowPicture(false);
    emit Changed(this);
}

bool CCameraTile::IsEnginePlaying() const
{
    return m_bOpen && m_pPlayback->EngineState() == PlayerState::Playing;
}

std::int64_t CCameraTile::EngineTime() const
{
    return m_bOpen ? m_arrFiles[m_nFile].nStartMs + m_pPlayback->EngineTime() : 0;
}

std::optional<std::int64_t> CCameraTile::PlayingTime() const
{
    if (!m_bOpen)
        return std::nullopt;
    const std::optional<std::int64_t> nTime = m_pPlayback->TimeNow();
    if (!nTime)
        return std::nullopt;
    return m_arrFiles[m_nFile].nStartMs + *nTime;
}

std::int64_t CCameraTile::Length() const
{
    // The recording's last file ends it: its container's length, or while
    // that file plays, the engine's.
    const CRecordingChain::File& last = m_arrFiles.back();
    if (m_bOpen && m_nFile + 1 == m_arrFiles.size() && m_pPlayback->Length() > 0)
        return last.nStartMs + m_pPlayback->Length();
    if (m_arrFiles.size() > 1 && last.nLengthMs > 0)
        return last.nStartMs + last.nLengthMs;
    return 0;
}

double CCameraTile::FrameMs() const
{
    const float fFps = m_bOpen ? m_pPlayback->FramesPerSecond() : 0.0f;
    return fFps > 0.0f ? 1000.0 / fFps : 40.0;
}

void CCameraTile::ShowFileGone()
{
    Fail(QStringLiteral("The file is gone."));
}

bool CCameraTile::IsFileGone() const
{
    struct stat status {};
    return ::stat(m_strPath.c_str(), &status) != 0;
}

QString CCameraTile::IdleText() const
{
    return m_wndIdle->isVisible() ? m_wndIdle->Text() : QString();
}

bool CCameraTile::SnapshotTo(const std::string& strPath, bool bAsShown)
{
    if (!IsRecording() || !m_bOpen)
        return false;
    const QString strFile = QString::fromStdString(strPath);
    // The exact frame on screen, as decoded, else the engine's picture.
    if (m_pPlayback->WritePicture(strPath, bAsShown) && QFileInfo(strFile).size() > 0)
        return true;
    // Paused after a move the engine holds no picture to give (it answers
    // yes and writes nothing): the picture as the screen shows it is taken.
    QScreen* pScreen = m_wndVideo->screen();
    const QPixmap shown = pScreen != nullptr ? pScreen->grabWindow(m_wndVideo->winId()) : QPixmap();
    return !shown.isNull() && shown.save(strFile, "PNG");
}

QImage CCameraTile::Picture(const std::string& strScratchPath)
{
    QImage picture;
    if (SnapshotTo(strScratchPath))
        picture.load(QString::fromStdString(strScratchPath));
    QFile::remove(QString::fromStdString(strScratchPath));
    return picture;
}

void CCameraTile::SetCaption(const QString& strText)
{
    m_lblCaption->setText(strText);
    // The caption holds the camera's name from the package.
    m_lblCaption->setToolTip(PlainToolTip(strText));
}

QString CCameraTile::Caption() const
{
    return m_lblCaption->text();
}

void CCameraTile::SetFocused(bool bFocused)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, bFocused ? QColor(255, 200, 40) : QColor(40, 40, 40));
    setPalette(palette);
}

void CCameraTile::OnPlaybackState(CPlayback::State state)
{
    if (state == CPlayback::State::Playing) {
        // The first "playing" of a load moves to the time the grid asked
        // for, and pauses when it asked for a still picture.
        if (m_nSeekOnPlay) {
            m_pPlayback->MoveTo(*m_nSeekOnPlay);
            m_nSeekOnPlay.reset();
        }
        if (m_bPauseOnPlay || m_bNotRecording) {
            m_bPauseOnPlay = false;
            m_pPlayback->SetPaused(true);
        }
    } else if (state == CPlayback::State::Idle || state == CPlayback::State::Ended) {
        // An end before any media was shown is the engine's refusal.
        if (!HasShownMedia())
            Fail(QStringLiteral("The engine cannot play this file."));
        else
            m_bOpen = m_pPlayback->EngineState() != PlayerState::Ended &&
                      m_pPlayback->EngineState() != PlayerState::Stopped;
    }
}

void CCameraTile::OnPlaybackFailed(CPlayback::Failure failure, const QString& /*strPath*/,
                                   const QString& strWhy)
{
    switch (failure) {
    case CPlayback::Failure::Refused:
        Fail(QStringLiteral("Not opened: the file ") + strWhy + QStringLiteral("."));
        break;
    case CPlayback::Failure::NotAFile:
        // A FIFO would wait for a writer for ever; a file that is gone has
        // nothing to play.
        Fail(QStringLiteral("The file cannot be read."));
        break;
    case CPlayback::Failure::TimedOut:
        Fail(QStringLiteral("The engine neither played nor refused the file."));
        break;
    default:
        Fail(QStringLiteral("The engine cannot play this file."));
        break;
    }
}

void CCameraTile::mousePressEvent(QMouseEvent* pEvent)
{
    emit Clicked(this);
    pEvent->accept();
}

void CCameraTile::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit DoubleClicked(this);
    pEvent->accept();
}

void CCameraTile::resizeEvent(QResizeEvent* pEvent)
{
    QFrame::resizeEvent(pEvent);
    LayOut();
}

void CCameraTile::LayOut()
{
    const QRect rcArea(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder - kCaptionHeight);
    m_wndVideo->setGeometry(rcArea);
    m_wndFrame->setGeometry(rcArea);
    m_wndIdle->setGeometry(rcArea);
    m_lblCaption->setGeometry(kBorder, height() - kBorder - kCaptionHeight, width() - 2 * kBorder,
                              kCaptionHeight);
}

void CCameraTile::ShowPicture(bool bShow)
{
    if (!bShow && m_pPlayback)
        m_pPlayback->Frames().Leave();
    m_wndVideo->setVisible(bShow);
    m_wndIdle->setVisible(!bShow);
}
