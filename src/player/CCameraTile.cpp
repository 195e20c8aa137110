/*
 * Drives one camera tile of a grid. The tile has its own engine client, a video area, an
 * exact-frame label with its frame index, an idle panel and a caption, and it plays a recording
 * made of one or more files placed on a shared media timeline. Calls from the grid (Go, Prepare,
 * PlayPrepared, SetPlaying, Step) become engine calls. While the engine is not yet playing, the
 * wanted time and pause wait in m_nSeekOnPlay and m_bPauseOnPlay and are applied on its first
 * "playing". Engine notifications come back through m_link as posted events tagged with the load
 * counter m_nLoad, so event() drops those from an earlier load. Once m_bFailed is set, most calls
 * return at once and nothing here clears it.
 */
#include "player/CCameraTile.h"

#include "engine/VLCClient.h"
#include "gui/AppMessages.h"
#include "gui/PackageText.h"
#include "player/CCameraIdlePanel.h"
#include "player/CFrameLabel.h"
#include "player/CVideoLabel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>

namespace {

// Time a camera's video has to show media before it is given up, as in the
// single view.
constexpr int kOpenTimeoutMs = 8000;
// Caption strip height and the border kept around picture and caption, both in pixels; LayOut
// places every child widget from these two.
constexpr int kCaptionHeight = 20;
constexpr int kBorder = 2;

// Idle panel text set by ShowNotRecording.
const char* const kNotRecording = "not recording at this time";

} // namespace

