#include "playback/CPlayback.h"

#include "engine/StartupTimeline.h"
#include "engine/VLCClient.h"
#include "frames/CFrameIndex.h"
#include "library/CAsxPlaylist.h"
#include "library/CRecordingClock.h"
#include "picture/CFrameLabel.h"
#include "picture/CPictureView.h"
#include "picture/CPictureViewControl.h"
#include "playback/CClockPane.h"
#include "playback/LoadRefusal.h"
#include "playback/PlaybackAnswer.h"
#include "snapshots/CImageEx.h"
#include "snapshots/SnapshotFolder.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace {

// Time a loaded file has to start playing or fail before it is given up as
// one that cannot be played.
constexpr int kOpenTimeoutMs = 8000;

// A playback without an application's flag never closes.
const std::atomic<bool> g_bNeverClosing{false};

// Why a playlist's entry was skipped, for the failures that carry no reason.
const QString kNotAFile = QStringLiteral("is not a regular file");
const QString kTimedOut = QStringLiteral("neither played nor failed in time");

// The Adjust panel's deinterlacing choices, in its order.
constexpr Deinterlacing kDeinterlacingModes[] = {Deinterlacing::Off, Deinterlacing::Automatic,
                                                 Deinterlacing::On};

using Event = CPlaybackMachine::Event;

} // namespace

std::unique_ptr<CVLCClient> CPlayback::MakeClient(Options& options)
{
    CVLCClient::MessageBoxCallback showMessage;
    if (options.showMessage)
        showMessage = [show = std::move(options.showMessage)](const std::string& strText,
                                                              const std::string& strCaption) {
            show(QString::fromStdString(strText), QString::fromStdString(strCaption));
        };
    return std::make_unique<CVLCClient>(options.bDebug,
                                        options.pClosing != nullptr ? *options.pClosing : g_bNeverClosing,
                                        std::move(showMessage), std::move(options.arrEngineArguments));
}

CPlayback::CPlayback(QWidget& video, CFrameLabel& label, Options options, QObject* pParent)
    : CPlayback(video, label, options.bReview, MakeClient(options), pParent)
{
}

CPlayback::CPlayback(QWidget& video, CFrameLabel& label, bool bReview, std::unique_ptr<CVLCClient> pClient,
                     QObject* pParent)
    : QObject(pParent), m_video(video), m_label(label), m_bReview(bReview), m_pClient(std::move(pClient)),
      m_link([this](std::uint64_t nLoad) {
          // The engine's thread: a queued call, dropped with the playback.
          QMetaObject::invokeMethod(
              this, [this, nLoad] { OnEngineEvents(nLoad); }, Qt::QueuedConnection);
      })
{
    m_pFrames = std::make_unique<CFrameReview>(m_label);
    connect(m_pFrames.get(), &CFrameReview::FrameDisplayed, this, &CPlayback::OnFrameDisplayed);
    connect(m_pFrames.get(), &CFrameReview::FrameFailed, this, &CPlayback::OnFrameFailed);
    connect(m_pFrames.get(), &CFrameReview::PictureAtTimeFailed, this, [this] {
        // The engine's picture stays, under the engine's time.
        if (m_pClient->State() == PlayerState::Paused)
            ShowPausedTimeWithoutFrame();
        TakeSnapshotAfterPause();
    });
    connect(m_pFrames.get(), &CFrameReview::IndexStateChanged, this, &CPlayback::OnFrameIndexState);
    connect(m_pFrames.get(), &CFrameReview::TimelineChecked, this, &CPlayback::OnTimelineChecked);
    m_pView = std::make_unique<CPictureView>();
    m_label.SetView(m_pView.get());
    m_pViewControl = std::make_unique<CPictureViewControl>(*m_pView, m_video, m_label);
    connect(m_pView.get(), &CPictureView::Changed, this, &CPlayback::ApplyViewToEngine);
}

CPlayback::~CPlayback()
{
    // The frame threads end before the label they show in.
    m_pFrames.reset();
    m_pViewControl.reset();
    m_label.SetView(nullptr);
    m_pView.reset();
    // Once this returns no callback runs or will run.
    m_pClient->DisableCallbacks();
    // The engine is stopped and released while its output window still exists.
    m_pClient.reset();
}

bool CPlayback::HasEngine() const
{
    return m_pClient->HasEngine();
}

void CPlayback::LeaveInputToWindow()
{
    m_pClient->LeaveInputToWindow();
}

// ---------------------------------------------------------------------------
// Loading

void CPlayback::Open(const CPlayItem& item)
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
        emit ItemLoaded(m_item);
        Fail(Failure::Playlist, item.strPath, m_playlist.Why());
        return;
    }
    PlayVideo(entry);
}

