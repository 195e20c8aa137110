#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// How the decoder's pictures of a video are told apart where the packets'
// own times do not give their display order (a container that keeps no
// presentation times, or keeps only decoding times): each frame is known by
// the file position of the packet it was decoded from, and each key frame
// is sought by its packet's decoding time. Built once with the frame index;
// immutable after.
class CDecodeOrder {
  public:
    // arrPositions: the packet position of each frame, by frame number;
    // arrKeySeek: the key frames' numbers and the decoding times to seek
    // them by (in the stream's time base).
    CDecodeOrder(const std::vector<std::int64_t>& arrPositions,
                 std::vector<std::pair<int, std::int64_t>> arrKeySeek);

    // The frame decoded from the packet at this position, or -1.
    int FrameOfPosition(std::int64_t nPosition) const;
    // The decoding time to seek a key frame by, if it is one.
    std::optional<std::int64_t> SeekTime(int nKeyFrame) const;
    std::size_t MemoryBytes() const;

  private:
    struct Entry {
        std::int64_t nPosition;
        int nFrame;
    };
    // Ascending by position.
    std::vector<Entry> m_arrByPosition;
    // Ascending by frame.
    std::vector<std::pair<int, std::int64_t>> m_arrKeySeek;
};
