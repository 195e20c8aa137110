#pragma once

#include "frames/AvHandles.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// The sound of a frame-exact copy (a clip with captions, a redacted copy):
// decoded, cut to the copy's span, converted to the encoder's samples and
// encoded again as AAC in the encoder's frames, into a stream of its own in
// the copy.
class CClipSoundTrack {
  public:
    static constexpr const char* kEncoder = "aac";
    static constexpr int kBitsPerSecond = 128'000;

    // Changes the samples of a frame about to be encoded (planar floats,
    // one plane a channel); nFirst counts the frame's first sample from the
    // copy's first.
    using Cover = std::function<void(AVFrame& frame, std::int64_t nFirst, int nRate, int nChannels)>;

    // cover (optional) is given every frame before it is encoded.
    explicit CClipSoundTrack(Cover cover = {}) : m_cover(std::move(cover)) {}

    // Opens the decoder of the recording's sound stream and the encoder, and
    // adds the clip's sound stream to out.
    bool Open(const AVStream& stream, AVFormatContext& out, std::string& strError);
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

    struct SwrFreer {
        void operator()(SwrContext* pContext) const;
    };
    struct FifoFreer {
        void operator()(AVAudioFifo* pFifo) const;
    };

    AvCodecContextPtr m_pDecoder;
    AvCodecContextPtr m_pEncoder;
    std::unique_ptr<SwrContext, SwrFreer> m_pSwr;
    std::unique_ptr<AVAudioFifo, FifoFreer> m_pFifo;
    AVRational m_nTimeBase{1, 1};
    int m_nStream = -1;
    std::int64_t m_nSamples = 0;
    Cover m_cover;
};
