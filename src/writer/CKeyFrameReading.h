#pragma once

#include "writer/ClipInput.h"

#include <cstdint>

// A reading of a recording's video packets set a little before key frame
// nKey (SeekBeforeKeyFrame): each packet's frame and place, and whether the
// reading has come to the key frame's own packet, is still before it, or
// landed after it (the container's seek went too far: read again from the
// start). The start every clip's packet loop shares.
class CKeyFrameReading {
  public:
    enum class At {
        Before,       // a packet before the key frame's
        FromKeyFrame, // the key frame's packet or one after it
        PastKeyFrame, // a later key frame came first
    };
    struct Step {
        At at = At::Before;
        int nFrame = -1;          // the packet's frame (-1: none)
        std::int64_t nPlace = -1; // its place in the file (CPacketPlace)
    };

    CKeyFrameReading(const CFrameIndex& index, int nKey) : m_index(index), m_nKey(nKey) {}
    // Each video packet read, in the file's order.
    Step Next(ClipStreams& streams, const AVPacket& packet);

  private:
    const CFrameIndex& m_index;
    const int m_nKey;
    bool m_bStarted = false;
};
