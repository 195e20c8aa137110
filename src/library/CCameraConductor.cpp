#include "library/CCameraConductor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// With QVV_REPORT_SYNC set, how the cameras keep step is written on standard
// error: each camera's engine time against the shared clock whenever it
// changes, each start and each move back into step, for the multi-camera
// benchmark to say where the drift comes from.
bool IsSyncReported()
{
    static const bool bReport = std::getenv("QVV_REPORT_SYNC") != nullptr;
    return bReport;
}

void ReportSync(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
void ReportSync(const char* pFormat, ...)
{
    if (!IsSyncReported())
        return;
    static const std::int64_t nSince = SteadyNow();
    std::fprintf(stderr, "sync: %6lld ms: ", static_cast<long long>(SteadyNow() - nSince));
    va_list arguments;
    va_start(arguments, pFormat);
    std::vfprintf(stderr, pFormat, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

} // namespace

CCameraConductor::CCameraConductor(Now now, Schedule schedule)
    : m_now(now ? std::move(now) : Now(SteadyNow)), m_schedule(std::move(schedule))
{
    m_nWallAnchor = m_now();
}

void CCameraConductor::SetCameras(std::vector<CConductedCamera*> arrCameras, CCameraClock clock)
{
    Clear();
    ReportSync("showing %zu cameras", arrCameras.size());
    m_arrCameras = std::move(arrCameras);
    m_clock = std::move(clock);
    m_arrPaces.assign(m_arrCameras.size(), CCameraPace());
    m_nFocused = 0;
    for (CConductedCamera* pCamera : m_arrCameras)
        pCamera->SetRate(m_fRate);
}

void CCameraConductor::Clear()
{
    SetRunning(false);
    m_bPlaying = false;
    m_bStarting = false;
    m_bPrepareLater = false;
    // A start timed for these cameras is not made.
    ++m_nMoves;
    m_arrCameras.clear();
    m_arrPaces.clear();
    m_arrReportedTimes.clear();
    m_clock = CCameraClock();
    m_nFocused = 0;
}

bool CCameraConductor::IsEndKnown() const
{
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i)
        if (!m_arrCameras[i]->IsFailed() && m_clock.At(i).nLengthMs == 0)
            return false;
    return !m_arrCameras.empty();
}

// ---------------------------------------------------------------------------
// The shared clock

std::int64_t CCameraConductor::SharedTime() const
{
    if (!m_bRunning)
        return m_nAnchor;
    return m_nAnchor + std::llround(static_cast<double>(m_now() - m_nWallAnchor) * m_fRate);
}

void CCameraConductor::Anchor(std::int64_t nShared)
{
    m_nAnchor = nShared;
    m_nWallAnchor = m_now();
}

void CCameraConductor::SetRunning(bool bRunning)
{
    if (bRunning == m_bRunning)
        return;
    Anchor(SharedTime());
    m_bRunning = bRunning;
}

void CCameraConductor::MoveTo(std::int64_t nShared, bool bPlay, const Frame* pFocused)
{
    SetRunning(false);
    // Before every length is known the end is not: only the beginning
    // bounds a move then.
    nShared = std::max(nShared, m_clock.Begin());
    if (IsEndKnown())
        nShared = std::min(nShared, m_clock.End());
    Anchor(nShared);
    ReportSync("move to %+lld ms, %s", static_cast<long long>(nShared - m_clock.Begin()),
               bPlay ? "playing" : "paused");
    ++m_nMoves;
    m_bPrepareLater = false;
    m_arrPaces.assign(m_arrCameras.size(), CCameraPace());
    // One camera alone recording at that time has no other to start with:
    // it plays at once instead of waiting paused for a let-go (an engine
    // paused before its first picture shows none until it plays again).
    m_nStartAlone = -1;
    m_nClockFromCamera = -1;
    if (bPlay) {
        std::vector<int> arrRecording;
        for (std::size_t i = 0; i < m_arrCameras.size(); ++i)
            if (!m_arrCameras[i]->IsFailed() && m_clock.MediaTimeAt(i, m_nAnchor))
                arrRecording.push_back(static_cast<int>(i));
        if (arrRecording.size() == 1)
            m_nStartAlone = arrRecording.front();
    }
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i) {
        const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(i, m_nAnchor);
        if (pFocused != nullptr && !bPlay && static_cast<int>(i) == m_nFocused && nMedia)
            m_arrCameras[i]->GoToFrame({*nMedia, pFocused->nFrame});
        else if (nMedia)
            m_arrCameras[i]->Go(*nMedia, static_cast<int>(i) == m_nStartAlone, !bPlay);
        else if (!bPlay && m_nAnchor < m_clock.SharedTimeOf(i, 0))
            // Its recording begins later: it waits at its first frame, so
            // that it shows at once when the clock gets there (playing,
            // once the others were let go: opened beside them it would
            // hold up their start).
            m_arrCameras[i]->Prepare(0);
        else
            m_arrCameras[i]->ShowNotRecording();
    }
    m_bStarting = bPlay;
    if (bPlay)
        m_nStartWait = m_now();
    if (bPlay != m_bPlaying) {
        m_bPlaying = bPlay;
        if (m_events.playingChanged)
            m_events.playingChanged(bPlay);
    }
    if (m_events.moved)
        m_events.moved(bPlay);
}