// The link's callback receives the load number it was started with, and that number travels in the
// posted event's LParam so event() can match it against m_nLoad.
CCameraTile::CCameraTile(QString strName, std::vector<CRecordingChain::File> arrFiles, bool bDebug,
                         const std::atomic<bool>& bClosing, std::vector<std::string> arrEngineArguments,
                         QWidget* pParent)
    : QFrame(pParent), m_strName(std::move(strName)), m_arrFiles(std::move(arrFiles)),
      m_link([this](std::uint64_t nLoad) {
          // Posting queues the notification for the tile's event loop instead of handling it
          // inside the engine's callback.
          QCoreApplication::postEvent(this,
                                      new CAppEvent(WM_PLAYER_EVENT, 0, static_cast<std::intptr_t>(nLoad)));
      })
{
    // Keeps at least one entry, so front(), back() and m_arrFiles[m_nFile] have something to
    // index.
    if (m_arrFiles.empty())
        m_arrFiles.push_back({});
    m_strPath = m_arrFiles.front().strPath;
    // An engine that cannot start is reported in the camera's own area, not
    // in a box for each camera.
    m_pClient = std::make_unique<CVLCClient>(
        bDebug, bClosing, [](const std::string&, const std::string&) {}, std::move(arrEngineArguments));
    m_pClient->LeaveInputToWindow();
    setObjectName(QStringLiteral("CameraTile"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    setPalette(palette);
    m_wndVideo = new CVideoLabel(this);
    m_wndFrame = new CFrameLabel(this);
    m_wndFrame->hide();
    // m_pFrames draws into m_wndFrame, which it takes by reference, so the label has to exist
    // first.
    m_pFrames = std::make_unique<CFrameReview>(*m_wndFrame);
    // The index comes after the first picture: a camera already told to
    // stand still shows its exact frame then.
    connect(m_pFrames.get(), &CFrameReview::IndexStateChanged, this, [this] { ShowStillFrame(); });
    m_wndIdle = new CCameraIdlePanel(this);
    m_lblCaption = new QLabel(this);
    m_lblCaption->setTextFormat(Qt::PlainText);
    m_lblCaption->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #282828; padding-left: 4px; }"));
    m_lblCaption->setObjectName(QStringLiteral("CameraCaption"));
    SetCaption(m_strName);
    // Starts on the idle panel. ShowPicture(false) calls m_pFrames->Leave(), so this has to come
    // after m_pFrames is made.
    ShowPicture(false);
    // A tile whose engine never started is failed from the start, so every later GoAt returns at
    // once.
    if (!m_pClient->HasEngine())
        Fail(QStringLiteral("The playback engine could not be started."));
}

CCameraTile::~CCameraTile()
{
    // Nothing is posted to a tile that is going away; the engine is released
    // while its output window still exists.
    m_pClient->DisableCallbacks();
    // The explicit reset releases the client inside the destructor body, before any member is
    // destroyed and before QFrame deletes the child windows.
    m_pClient.reset();
}

void CCameraTile::Open(std::int64_t nMediaMs, bool bPlay)
{
    // Only a regular file goes to the engine: a FIFO would wait for a writer
    // for ever, and a file that is gone has nothing to play.
    struct stat status {};
    if (::stat(m_strPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        Fail(QStringLiteral("The file cannot be read."));
        return;
    }
    // The engine draws into m_wndVideo's native window; winId() creates that window when it does
    // not exist yet.
    m_pClient->SetVideoWindow(static_cast<std::uint32_t>(m_wndVideo->winId()));
    m_link.Attach(*m_pClient);
    m_pClient->LoadMedia(m_strPath);
    // The frame index is read beside the engine, never before it.
    if (m_pFrames->GetIndexState() == CFrameReview::IndexState::None)
        m_pFrames->Load(m_strPath);
    // A new load number makes Start tag this load's notifications, and the timeout below,
    // differently from every earlier load, whose leftovers then no longer match.
    m_nLoad += 1;
    m_link.Start(m_nLoad);
    m_bOpen = true;
    // Nothing is kept for a start at or below 0. For example, Open(12000, false) keeps a seek to
    // 12000 and a pause, and both are applied on the first playing in OnEngineEvents.
    m_nSeekOnPlay = nMediaMs > 0 ? std::optional<std::int64_t>(nMediaMs) : std::nullopt;
    m_bPauseOnPlay = !bPlay;
    // Play is called even for a still picture; the pause follows on the first playing.
    m_pClient->Play();
    m_pClient->Mute(!m_bSoundOn);
    ShowPicture(true);
    ShowStillFrame();
    const std::uint64_t nLoad = m_nLoad;
    // This is a watchdog. After 8 s, if this same load is open but has shown neither a length nor
    // a time and has not failed, the tile fails. A later Open changes m_nLoad, so an old timer
    // does nothing, and passing this as the context drops the timer with the tile.
    QTimer::singleShot(kOpenTimeoutMs, this, [this, nLoad] {
        if (nLoad == m_nLoad && m_bOpen && !m_bShown && !m_bFailed)
            Fail(QStringLiteral("The engine neither played nor refused the file."));
    });
}

// Walks forward while the next file starts at or before nMediaMs. With starts 0, 60000, 120000 and
// nMediaMs 75000, it moves to 1 and stops because 120000 > 75000, giving 1. A time before the
// second start gives 0, and a time past the end gives the last file.
std::size_t CCameraTile::FileAt(std::int64_t nMediaMs) const
{
    std::size_t nFile = 0;
    while (nFile + 1 < m_arrFiles.size() && m_arrFiles[nFile + 1].nStartMs <= nMediaMs)
        ++nFile;
    return nFile;
}

// Go pins no frame number, so an exact still is found from the time through the frame index.
// GoToFrame pins the frame and always pauses on it exactly.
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

// Every move cancels a prepared start, resets the pace to 1 and leaves the not-recording state. A
// caller that wants that state shows it again afterwards, as Prepare does.
void CCameraTile::GoAt(std::int64_t nMediaMs, bool bPlay, bool bExact, std::optional<int> nFrame)
{
    if (m_bFailed)
        return;
    m_nPreparedMs.reset();
    SetPaceFactor(1.0);
    m_bNotRecording = false;
    ForgetStill();
    // Only a paused, exact move records a still; a playing or approximate move leaves the engine's
    // picture on show.
    if (!bPlay && bExact) {
        m_nStillMs = nMediaMs;
        m_nStillFrame = nFrame;
    }
    const std::size_t nFile = FileAt(nMediaMs);
    if (nFile != m_nFile) {
        // Another file of the recording: the engine and the frame index
        // start on it afresh (loading it stops the engine on the other).
        m_link.Drop();
        m_pFrames->Unload();
        m_nFile = nFile;
        m_strPath = m_arrFiles[nFile].strPath;
        m_bOpen = false;
        m_bShown = false;
    }
    // From here nMediaMs counts from the start of the chosen file. For example, file 1 starting at
    // 60000 with 75000 asked gives the engine 15000.
    nMediaMs -= m_arrFiles[m_nFile].nStartMs;
    const PlayerState state = m_pClient->State();
    // A closed tile, or an engine that ended, stopped or has nothing loaded, is reopened with the
    // file-relative time. Open then seeks on the first playing.
    if (!m_bOpen || state == PlayerState::Ended || state == PlayerState::Stopped ||
        state == PlayerState::None || state == PlayerState::Idle) {
        Open(nMediaMs, bPlay);
        return;
    }
    ShowPicture(true);
    ShowStillFrame();
    if (!m_bShown && (state == PlayerState::Opening || state == PlayerState::Buffering)) {
        // Still opening: the first "playing" moves it there.
        m_nSeekOnPlay = nMediaMs;
        m_bPauseOnPlay = !bPlay;
        return;
    }
    m_pClient->CurrentTime(static_cast<std::int64_t>(nMediaMs));
    m_pClient->SetPause(!bPlay);
}

// Parks the tile paused at nMediaMs ahead of a common start. A repeat for the same time while open
// does nothing. Go clears m_nPreparedMs, so it is set afterwards, and only when the tile ended up
// open, since Open can fail on stat.
void CCameraTile::Prepare(std::int64_t nMediaMs)
{
    if (m_bFailed || (m_nPreparedMs == nMediaMs && m_bOpen))
        return;
    Go(nMediaMs, false, false);
    // The tile waits behind the idle panel, marked not recording. That way a first playing pauses
    // it and SetPlaying ignores it until PlayPrepared lifts both.
    ShowNotRecording();
    if (m_bOpen)
        m_nPreparedMs = nMediaMs;
}

// Ready means a prepared time, an open load, media shown and an engine that reports Paused.
bool CCameraTile::IsWaitingToPlay() const
{
    return m_nPreparedMs && !m_bFailed && m_bOpen && m_bShown && m_pClient->State() == PlayerState::Paused;
}

bool CCameraTile::PlayPrepared()
{
    // Changes nothing unless ready; otherwise it undoes Prepare's not-recording state and
    // unpauses.
    if (!IsWaitingToPlay())
        return false;
    m_nPreparedMs.reset();
    m_bNotRecording = false;
    m_bPauseOnPlay = false;
    ForgetStill();
    ShowPicture(true);
    m_pClient->SetPause(false);
    return true;
}

void CCameraTile::SetPlaying(bool bPlay)
{
    // Play and pause are ignored while failed, not recording or closed.
    if (m_bFailed || m_bNotRecording || !m_bOpen)
        return;
    if (bPlay) {
        // Play hands back to the engine, which stands at the frame's time.
        ForgetStill();
        m_pFrames->Leave();
    }
    // The engine's first "playing" of a load may still be on its way: it
    // is not to undo this.
    m_bPauseOnPlay = !bPlay;
    // Before media is shown, the wish only sits in m_bPauseOnPlay for the first playing to apply.
    if (!m_bShown)
        return;
    m_pClient->SetPause(!bPlay);
}

void CCameraTile::Step()
{
    if (IsRecording())
        m_pClient->Step();
}

void CCameraTile::ShowStillFrame()
{
    const CFrameIndex* pIndex = m_pFrames->Index();
    // Waits for a wanted still, a loaded index and a recording tile; the IndexStateChanged
    // connection runs it again once the index arrives.
    if (!m_nStillMs || pIndex == nullptr || !IsRecording())
        return;
    // A pinned frame number is clamped to the last frame, so a number past the end shows the last
    // one. Without a pinned number, the frame is found from the file-relative time.
    const int nFrame = m_nStillFrame ? std::min(*m_nStillFrame, pIndex->Count() - 1)
                                     : pIndex->FrameAt(*m_nStillMs - m_arrFiles[m_nFile].nStartMs);
    // Show is called only when the wanted frame changes.
    if (nFrame != m_pFrames->FrameWanted())
        m_pFrames->Show(nFrame);
}

// The shared-timeline time of the frame on show is the file start plus that frame's time in the
// index. There is none while no frame is wanted (a negative number).
std::optional<std::int64_t> CCameraTile::FrameMediaMs() const
{
    const int nFrame = m_pFrames->FrameWanted();
    if (nFrame < 0)
        return std::nullopt;
    return m_arrFiles[m_nFile].nStartMs + m_pFrames->Index()->MediaMs(nFrame);
}

// Starts from the frame on show, or else the frame at nMediaMs, and moves nDirection frames. For
// example, in a file starting at 60000 with frame 10 shown and direction +1, the result is frame
// 11 at 60000 plus its index time. A time in a file other than the open one gives none.
std::optional<CCameraTile::Frame> CCameraTile::NeighbourFrame(std::int64_t nMediaMs, int nDirection) const
{
    const CFrameIndex* pIndex = m_pFrames->Index();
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
    // nFileStart - 1 falls in the previous file by FileAt, and ShowStillFrame clamps kLastFrame to
    // that file's last frame.
    if (nDirection < 0 && m_nFile > 0)
        return Frame{nFileStart - 1, kLastFrame};
    return std::nullopt;
}

// A new base rate resets the pace to 1 and reaches the engine at once; SetPaceFactor then scales
// it. For example, rate 2 with pace 0.5 gives an engine rate of 1.0.
void CCameraTile::SetRate(float fRate)
{
    m_fRate = fRate;
    m_fPace = 1.0;
    m_pClient->Rate(fRate);
}

void CCameraTile::SetPaceFactor(double fFactor)
{
    if (fFactor == m_fPace)
        return;
    m_fPace = fFactor;
    // The rate is applied only while open. Otherwise OnEngineEvents applies rate × pace at the
    // first playing whenever either differs from 1.
    if (m_bOpen)
        m_pClient->Rate(static_cast<float>(m_fRate * fFactor));
}

void CCameraTile::SetSoundOn(bool bOn)
{
    m_bSoundOn = bOn;
    m_pClient->Mute(!bOn);
}

void CCameraTile::SetVolume(int nVolume)
{
    m_pClient->Volume(nVolume);
}

int CCameraTile::Volume() const
{
    return m_pClient->GetVolume();
}

bool CCameraTile::IsHeard() const
{
    // A negative volume counts as not heard.
    return m_bOpen && m_pClient->GetVolume() >= 0 && !m_pClient->IsMuted();
}

void CCameraTile::SetAudioChannel(int nChannel)
{
    m_pClient->SetAudioChannel(nChannel);
}

void CCameraTile::ShowNotRecording()
{
    if (m_bFailed)
        return;
    // The engine is paused, not stopped, so the file stays open. m_bNotRecording then makes a
    // later first playing pause as well.
    if (m_bOpen && m_pClient->State() == PlayerState::Playing)
        m_pClient->SetPause(true);
    m_bNotRecording = true;
    m_wndIdle->SetText(QString::fromLatin1(kNotRecording));
    ShowPicture(false);
    ForgetStill();
}

void CCameraTile::Fail(const QString& strReason)
{
    // A second failure keeps the first reason shown.
    if (m_bFailed)
        return;
    m_bFailed = true;
    // Unlike Close, this also unloads the frame index and, through m_bFailed, stops every later
    // move.
    m_link.Drop();
    m_pClient->Stop();
    m_bOpen = false;
    ForgetStill();
    m_nPreparedMs.reset();
    m_pFrames->Unload();
    m_wndIdle->SetText(
        QStringLiteral("Unable to play %1\n%2")
            .arg(IsolatedText(std::filesystem::path(m_strPath).filename().string()), strReason));
    ShowPicture(false);
    emit Changed(this);
}

void CCameraTile::Close()
{
    // The tile can be reopened: with m_bOpen false, the next GoAt calls Open. The frame index is
    // only left, not unloaded.
    m_link.Drop();
    m_pClient->Stop();
    m_bOpen = false;
    ForgetStill();
    m_nPreparedMs.reset();
    m_pFrames->Leave();
}

bool CCameraTile::IsEnginePlaying() const
{
    return m_bOpen && m_pClient->State() == PlayerState::Playing;
}

std::int64_t CCameraTile::EngineTime() const
{
    // The file start is added to the engine's file-relative time; the result is 0 when closed.
    return m_bOpen ? m_arrFiles[m_nFile].nStartMs + m_pClient->CurrentTime() : 0;
}

std::optional<std::int64_t> CCameraTile::PlayingTime() const
{
    if (!m_bOpen)
        return std::nullopt;
    const std::optional<std::int64_t> nTime = m_pClient->TimeNow();
    if (!nTime)
        return std::nullopt;
    // Gives none when closed or when the engine reports no time.
    return m_arrFiles[m_nFile].nStartMs + *nTime;
}

std::int64_t CCameraTile::Length() const
{
    // The recording's last file ends it: its container's length, or while
    // that file plays, the engine's.
    const CRecordingChain::File& last = m_arrFiles.back();
    // For example, a last file starting at 120000 with 30000 stored gives 150000. A single file
    // gives 0 until, while open, the engine reports a length.
    if (m_bOpen && m_nFile + 1 == m_arrFiles.size() && m_pClient->Length() > 0)
        return last.nStartMs + m_pClient->Length();
    if (m_arrFiles.size() > 1 && last.nLengthMs > 0)
        return last.nStartMs + last.nLengthMs;
    return 0;
}

double CCameraTile::FrameMs() const
{
    const float fFps = m_bOpen ? m_pClient->FramesPerSecond() : 0.0f;
    // 25 fps gives 40 ms and 30 fps about 33.3 ms; the result is 40 when closed or while the rate
    // is unknown.
    return fFps > 0.0f ? 1000.0 / fFps : 40.0;
}

QString CCameraTile::IdleText() const
{
    return m_wndIdle->isVisible() ? m_wndIdle->Text() : QString();
}

bool CCameraTile::SnapshotTo(const std::string& strPath)
{
    if (!IsRecording())
        return false;
    const QString strFile = QString::fromStdString(strPath);
    // Standing on an exact frame: the snapshot is that frame, as decoded.
    if (m_pFrames->Picture())
        return m_wndFrame->Image().save(strFile, "PNG");
    // A successful call counts only when it actually wrote a non-empty file.
    if (m_pClient->SnapShot(strPath) && QFileInfo(strFile).size() > 0)
        return true;
    // Paused after a move the engine holds no picture to give (it answers
    // yes and writes nothing): the picture as the screen shows it is taken.
    QScreen* pScreen = m_wndVideo->screen();
    // The screen grab reads the video's native window; a tile on no screen gives a null pixmap and
    // false.
    const QPixmap shown = pScreen != nullptr ? pScreen->grabWindow(m_wndVideo->winId()) : QPixmap();
    return !shown.isNull() && shown.save(strFile, "PNG");
}

QImage CCameraTile::Picture(const std::string& strScratchPath)
{
    QImage picture;
    if (SnapshotTo(strScratchPath))
        picture.load(QString::fromStdString(strScratchPath));
    // The scratch file is removed whether or not the snapshot worked; a failed snapshot gives a
    // null image.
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
    // Focus shows as the window colour in the border around the children: amber when focused,
    // otherwise the constructor's grey.
    palette.setColor(QPalette::Window, bFocused ? QColor(255, 200, 40) : QColor(40, 40, 40));
    setPalette(palette);
}

bool CCameraTile::event(QEvent* pEvent)
{
    if (static_cast<int>(pEvent->type()) == WM_PLAYER_EVENT) {
        const auto* pMessage = static_cast<CAppEvent*>(pEvent);
        // Only the current load's notifications are handled, and only while the link is live; Take
        // collects the pending codes. Stale events are still consumed (true), so QFrame never sees
        // them.
        if (m_nLoad != 0 && static_cast<std::uint64_t>(pMessage->LParam()) == m_nLoad && m_link.IsLive())
            OnEngineEvents(m_link.Take());
        return true;
    }
    return QFrame::event(pEvent);
}

void CCameraTile::OnEngineEvents(unsigned nCodes)
{
    const auto marked = [nCodes](unsigned nBit) { return (nCodes & nBit) != 0; };
    // Media counts as shown once the engine reports any length or time, and Changed tells the grid
    // once.
    if (!m_bShown && (m_pClient->Length() > 0 || m_pClient->CurrentTime() > 0)) {
        m_bShown = true;
        emit Changed(this);
    }
    // On playing, the rate is applied first, then the pending seek, then the pause. The seek and
    // the pause are each used once and cleared.
    if (marked(1u << PLAYER_PLAYING)) {
        if (m_fRate != 1.0f || m_fPace != 1.0)
            m_pClient->Rate(static_cast<float>(m_fRate * m_fPace));
        if (m_nSeekOnPlay) {
            m_pClient->CurrentTime(static_cast<std::int64_t>(*m_nSeekOnPlay));
            m_nSeekOnPlay.reset();
        }
        if (m_bPauseOnPlay || m_bNotRecording) {
            m_bPauseOnPlay = false;
            m_pClient->SetPause(true);
        }
    }
    // A stop or end after media was shown only marks the tile closed when the engine's state
    // confirms it, so the next GoAt reopens it.
    if (marked(1u << PLAYER_STOPPED) || marked(CEngineNotifyLink::kEndedBit)) {
        // An end before any media was shown is the engine's refusal.
        if (!m_bShown)
            Fail(QStringLiteral("The engine cannot play this file."));
        else
            m_bOpen = m_pClient->State() != PlayerState::Ended && m_pClient->State() != PlayerState::Stopped;
    }
}

void CCameraTile::mousePressEvent(QMouseEvent* pEvent)
{
    // Accepted, so the press does not also reach the parent.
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
    // The video, frame and idle areas share one rectangle, stacked, with the caption strip under
    // it. For example, a 320×240 tile gets its area at (2,2) sized 316×216 and its caption at y
    // 218, sized 316×20.
    const QRect rcArea(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder - kCaptionHeight);
    m_wndVideo->setGeometry(rcArea);
    m_wndFrame->setGeometry(rcArea);
    m_wndIdle->setGeometry(rcArea);
    m_lblCaption->setGeometry(kBorder, height() - kBorder - kCaptionHeight, width() - 2 * kBorder,
                              kCaptionHeight);
}

void CCameraTile::ShowPicture(bool bShow)
{
    // Hiding the picture also calls Leave on the frame review. The video and the idle panel are
    // always shown in turn, never together.
    if (!bShow)
        m_pFrames->Leave();
    m_wndVideo->setVisible(bShow);
    m_wndIdle->setVisible(!bShow);
}
