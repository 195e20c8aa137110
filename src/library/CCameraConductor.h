#pragma once

#include "library/CCameraClock.h"
#include "library/CCameraPace.h"
#include "library/CConductedCamera.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Keeps the cameras of one recording event in step on one shared clock.
//
// The cameras start together: each is opened paused at its media time for
// the shared time, and all are let go at once when every one of them shows
// its picture; those whose recordings begin later are then opened paused at
// their first frame behind their idle panels, one at a time. Each Tick then
// follows the shared clock: a camera whose recording begins is let go from
// where it waited, one that ends is shown as not recording, one whose file
// is gone gives up; each playing camera keeps step by its pace (CCameraPace),
// and one far off is moved.
//
// It knows no window and no timer: the time comes from Now, a delayed start
// goes out through Schedule, and what became of a command through the
// events; its owner ticks it every kTickMs.
class CCameraConductor {
  public:
    using Frame = CConductedCamera::Frame;
    // A steady time in milliseconds.
    using Now = std::function<std::int64_t()>;
    // Runs the call after the delay in milliseconds (on the owner's thread),
    // or never should the owner be gone by then.
    using Schedule = std::function<void(std::int64_t nDelayMs, std::function<void()> call)>;
    struct Events {
        // Playing (true) or still (false).
        std::function<void(bool bPlaying)> playingChanged;
        // Every camera was sent to the shared time, playing or paused.
        std::function<void(bool bPlay)> moved;
        // The last camera ended: the cameras stand still on its last moment.
        std::function<void()> ended;
        // A tick followed the clock.
        std::function<void()> ticked;
    };
    // What a step came to.
    enum class StepResult { Moved, None, FramesBeingRead, NoFrameNumbers };

    static constexpr int kTickMs = 100;
    // Every so many ticks a camera standing still while the others play is
    // started, and every so many the files are looked for.
    static constexpr int kDriftTicks = 20;
    static constexpr int kFileTicks = 10;
    // A waiting camera further behind than this is moved rather than let go
    // where it waited.
    static constexpr std::int64_t kFarOffMs = 2000;
    // The longest the cameras are waited for before they are let go anyway.
    static constexpr std::int64_t kStartWaitMs = 5000;

    explicit CCameraConductor(Now now = {}, Schedule schedule = {});

    void SetEvents(Events events) { m_events = std::move(events); }
    // Conducts these cameras (they must outlive the conductor or the next
    // SetCameras / Clear) on the clock, standing still at its beginning.
    void SetCameras(std::vector<CConductedCamera*> arrCameras, CCameraClock clock);
    // Stops conducting any camera.
    void Clear();

    std::size_t Count() const { return m_arrCameras.size(); }
    const CCameraClock& Clock() const { return m_clock; }
    std::int64_t SharedTime() const;
    bool IsPlaying() const { return m_bPlaying; }
    // Whether the clock runs (the cameras were let go).
    bool IsRunning() const { return m_bRunning; }
    float Rate() const { return m_fRate; }
    // Whether every camera that can play told its length.
    bool IsEndKnown() const;
    int Focused() const { return m_nFocused; }
    // The camera whose frame a step moves by.
    void SetFocused(int nCamera) { m_nFocused = nCamera; }

    // Moves every camera to the shared time, playing or paused; playing
    // cameras are first brought there paused and let go together.
    // pFocused: paused, the focused camera's frame by its number (the
    // shared time is then its time).
    void MoveTo(std::int64_t nShared, bool bPlay, const Frame* pFocused = nullptr);
    void Play();
    void Pause();
    // To the beginning, still.
    void Stop();
    // One frame on (1) or back (-1): the shared clock moves to the focused
    // camera's neighbouring frame, and every camera shows, paused, its
    // frame of that clock time.
    StepResult Step(int nDirection);
    // Back by a third of the time played.
    void Reverse();
    void SetRate(float fRate);
    // 0 .. 1 of the span from the first to the last recorded moment.
    void SeekToFraction(double fFraction);
    // To a shared time, playing or paused as the cameras are.
    void SeekTo(std::int64_t nShared);
    // Shifts a camera by whole frames; it alone moves to its new media time.
    void ShiftCamera(std::size_t nCamera, int nOffsetFrames);
    // The camera told its length or frame rate.
    void NoteLength(std::size_t nCamera);
    // Follows the clock: lets the cameras go once ready, begins and ends
    // recordings, keeps every camera's pace.
    void Tick();

  private:
    void SetRunning(bool bRunning);
    void Anchor(std::int64_t nShared);
    void LetGoWhenReady();
    // Makes the cameras whose recordings begin later wait at their first
    // frame, once the cameras let go play.
    void PrepareLaterCameras();
    void SetClockFromCamera();
    // Starts a camera whose recording begins at the shared time (nMedia
    // into it): from where it waited when it was made ready, else moved.
    void Begin(std::size_t nCamera, std::int64_t nMedia);
    // Lets a waiting camera go at the moment its recording begins, when
    // that comes before the next tick.
    void BeginOnTime(std::size_t nCamera, std::int64_t nNow);
    // Each playing camera's pace on the clock, and a move for one far off.
    void KeepPace(std::int64_t nNow);
    // QVV_REPORT_SYNC: each camera's engine time against the clock, when
    // it changed.
    void ReportEngineTimes(std::int64_t nNow);
    std::optional<Frame> NeighbourFrame(std::size_t nCamera, int nDirection) const;

    Now m_now;
    Schedule m_schedule;
    Events m_events;
    std::vector<CConductedCamera*> m_arrCameras;
    CCameraClock m_clock;
    int m_nFocused = 0;
    // The shared clock: the time it stood at when anchored, and, while it
    // runs, the time since then (m_nWallAnchor) at the rate.
    std::int64_t m_nAnchor = 0;
    std::int64_t m_nWallAnchor = 0;
    bool m_bRunning = false;
    bool m_bPlaying = false;
    // Waiting for every camera to show its picture before all are let go.
    bool m_bStarting = false;
    std::int64_t m_nStartWait = 0;
    // The one camera recording at the start: it plays at once, and the
    // clock starts with its engine (-1: none such, the cameras wait and are
    // let go together).
    int m_nStartAlone = -1;
    // The camera whose engine's first telling of its time sets the clock,
    // once it comes (-1: none).
    int m_nClockFromCamera = -1;
    float m_fRate = 1.0f;
    int m_nTicks = 0;
    // Counts the moves: a start timed before a move is not made after it.
    std::uint64_t m_nMoves = 0;
    // Cameras that begin later are still to be made ready.
    bool m_bPrepareLater = false;
    std::vector<CCameraPace> m_arrPaces;
    // The engine times last reported (QVV_REPORT_SYNC).
    std::vector<std::int64_t> m_arrReportedTimes;
};
