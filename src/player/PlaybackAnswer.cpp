/*
 * Connects a CPlayback and the clock pane to the shared CShownFrame answer and to going to a time.
 * PlaybackShownFrame fills the answer in steps: the file and its folder, then the engine state,
 * then the frame and media time from the frame index once it is Ready, then the clock time from
 * the recording's start. PlaybackGoToTime uses the same Ready check before mapping a time to a
 * frame.
 */
#include "player/PlaybackAnswer.h"

#include "frames/CFrameIndex.h"
#include "library/CClockTime.h"
#include "library/CRecordingClock.h"
#include "player/CClockPane.h"
#include "player/CPlayback.h"

#include <filesystem>

CShownFrame PlaybackShownFrame(const CPlayback& playback, const CClockPane* pClock)
{
    // The default start carries a reason, so without a pane the clock source still says why there
    // is no clock time.
    RecordingStart start;
    start.strReason = "the recording's start is not known";
    if (pClock != nullptr)
        start = pClock->Start();
    CShownFrame shown;
    shown.strPath = playback.Item().strPath;
    // With no path or no engine, only the path is set, and every other field keeps its default.
    if (shown.strPath.empty() || !playback.HasEngine())
        return shown;
    // The camera is the name of the folder holding the file: "/pkg/cam2/a.mp4" gives "cam2".
    shown.strCamera = std::filesystem::path(shown.strPath).parent_path().filename().string();
    const PlayerState state = playback.EngineState();
    shown.bPlaying = state == PlayerState::Playing;
    shown.bLoaded = playback.IsStarted() && (shown.bPlaying || state == PlayerState::Paused);
    shown.bPictureShown = playback.HasShownMedia();
    shown.nMediaMs = playback.MediaTimeShown();
    const CFrameIndex* pIndex = playback.Frames().GetIndexState() == CFrameReview::IndexState::Ready
                                    ? playback.Frames().Index()
                                    : nullptr;
    // The time line's end is known once the frames are numbered.
    shown.nEndMs = pIndex != nullptr ? pIndex->DurationMs() : 0;
    shown.nFrameCount = pIndex != nullptr ? pIndex->Count() : 0;
    const int nFrame = playback.CurrentFrame();
    // Without a Ready index, or with a frame outside it, the answer keeps the engine's media time
    // and is marked NotNumbered.
    if (pIndex != nullptr && nFrame >= 0 && nFrame < pIndex->Count()) {
        shown.nFrame = nFrame;
        shown.noFrame = CShownFrame::NoFrame::None;
        // The frame asked for is the one marked, exact or still decoding.
        shown.nMediaMs = pIndex->MediaMs(nFrame);
        // The frame shown is counted from 1, so the answer is exact only when the picture on
        // screen is the frame asked for.
        shown.bExact = playback.FrameNumberShown() == nFrame + 1;
    } else {
        shown.noFrame = CShownFrame::NoFrame::NotNumbered;
    }
    shown.nPositionMs = shown.nMediaMs;
    shown.nMomentMs = shown.nMediaMs;
    // A clock time is set only when the start is known and the result is in range. Out of range,
    // the source names kOutOfRange. Without a start, it is the start's own description.
    const long long nClockUs = start.HasClock() ? start.ClockTimeUs(shown.nMediaMs) : 0;
    if (start.HasClock() && CClockTime::IsInRange(nClockUs)) {
        shown.nClockUs = nClockUs;
        shown.strClockSource = start.Describe();
    } else {
        shown.strClockSource = start.HasClock() ? std::string(RecordingStart::kOutOfRange) : start.Describe();
    }
    return shown;
}

std::string PlaybackCopyText(const CClockPane* pClock)
{
    return pClock != nullptr ? pClock->CopyLine().toStdString() : std::string();
}

bool PlaybackGoToTime(CPlayback& playback, std::int64_t nMediaMs)
{
    const CFrameIndex* pIndex = playback.Frames().GetIndexState() == CFrameReview::IndexState::Ready
                                    ? playback.Frames().Index()
                                    : nullptr;
    // An empty index has no frame to go to, so this returns false as it does without an index.
    if (pIndex == nullptr || pIndex->Count() == 0)
        return false;
    return playback.GoToFrame(pIndex->FrameAt(nMediaMs));
}