void CPlayback::PlayVideo(const CPlayItem& item)
{
    const bool bOther = item.strPath != m_item.strPath;
    m_item = item;
    emit ItemLoaded(m_item);
    // Another video is seen whole and as recorded first (its levels too,
    // unless they are kept for the next video); the same one again is seen
    // whole with the levels chosen for it.
    if (bOther)
        m_pView->StartOtherVideo();
    else
        m_pView->Fit();
    // Each video of the single view has its frame index read afresh.
    m_pFrames->Unload();
    if (!Load(item.strPath, CPlaylistRun::BoundOf(item.strPath, PackageFolder())))
        return;
    PlayOrResume();
}

bool CPlayback::Load(const std::string& strPath, const std::string& strBound)
{
    // Only a regular file goes to the engine: opening a FIFO for reading
    // would wait for a writer for ever, and a file that is gone has nothing
    // to play.
    struct stat status {};
    if (::stat(strPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        Fail(Failure::NotAFile, strPath);
        return false;
    }
    if (const QString strWhy = LoadRefusal(strPath); !strWhy.isEmpty()) {
        Fail(Failure::Refused, strPath, strWhy);
        return false;
    }
    m_pClient->SetVideoWindow(static_cast<std::uint32_t>(m_video.winId()));
    // While the media is switched, whatever the engine still reports is
    // tagged 0 and dropped; calls already queued carry the old load's tag.
    m_link.Attach(*m_pClient);
    // The engine draws a video loaded until its picture's size is known:
    // zoomed (a camera's next file), the player takes over once it is.
    m_pClient->SetOwnDrawing(false);
    LeavePlayingPicture();
    m_pClient->LoadMedia(strPath, strBound);
    NoteStartupStep("media loaded");
    Handle(Event::Load);
    // The frame index is read beside the engine, never before it.
    if (m_pFrames->GetIndexState() == CFrameReview::IndexState::None)
        m_pFrames->Load(strPath);
    // Codes marked for the load that was replaced are not this load's.
    m_link.Start(m_machine.Load());
    // A file that neither plays nor fails in time is given up.
    QTimer::singleShot(kOpenTimeoutMs, this, [this, nLoad = m_machine.Load(), strPath] {
        if (m_machine.Handle({Event::TimedOut, nLoad}).bFailed)
            Fail(Failure::TimedOut, strPath);
    });
    return true;
}

void CPlayback::StartEngine()
{
    m_pClient->Play();
    m_pClient->Mute(!m_bSoundOn);
}

void CPlayback::Close()
{
    // Whatever the engine still reports of this load is dropped.
    m_link.Drop();
    Handle(Event::Close);
    m_pClient->Stop();
    LeavePlayingPicture();
    m_pFrames->Unload();
    OnTimelineChecked();
}

void CPlayback::Fail(Failure failure, const std::string& strPath, const QString& strWhy)
{
    Close();
    // A playlist's entry that cannot be played is skipped and the list goes on.
    if (failure != Failure::Playlist && strPath == m_item.strPath) {
        if (SkipPlaylistEntry(failure == Failure::NotAFile   ? kNotAFile
                              : failure == Failure::TimedOut ? kTimedOut
                                                             : strWhy))
            return;
    }
    emit Failed(failure, QString::fromStdString(strPath), strWhy);
}

bool CPlayback::SkipPlaylistEntry(const QString& strWhy)
{
    if (!m_bReview || !m_playlist.IsRunning())
        return false;
    m_playlist.Skip(strWhy);
    // Queued: a list of a thousand refused entries is not a thousand calls
    // deep, and whatever the failure was reported from has returned first.
    // Any load or close since then (its number moved on) cancels it.
    QTimer::singleShot(0, this, [this, nLoad = m_machine.Load()] {
        if (nLoad == m_machine.Load())
            PlayNextEntry();
    });
    return true;
}

void CPlayback::PlayNextEntry()
{
    CPlayItem next;
    if (m_playlist.Next(next)) {
        PlayVideo(next);
        return;
    }
    // The end of the run: the summary says what became of each entry.
    if (m_playlist.PlayedAny()) {
        Handle(Event::ListEnded);
        return;
    }
    // None played: the playlist is what could not be played.
    m_item = m_playlist.Playlist();
    emit ItemLoaded(m_item);
    emit Failed(Failure::Playlist, QString::fromStdString(m_item.strPath), m_playlist.Why());
}

void CPlayback::NoteMediaShown()
{
    // A length or a time played: the engine found something to play.
    if (m_pClient->Length() <= 0 && m_pClient->CurrentTime() <= 0)
        return;
    if (m_machine.Handle({Event::MediaShown, m_machine.Load()}).bTaken)
        emit MediaShown();
}

void CPlayback::PlayOrResume()
{
    const bool bHasPlayer = m_pClient->HasPlayer();
    if (m_pClient->State() == PlayerState::Paused) {
        // Play goes on from the exact frame on screen, or the picture
        // without a number shown at its own time.
        const int nShown = m_pFrames->FrameShown();
        std::optional<std::int64_t> nFrom;
        if (nShown >= 0)
            nFrom = m_pFrames->Index()->MediaMs(nShown);
        else if (const auto pPicture = m_pFrames->Picture())
            nFrom = pPicture->nMediaMs;
        const std::shared_ptr<const CFramePicture> pShown = m_pFrames->Picture();
        m_pFrames->Leave();
        Handle(Event::Resume);
        // Zoomed where the engine cannot crop, the player draws the playing
        // pictures itself; else the engine draws them into the window again.
        // The picture's size is known while the engine shows one.
        m_pClient->SetOwnDrawing(WantsOwnDrawing());
        if (!m_pClient->OutputAsWanted() &&
            (!m_pClient->OwnDrawingWanted() || m_pClient->Shape().nWidth > 0)) {
            LeavePlayingPicture();
            m_pClient->SwitchOutputAt(nFrom.value_or(m_pClient->CurrentTime()));
        } else {
            if (nFrom)
                m_pClient->CurrentTime(*nFrom);
            m_pClient->Pause(); // resumes
        }
        // Drawn here, the frame paused at stays until the first picture.
        if (m_pClient->DrawsOwnPictures() && pShown) {
            m_label.SetPicture(pShown);
            m_label.show();
            m_label.raise();
            m_pViewControl->Raise();
        }
    } else {
        m_fRate = 1.0f;
        emit RateChanged(m_fRate);
        m_pClient->Play();
        if (m_bCaptions) {
            m_bCaptions = false;
            emit CaptionsChanged(false);
        }
        if (!m_bSoundOn && bHasPlayer)
            m_pClient->Mute(true);
        m_pClient->Rate(m_fRate);
    }
    // The engine applies the channel once its sound output runs. It reports
    // no event for that start, so each time notification looks until the
    // output is there and the channel is read back then, once.
    m_bChannelRead = false;
    emit PlayStarted(bHasPlayer ? m_pClient->GetVolume() : 0);
}

void CPlayback::SayLength()
{
    m_fFpsSaid = FramesPerSecond();
    m_nLengthSaid = m_pClient->Length();
    emit LengthKnown(m_fFpsSaid, m_nLengthSaid);
}

// ---------------------------------------------------------------------------
// The transport

void CPlayback::Play()
{
    switch (m_machine.WhatPlayDoes()) {
    case CPlaybackMachine::PlayAnswer::Resume:
        PlayOrResume();
        break;
    case CPlaybackMachine::PlayAnswer::Wait:
        break;
    case CPlaybackMachine::PlayAnswer::NothingToPlay:
        emit NothingToPlay();
        break;
    }
}

void CPlayback::Pause()
{
    m_pClient->Pause();
    emit Notice(QStringLiteral("Paused"));
}

void CPlayback::Stop()
{
    // Stop and release as one request: a queued item cannot start between.
    m_pClient->Stop();
    m_pFrames->Leave();
    LeavePlayingPicture();
    Handle(Event::Stop);
}

void CPlayback::Forget()
{
    Stop();
    m_item = {};
    emit ItemLoaded(m_item);
}

void CPlayback::StepForward()
{
    if (m_pFrames->GetIndexState() != CFrameReview::IndexState::Ready) {
        // Without the index: the picture after the one on screen, with its
        // own time and no number; else the engine steps on its own.
        if (m_pClient->State() != PlayerState::Paused || !m_pFrames->ShowNextPicture())
            m_pClient->Step();
        return;
    }
    const PlayerState state = m_pClient->State();
    if (state == PlayerState::Playing) {
        // The step is taken from the frame the pause lands on.
        Handle(Event::PauseForStep);
        Pause();
        return;
    }
    if (state != PlayerState::Paused)
        return;
    // At the last frame there is nothing further.
    const int nFrom = CurrentFrame();
    if (nFrom + 1 < m_pFrames->Index()->Count())
        ShowExactFrame(nFrom + 1);
}

void CPlayback::StepBack()
{
    if (m_pClient->State() != PlayerState::Paused)
        return;
    if (!FramesNumbered())
        return;
    // Back from the first frame does nothing.
    const int nFrom = CurrentFrame();
    if (nFrom > 0)
        ShowExactFrame(nFrom - 1);
}

void CPlayback::Reverse()
{
    if (m_pClient->State() != PlayerState::Playing)
        return;
    m_pClient->Position(m_pClient->Position() / 3 * 2);
}

void CPlayback::SetRate(float fRate)
{
    m_fRate = fRate;
    m_fPace = 1.0;
    // Without a player the rate waits for the next start.
    m_pClient->Rate(fRate);
}

void CPlayback::SetPaceFactor(double fFactor)
{
    if (fFactor == m_fPace)
        return;
    m_fPace = fFactor;
    if (m_pClient->HasPlayer())
        m_pClient->Rate(static_cast<float>(m_fRate * fFactor));
}

void CPlayback::SeekToFraction(double fFraction)
{
    // The trackbar's hundredths, as the engine and the index take them.
    const int nPercent = static_cast<int>(std::lround(std::clamp(fFraction, 0.0, 1.0) * 100));
    if (m_pFrames->IsActive() && m_pFrames->Index() == nullptr) {
        // Paused on a picture without a number: the picture at that place.
        m_pFrames->ShowAtTime(m_pClient->Length() * nPercent / 100);
    } else if (m_pFrames->IsActive()) {
        // Paused on exact frames: the frame at that place.
        const CFrameIndex& index = *m_pFrames->Index();
        m_pFrames->Show(index.FrameAt(index.DurationMs() * nPercent / 100));
    } else if (m_pClient->IsSeekable() != 0 && m_fRate <= 1.0f)
        m_pClient->Position(static_cast<float>(nPercent / 100.0));
    else
        emit Notice(QStringLiteral("Unable to seek at higher playback rates!"));
}

void CPlayback::SetVolume(int nVolume)
{
    m_pClient->Volume(nVolume);
}

void CPlayback::SetAudioSource(AudioSource source)
{
    m_pClient->SetAudioSource(source);
}

void CPlayback::SetSoundOn(bool bOn)
{
    m_bSoundOn = bOn;
    m_pClient->Mute(!bOn);
}

bool CPlayback::SetCaptions(bool bOn)
{
    if (m_pClient->State() != PlayerState::Playing)
        return m_bCaptions;
    const int nApplied = m_pClient->EnableSubTitles(bOn ? 1 : 0);
    m_bCaptions = bOn && nApplied != 0;
    return m_bCaptions;
}

void CPlayback::Snapshot()
{
    // While playing, the engine's picture lags behind its clock: a still
    // taken now would carry the number of a later frame. It stops on the
    // exact frame first, and that frame is taken, number and picture alike.
    if (m_bReview && m_pClient->State() == PlayerState::Playing &&
        (m_pFrames->GetIndexState() == CFrameReview::IndexState::Ready || m_pFrames->CanShowAtTime())) {
        Handle(Event::PauseForSnapshot);
        Pause();
        return;
    }
    TakeSnapshot();
}

void CPlayback::TakeSnapshot()
{
    // An exact frame of a zoomed or adjusted view can be kept as shown or
    // as decoded: the owner asks the user (or knows the choice) and answers.
    if (m_pView->IsChanged() && m_pFrames->Picture()) {
        Handle(Event::KeepAsked);
        emit SnapshotKeepAsked();
        return;
    }
    WriteSnapshot(std::nullopt);
}

void CPlayback::AnswerSnapshotKeep(bool bAsShown)
{
    if (Handle(Event::KeepAnswered).bTakeSnapshot)
        WriteSnapshot(bAsShown);
}

void CPlayback::WriteSnapshot(std::optional<bool> asShown)
{
    // Into the run's private folder; an empty path (no folder) makes no file
    // and the failure is reported where the snapshot was to show.
    CSnapshotRequest request;
    request.strPath = NextSnapshotFilePath();
    request.strSourcePath = QString::fromStdString(m_item.strPath);
    request.strSourceName = QFileInfo(request.strSourcePath).fileName();
    request.nMediaTime = MediaTimeShown();
    request.bFrameNoted = true;
    request.nFrame = FrameNumberShown();
    request.nFrameCount = request.nFrame > 0 ? m_pFrames->Index()->Count() : 0;
    // A changed view is named on the still, whichever picture it keeps.
    // Without an exact frame on screen the engine's own picture is all
    // there is to keep, and the record says so.
    if (m_pView->IsChanged() && !m_pFrames->Picture()) {
        request.strView =
            QStringLiteral("Picture kept: the engine's picture as it played\n") + m_pView->RecordText();
        request.bWritten = !request.strPath.isEmpty() && WritePicture(request.strPath.toStdString());
        emit SnapshotTaken(request);
        return;
    }
    const bool bAsShown = asShown.value_or(false);
    request.strView = m_pView->SnapshotRecord(bAsShown);
    request.bWritten = !request.strPath.isEmpty() && WritePicture(request.strPath.toStdString(), bAsShown);
    emit SnapshotTaken(request);
}

bool CPlayback::WritePicture(const std::string& strPath, bool bAsShown)
{
    if (m_pFrames->Picture()) {
        // Standing on an exact frame: the picture is that frame, as decoded,
        // or as shown: its zoom rectangle's pixels with the levels applied.
        QString strError;
        return CImageEx::Save(bAsShown ? m_label.ShownImage() : m_label.Image(),
                              QString::fromStdString(strPath), CImageEx::Format::Png, {}, strError);
    }
    // The engine writes the file before it returns.
    return m_pClient->SnapShot(strPath);
}

// ---------------------------------------------------------------------------
// Exact frames

CShownFrame CPlayback::Shown() const
{
    PlaybackFacts facts;
    facts.strPath = Item().strPath;
    facts.bEngine = HasEngine();
    facts.state = EngineState();
    facts.bStarted = IsStarted();
    facts.bMediaShown = HasShownMedia();
    facts.nMediaMs = MediaTimeShown();
    facts.pIndex = Frames().GetIndexState() == CFrameReview::IndexState::Ready ? Frames().Index() : nullptr;
    facts.nFrameAsked = CurrentFrame();
    facts.nFrameShown = FrameNumberShown();
    RecordingStart start;
    start.strReason = "the recording's start is not known";
    if (m_pClockPane != nullptr)
        start = m_pClockPane->Start();
    return PlaybackShownFrame(facts, start);
}

std::string CPlayback::CopyText() const
{
    // The clock pane's line, as the clipboard takes it; empty without one.
    return m_pClockPane != nullptr ? m_pClockPane->CopyLine().toStdString() : std::string();
}

bool CPlayback::GoToTime(std::int64_t nMediaMs)
{
    // The frame at the media time, paused, exactly; false without frame numbers.
    const CFrameIndex* pIndex =
        Frames().GetIndexState() == CFrameReview::IndexState::Ready ? Frames().Index() : nullptr;
    if (pIndex == nullptr || pIndex->Count() == 0)
        return false;
    return GoToFrame(pIndex->FrameAt(nMediaMs));
}

bool CPlayback::GoToFrame(int nFrame)
{
    if (m_pFrames->GetIndexState() != CFrameReview::IndexState::Ready || nFrame < 0 ||
        nFrame >= m_pFrames->Index()->Count())
        return false;
    const PlayerState state = m_pClient->State();
    if (state == PlayerState::Playing) {
        Handle(Event::PauseForFrame, nFrame);
        Pause();
        return true;
    }
    return state == PlayerState::Paused && ShowExactFrame(nFrame);
}

bool CPlayback::FramesNumbered()
{
    if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Ready)
        return true;
    ShowExactFrame(-1); // says why not
    return false;
}

