#pragma once

#include <cstdint>
#include <optional>

// The state of one video's playing, and every change of it, in one place:
// which load is current (a notification of an earlier one is stale), what
// the current load has done (started, showed media, ended before it did),
// what the transport shows, what the next pause of the engine is for, and a
// snapshot waiting for its picture or for the user's answer. Knows nothing of
// the engine, the frames or the window: CPlayback feeds it what happened and
// does what the result says.
class CPlaybackMachine {
  public:
    // What the transport shows: nothing loaded (or stopped by the engine),
    // playing, paused, stopped by the user, at the end.
    enum class State { Idle, Playing, Paused, Stopping, Ended };
    // What the next pause of the engine is for.
    enum class AfterPause { Nothing, Step, GoToFrame };
    // What Play does now.
    enum class PlayAnswer { Resume, Wait, NothingToPlay };

    enum class Event {
        Load,             // a file went to the engine: a new load
        Close,            // stopped and let go, or given up: the engine's news of it is dropped
        Stop,             // the user stopped
        Resume,           // playing goes on from the picture paused at
        PauseForStep,     // a step asked while playing: from the frame the pause lands on
        PauseForFrame,    // a frame (nFrame) asked while playing
        PauseForSnapshot, // a snapshot asked while playing: of the exact picture paused on
        EnginePlaying,
        EnginePaused,
        EngineStopped,
        EngineEnded,    // bGoesOn: a playlist goes on to its next entry
        ListEnded,      // a playlist's run is over, something of it played
        MediaShown,     // the engine told a length or a time played
        FrameShown,     // a picture of the file is on screen
        TimedOut,       // the load's time to start ran out
        PictureSettled, // the picture paused on is there, or none will come
        KeepAsked,      // a snapshot of a changed view waits for the user's choice
        KeepAnswered,
    };
    struct Input {
        Event event;
        // The load an engine notification or a time-out belongs to.
        std::uint64_t nLoad = 0;
        int nFrame = -1;
        bool bGoesOn = false;
    };
    struct Result {
        // False: stale or with nothing to do; the rest is empty.
        bool bTaken = false;
        // The state to announce.
        std::optional<State> announce;
        // EnginePaused: what the pause was for, and the frame asked for.
        AfterPause afterPause = AfterPause::Nothing;
        int nFrame = -1;
        // PictureSettled, KeepAnswered: the snapshot is to be taken now.
        bool bTakeSnapshot = false;
        // TimedOut: the load is given up. EngineEnded, EngineStopped: the
        // load ended before it showed media.
        bool bFailed = false;
        // EngineEnded: the load never showed media (a playlist skips it).
        bool bNeverShown = false;
    };

    Result Handle(const Input& input);

    // The current load (0: none yet).
    std::uint64_t Load() const { return m_nLoad; }
    // Whether a notification or a time-out of nLoad is the current load's.
    bool IsCurrent(std::uint64_t nLoad) const { return nLoad != 0 && nLoad == m_nLoad; }
    State GetState() const { return m_state; }
    PlayAnswer WhatPlayDoes() const;
    // Played and not stopped since.
    bool IsStarted() const { return m_bStarted; }
    bool HasShownMedia() const { return m_nLoad != 0 && m_bShown; }
    // The current load ended without ever showing media.
    bool NeverPlayed() const { return m_bFailed; }
    // Showed media, ended, was stopped or given up: the time-out leaves it alone.
    bool IsSettled() const { return m_bSettled; }

  private:
    // An end or a stop of the engine: before media showed, the load failed.
    bool EndLoad();

    std::uint64_t m_nLoad = 0;
    State m_state = State::Idle;
    // What the current load has done; before any load, nothing is awaited.
    bool m_bSettled = true;
    bool m_bShown = true;
    bool m_bFailed = true;
    bool m_bStarted = false;
    AfterPause m_afterPause = AfterPause::Nothing;
    int m_nFrameAfterPause = -1;
    bool m_bSnapshotAfterPause = false;
    bool m_bSnapshotAwaitsKeep = false;
};