void CCameraConductor::LetGoWhenReady()
{
    const std::int64_t nWaited = m_now() - m_nStartWait;
    if (m_nStartAlone >= 0) {
        // The camera plays already: the clock starts with its engine, and
        // is set to the engine's time at its first telling.
        const auto nAlone = static_cast<std::size_t>(m_nStartAlone);
        const CConductedCamera& camera = *m_arrCameras[nAlone];
        if (camera.IsRecording() && !camera.IsEnginePlaying() && nWaited < kStartWaitMs)
            return;
        m_bStarting = false;
        m_nStartAlone = -1;
        m_nClockFromCamera = camera.IsRecording() ? static_cast<int>(nAlone) : -1;
        SetRunning(true);
        ReportSync("camera %zu plays alone: the clock starts with it", nAlone);
        m_bPrepareLater = true;
        return;
    }
    // Every camera that records now shows its picture, paused where it is to
    // be: all go at once, and the clock with them.
    const bool bReady =
        std::all_of(m_arrCameras.begin(), m_arrCameras.end(), [](const CConductedCamera* pCamera) {
            return !pCamera->IsRecording() || (pCamera->HasShownMedia() && !pCamera->IsEnginePlaying());
        });
    if (!bReady && nWaited < kStartWaitMs)
        return;
    m_bStarting = false;
    m_arrPaces.assign(m_arrCameras.size(), CCameraPace());
    ReportSync("let go after %lld ms (%s)", static_cast<long long>(nWaited),
               bReady ? "all ready" : "waited too long");
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i)
        if (m_arrCameras[i]->IsRecording())
            ReportSync(
                "camera %zu stands %+lld ms from the clock", i,
                static_cast<long long>(m_clock.SharedTimeOf(i, m_arrCameras[i]->EngineTime()) - m_nAnchor));
    for (CConductedCamera* pCamera : m_arrCameras)
        pCamera->SetPlaying(true);
    SetRunning(true);
    m_bPrepareLater = true;
}

void CCameraConductor::SetClockFromCamera()
{
    const auto nCamera = static_cast<std::size_t>(m_nClockFromCamera);
    const CConductedCamera& camera = *m_arrCameras[nCamera];
    if (!camera.IsRecording()) {
        m_nClockFromCamera = -1;
        return;
    }
    const std::optional<std::int64_t> nPlaying = camera.PlayingTime();
    if (!nPlaying)
        return;
    m_nClockFromCamera = -1;
    const std::int64_t nShared = m_clock.SharedTimeOf(nCamera, *nPlaying);
    ReportSync("camera %zu told its first time: the clock moves by %+lld ms", nCamera,
               static_cast<long long>(nShared - SharedTime()));
    Anchor(nShared);
    m_arrPaces.assign(m_arrCameras.size(), CCameraPace());
}