int CPlayback::CurrentFrame() const
{
    return m_pFrames->FrameWanted() >= 0 ? m_pFrames->FrameWanted() : FrameAtEngineTime();
}

bool CPlayback::ShowExactFrame(int nFrame)
{
    switch (m_pFrames->GetIndexState()) {
    case CFrameReview::IndexState::Ready:
        return m_pFrames->Show(nFrame);
    case CFrameReview::IndexState::Building:
        // Never a frame guessed while the index is not there.
        emit Notice(QStringLiteral("Frame numbers are being read: try again in a moment"));
        return false;
    default:
        emit Notice(QStringLiteral("Frame numbers not available"));
        return false;
    }
}

int CPlayback::FrameAtEngineTime() const
{
    const CFrameIndex* pIndex = m_pFrames->Index();
    return pIndex != nullptr ? pIndex->FrameAt(m_pClient->CurrentTime()) : -1;
}

int CPlayback::FrameNumberShown() const
{
    // Only an exact frame has a number: which frame the engine's picture, or
    // a picture decoded without an index, is cannot be told from its time.
    const auto pPicture = m_pFrames->Picture();
    return pPicture && pPicture->nFrame >= 0 ? pPicture->nFrame + 1 : -1;
}

std::int64_t CPlayback::MediaTimeShown() const
{
    if (const auto pPicture = m_pFrames->Picture())
        return pPicture->nMediaMs;
    // Playing: the time of the frame the engine's time falls in.
    const int nFrame = FrameAtEngineTime();
    return nFrame >= 0 ? m_pFrames->Index()->MediaMs(nFrame) : m_pClient->CurrentTime();
}

