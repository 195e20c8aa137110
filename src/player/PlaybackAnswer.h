#pragma once

#include "player/CShownFrame.h"

#include <cstdint>
#include <string>

class CClockPane;
class CPlayback;

// The one video's answer to "what is on screen", for CPlayback as a
// transport: its file, the frame its frame index numbers (the one asked for
// or on screen), the frame's media time and, from the recording's start the
// clock pane read (null: none), its clock time.
CShownFrame PlaybackShownFrame(const CPlayback& playback, const CClockPane* pClock);
// The clock pane's line, as the clipboard takes it; empty without one.
std::string PlaybackCopyText(const CClockPane* pClock);
// The frame at the media time, paused, exactly; false without frame numbers.
bool PlaybackGoToTime(CPlayback& playback, std::int64_t nMediaMs);