void CCameraConductor::PrepareLaterCameras()
{
    // Only once every camera let go plays on from where it was let go (its
    // engine told a time since): an engine opened beside them would hold up
    // their first pictures.
    for (const CConductedCamera* pCamera : m_arrCameras)
        if (pCamera->IsRecording() && !pCamera->PlayingTime())
            return;
    // Then one at a time, the soonest first, each once the one before waits
    // at its first frame: engines opened all at once each take longer, and
    // the soonest may then not be ready when its recording begins.
    const std::int64_t nNow = SharedTime();
    std::optional<std::size_t> nNext;
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i) {
        const CConductedCamera& camera = *m_arrCameras[i];
        if (camera.IsRecording() || camera.IsFailed() || nNow >= m_clock.SharedTimeOf(i, 0))
            continue;
        if (camera.PreparedAt()) {
            if (!camera.IsWaitingToPlay())
                return;
            continue;
        }
        if (!nNext || m_clock.SharedTimeOf(i, 0) < m_clock.SharedTimeOf(*nNext, 0))
            nNext = i;
    }
    if (!nNext) {
        m_bPrepareLater = false;
        return;
    }
    ReportSync("camera %zu made ready to begin", *nNext);
    m_arrCameras[*nNext]->Prepare(0);
}

// ---------------------------------------------------------------------------
// Transport

void CCameraConductor::Play()
{
    if (m_arrCameras.empty() || m_bPlaying)
        return;
    std::int64_t nShared = SharedTime();
    if (m_clock.End() > m_clock.Begin() && nShared >= m_clock.End())
        nShared = m_clock.Begin();
    MoveTo(nShared, true);
}

void CCameraConductor::Pause()
{
    // Each engine stops where it happens to be: all are brought to the
    // shared time, so the still pictures agree.
    MoveTo(SharedTime(), false);
}

void CCameraConductor::Stop()
{
    MoveTo(m_clock.Begin(), false);
}

std::optional<CCameraConductor::Frame> CCameraConductor::NeighbourFrame(std::size_t nCamera,
                                                                        int nDirection) const
{
    const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(nCamera, m_nAnchor);
    return nMedia ? m_arrCameras[nCamera]->NeighbourFrame(*nMedia, nDirection) : std::nullopt;
}

CCameraConductor::StepResult CCameraConductor::Step(int nDirection)
{
    if (m_arrCameras.empty())
        return StepResult::None;
    if (m_bPlaying)
        Pause();
    // The focused camera moves by exactly one frame of its own, as the
    // single view does: the reviewer watches it, and every step changes it.
    // The others show their frame of that clock time. Where the focused
    // camera has no frame there (not recording, no frame numbers), the
    // nearest frame change of any other camera in that direction is taken.
    const auto nFocused = static_cast<std::size_t>(m_nFocused);
    const CConductedCamera& focused = *m_arrCameras[nFocused];
    // Its frames not known yet: no step on another camera's.
    if (focused.IsRecording() && focused.IsReadingFrames())
        return StepResult::FramesBeingRead;
    // The focused camera's frame is taken by its number: frames may lie
    // closer together than the clock's millisecond.
    if (const std::optional<Frame> frame = NeighbourFrame(nFocused, nDirection)) {
        MoveTo(m_clock.SharedTimeOf(nFocused, frame->nMediaMs), false, &*frame);
        return StepResult::Moved;
    }
    std::optional<std::int64_t> nTarget;
    bool bReading = false;
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i) {
        bReading = bReading || m_arrCameras[i]->IsReadingFrames();
        const std::optional<Frame> frame = NeighbourFrame(i, nDirection);
        const std::optional<std::int64_t> nTime =
            frame ? std::optional(m_clock.SharedTimeOf(i, frame->nMediaMs)) : std::nullopt;
        if (nTime && (!nTarget || (nDirection > 0 ? *nTime < *nTarget : *nTime > *nTarget)))
            nTarget = nTime;
    }
    if (!nTarget) {
        // Never a guessed frame: without frame numbers the step is refused
        // and says why (at the first or last frame it does nothing).
        if (bReading)
            return StepResult::FramesBeingRead;
        if (std::none_of(m_arrCameras.begin(), m_arrCameras.end(),
                         [](const CConductedCamera* pCamera) { return pCamera->HasFrameNumbers(); }))
            return StepResult::NoFrameNumbers;
        return StepResult::None;
    }
    MoveTo(*nTarget, false);
    return StepResult::Moved;
}