bool CPlayback::ShowPictureWithoutNumber()
{
    // The engine's time is its clock's, not that of the picture it shows;
    // the picture at that time is decoded and shown under its own.
    if (m_pFrames->ShowAtTime(m_pClient->CurrentTime()))
        return true;
    ShowPausedTimeWithoutFrame();
    return false;
}

void CPlayback::ShowPausedTimeWithoutFrame()
{
    const std::int64_t nMs = m_pClient->CurrentTime();
    emit StillShown(nMs, -1, -1);
    emit FrameShown(nMs, -1, -1);
}

void CPlayback::OnFrameDisplayed(int nFrame, qint64 nMediaMs)
{
    // A frame of the file decoded and on screen: it plays, even where the
    // engine tells no length yet and was paused before any time played (a
    // transport stream), so it is not given up when its time to start ends.
    Handle(Event::FrameShown);
    // The picture on screen is the label's, numbered or not: the view is
    // drawn over it and its size is the view's.
    if (const auto& pPicture = m_label.Picture())
        m_pView->SetSource(pPicture->nWidth, pPicture->nHeight, pPicture->nSarNum, pPicture->nSarDen);
    m_pViewControl->SetZoomOnScreen(true);
    m_pViewControl->Refresh();
    if (nFrame < 0) {
        // A picture without a number, under its own time.
        emit StillShown(nMediaMs, -1, -1);
        emit FrameShown(nMediaMs, -1, -1);
        TakeSnapshotAfterPause();
        return;
    }
    const int nCount = m_pFrames->Index()->Count();
    emit StillShown(nMediaMs, nFrame, nCount);
    emit FrameShown(nMediaMs, nFrame + 1, nCount);
    TakeSnapshotAfterPause();
}

