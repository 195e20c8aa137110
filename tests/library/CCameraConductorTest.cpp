/*
 * Drives CCameraConductor through two fake cameras and checks, in order, what it tells each one to
 * do. FakeCamera writes every command into a shared log and keeps just enough state (recording,
 * playing, shown, prepared time, told time) to answer the conductor's queries. Rig owns both
 * cameras, a hand-moved wall clock nNow and the scheduled calls, so time passes only through
 * Ticks, RunScheduled or direct changes to nNow. Each case runs its setup, clears the log, then
 * acts and compares the log line by line and, when given, the shared time.
 */
#include "library/CCameraConductor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Frame = CConductedCamera::Frame;

// A camera that does at once what it is told and writes it down: its frames
// lie every 40 ms; it shows its picture as soon as it is sent somewhere
// (unless bShowsAtOnce is false); while its engine plays, its time runs on
// from the last one it told.
class FakeCamera : public CConductedCamera {
  public:
    // nNow and arrLog are held by reference, so every camera reads the rig's clock and writes the
    // rig's single log; both must outlive the camera.
    FakeCamera(std::string strName, std::int64_t nLengthMs, const std::int64_t& nNow,
               std::vector<std::string>& arrLog)
        : m_strName(std::move(strName)), m_nLength(nLengthMs), m_nNow(nNow), m_arrLog(arrLog)
    {
    }

    // The engine tells its time.
    void Tell(std::int64_t nMediaMs)
    {
        // The told media time and the wall time it was told at; PlayingTime extrapolates from this
        // pair.
        m_nTold = nMediaMs;
        m_nToldAt = m_nNow;
    }

    // The engine shows the picture it was sent to.
    void ShowPicture() { m_bShown = true; }

    // When false, Go leaves the picture unshown until ShowPicture, which holds up a playing start.
    bool bShowsAtOnce = true;
    // Switches a case flips to face the conductor with a busy frame reader, missing frame numbers,
    // a vanished file or a camera ready to start.
    bool bReadingFrames = false;
    bool bFrameNumbers = true;
    bool bFileGone = false;
    bool bWaiting = false;

    bool IsFailed() const override { return m_bFailed; }
    bool IsRecording() const override { return m_bRecording; }
    bool HasShownMedia() const override { return m_bShown; }
    bool IsEnginePlaying() const override { return m_bEnginePlaying; }
    // Before any telling the engine time reads 0.
    std::int64_t EngineTime() const override { return m_nTold.value_or(0); }
    std::optional<std::int64_t> PlayingTime() const override
    {
        if (!m_bEnginePlaying || !m_nTold)
            return std::nullopt;
        // Time runs on with the wall clock: told 2000 at nNow 1000, it reads 2250 at nNow 1250.
        return *m_nTold + (m_nNow - m_nToldAt);
    }
    std::int64_t Length() const override { return m_nLength; }
    double FrameMs() const override { return 40.0; }
    bool ShowsIdlePanel() const override { return !m_bRecording; }
    bool IsFileGone() const override { return bFileGone; }
    bool IsReadingFrames() const override { return bReadingFrames; }
    bool HasFrameNumbers() const override { return bFrameNumbers; }
    std::optional<Frame> NeighbourFrame(std::int64_t nMediaMs, int nDirection) const override
    {
        // Frame n starts at n * 40 ms: from 5000 ms, 5000 / 40 = 125, so one step forward is frame
        // 126 at 5040.
        const std::int64_t nFrame = nMediaMs / 40 + nDirection;
        // No neighbour without frame numbers or outside [0, length).
        if (!bFrameNumbers || nFrame < 0 || nFrame * 40 >= m_nLength)
            return std::nullopt;
        return Frame{nFrame * 40, static_cast<int>(nFrame)};
    }
    std::optional<std::int64_t> PreparedAt() const override { return m_nPrepared; }
    bool IsWaitingToPlay() const override { return m_nPrepared && bWaiting; }

