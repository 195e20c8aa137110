#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// How the decoder's pictures of a video are told apart where the packets'
// own times do not give their display order (a container that keeps no
// presentation times, or keeps only decoding times): each frame is known by
// the place in the file of the packet it was decoded from (CPacketPlace:
// the packet's position, and how many packets without one came since), and
// each key frame is sought by its packet's decoding time. Built once with the frame index;
// immutable after.
//
// About 5 bytes a frame: the packets' positions ascending, each as 32 bits
// past the position its run of packets starts at, and each packet's frame
// as its distance from the packet's own number (display order strays from
// file order only by the few pictures the codec holds back), in a byte
// where every distance fits one.
class CDecodeOrder {
  public:
    // arrPositions: the packet place (CPacketPlace) of each frame, by frame
    // number;
    // arrKeySeek: the key frames' numbers and the decoding times to seek
    // them by (in the stream's time base).
    CDecodeOrder(const std::vector<std::int64_t>& arrPositions,
                 std::vector<std::pair<int, std::int64_t>> arrKeySeek);

    // The frame decoded from the packet at this place (CPacketPlace::Next of
    // the demuxer's position, counted since the file was opened or sought),
    // or -1.
    int FrameOfPosition(std::int64_t nPosition) const;
    // The decoding time to seek a key frame by, if it is one.
    std::optional<std::int64_t> SeekTime(int nKeyFrame) const;
    std::size_t MemoryBytes() const;

  private:
    // A run of packets whose positions lie within 4 GiB of its first.
    struct Run {
        int nFirstPacket;
        std::int64_t nBase;
    };
    std::vector<Run> m_arrRuns;
    // By packet, ascending: its position less its run's base.
    std::vector<std::uint32_t> m_arrOffsets;
    // By packet: its frame less its own number; or, where one does not fit
    // a byte, its frame in m_arrFrames (and m_arrShifts is empty).
    std::vector<std::int8_t> m_arrShifts;
    std::vector<int> m_arrFrames;
    // Ascending by frame.
    std::vector<std::pair<int, std::int64_t>> m_arrKeySeek;
};
