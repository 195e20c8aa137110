#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The display order of H.264 frames read from their slice headers, without
// decoding a picture: each frame's picture order count, from the sequence
// and picture parameter sets, counted afresh at each IDR picture (before
// which every earlier picture is shown), frames shown by ascending count. Fed one packet (one frame) at a
// time in file order, as a container without presentation times keeps
// them, either with start codes or with length prefixes as the stream's
// extra data tells.
//
// Only what the headers make certain is answered. A stream this reader
// cannot follow exactly (counting of the first kind with its cycle of
// offsets, slice groups, data partitions, pictures coded as separate
// fields, a count reset partway through, a gap in frame numbers, an IDR
// picture that drops the pictures before it, a packet that is not one
// frame, a first frame that is not an IDR picture) gets no answer, and the
// reason: the decoder's own order is then the way.
class CH264PictureOrder {
  public:
    // pExtra: the stream's extra data (parameter sets, with start codes or
    // in the MP4 form that also gives the length prefix's size), may be null.
    CH264PictureOrder(const std::uint8_t* pExtra, int nExtraSize);

    // The order key of the packet's frame: frames are shown by ascending
    // key. Empty, with the reason, once the stream cannot be followed; every
    // later packet gets none either.
    std::optional<std::int64_t> Add(const std::uint8_t* pData, int nSize);
    const std::string& WhyNot() const { return m_strWhyNot; }

  private:
    struct Sps {
        bool bSeparatePlanes = false;
        int nChromaArrayType = 1;
        int nLog2MaxFrameNum = 4;
        int nPocType = 0;
        int nLog2MaxPocLsb = 4;
        bool bFrameMbsOnly = true;
    };
    struct Pps {
        int nSps = 0;
        bool bBottomFieldPocInFrame = false;
        int nRefIdxL0 = 1;
        int nRefIdxL1 = 1;
        bool bWeightedPred = false;
        int nWeightedBipred = 0;
        bool bRedundantPicCount = false;
    };
    // What identifies a picture among the slices, and what its count needs.
    struct Slice {
        int nPps = 0;
        int nFrameNum = 0;
        bool bField = false;
        bool bIdr = false;
        bool bReference = false;
        std::uint32_t nIdrPicId = 0;
        std::uint32_t nPocLsb = 0;
        std::int32_t nDeltaBottom = 0;
        // Left to the primary picture: a redundant copy of its slices.
        bool bRedundant = false;
        bool bDropsEarlier = false;
        bool bResetsCount = false;
    };

    bool Fail(const std::string& strWhy);
    bool ReadSps(const std::uint8_t* pData, std::size_t nSize);
    bool ReadPps(const std::uint8_t* pData, std::size_t nSize);
    bool ReadSlice(const std::uint8_t* pData, std::size_t nSize, int nType, int nRefIdc, Slice& slice);
    // Parameter sets from the extra data, either form.
    void ReadExtra(const std::uint8_t* pExtra, int nExtraSize);
    // A picture's order count; updates what the next picture's count needs.
    std::int64_t PictureOrderCount(const Slice& slice);
    // Calls unit(start, size) for each unit of the packet; false when the
    // packet's units do not add up.
    template <typename Unit> bool ForEachUnit(const std::uint8_t* pData, std::size_t nSize, Unit unit) const;

    std::array<std::optional<Sps>, 32> m_arrSps;
    std::array<std::optional<Pps>, 256> m_arrPps;
    // 0: start codes; else the size of each unit's length prefix.
    int m_nLengthSize = 0;
    std::string m_strWhyNot;
    bool m_bFirst = true;
    std::int64_t m_nSequence = -1;
    // The previous reference picture's count parts (first kind) and the
    // previous picture's frame number and its offset (second kind).
    std::int64_t m_nPrevPocMsb = 0;
    std::int64_t m_nPrevPocLsb = 0;
    std::int64_t m_nPrevFrameNumOffset = 0;
    int m_nPrevFrameNum = 0;
    int m_nPrevRefFrameNum = 0;
};