    // Starts only when prepared and flagged waiting; starting clears the prepared time and sets it
    // recording and playing.
    bool PlayPrepared() override
    {
        if (!IsWaitingToPlay())
            return false;
        Note("play prepared");
        m_nPrepared.reset();
        m_bRecording = m_bEnginePlaying = true;
        return true;
    }
    // A move clears the prepared and told times, so PlayingTime stays empty until the engine tells
    // again.
    void Go(std::int64_t nMediaMs, bool bPlay, bool bExact) override
    {
        Note("go " + std::to_string(nMediaMs) + (bPlay ? " play" : " still") + (bExact ? " exact" : ""));
        m_nPrepared.reset();
        m_bRecording = true;
        m_bShown = bShowsAtOnce;
        m_bEnginePlaying = bPlay;
        m_nTold.reset();
    }
    // A frame step stops the engine but leaves the shown state as it was.
    void GoToFrame(const Frame& frame) override
    {
        Note("frame " + std::to_string(frame.nFrame) + " at " + std::to_string(frame.nMediaMs));
        m_bRecording = true;
        m_bEnginePlaying = false;
    }
    void Prepare(std::int64_t nMediaMs) override
    {
        Note("prepare " + std::to_string(nMediaMs));
        m_nPrepared = nMediaMs;
        // A prepared camera neither records nor plays until PlayPrepared.
        m_bRecording = m_bEnginePlaying = false;
    }
    void ShowNotRecording() override
    {
        Note("not recording");
        m_bRecording = false;
    }
    void ShowFileGone() override
    {
        Note("gone");
        // From here on the camera reports itself failed.
        m_bFailed = true;
    }
    void SetPlaying(bool bPlay) override
    {
        Note(bPlay ? "let go" : "held");
        m_bEnginePlaying = bPlay;
    }
    void SetRate(float) override {}
    // The factor is cut to five characters, so 1.1 logs as 1.100.
    void SetPaceFactor(double fFactor) override
    {
        // Only a change from the rate itself is worth a line.
        if (fFactor != 1.0)
            Note("pace " + std::to_string(fFactor).substr(0, 5));
    }

  private:
    void Note(const std::string& strWhat) { m_arrLog.push_back(m_strName + " " + strWhat); }

    std::string m_strName;
    std::int64_t m_nLength;
    const std::int64_t& m_nNow;
    std::vector<std::string>& m_arrLog;
    bool m_bFailed = false;
    bool m_bRecording = false;
    bool m_bShown = false;
    bool m_bEnginePlaying = false;
    std::optional<std::int64_t> m_nPrepared;
    std::optional<std::int64_t> m_nTold;
    std::int64_t m_nToldAt = 0;
};

// Camera A records from T0 for 10 s; camera B from T0 + 3 s for 4 s. Both
// clocks are known; the lengths were told. The wall clock is nNow; a
// scheduled start runs when the test says.
constexpr std::int64_t T0 = 1'434'101'400'000;