void CPlayback::OnFrameIndexState()
{
    if (!m_bReview)
        return;
    // A header that claims more frames than the file holds: the file is not
    // played, whatever the engine makes of it.
    if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Failed && m_pFrames->IndexRefused()) {
        // A copy: closing the load clears the review's reason.
        const QString strWhy = m_pFrames->IndexError();
        Fail(Failure::IndexRefused, m_item.strPath, strWhy);
        return;
    }
    if (m_pClient->State() != PlayerState::Paused || m_pFrames->IsActive())
        return;
    // Paused before the index was there: the exact frame takes over now.
    if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Ready)
        m_pFrames->Show(FrameAtEngineTime());
    else if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Failed)
        ShowPictureWithoutNumber();
}

void CPlayback::OnTimelineChecked()
{
    const CTimelineCheck::Result* pResult = m_pFrames->Timeline();
    QStringList arrFindings;
    if (pResult != nullptr)
        for (const CTimelineCheck::Finding& finding : pResult->arrFindings)
            arrFindings.push_back(QString::fromStdString(finding.Text()));
    emit TimelineChecked(pResult != nullptr ? QString::fromStdString(CTimelineCheck::Summary(*pResult))
                                            : QString(),
                         arrFindings);
    // The rate said with the length is the recording's from now on.
    if (m_fFpsSaid >= 0.0f && m_pClient->State() == PlayerState::Playing && FramesPerSecond() != m_fFpsSaid)
        SayLength();
}

