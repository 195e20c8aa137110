#pragma once

#include "frames/AvHandles.h"
#include "redact/CRedactionPlan.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The sound of a redacted copy: decoded, cut to the copy's span, its ranges
// muted or replaced by a 1 kHz tone on the channels they name, and encoded
// again as AAC into a stream of the copy.
class CRedactedSound {
  public:
    static constexpr const char* kEncoder = "aac";
    static constexpr int kBitsPerSecond = 128'000;
    static constexpr double kToneHz = 1000;
    static constexpr double kToneLevel = 0.25; // about -12 dBFS

    // nStartMs: the media time of the copy's first sample. Opens the
    // decoder of the recording's sound stream and the encoder, and adds the
    // copy's sound stream to out.
    bool Open(const AVStream& stream, AVFormatContext& out, std::vector<SoundRange> arrRanges,
              long long nStartMs, std::string& strError);
    // "aac, 128 kb/s, 48000 Hz, 2 channels".
    std::string Settings() const;
    // Decodes a packet and keeps its samples from nFromUs to nToUs (the
    // recording's times, in microseconds).
    bool Take(const AVPacket* pPacket, std::int64_t nFromUs, std::int64_t nToUs, AVFormatContext& out,
              std::string& strError);
    // Encodes what is left and ends the stream.
    bool Finish(AVFormatContext& out, std::string& strError);

  private:
    bool Convert(const AVFrame& frame, int nSkip, int nKeep, std::string& strError);
    bool Drain(bool bAll, AVFormatContext& out, std::string& strError);
    // Mutes or replaces the ranges' samples of a frame about to be encoded.
    void Cover(AVFrame& frame) const;

    struct SwrFreer {
        void operator()(SwrContext* pContext) const { swr_free(&pContext); }
    };
    struct FifoFreer {
        void operator()(AVAudioFifo* pFifo) const { av_audio_fifo_free(pFifo); }
    };

    AvCodecContextPtr m_pDecoder;
    AvCodecContextPtr m_pEncoder;
    std::unique_ptr<SwrContext, SwrFreer> m_pSwr;
    std::unique_ptr<AVAudioFifo, FifoFreer> m_pFifo;
    AVRational m_nTimeBase{1, 1};
    int m_nStream = -1;
    std::int64_t m_nSamples = 0;
    std::vector<SoundRange> m_arrRanges;
    long long m_nStartMs = 0;
};
