#pragma once

#include "redact/CRedactionPlan.h"
#include "writer/CClipSoundTrack.h"

#include <cstdint>
#include <utility>
#include <vector>

// What a redacted copy does to its sound: its ranges muted or replaced by a
// 1 kHz tone on the channels they name, in each frame of the frame-exact
// copy's sound track before it is encoded (CClipSoundTrack's cover).
class CRedactedSound {
  public:
    static constexpr double kToneHz = 1000;
    static constexpr double kToneLevel = 0.25; // about -12 dBFS

    // nStartMs: the media time of the copy's first sample.
    CRedactedSound(std::vector<SoundRange> arrRanges, long long nStartMs)
        : m_arrRanges(std::move(arrRanges)), m_nStartMs(nStartMs)
    {
    }

    // Mutes or replaces the ranges' samples of a frame about to be encoded
    // (planar floats); nFirst counts its first sample from the copy's first.
    void Cover(AVFrame& frame, std::int64_t nFirst, int nRate, int nChannels) const;

  private:
    std::vector<SoundRange> m_arrRanges;
    long long m_nStartMs = 0;
};
