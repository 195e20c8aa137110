#pragma once

#include "frames/CDecodeOrder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The frames of one video in display order: the presentation time of each,
// and which are key frames. Frame numbers are indices into it (0 is the
// first frame shown); media times are counted in milliseconds from the
// first frame's presentation time, rounded to the millisecond; frames lie at
// least a millisecond apart, so FrameAt(MediaMs(n)) is n.
//
// Holds 8 bytes per frame (the presentation time) and one number per key
// frame. Immutable once built; shared between threads by const reference.
class CFrameIndex {
  public:
    // The most frames an index holds: its memory budget. At 8 bytes a frame
    // and 4 a key frame that is at most 48 MiB, and the readers that build
    // it hold at most as much again while they do; 4,194,304 frames are
    // more than 38 hours at 30 frames a second. A longer video plays
    // without frame numbers.
    static constexpr int kMaxFrames = 1 << 22;

    // arrPts: every frame's presentation time in the stream's time base
    // (nTimeBaseNum / nTimeBaseDen seconds), in any order; arrKeyPts: the
    // presentation times of the key frames. Sorts and keeps them.
    CFrameIndex(std::vector<std::int64_t> arrPts, const std::vector<std::int64_t>& arrKeyPts,
                int nTimeBaseNum, int nTimeBaseDen);
    CFrameIndex() = default;

    int Count() const { return static_cast<int>(m_arrPts.size()); }
    bool IsEmpty() const { return m_arrPts.empty(); }
    std::int64_t Pts(int nFrame) const { return m_arrPts[static_cast<std::size_t>(nFrame)]; }
    std::int64_t MediaMs(int nFrame) const;
    // The frame on screen at a media time: the last one whose time is not
    // after it (the first frame for a time before it).
    int FrameAt(std::int64_t nMediaMs) const;
    // The frame with exactly this presentation time, or -1.
    int FrameOfPts(std::int64_t nPts) const;
    // The last key frame at or before the frame (the first frame when none
    // is marked before it).
    int KeyFrameAtOrBefore(int nFrame) const;
    bool IsKeyFrame(int nFrame) const;
    // The last frame's time plus the step before it: how long the frames last.
    std::int64_t DurationMs() const;
    int TimeBaseNum() const { return m_nTimeBaseNum; }
    int TimeBaseDen() const { return m_nTimeBaseDen; }
    // Hands over the presentation times (in display order), leaving the
    // index without frames: a reader that needs only them keeps no copy.
    std::vector<std::int64_t> TakePts() && { return std::move(m_arrPts); }
    // Bytes the index holds (for the benchmark's figure per frame).
    std::size_t MemoryBytes() const;
    // Where display order came from the decoder: how its pictures are told
    // apart and key frames sought (null: by their presentation times).
    const CDecodeOrder* DecodeOrder() const { return m_pDecodeOrder.get(); }
    void SetDecodeOrder(std::shared_ptr<const CDecodeOrder> pOrder) { m_pDecodeOrder = std::move(pOrder); }

    // Where the file's decoding times go back (a recording that starts its
    // clock again, two streams joined): the frames are kept in the order of
    // their times, so only these say it. At most kMaxReversals are kept.
    struct Reversal {
        std::int64_t nPts;    // the presentation time of the first packet after it
        std::int64_t nBackBy; // how far the decoding time went back (time base)
    };
    static constexpr std::size_t kMaxReversals = 256;
    const std::vector<Reversal>& Reversals() const { return m_arrReversals; }
    void SetReversals(std::vector<Reversal> arrReversals) { m_arrReversals = std::move(arrReversals); }

  private:
    std::vector<std::int64_t> m_arrPts;
    // Frame numbers of the key frames, ascending.
    std::vector<int> m_arrKeyFrames;
    int m_nTimeBaseNum = 1;
    int m_nTimeBaseDen = 1000;
    std::shared_ptr<const CDecodeOrder> m_pDecodeOrder;
    std::vector<Reversal> m_arrReversals;
};
