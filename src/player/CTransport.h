#pragma once

#include "engine/EngineTypes.h"

// What the transport's buttons, trackbars and keys drive: one video
// (CPlayback) or every camera side by side on one clock (CCameraGridView).
// The control panel holds one of them at a time and knows no more of it.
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
};
