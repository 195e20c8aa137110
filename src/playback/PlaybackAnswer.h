#pragma once

#include "engine/EngineTypes.h"
#include "playback/CShownFrame.h"

#include <cstdint>
#include <string>

class CFrameIndex;
struct RecordingStart;

// What one video's playing stands at, as its playback reads it.
struct PlaybackFacts {
    std::string strPath;
    bool bEngine = false;
    PlayerState state = PlayerState::None;
    bool bStarted = false;
    bool bMediaShown = false;
    std::int64_t nMediaMs = 0;
    // Null until the video's frames are numbered.
    const CFrameIndex* pIndex = nullptr;
    // The frame asked for or on screen (from 0), and the one the picture
    // shows (from 1; 0 for none).
    int nFrameAsked = -1;
    int nFrameShown = 0;
};

// The one video's answer to "what is on screen": its file, the frame its
// frame index numbers (the one asked for or on screen), the frame's media
// time and, from the recording's start as read, its clock time.
CShownFrame PlaybackShownFrame(const PlaybackFacts& facts, const RecordingStart& start);