// ---------------------------------------------------------------------------
// Engine notifications

CPlaybackMachine::Result CPlayback::Handle(CPlaybackMachine::Event event, int nFrame, bool bGoesOn)
{
    const CPlaybackMachine::Result result = m_machine.Handle({event, m_machine.Load(), nFrame, bGoesOn});
    Announce(result);
    return result;
}

void CPlayback::Announce(const CPlaybackMachine::Result& result)
{
    if (result.announce)
        emit StateChanged(*result.announce);
}

void CPlayback::OnEngineEvents(std::uint64_t nLoad)
{
    // A call of an earlier load leaves the mask alone: the current load's
    // codes have a call of their own.
    if (!m_machine.IsCurrent(nLoad) || !m_link.IsLive())
        return;
    const unsigned nCodes = m_link.Take();
    // Folded codes lose their order: the values first, then the state the
    // engine is in now, then the stop and the end.
    const auto marked = [nCodes](unsigned nBit) { return (nCodes & nBit) != 0; };
    NoteMediaShown();
    if (marked(1u << PLAYER_DURATION))
        OnEngineDuration();
    if (marked(1u << PLAYER_TIME))
        OnEngineTime();
    if (marked(1u << PLAYER_POSITION))
        OnEnginePosition();
    if (marked(1u << PLAYER_PLAYING))
        OnEnginePlaying();
    if (marked(1u << PLAYER_PICTURE))
        ShowPlayingPicture();
    // A pause that a resume already overtook is not shown.
    if (marked(1u << PLAYER_PAUSED) && m_pClient->State() != PlayerState::Playing)
        OnEnginePaused();
    if (marked(1u << PLAYER_STOPPED))
        OnEngineStopped();
    if (marked(CEngineNotifyLink::kEndedBit))
        OnPlayerEnded();
}

void CPlayback::OnEnginePlaying()
{
    if (m_fRate != 1.0f || m_fPace != 1.0)
        m_pClient->Rate(static_cast<float>(m_fRate * m_fPace));
    ApplyViewToEngine();
    Handle(Event::EnginePlaying);
    SayLength();
}

void CPlayback::OnEnginePosition()
{
    // An exact paused frame has put the position where that frame is.
    if (!m_pFrames->IsActive())
        emit PositionChanged(m_pClient->Position());
}