void CCameraConductor::Reverse()
{
    if (m_arrCameras.empty())
        return;
    const std::int64_t nBegin = m_clock.Begin();
    MoveTo(nBegin + (SharedTime() - nBegin) * 2 / 3, m_bPlaying);
}

void CCameraConductor::SetRate(float fRate)
{
    Anchor(SharedTime());
    m_fRate = fRate;
    for (CConductedCamera* pCamera : m_arrCameras)
        pCamera->SetRate(fRate);
}

void CCameraConductor::SeekToFraction(double fFraction)
{
    const std::int64_t nBegin = m_clock.Begin();
    const std::int64_t nSpan = std::max<std::int64_t>(0, m_clock.End() - nBegin);
    SeekTo(nBegin + std::llround(std::clamp(fFraction, 0.0, 1.0) * static_cast<double>(nSpan)));
}

void CCameraConductor::SeekTo(std::int64_t nShared)
{
    if (!m_arrCameras.empty())
        MoveTo(nShared, m_bPlaying);
}

void CCameraConductor::ShiftCamera(std::size_t nCamera, int nOffsetFrames)
{
    if (nCamera >= m_arrCameras.size())
        return;
    m_clock.SetOffsetFrames(nCamera, nOffsetFrames);
    // The shifted camera moves to its new media time; the others stay.
    const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(nCamera, SharedTime());
    m_arrPaces[nCamera].Reset();
    if (nMedia)
        m_arrCameras[nCamera]->Go(*nMedia, m_bPlaying && m_bRunning, true);
    else
        m_arrCameras[nCamera]->ShowNotRecording();
}

// ---------------------------------------------------------------------------
// Following the clock

void CCameraConductor::NoteLength(std::size_t nCamera)
{
    if (nCamera >= m_arrCameras.size())
        return;
    m_clock.SetLength(nCamera, m_arrCameras[nCamera]->Length());
    m_clock.SetFrameDuration(nCamera, m_arrCameras[nCamera]->FrameMs());
}

void CCameraConductor::Tick()
{
    ++m_nTicks;
    if (m_bStarting)
        LetGoWhenReady();
    else if (m_bPrepareLater && m_bRunning && m_nClockFromCamera < 0)
        PrepareLaterCameras();
    const std::int64_t nNow = SharedTime();
    if (m_bRunning && IsEndKnown() && nNow >= m_clock.End()) {
        // The last camera ended: the cameras stand still on its last moment.
        MoveTo(m_clock.End() - 1, false);
        if (m_events.ended)
            m_events.ended();
        return;
    }
    const bool bFileCheck = m_nTicks % kFileTicks == 0;
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i) {
        CConductedCamera& camera = *m_arrCameras[i];
        if (camera.IsFailed())
            continue;
        if (camera.Length() > 0 && m_clock.At(i).nLengthMs == 0)
            NoteLength(i);
        if (bFileCheck && camera.IsFileGone()) {
            // The engine may still read a file deleted while it plays: the
            // camera says what happened rather than play what is gone.
            camera.ShowFileGone();
            continue;
        }
        const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(i, nNow);
        if (!nMedia) {
            if (camera.IsRecording() || !camera.ShowsIdlePanel())
                camera.ShowNotRecording();
            else if (m_bRunning)
                BeginOnTime(i, nNow);
        } else if (!camera.IsRecording() && !m_bStarting) {
            // A recording that begins now, or the next file of one whose
            // file just ended, at the shared clock's time.
            Begin(i, *nMedia);
        }
    }
    if (m_bRunning && m_nClockFromCamera >= 0)
        SetClockFromCamera();
    if (m_bRunning)
        KeepPace(nNow);
    if (IsSyncReported())
        ReportEngineTimes(nNow);
    if (m_events.ticked)
        m_events.ticked();
}

void CCameraConductor::ReportEngineTimes(std::int64_t nNow)
{
    m_arrReportedTimes.resize(m_arrCameras.size(), -1);
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i) {
        const CConductedCamera& camera = *m_arrCameras[i];
        const std::int64_t nEngine = camera.IsEnginePlaying() ? camera.EngineTime() : -1;
        if (nEngine == m_arrReportedTimes[i])
            continue;
        m_arrReportedTimes[i] = nEngine;
        if (nEngine >= 0 && m_bRunning)
            ReportSync("camera %zu engine %+lld ms from the clock", i,
                       static_cast<long long>(m_clock.SharedTimeOf(i, nEngine) - nNow));
    }
}

