/*
 * Table-driven check of CPlaybackMachine. Each case feeds a list of Inputs to a fresh machine
 * through Handle and compares a one-line text of each Result with the expected text. At the end it
 * compares a text of the machine's state, flags and Play answer. Engine news carries the number of
 * the load it belongs to: the first Load makes news of load 1 current, and the second makes it
 * load 2. Said and Stands flatten the results into strings, so a failing step shows its whole
 * difference on one line.
 */
#include "playback/CPlaybackMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Event = CPlaybackMachine::Event;
using State = CPlaybackMachine::State;

const char* Name(State state)
{
    // Maps each State to its name. A value outside the enumerators gives "?".
    switch (state) {
    case State::Idle:
        return "Idle";
    case State::Playing:
        return "Playing";
    case State::Paused:
        return "Paused";
    case State::Stopping:
        return "Stopping";
    case State::Ended:
        return "Ended";
    }
    return "?";
}

// What one event gave, in a line: "-" when stale or nothing to do.
std::string Said(const CPlaybackMachine::Result& result)
{
    // A result that was not taken prints "-" alone, and its other fields are ignored.
    if (!result.bTaken)
        return "-";
    // Parts are appended in a fixed order: announced state, after-pause action, snapshot, failure,
    // never-shown. An example is "taken Ended failed never-shown".
    std::string text = "taken";
    if (result.announce)
        text += std::string(" ") + Name(*result.announce);
    if (result.afterPause == CPlaybackMachine::AfterPause::Step)
        text += " step";
    // For GoToFrame, nFrame is printed, so frame 42 gives "taken Paused frame 42".
    if (result.afterPause == CPlaybackMachine::AfterPause::GoToFrame)
        text += " frame " + std::to_string(result.nFrame);
    if (result.bTakeSnapshot)
        text += " snapshot";
    if (result.bFailed)
        text += " failed";
    if (result.bNeverShown)
        text += " never-shown";
    return text;
}

// What the machine stands at: the state, what the load did and what Play does.
std::string Stands(const CPlaybackMachine& machine)
{
    // Builds the state name, then the started, shown and never-played flags, then the Play answer
    // after a comma, as in "Paused started, play resumes".
    std::string text = Name(machine.GetState());
    if (machine.IsStarted())
        text += " started";
    if (machine.HasShownMedia())
        text += " shown";
    if (machine.NeverPlayed())
        text += " never-played";
    // Each listed PlayAnswer returns its clause. Any other value returns the text without one.
    switch (machine.WhatPlayDoes()) {
    case CPlaybackMachine::PlayAnswer::Resume:
        return text + ", play resumes";
    case CPlaybackMachine::PlayAnswer::Wait:
        return text + ", play waits";
    case CPlaybackMachine::PlayAnswer::NothingToPlay:
        return text + ", nothing to play";
    }
    return text;
}

// One input and the exact Said text expected for it.
struct Step {
    CPlaybackMachine::Input input;
    const char* said;
};

// A case's trace name, its steps, and the Stands text expected after the last step.
struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* stands;
};

// Engine news of load n.
CPlaybackMachine::Input Of(Event event, std::uint64_t nLoad)
{
    // Only the event and the load number are set; the other Input fields keep their defaults.
    return {event, nLoad};
}

} // namespace

