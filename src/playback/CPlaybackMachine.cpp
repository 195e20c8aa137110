#include "playback/CPlaybackMachine.h"

CPlaybackMachine::PlayAnswer CPlaybackMachine::WhatPlayDoes() const
{
    if (m_bStarted)
        return PlayAnswer::Resume;
    // A video just opened is on its way to playing: Play asks for nothing
    // more, neither the Open dialog nor another video.
    return m_bSettled ? PlayAnswer::NothingToPlay : PlayAnswer::Wait;
}

bool CPlaybackMachine::EndLoad()
{
    // The engine may report the end more than once: only the first counts.
    if (!m_bSettled)
        m_bFailed = true;
    m_bSettled = true;
    return m_bFailed;
}

CPlaybackMachine::Result CPlaybackMachine::Handle(const Input& input)
{
    Result result;
    result.bTaken = true;
    switch (input.event) {
    case Event::Load:
    case Event::Close:
        ++m_nLoad;
        // A closed load awaits nothing; a new one has everything ahead.
        m_bSettled = input.event == Event::Close;
        m_bShown = false;
        m_bFailed = false;
        // Closed, the transport shows nothing; the owner says why, if anything.
        if (input.event == Event::Close) {
            m_bStarted = false;
            m_state = State::Idle;
        }
        m_afterPause = AfterPause::Nothing;
        m_nFrameAfterPause = -1;
        m_bSnapshotAfterPause = false;
        m_bSnapshotAwaitsKeep = false;
        return result;
    case Event::Stop:
        m_bSettled = true;
        m_bStarted = false;
        m_bSnapshotAfterPause = false;
        m_state = State::Stopping;
        result.announce = m_state;
        return result;
    case Event::Resume:
        m_bSnapshotAfterPause = false;
        return result;
    case Event::PauseForStep:
        m_afterPause = AfterPause::Step;
        return result;
    case Event::PauseForFrame:
        m_afterPause = AfterPause::GoToFrame;
        m_nFrameAfterPause = input.nFrame;
        return result;
    case Event::PauseForSnapshot:
        m_bSnapshotAfterPause = true;
        return result;
    case Event::EnginePlaying:
    case Event::EnginePaused:
    case Event::EngineStopped:
    case Event::EngineEnded:
    case Event::MediaShown:
    case Event::TimedOut:
        if (!IsCurrent(input.nLoad))
            return {};
        break;
    case Event::ListEnded:
        m_state = State::Ended;
        result.announce = m_state;
        return result;
    case Event::FrameShown:
        // A picture of the file decoded and on screen: it plays, even where
        // the engine tells no length yet.
        m_bSettled = true;
        return result;
    case Event::PictureSettled:
        result.bTakeSnapshot = m_bSnapshotAfterPause;
        m_bSnapshotAfterPause = false;
        result.bTaken = result.bTakeSnapshot;
        return result;
    case Event::KeepAsked:
        m_bSnapshotAwaitsKeep = true;
        return result;
    case Event::KeepAnswered:
        result.bTakeSnapshot = m_bSnapshotAwaitsKeep;
        m_bSnapshotAwaitsKeep = false;
        result.bTaken = result.bTakeSnapshot;
        return result;
    }

    // The current load's news from the engine.
    switch (input.event) {
    case Event::EnginePlaying:
        m_bStarted = true;
        m_state = State::Playing;
        result.announce = m_state;
        break;
    case Event::EnginePaused:
        m_state = State::Paused;
        result.announce = m_state;
        result.afterPause = m_afterPause;
        result.nFrame = m_nFrameAfterPause;
        m_afterPause = AfterPause::Nothing;
        m_nFrameAfterPause = -1;
        break;
    case Event::EngineStopped:
        result.bFailed = EndLoad();
        m_bStarted = false;
        m_state = State::Idle;
        result.announce = m_state;
        break;
    case Event::EngineEnded:
        result.bNeverShown = !m_bShown;
        result.bFailed = EndLoad();
        m_bStarted = false;
        // A playlist going on to its next entry shows no end yet.
        if (!input.bGoesOn) {
            m_state = State::Ended;
            result.announce = m_state;
        }
        break;
    case Event::MediaShown:
        if (m_bShown)
            return {};
        m_bSettled = true;
        m_bShown = true;
        break;
    case Event::TimedOut:
        if (m_bSettled)
            return {};
        result.bFailed = true;
        break;
    default:
        break;
    }
    return result;
}