void CPlayback::OnEngineTime()
{
    FollowEngineShape();
    if (!m_pFrames->IsActive() && !m_pClient->OutputAsWanted())
        DrawPicturesHereIfZoomed();
    // The first time played of the run: the first picture is out.
    NoteStartupStepOnce("first time played");
    // Before the length: "Playing" does not cover its line.
    if (!m_bChannelRead) {
        const AudioSource source = m_pClient->GetAudioSource();
        if (source != AudioSource::None) {
            m_bChannelRead = true;
            emit SoundRead(source, m_pClient->GetVolume());
        }
    }
    // The engine makes its sound output anew on some moves; one made
    // while the sound is off starts unmuted, and is muted here.
    if (!m_bSoundOn && !m_pClient->IsMuted())
        m_pClient->Mute(true);
    // Said again only when it changed: the line it makes stands until
    // then, and a notice shown over it stays.
    if (const float fFps = FramesPerSecond(); fFps != m_fFpsSaid || m_pClient->Length() != m_nLengthSaid)
        SayLength();
    // A late time of the engine does not cover the exact frame's.
    if (m_pFrames->IsActive())
        return;
    if (m_pClient->State() == PlayerState::Paused &&
        m_pFrames->GetIndexState() == CFrameReview::IndexState::Failed) {
        ShowPictureWithoutNumber();
        return;
    }
    emit TimeChanged(m_pClient->CurrentTime(), m_pClient->Duration());
    if (m_pClient->State() == PlayerState::Playing) {
        const int nFrame = FrameAtEngineTime();
        const int nCount = nFrame >= 0 ? m_pFrames->Index()->Count() : -1;
        emit FrameShown(MediaTimeShown(), nFrame >= 0 ? nFrame + 1 : -1, nCount);
    }
}

void CPlayback::OnEngineDuration()
{
    if (!m_pFrames->IsActive())
        emit TimeChanged(m_pClient->CurrentTime(), m_pClient->Duration());
}

void CPlayback::OnEngineStopped()
{
    const CPlaybackMachine::Result stopped = m_machine.Handle({Event::EngineStopped, m_machine.Load()});
    LeavePlayingPicture();
    if (m_bReview) {
        m_pClient->ReleaseMedia();
        m_pFrames->Leave();
    }
    Announce(stopped);
}

void CPlayback::OnEnginePaused()
{
    const CPlaybackMachine::Result paused = Handle(Event::EnginePaused);
    if (m_bReview)
        OnPaused(paused);
}

void CPlayback::OnPaused(const CPlaybackMachine::Result& paused)
{
    // The exact frame the engine paused at (or the step or go-to that asked
    // for the pause) replaces the engine's picture.
    const CFrameIndex* pIndex = m_pFrames->Index();
    const bool bStep = paused.afterPause == CPlaybackMachine::AfterPause::Step;
    const int nTarget = paused.afterPause == CPlaybackMachine::AfterPause::GoToFrame ? paused.nFrame
                        : pIndex != nullptr
                            ? std::min(FrameAtEngineTime() + (bStep ? 1 : 0), pIndex->Count() - 1)
                            : -1;
    if (nTarget >= 0 && !m_pFrames->IsActive()) {
        m_pFrames->Show(nTarget);
        return;
    }
    // Without an index, the picture at the engine's time comes, and the
    // snapshot asked for waits for it.
    if (m_pFrames->GetIndexState() == CFrameReview::IndexState::Failed && ShowPictureWithoutNumber())
        return;
    // No exact frame comes: the snapshot asked for is the engine's picture.
    TakeSnapshotAfterPause();
}

void CPlayback::TakeSnapshotAfterPause()
{
    if (Handle(Event::PictureSettled).bTakeSnapshot)
        TakeSnapshot();
}

void CPlayback::OnFrameFailed(int /*nFrame*/, const QString& strWhy)
{
    emit Notice(strWhy);
    TakeSnapshotAfterPause();
}

void CPlayback::OnPlayerEnded()
{
    const bool bGoesOn = m_bReview && m_playlist.IsRunning();
    const CPlaybackMachine::Result ended =
        m_machine.Handle({Event::EngineEnded, m_machine.Load(), -1, bGoesOn});
    if (bGoesOn) {
        // An entry that ended before it showed anything did not play.
        if (ended.bNeverShown)
            m_playlist.Skip(QStringLiteral("could not be played"));
        LeavePlayingPicture();
        m_pClient->ReleaseMedia();
        m_pFrames->Leave();
        PlayNextEntry();
        return;
    }
    LeavePlayingPicture();
    if (m_bReview) {
        m_pClient->ReleaseMedia();
        m_pFrames->Leave();
    }
    Announce(ended);
}

// ---------------------------------------------------------------------------
// What the engine says

void CPlayback::SetPaused(bool bPause)
{
    m_pClient->SetPause(bPause);
}

void CPlayback::MoveTo(std::int64_t nMediaMs)
{
    m_pClient->CurrentTime(nMediaMs);
}

void CPlayback::EngineStep()
{
    m_pClient->Step();
}

PlayerState CPlayback::EngineState() const
{
    return m_pClient->State();
}

