#pragma once

#include <cstdint>

// Tells a video's packets apart by where they lie in the file, the same way
// whether it is read from its start or from a key frame sought. A demuxer
// that finds several pictures in one stored packet (small pictures of a
// program stream sharing a pack) gives those after the first no position,
// or the first one's: each is then known by the last position given and how
// many packets came since.
class CPacketPlace {
  public:
    // The place of the next packet of the video, from the position the
    // demuxer gives it (negative: none); -1 when it cannot be told (no
    // position given since the file was opened or sought).
    std::int64_t Next(std::int64_t nPosition);
    // After a seek: the packets that follow are counted afresh.
    void Reset();

  private:
    std::int64_t m_nLast = -1;
    int m_nSince = 0;
};