TEST(PlaybackMachine, EachEventChangesTheStateAsTheTableSays)
{
    // In {Event::PauseForFrame, 0, 42}, the third field is the frame that comes back in the
    // result. In the playlist case, the extra true on EngineEnded marks an entry ending, which
    // announces nothing; ListEnded then announces Ended. Inputs written without a load number,
    // such as {Event::Load}, leave it at its default. After Close, news for loads 1 and 2 is
    // dropped.
    const Case cases[] = {
        {"nothing loaded", {}, "Idle never-played, nothing to play"},
        {"a load on its way: Play waits", {{{Event::Load}, "taken"}}, "Idle, play waits"},
        {"load, play, media",
         {{{Event::Load}, "taken"},
          {Of(Event::MediaShown, 1), "taken"},
          {Of(Event::EnginePlaying, 1), "taken Playing"},
          {Of(Event::MediaShown, 1), "-"},
          {Of(Event::TimedOut, 1), "-"}},
         "Playing started shown, play resumes"},
        {"neither played nor failed in time",
         {{{Event::Load}, "taken"}, {Of(Event::TimedOut, 1), "taken failed"}},
         "Idle, play waits"},
        {"a picture of the file on screen is playing enough for the time-out",
         {{{Event::Load}, "taken"}, {{Event::FrameShown}, "taken"}, {Of(Event::TimedOut, 1), "-"}},
         "Idle, nothing to play"},
        {"pause and step",
         {{{Event::Load}, "taken"},
          {Of(Event::EnginePlaying, 1), "taken Playing"},
          {{Event::PauseForStep}, "taken"},
          {Of(Event::EnginePaused, 1), "taken Paused step"},
          {Of(Event::EnginePaused, 1), "taken Paused"}},
         "Paused started, play resumes"},
        {"go to a frame while playing",
         {{{Event::Load}, "taken"},
          {Of(Event::EnginePlaying, 1), "taken Playing"},
          {{Event::PauseForFrame, 0, 42}, "taken"},
          {Of(Event::EnginePaused, 1), "taken Paused frame 42"}},
         "Paused started, play resumes"},
        {"a seek while paused lands on a frame: the pause stays",
         {{{Event::Load}, "taken"},
          {Of(Event::EnginePlaying, 1), "taken Playing"},
          {Of(Event::EnginePaused, 1), "taken Paused"},
          {{Event::FrameShown}, "taken"},
          {Of(Event::TimedOut, 1), "-"}},
         "Paused started, play resumes"},
        {"a snapshot waits for the picture paused on, once",
         {{{Event::Load}, "taken"},
          {{Event::PauseForSnapshot}, "taken"},
          {Of(Event::EnginePaused, 1), "taken Paused"},
          {{Event::PictureSettled}, "taken snapshot"},
          {{Event::PictureSettled}, "-"}},
         "Paused, play waits"},
        {"resuming drops the snapshot that waited",
         {{{Event::Load}, "taken"},
          {{Event::PauseForSnapshot}, "taken"},
          {{Event::Resume}, "taken"},
          {{Event::PictureSettled}, "-"}},
         "Idle, play waits"},
        {"the keep question is answered once",
         {{{Event::Load}, "taken"},
          {{Event::KeepAsked}, "taken"},
          {{Event::KeepAnswered}, "taken snapshot"},
          {{Event::KeepAnswered}, "-"}},
         "Idle, play waits"},
        {"another video loaded: the old load's wishes are forgotten",
         {{{Event::Load}, "taken"},
          {Of(Event::EnginePlaying, 1), "taken Playing"},
          {{Event::PauseForFrame, 0, 7}, "taken"},
          {{Event::PauseForSnapshot}, "taken"},
          {{Event::KeepAsked}, "taken"},
          {{Event::Load}, "taken"},
          {Of(Event::EnginePaused, 2), "taken Paused"},
          {{Event::PictureSettled}, "-"},
          {{Event::KeepAnswered}, "-"}},
         "Paused started, play resumes"},
        {"stale news of an earlier load is dropped",
         {{{Event::Load}, "taken"},
          {{Event::Load}, "taken"},
          {Of(Event::EnginePlaying, 1), "-"},
          {Of(Event::EnginePaused, 1), "-"},
          {Of(Event::MediaShown, 1), "-"},
          {Of(Event::TimedOut, 1), "-"},
          {Of(Event::EngineStopped, 1), "-"},
          {Of(Event::EngineEnded, 1), "-"},
          {Of(Event::EnginePlaying, 0), "-"}},
         "Idle, play waits"},
        {"closed: nothing of the load counts any more",
         {{{Event::Load}, "taken"},
          {Of(Event::EnginePlaying, 1), "taken Playing"},
          {{Event::Close}, "taken"},
          {Of(Event::EnginePaused, 1), "-"},
          {Of(Event::TimedOut, 2), "-"}},
         "Idle, nothing to play"},
        {"the end of a video that played",
         {{{Event::Load}, "taken"},
          {Of(Event::MediaShown, 1), "taken"},
          {Of(Event::EnginePlaying, 1), "taken Playing"},
          {Of(Event::EngineEnded, 1), "taken Ended"}},
         "Ended shown, nothing to play"},
        {"an end before any media is the engine's error, however often it comes",
         {{{Event::Load}, "taken"},
          {Of(Event::EngineEnded, 1), "taken Ended failed never-shown"},
          {Of(Event::EngineEnded, 1), "taken Ended failed never-shown"}},
         "Ended never-played, nothing to play"},
        {"an engine stop before any media is an error too",
         {{{Event::Load}, "taken"}, {Of(Event::EngineStopped, 1), "taken Idle failed"}},
         "Idle never-played, nothing to play"},
        {"the user's stop, then the engine's",
         {{{Event::Load}, "taken"},
          {Of(Event::EnginePlaying, 1), "taken Playing"},
          {{Event::PauseForSnapshot}, "taken"},
          {{Event::Stop}, "taken Stopping"},
          {Of(Event::EngineStopped, 1), "taken Idle"},
          {{Event::PictureSettled}, "-"}},
         "Idle, nothing to play"},
        {"a playlist goes on after an entry, and ends after the last",
         {{{Event::Load}, "taken"},
          {{Event::EngineEnded, 1, -1, true}, "taken failed never-shown"},
          {{Event::Load}, "taken"},
          {Of(Event::MediaShown, 2), "taken"},
          {{Event::EngineEnded, 2, -1, true}, "taken"},
          {{Event::ListEnded}, "taken Ended"}},
         "Ended shown, nothing to play"},
    };
    // Each case gets its own machine, so no state carries from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlaybackMachine machine;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(Said(machine.Handle(c.steps[i].input)), c.steps[i].said) << "step " << i + 1;
        EXPECT_EQ(Stands(machine), c.stands);
    }
}