std::int32_t CPlayback::EngineTime() const
{
    return m_pClient->CurrentTime();
}

std::optional<std::int64_t> CPlayback::TimeNow() const
{
    return m_pClient->TimeNow();
}

std::int32_t CPlayback::Length() const
{
    return m_pClient->Length();
}

float CPlayback::FramesPerSecond() const
{
    // The recording's own rate once its frames' times are checked: the
    // engine's is the average over the file, which a hole in it lowers.
    if (const CTimelineCheck::Result* pResult = m_pFrames->Timeline();
        pResult != nullptr && pResult->fUsualRate > 0)
        return static_cast<float>(pResult->fUsualRate);
    return m_pClient->FramesPerSecond();
}

float CPlayback::EngineRate() const
{
    return m_pClient->Rate();
}

float CPlayback::Position() const
{
    return m_pClient->Position();
}

int CPlayback::Volume() const
{
    return m_pClient->GetVolume();
}

bool CPlayback::IsMuted() const
{
    return m_pClient->IsMuted();
}

AudioSource CPlayback::AudioSourceNow() const
{
    return m_pClient->GetAudioSource();
}

std::string CPlayback::EngineMediaName() const
{
    return m_pClient->MediaLocation();
}

// ---------------------------------------------------------------------------
// The view of the picture

void CPlayback::ApplyViewToEngine()
{
    // Paused on an exact frame the engine's picture is hidden: a pan moves
    // only the frame, and the engine is told when it plays again.
    if (m_pFrames->IsActive())
        return;
    DrawPicturesHereIfZoomed();
    VideoCrop crop;
    if (m_pView->IsZoomed()) {
        const QRect rect = m_pView->ZoomRect();
        crop = {static_cast<unsigned>(rect.x()), static_cast<unsigned>(rect.y()),
                static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height())};
    }
    m_pClient->SetCrop(crop);
    const CPictureAdjust& adjust = m_pView->Adjust();
    PictureLevels levels;
    if (adjust.LevelsChanged())
        levels = {adjust.BrightnessFactor(), adjust.ContrastFactor(), adjust.GammaFactor(),
                  adjust.SaturationFactor()};
    m_pClient->SetLevels(levels);
    m_pClient->SetDeinterlacing(kDeinterlacingModes[static_cast<int>(adjust.deinterlace)]);
}

void CPlayback::DrawPicturesHereIfZoomed()
{
    // Zoomed while playing where the engine cannot crop: the player draws
    // the playing pictures itself from now on (back to the engine's window
    // only when play next resumes or another video loads, so that zooming
    // out and in again costs no second switch), once the engine has shown
    // the picture's size.
    if (WantsOwnDrawing()) {
        m_pClient->SetOwnDrawing(true);
        if (!m_pClient->OutputAsWanted() && m_pClient->State() == PlayerState::Playing &&
            m_pClient->Shape().nWidth > 0)
            m_pClient->SwitchOutputAt(m_pClient->TimeNow().value_or(m_pClient->CurrentTime()));
    }
    // The picture on screen shows the zoom where the engine crops or the
    // player draws the pictures itself.
    m_pViewControl->SetZoomOnScreen(m_pClient->CropsWhilePlaying() || m_pClient->DrawsOwnPictures());
}

bool CPlayback::WantsOwnDrawing() const
{
    // The player's levels go on the picture's samples in the same pass that
    // converts them for drawing: cheaper than the engine's filter, which
    // works over the whole picture at its own size before the output
    // converts it again.
    return m_bOwnDrawingWanted || (!m_pClient->CropsWhilePlaying() && m_pView->IsZoomed()) ||
           m_pView->Adjust().LevelsChanged();
}

void CPlayback::ShowPlayingPicture()
{
    std::shared_ptr<const CPlanarPicture> pPicture = m_pClient->TakePicture();
    // An exact frame stays over whatever the engine still shows.
    if (!pPicture || m_pFrames->IsActive() || !m_pClient->DrawsOwnPictures())
        return;
    m_label.SetPlayingPicture(std::move(pPicture));
    if (!m_label.isVisible()) {
        m_label.show();
        m_label.raise();
        m_pViewControl->Raise();
    }
}

void CPlayback::LeavePlayingPicture()
{
    if (!m_label.ShowsPlayingPicture())
        return;
    m_label.hide();
    m_label.SetPicture(nullptr);
}

void CPlayback::FollowEngineShape()
{
    if (m_pFrames->IsActive() || m_nShapeLoad == m_machine.Load())
        return;
    const VideoShape shape = m_pClient->Shape();
    if (shape.nWidth == 0 || shape.nHeight == 0)
        return;
    m_nShapeLoad = m_machine.Load();
    m_pView->SetSource(static_cast<int>(shape.nWidth), static_cast<int>(shape.nHeight),
                       static_cast<int>(shape.nSarNum), static_cast<int>(shape.nSarDen));
}
