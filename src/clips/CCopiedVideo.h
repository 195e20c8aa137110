#pragma once

extern "C" {
#include <libavcodec/codec_par.h>
}

#include <cstddef>
#include <cstdint>
#include <vector>

// The recording's video packets as an exact copy wrote them: each packet's
// frame of the recording and its size, in the file's order, and what a
// decoder is set up from (the codec, its tag, the picture's size, format and
// bits, and the codec's header bytes).
//
// A clip whose video packets are these, byte for byte and packet for packet,
// and whose decoder is set up the same way, is decoded from its first packet
// (the key frame) exactly as the recording is decoded from that key frame:
// a decoder's pictures follow from its setup and the packets it is given, so
// each of the clip's pictures is the recording's picture of the same packet.
// Its read-back then knows which of the recording's frames a player shows
// first and last from the packets the player's demuxer gives it.
class CCopiedVideo {
  public:
    void SetSetup(const AVCodecParameters& parameters);
    // Each video packet written, in the file's order.
    void Add(int nFrame, const std::uint8_t* pData, int nSize);

    std::size_t Count() const { return m_arrFrames.size(); }
    // The recording's frame and size of the copy's packet nPlace (from 0,
    // in the file's order).
    int Frame(std::size_t nPlace) const { return m_arrFrames[nPlace]; }
    int Size(std::size_t nPlace) const { return m_arrSizes[nPlace]; }
    // Whether a decoder of the clip's stream is set up as the recording's
    // was. A reader that takes the codec's header from the stream's first
    // packet (where the recording's container states none) gives the
    // decoder those bytes of the copied key frame twice, which sets it up as
    // once.
    bool SameSetup(const AVCodecParameters& clip) const;

  private:
    AVCodecID m_codec = AV_CODEC_ID_NONE;
    std::uint32_t m_nTag = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFormat = -1;
    int m_nBitsPerCodedSample = 0;
    std::vector<std::uint8_t> m_arrHeader;      // the codec's header bytes (extradata)
    std::vector<std::uint8_t> m_arrFirstPacket; // the key frame's bytes
    std::vector<int> m_arrFrames;
    std::vector<int> m_arrSizes;
};