// Both cameras are declared after nNow and arrLog, whose references they hold, so those exist
// first.
struct Rig {
    Rig()
    {
        a = std::make_unique<FakeCamera>("A", 10'000, nNow, arrLog);
        b = std::make_unique<FakeCamera>("B", 4'000, nNow, arrLog);
        CCameraClock::Camera timeA;
        timeA.nStartMs = T0;
        CCameraClock::Camera timeB;
        timeB.nStartMs = T0 + 3'000;
        // The three events log what the conductor announces; the fourth is left empty.
        conductor.SetEvents(
            {[this](bool bPlaying) { arrLog.push_back(bPlaying ? "playing" : "still"); },
             [this](bool bPlay) { arrLog.push_back(bPlay ? "moved, playing" : "moved, still"); },
             [this] { arrLog.push_back("ended"); },
             {}});
        conductor.SetCameras({a.get(), b.get()}, CCameraClock({timeA, timeB}));
        conductor.NoteLength(0);
        conductor.NoteLength(1);
    }
    // Wall time passes, a tick at a time.
    void Ticks(int nTicks)
    {
        for (int i = 0; i < nTicks; ++i) {
            // The wall clock moves by kTickMs before each Tick, so the conductor sees time pass.
            nNow += CCameraConductor::kTickMs;
            conductor.Tick();
        }
    }
    // Starts playing at the shared time with every camera let go.
    void PlayingFrom(std::int64_t nShared)
    {
        // A playing move plus one Tick; with both pictures shown at once, that tick lets both
        // cameras go.
        conductor.MoveTo(nShared, true);
        conductor.Tick();
    }
    void RunScheduled()
    {
        // Moving the list out first keeps any call that schedules again from adding to the list
        // being walked; each call runs after its delay is added to nNow.
        auto arrDue = std::move(arrScheduled);
        for (auto& [nDelay, call] : arrDue) {
            nNow += nDelay;
            call();
        }
    }

    std::int64_t nNow = 1'000;
    std::vector<std::string> arrLog;
    std::vector<std::pair<std::int64_t, std::function<void()>>> arrScheduled;
    std::unique_ptr<FakeCamera> a;
    std::unique_ptr<FakeCamera> b;
    // Time is read through the first function and a start is scheduled through the second, which
    // logs the request and keeps it for RunScheduled.
    CCameraConductor conductor{[this] { return nNow; },
                               [this](std::int64_t nDelay, std::function<void()> call) {
                                   arrLog.push_back("start due in " + std::to_string(nDelay) + " ms");
                                   arrScheduled.emplace_back(nDelay, std::move(call));
                               }};
};

// Turns a StepResult into a log line, so step outcomes sit among the commands.
std::string StepText(CCameraConductor::StepResult result)
{
    switch (result) {
    case CCameraConductor::StepResult::Moved:
        return "step: moved";
    case CCameraConductor::StepResult::None:
        return "step: none";
    case CCameraConductor::StepResult::FramesBeingRead:
        return "step: frames being read";
    case CCameraConductor::StepResult::NoFrameNumbers:
        return "step: no frame numbers";
    }
    return {};
}

struct Case {
    const char* szName;
    // Brings the rig where the case starts; what it logs is not looked at.
    std::function<void(Rig&)> before;
    // What is looked at.
    std::function<void(Rig&)> act;
    std::vector<std::string> arrExpected;
    // The shared time after the act, when it matters.
    std::optional<std::int64_t> nShared = std::nullopt;
};

TEST(CameraConductor, SeeksStepsDriftAndLateStartsActOnTheRightCameras)
{
    // B's media time is the shared time less 3000 ms: at T0 + 5 s, A goes to 5000 and B to 2000.
    // Before T0 + 3 s, B is prepared at 0, and from T0 + 7 s it shows as not recording. Seeks are
    // clamped to [T0, T0 + 10 s].
    const Case arrCases[] = {
        // Seeks, still.
        {"a seek before B records makes B wait at its first frame",
         {},
         [](Rig& r) { r.conductor.MoveTo(T0 + 1'000, false); },
         {"A go 1000 still exact", "B prepare 0", "moved, still"},
         T0 + 1'000},
        {"a seek where both record sends each to its own media time",
         {},
         [](Rig& r) { r.conductor.MoveTo(T0 + 5'000, false); },
         {"A go 5000 still exact", "B go 2000 still exact", "moved, still"}},
        {"a seek after B ended shows B as not recording",
         {},
         [](Rig& r) { r.conductor.MoveTo(T0 + 8'000, false); },
         {"A go 8000 still exact", "B not recording", "moved, still"}},
        {"a seek beyond the end is held at the end",
         {},
         [](Rig& r) { r.conductor.SeekToFraction(3.0); },
         {"A not recording", "B not recording", "moved, still"},
         T0 + 10'000},
        {"a seek before the beginning is held at the beginning",
         {},
         [](Rig& r) { r.conductor.SeekTo(T0 - 60'000); },
         {"A go 0 still exact", "B prepare 0", "moved, still"},
         T0},
        // Starts.
        {"playing, the cameras wait paused and are let go together once all show their pictures",
         [](Rig& r) { r.b->bShowsAtOnce = false; },
         [](Rig& r) {
             // A playing move sends both cameras still and not exact; B shows nothing until
             // ShowPicture, so only the tick after that lets both go.
             r.conductor.MoveTo(T0 + 5'000, true);
             r.Ticks(2);
             r.arrLog.push_back("B shows its picture");
             r.b->ShowPicture();
             r.Ticks(1);
         },
         {"A go 5000 still", "B go 2000 still", "playing", "moved, playing", "B shows its picture",
          "A let go", "B let go"}},
        {"a camera that never shows its picture holds the others up no longer than the longest wait",
         [](Rig& r) { r.b->bShowsAtOnce = false; },
         [](Rig& r) {
             r.conductor.MoveTo(T0 + 5'000, true);
             // One tick short of kStartWaitMs nothing is let go; the next tick lets both go though
             // B never showed.
             r.Ticks(CCameraConductor::kStartWaitMs / CCameraConductor::kTickMs - 1);
             r.arrLog.push_back("still waiting");
             r.Ticks(1);
         },
         {"A go 5000 still", "B go 2000 still", "playing", "moved, playing", "still waiting", "A let go",
          "B let go"}},
        {"a camera alone at the start plays at once and sets the clock at its first telling",
         {},
         [](Rig& r) {
             // Only A records at T0 + 1 s, so it plays at once, and the shared time follows its
             // first told time: T0 + 1400.
             r.conductor.MoveTo(T0 + 1'000, true);
             r.Ticks(1);
             r.a->Tell(1'400);
             r.conductor.Tick();
         },
         {"A go 1000 play", "B not recording", "playing", "moved, playing"},
         T0 + 1'400},
        // Late starts.
        {"a later camera is made ready once the others told a time, and begins on its moment",
         [](Rig& r) {
             // Playing from T0 + 2 s with A's time told, B's start is still a second ahead.
             r.PlayingFrom(T0 + 2'000);
             r.a->Tell(2'000);
             r.conductor.Tick();
         },
         [](Rig& r) {
             // This tick prepares B at 0; once B waits, nine ticks bring the clock to 100 ms
             // before T0 + 3 s, that start is scheduled, and running it plays B.
             r.conductor.Tick();
             r.b->bWaiting = true;
             r.Ticks(9);
             r.RunScheduled();
         },
         {"B prepare 0", "start due in 100 ms", "B play prepared"},
         T0 + 3'000},
        {"a later camera still opening when its moment comes is moved there once it is open",
         [](Rig& r) {
             // The second Tick has already prepared B, so the act's log holds only what follows.
             r.PlayingFrom(T0 + 2'000);
             r.a->Tell(2'000);
             r.conductor.Tick();
             r.conductor.Tick();
         },
         [](Rig& r) {
             // The start comes due while B is not yet waiting and does nothing; the first tick
             // after B opens plays it.
             r.Ticks(10);
             r.RunScheduled();
             r.arrLog.push_back("B is open");
             r.b->bWaiting = true;
             r.conductor.Tick();
         },
         {"start due in 100 ms", "B is open", "B play prepared"}},
        // Steps.
        {"a step moves the focused camera by one of its frames and the other to that moment",
         [](Rig& r) { r.conductor.MoveTo(T0 + 5'000, false); },
         [](Rig& r) { r.arrLog.push_back(StepText(r.conductor.Step(1))); },
         {"A frame 126 at 5040", "B go 2040 still exact", "moved, still", "step: moved"},
         T0 + 5'040},
        {"a step back from the focused camera's frame",
         [](Rig& r) { r.conductor.MoveTo(T0 + 5'000, false); },
         [](Rig& r) { r.arrLog.push_back(StepText(r.conductor.Step(-1))); },
         {"A frame 124 at 4960", "B go 1960 still exact", "moved, still", "step: moved"},
         T0 + 4'960},
        {"a playing step pauses first",
         [](Rig& r) { r.PlayingFrom(T0 + 5'000); },
         [](Rig& r) { r.arrLog.push_back(StepText(r.conductor.Step(1))); },
         {"A go 5000 still exact", "B go 2000 still exact", "still", "moved, still", "A frame 126 at 5040",
          "B go 2040 still exact", "moved, still", "step: moved"}},
        {"where the focused camera does not record, the step takes another camera's next frame",
         [](Rig& r) {
             // With focus on B, which is only prepared at T0 + 1 s, the step takes A's next frame.
             r.conductor.MoveTo(T0 + 1'000, false);
             r.conductor.SetFocused(1);
         },
         [](Rig& r) { r.arrLog.push_back(StepText(r.conductor.Step(1))); },
         {"A go 1040 still exact", "B prepare 0", "moved, still", "step: moved"},
         T0 + 1'040},
        {"no step while the focused camera's frames are being read",
         [](Rig& r) {
             // While A's frames are being read, Step refuses and nothing moves.
             r.conductor.MoveTo(T0 + 5'000, false);
             r.a->bReadingFrames = true;
         },
         [](Rig& r) { r.arrLog.push_back(StepText(r.conductor.Step(1))); },
         {"step: frames being read"},
         T0 + 5'000},
        {"no step, never a guessed frame, without frame numbers",
         [](Rig& r) {
             // With neither camera giving frame numbers, Step returns NoFrameNumbers rather than
             // moving by a guessed 40 ms.
             r.conductor.MoveTo(T0 + 5'000, false);
             r.a->bFrameNumbers = r.b->bFrameNumbers = false;
         },
         [](Rig& r) { r.arrLog.push_back(StepText(r.conductor.Step(1))); },
         {"step: no frame numbers"},
         T0 + 5'000},
        // Keeping step.
        {"a camera behind the clock plays a little faster",
         [](Rig& r) {
             // B tells 1800 where 2000 is due, 200 ms behind; over ten ticks this gets a pace of
             // 1.1, not a seek.
             r.PlayingFrom(T0 + 5'000);
             r.a->Tell(5'000);
             r.b->Tell(2'000 - 200);
         },
         [](Rig& r) { r.Ticks(10); },
         {"B pace 1.100"}},
        {"a camera far off is moved to where the clock is",
         [](Rig& r) {
             // B tells -1000, 3 s behind; a gap that large gets an exact playing seek to B's due
             // media time instead.
             r.PlayingFrom(T0 + 5'000);
             r.a->Tell(5'000);
             r.b->Tell(2'000 - 3'000);
         },
         [](Rig& r) { r.Ticks(10); },
         {"B go 3000 play exact"}},
        {"the shared clock runs at the rate",
         [](Rig& r) {
             // At rate 2, 500 ms of wall time moves the shared clock 1000 ms, from T0 + 5 s to T0
             // + 6 s.
             r.PlayingFrom(T0 + 5'000);
             r.a->Tell(5'000);
             r.b->Tell(2'000);
             r.conductor.SetRate(2.0f);
         },
         [](Rig& r) { r.nNow += 500; },
         {},
         T0 + 6'000},
        // Ends and files.
        {"when the last camera ends, every camera stands still on the last moment",
         [](Rig& r) { r.PlayingFrom(T0 + 9'950); },
         [](Rig& r) { r.Ticks(1); },
         {"A go 9999 still exact", "B not recording", "still", "moved, still", "ended"},
         T0 + 9'999},
        {"a camera whose file is gone says so and is left alone",
         [](Rig& r) {
             // With B's file marked gone, three rounds of kFileTicks ticks log a single 'B gone':
             // once failed, B is left alone.
             r.conductor.MoveTo(T0 + 5'000, false);
             r.b->bFileGone = true;
         },
         [](Rig& r) { r.Ticks(3 * CCameraConductor::kFileTicks); },
         {"B gone"}},
        {"a shifted camera alone moves to its new media time",
         [](Rig& r) { r.conductor.MoveTo(T0 + 5'000, false); },
         [](Rig& r) { r.conductor.ShiftCamera(1, 5); },
         {"B go 1800 still exact"}},
    };
    // Each case gets a fresh Rig, so no state carries over.
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.szName);
        Rig rig;
        if (c.before)
            c.before(rig);
        // Setup commands are cleared, so only the act's are compared.
        rig.arrLog.clear();
        c.act(rig);
        EXPECT_EQ(rig.arrLog, c.arrExpected);
        if (c.nShared) {
            EXPECT_EQ(rig.conductor.SharedTime(), *c.nShared);
        }
    }
}

TEST(CameraConductor, AStartTimedBeforeAMoveOrTheCamerasGoingIsNotMade)
{
    // Camera B waits at its first frame, its start timed for 100 ms on.
    const auto startTimed = [](Rig& rig) {
        // The steps of the late-start case, leaving exactly one start scheduled and not yet run.
        rig.PlayingFrom(T0 + 2'000);
        rig.a->Tell(2'000);
        rig.conductor.Tick();
        rig.conductor.Tick();
        rig.b->bWaiting = true;
        rig.Ticks(9);
        ASSERT_EQ(rig.arrScheduled.size(), 1u);
        rig.arrLog.clear();
    };
    Rig moved;
    startTimed(moved);
    // A move made before the scheduled start runs makes that start void.
    moved.conductor.MoveTo(T0 + 1'000, false);
    moved.arrLog.clear();
    moved.RunScheduled();
    // Running the stale start logs nothing: B neither starts nor moves.
    EXPECT_TRUE(moved.arrLog.empty());
    Rig gone;
    startTimed(gone);
    // After Clear the pending start likewise does nothing.
    gone.conductor.Clear();
    gone.RunScheduled();
    EXPECT_TRUE(gone.arrLog.empty());
}

} // namespace
