#pragma once

#include "engine/EngineTypes.h"
#include "playback/CShownFrame.h"

#include <cstdint>
#include <string>

// What the transport's buttons, trackbars and keys drive: one video
// (CPlayback) or every camera side by side on one clock (CCameraGridView).
// The control panel holds one of them at a time and knows no more of it;
// whoever needs the frame on screen asks the transport held (Shown) and
// never which one it is.
class CTransport {
  public:
    virtual ~CTransport() = default;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // One frame on and one frame back.
    virtual void StepForward() = 0;
    virtual void StepBack() = 0;
    // Back by a third of the time played.
    virtual void Reverse() = 0;
    virtual void SetRate(float fRate) = 0;
    // 0 .. 1 of the length.
    virtual void SeekToFraction(double fFraction) = 0;
    virtual void SetVolume(int nVolume) = 0;
    virtual void SetAudioSource(AudioSource source) = 0;
    virtual void SetSoundOn(bool bOn) = 0;
    // The picture on screen to the Snapshots page.
    virtual void Snapshot() = 0;
    // Shows the frame (from 0) of the file shown, paused, exactly; side by
    // side the focused camera's, every camera at its moment. False when the
    // frame numbers cannot say which frame that is.
    virtual bool GoToFrame(int nFrame) = 0;
    // Shows the moment of the transport's time line (CShownFrame::nMomentMs),
    // paused; false when there is nothing to show it on.
    virtual bool GoToTime(std::int64_t nMomentMs) = 0;

    // What is on screen now.
    virtual CShownFrame Shown() const = 0;
    // The text the clipboard takes for what is on screen: a line for each
    // camera shown (its clock time, camera, media time, frame and file), or
    // the one video's line; empty when nothing is shown.
    virtual std::string CopyText() const = 0;
};
