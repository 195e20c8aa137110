#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a transport shows now, as it answers for itself (CTransport::Shown):
// the one video's frame, or side by side the focused camera's. Whoever
// needs the frame on screen (a marker, a clip's In and Out, a snapshot, the
// copied lines, the state pane) asks for this and needs to know nothing of
// which transport answered.
struct CShownFrame {
    // Why the picture has no frame number.
    enum class NoFrame {
        None,         // it has one
        NothingShown, // no video, or no camera, is shown
        NotRecording, // the focused camera does not record at this moment
        NotNumbered,  // the video's frame numbers are not available
    };

    // The file shown; side by side, the focused camera's file at this
    // moment. Empty: nothing is shown.
    std::string strPath;
    // The camera: side by side its name, else the folder the file lies in;
    // and its shift on the shared clock, in whole frames.
    std::string strCamera;
    int nShiftFrames = 0;
    // The frame on screen (from 0) of nFrameCount in its file; -1 and why
    // without a number. nFrameCount is 0 while the file's frames are not
    // numbered.
    int nFrame = -1;
    int nFrameCount = 0;
    NoFrame noFrame = NoFrame::NothingShown;
    // The frame's media time in its file.
    std::int64_t nMediaMs = 0;
    // The frame's clock time (microseconds, CClockTime's count) and where it
    // came from; none: strClockSource says why.
    std::optional<long long> nClockUs;
    std::string strClockSource;
    // bExact: the picture is the numbered frame itself, decoded, standing
    // still. bReading: it is still coming to a stand on a frame; asked again
    // in a moment, the answer has its number.
    bool bExact = false;
    bool bReading = false;
    bool bPlaying = false;
    // bLoaded: the file shown plays or stands paused (not stopped, not at
    // its end); bPictureShown: it has shown its picture.
    bool bLoaded = false;
    bool bPictureShown = false;

    // The transport's own time line, in ms, as GoToTime takes it and the
    // position slider spans it: the one video's media time, or the cameras'
    // shared clock; nEndMs is 0 while its end is not known. nPositionMs is
    // where it stands now; nMomentMs is the
    // moment of the picture (of the focused camera's exact frame, once it
    // stands on one).
    std::int64_t nPositionMs = 0;
    std::int64_t nMomentMs = 0;
    std::int64_t nBeginMs = 0;
    std::int64_t nEndMs = 0;
    // The time line is a clock several cameras share: its moments are the
    // event's, every camera shows them. bTimeOfDay: they are clock times of
    // day (ms since the epoch), else counted from the cameras' common start.
    bool bShared = false;
    bool bTimeOfDay = false;

    bool HasFrame() const { return nFrame >= 0 && nFrame < nFrameCount; }
};
