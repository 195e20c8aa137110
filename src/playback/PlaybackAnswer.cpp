/*
 * Builds the one video's CShownFrame from its playback facts: camera folder and engine state
 * first, then frame and media time from the frame index, then clock time.
 */
#include "playback/PlaybackAnswer.h"

#include "frames/CFrameIndex.h"
#include "library/CClockTime.h"
#include "library/CRecordingClock.h"

#include <filesystem>

CShownFrame PlaybackShownFrame(const PlaybackFacts& facts, const RecordingStart& start)
{
    CShownFrame shown;
    shown.strPath = facts.strPath;
    // Without a path or an engine the answer keeps its defaults: nothing shown, frame -1.
    if (shown.strPath.empty() || !facts.bEngine)
        return shown;
    shown.strCamera = std::filesystem::path(shown.strPath).parent_path().filename().string();
    shown.bPlaying = facts.state == PlayerState::Playing;
    shown.bLoaded = facts.bStarted && (shown.bPlaying || facts.state == PlayerState::Paused);
    shown.bPictureShown = facts.bMediaShown;
    shown.nMediaMs = facts.nMediaMs;
    const CFrameIndex* pIndex = facts.pIndex;
    // The time line's end is known once the frames are numbered.
    shown.nEndMs = pIndex != nullptr ? pIndex->DurationMs() : 0;
    shown.nFrameCount = pIndex != nullptr ? pIndex->Count() : 0;
    const int nFrame = facts.nFrameAsked;
    if (pIndex != nullptr && nFrame >= 0 && nFrame < pIndex->Count()) {
        shown.nFrame = nFrame;
        shown.noFrame = CShownFrame::NoFrame::None;
        // The frame asked for is the one marked, exact or still decoding.
        shown.nMediaMs = pIndex->MediaMs(nFrame);
        // nFrameShown counts from 1, so asking frame 4 is exact once the picture shows 5.
        shown.bExact = facts.nFrameShown == nFrame + 1;
    } else {
        shown.noFrame = CShownFrame::NoFrame::NotNumbered;
    }
    shown.nPositionMs = shown.nMediaMs;
    shown.nMomentMs = shown.nMediaMs;
    // A clock time outside CClockTime's range is dropped, and the source then says it is out of
    // range instead of describing the start.
    const long long nClockUs = start.HasClock() ? start.ClockTimeUs(shown.nMediaMs) : 0;
    if (start.HasClock() && CClockTime::IsInRange(nClockUs)) {
        shown.nClockUs = nClockUs;
        shown.strClockSource = start.Describe();
    } else {
        shown.strClockSource = start.HasClock() ? std::string(RecordingStart::kOutOfRange) : start.Describe();
    }
    return shown;
}