void CCameraConductor::Begin(std::size_t nCamera, std::int64_t nMedia)
{
    CConductedCamera& camera = *m_arrCameras[nCamera];
    m_arrPaces[nCamera].Reset();
    const std::optional<std::int64_t> nReady = camera.PreparedAt();
    if (m_bPlaying && m_bRunning && nReady && std::llabs(nMedia - *nReady) < kFarOffMs) {
        if (camera.PlayPrepared())
            ReportSync("camera %zu begins where it waited, %lld ms behind", nCamera,
                       static_cast<long long>(nMedia - *nReady));
        // Else it is still opening: it is let go from its first frame the
        // tick it waits there, sooner than a move would land.
        return;
    }
    ReportSync("camera %zu begins at media %lld", nCamera, static_cast<long long>(nMedia));
    camera.Go(nMedia, m_bPlaying && m_bRunning, true);
}

void CCameraConductor::BeginOnTime(std::size_t nCamera, std::int64_t nNow)
{
    // A camera waiting at its first frame whose recording begins before the
    // next tick is let go at that moment, not up to a tick late.
    const std::optional<std::int64_t> nReady = m_arrCameras[nCamera]->PreparedAt();
    if (!nReady || !m_bPlaying || !m_schedule)
        return;
    const std::int64_t nDue = m_clock.SharedTimeOf(nCamera, *nReady) - nNow;
    if (nDue <= 0 || nDue > static_cast<std::int64_t>(kTickMs * m_fRate))
        return;
    const std::uint64_t nMove = m_nMoves;
    m_schedule(static_cast<std::int64_t>(static_cast<double>(nDue) / m_fRate), [this, nCamera, nMove] {
        // A move or other cameras since: not this start any more.
        if (nMove != m_nMoves || !m_bRunning || nCamera >= m_arrCameras.size() ||
            m_arrCameras[nCamera]->IsRecording())
            return;
        const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(nCamera, SharedTime());
        if (nMedia)
            Begin(nCamera, *nMedia);
    });
}

void CCameraConductor::KeepPace(std::int64_t nNow)
{
    for (std::size_t i = 0; i < m_arrCameras.size(); ++i) {
        CConductedCamera& camera = *m_arrCameras[i];
        CCameraPace& pace = m_arrPaces[i];
        const std::optional<std::int64_t> nMedia = m_clock.MediaTimeAt(i, nNow);
        if (!camera.IsRecording()) {
            // Waiting for its recording (its engine may play on for a
            // moment while it opens): not in step with anything yet.
            pace.Reset();
            continue;
        }
        if (!camera.IsEnginePlaying()) {
            pace.Reset();
            // One that stands still while the others play (it was let go
            // before it could show its picture) is started where the clock
            // is.
            if (m_nTicks % kDriftTicks == 0 && camera.HasShownMedia() && nMedia) {
                ReportSync("camera %zu stood still: started at media %lld", i,
                           static_cast<long long>(*nMedia));
                camera.Go(*nMedia, true, true);
            }
            continue;
        }
        // The engine's own reading is up to half a second old, and by how
        // much differs from camera to camera: the time carried on from its
        // last telling is what is compared.
        const std::optional<std::int64_t> nPlaying = camera.PlayingTime();
        if (!nPlaying)
            continue;
        pace.Look(m_clock.SharedTimeOf(i, *nPlaying) - nNow);
        if (pace.IsFarOff() && nMedia) {
            // Too far to catch up by its pace (it stalled): it is moved, and
            // its pace makes up for where the move lands.
            ReportSync("camera %zu off by %+.0f ms: moved to media %lld", i, *pace.Offset(),
                       static_cast<long long>(*nMedia));
            pace.Reset();
            camera.Go(*nMedia, true, true);
            continue;
        }
        const double fFactor = pace.Factor();
        if (IsSyncReported() && pace.Offset() && m_nTicks % 10 == 0)
            ReportSync("camera %zu pace %.3f for %+.0f ms", i, fFactor, *pace.Offset());
        camera.SetPaceFactor(fFactor);
    }
}
