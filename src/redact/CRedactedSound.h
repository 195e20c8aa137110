#pragma once

#include "redact/CRedactionPlan.h"
#include "writer/CClipSoundTrack.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The sound of a redacted copy: the frame-exact copy's sound track, with its
// ranges muted or replaced by a 1 kHz tone on the channels they name before
// each frame is encoded.
class CRedactedSound {
  public:
    static constexpr double kToneHz = 1000;
    static constexpr double kToneLevel = 0.25; // about -12 dBFS

    // nStartMs: the media time of the copy's first sample. Opens the
    // decoder of the recording's sound stream and the encoder, and adds the
    // copy's sound stream to out.
    bool Open(const AVStream& stream, AVFormatContext& out, std::vector<SoundRange> arrRanges,
              long long nStartMs, std::string& strError);
    // "aac, 128 kb/s, 48000 Hz, 2 channels".
    std::string Settings() const { return m_pTrack ? m_pTrack->Settings() : std::string(); }
    // Decodes a packet and keeps its samples from nFromUs to nToUs (the
    // recording's times, in microseconds).
    bool Take(const AVPacket* pPacket, std::int64_t nFromUs, std::int64_t nToUs, AVFormatContext& out,
              std::string& strError)
    {
        return m_pTrack->Take(pPacket, nFromUs, nToUs, out, strError);
    }
    // Encodes what is left and ends the stream.
    bool Finish(AVFormatContext& out, std::string& strError) { return m_pTrack->Finish(out, strError); }

  private:
    // Mutes or replaces the ranges' samples of a frame about to be encoded.
    void Cover(AVFrame& frame, std::int64_t nFirst, int nRate, int nChannels) const;

    std::unique_ptr<CClipSoundTrack> m_pTrack;
    std::vector<SoundRange> m_arrRanges;
    long long m_nStartMs = 0;
};
