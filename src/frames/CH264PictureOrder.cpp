/*
 * Turns each packet of an H.264 stream into a key that sorts in display order. Parameter sets come
 * from the container's extra data (length-prefixed or start-code form) and from the packets. Each
 * slice header is read up to its reference marking, and Add checks that the packet is one whole
 * frame using only what this class follows. It then derives the picture order count for count
 * types 0 and 2, with state carried from packet to packet, so packets must come in the order they
 * are stored. The first reason for refusing is kept in m_strWhyNot, and every Add after it returns
 * nothing.
 */
#include "frames/CH264PictureOrder.h"

#include "frames/CBitReader.h"

#include <algorithm>

namespace {

// Unit types of the byte stream.
constexpr int kSliceUnit = 1;
constexpr int kPartitionA = 2;
constexpr int kPartitionC = 4;
constexpr int kIdrSliceUnit = 5;
constexpr int kSequenceParameters = 7;
constexpr int kPictureParameters = 8;

// A slice header lies in a unit's first bytes; parameter sets are small.
constexpr std::size_t kHeaderBytes = 2048;

// Slice types, as their number modulo 5.
constexpr std::uint32_t kP = 0;
constexpr std::uint32_t kB = 1;
constexpr std::uint32_t kI = 2;
constexpr std::uint32_t kSP = 3;
constexpr std::uint32_t kSI = 4;

// Each list is delta-coded: a zero next value means the rest repeat the last one, so no more
// numbers are read. The reader's position, not the values, is what matters here.
void SkipScalingList(CBitReader& bits, int nSize)
{
    int nLast = 8;
    int nNext = 8;
    for (int j = 0; j < nSize && !bits.Overrun(); ++j) {
        if (nNext != 0)
            nNext = (nLast + bits.Se() + 256) % 256;
        nLast = nNext == 0 ? nLast : nNext;
    }
}

// The reordering commands of one list (their content does not matter here).
bool SkipListModification(CBitReader& bits)
{
    if (!bits.Flag())
        return true;
    // At most 100 commands, so broken data cannot loop for long. Command 3 ends the list, and
    // commands 0 to 5 each carry one number.
    for (int i = 0; i < 100 && !bits.Overrun(); ++i) {
        const std::uint32_t nCommand = bits.Ue();
        if (nCommand == 3)
            return true;
        if (nCommand > 5)
            return false;
        bits.Ue();
    }
    return false;
}

// For each reference there is a luma flag with weight and offset, then, when chroma is present, a
// flag with two pairs of numbers.
void SkipWeights(CBitReader& bits, int nRefs, int nChromaArrayType)
{
    for (int i = 0; i < nRefs && !bits.Overrun(); ++i) {
        if (bits.Flag()) {
            bits.Se();
            bits.Se();
        }
        if (nChromaArrayType != 0 && bits.Flag())
            for (int j = 0; j < 4; ++j)
                bits.Se();
    }
}

} // namespace

CH264PictureOrder::CH264PictureOrder(const std::uint8_t* pExtra, int nExtraSize)
{
    // Without extra data the parameter sets must come in the packets before the first slice.
    if (pExtra != nullptr && nExtraSize > 0)
        ReadExtra(pExtra, nExtraSize);
}

bool CH264PictureOrder::Fail(const std::string& strWhy)
{
    // Only the first reason is kept. Returning false lets callers write return Fail(...).
    if (m_strWhyNot.empty())
        m_strWhyNot = strWhy;
    return false;
}

template <typename Unit>
bool CH264PictureOrder::ForEachUnit(const std::uint8_t* pData, std::size_t nSize, Unit unit) const
{
    // The length-prefixed form is used once ReadExtra has set m_nLengthSize. Each unit follows a
    // big-endian length, for example 00 00 00 0A for a ten-byte unit with a 4-byte prefix. A cut
    // prefix, or a length past the end, fails the packet.
    if (m_nLengthSize > 0) {
        std::size_t nAt = 0;
        while (nAt < nSize) {
            if (nSize - nAt < static_cast<std::size_t>(m_nLengthSize))
                return false;
            std::size_t nLength = 0;
            for (int i = 0; i < m_nLengthSize; ++i)
                nLength = (nLength << 8) | pData[nAt++];
            if (nLength > nSize - nAt)
                return false;
            if (nLength > 0 && !unit(pData + nAt, nLength))
                return false;
            nAt += nLength;
        }
        return true;
    }
    // Units begin after 00 00 01 and end where the next start code (or the
    // zero bytes before it) begins.
    const auto startAfter = [&](std::size_t nFrom) {
        for (std::size_t i = nFrom; i + 2 < nSize; ++i) {
            // A byte above 1 at i+2 cannot lie inside a 00 00 01 that starts at i, i+1 or i+2, so
            // three places are skipped at once.
            if (pData[i + 2] > 1)
                i += 2;
            else if (pData[i] == 0 && pData[i + 1] == 0 && pData[i + 2] == 1)
                return i;
        }
        return nSize;
    };
    std::size_t nStart = startAfter(0);
    while (nStart < nSize) {
        const std::size_t nBegin = nStart + 3;
        nStart = startAfter(nBegin);
        std::size_t nEnd = nStart;
        // Zero bytes before the next start code are not part of the unit.
        while (nEnd > nBegin && pData[nEnd - 1] == 0)
            --nEnd;
        if (nEnd > nBegin && !unit(pData + nBegin, nEnd - nBegin))
            return false;
    }
    return true;
}

void CH264PictureOrder::ReadExtra(const std::uint8_t* pExtra, int nExtraSize)
{
    const std::size_t nSize = static_cast<std::size_t>(nExtraSize);
    // Always true, so one unreadable set does not stop the others. Its reason is still recorded by
    // Fail.
    const auto parameters = [this](const std::uint8_t* pUnit, std::size_t nUnit) {
        const int nType = pUnit[0] & 0x1F;
        if (nType == kSequenceParameters)
            ReadSps(pUnit + 1, nUnit - 1);
        else if (nType == kPictureParameters)
            ReadPps(pUnit + 1, nUnit - 1);
        return true;
    };
    // A first byte of 1 marks the MP4 configuration record. Anything else is walked as start-code
    // units.
    if (pExtra[0] != 1) {
        ForEachUnit(pExtra, nSize, parameters);
        return;
    }
    // The MP4 form: the length prefix's size, then the sequence and the
    // picture parameter sets, each with a 16-bit length.
    if (nSize < 7)
        return;
    // The low two bits give a prefix of 1 to 4 bytes: 0xFF gives 4.
    m_nLengthSize = (pExtra[4] & 3) + 1;
    std::size_t nAt = 5;
    for (int nList = 0; nList < 2 && nAt < nSize; ++nList) {
        // The sequence-set count is five bits; the picture-set count is a whole byte.
        const int nCount = nList == 0 ? pExtra[nAt] & 0x1F : pExtra[nAt];
        ++nAt;
        for (int i = 0; i < nCount; ++i) {
            if (nSize - nAt < 2)
                return;
            const std::size_t nLength = (static_cast<std::size_t>(pExtra[nAt]) << 8) | pExtra[nAt + 1];
            nAt += 2;
            // A zero or overlong length ends the walk. Sets read before it stay.
            if (nLength == 0 || nLength > nSize - nAt)
                return;
            parameters(pExtra + nAt, nLength);
            nAt += nLength;
        }
    }
}

bool CH264PictureOrder::ReadSps(const std::uint8_t* pData, std::size_t nSize)
{
    CBitReader bits(pData, nSize, kHeaderBytes);
    // Profile first, then eight constraint bits and the eight-bit level.
    const std::uint32_t nProfile = bits.Bits(8);
    bits.Bits(16); // constraint flags, level
    const std::uint32_t nId = bits.Ue();
    Sps sps;
    // In these profiles the set carries the chroma format, bit depths and scaling matrices before
    // the frame-number field.
    switch (nProfile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135: {
        const std::uint32_t nChromaFormat = bits.Ue();
        if (nChromaFormat > 3)
            return Fail("a sequence parameter set cannot be read");
        if (nChromaFormat == 3)
            sps.bSeparatePlanes = bits.Flag();
        // Separate colour planes count as no chroma, which drops the chroma weights from slice
        // headers.
        sps.nChromaArrayType = sps.bSeparatePlanes ? 0 : static_cast<int>(nChromaFormat);
        bits.Ue(); // bit depths
        bits.Ue();
        bits.Flag();
        // A scaling matrix brings 8 lists, or 12 for 4:4:4; the first six are 4x4 (16 values), the
        // rest 8x8 (64).
        if (bits.Flag())
            for (int i = 0; i < (nChromaFormat != 3 ? 8 : 12); ++i)
                if (bits.Flag())
                    SkipScalingList(bits, i < 6 ? 16 : 64);
        break;
    }
    default:
        break;
    }
    const std::uint32_t nLog2MaxFrameNum = bits.Ue() + 4;
    const std::uint32_t nPocType = bits.Ue();
    std::uint32_t nLog2MaxPocLsb = 4;
    if (nPocType == 0)
        nLog2MaxPocLsb = bits.Ue() + 4;
    // The first kind's cycle is not followed; its slices are refused.
    if (nPocType == 1) {
        bits.Flag();
        bits.Se();
        bits.Se();
        // The cycle is skipped only to reach the fields after it, capped at 256 entries.
        const std::uint32_t nCycle = bits.Ue();
        for (std::uint32_t i = 0; i < nCycle && i < 256 && !bits.Overrun(); ++i)
            bits.Se();
    }
    bits.Ue();   // reference frames
    bits.Flag(); // gaps in frame numbers allowed: a gap is refused anyway
    bits.Ue();   // width and height in macroblocks
    bits.Ue();
    sps.bFrameMbsOnly = bits.Flag();
    // A set that overran or is out of range is not stored. An earlier set with the same id stays
    // in use.
    if (bits.Overrun() || nId > 31 || nLog2MaxFrameNum > 16 || nPocType > 2 || nLog2MaxPocLsb > 16)
        return Fail("a sequence parameter set cannot be read");
    sps.nLog2MaxFrameNum = static_cast<int>(nLog2MaxFrameNum);
    sps.nPocType = static_cast<int>(nPocType);
    sps.nLog2MaxPocLsb = static_cast<int>(nLog2MaxPocLsb);
    // A later set with the same id replaces it for every slice after.
    m_arrSps[nId] = sps;
    return true;
}

bool CH264PictureOrder::ReadPps(const std::uint8_t* pData, std::size_t nSize)
{
    CBitReader bits(pData, nSize, kHeaderBytes);
    const std::uint32_t nId = bits.Ue();
    const std::uint32_t nSps = bits.Ue();
    Pps pps;
    bits.Flag(); // entropy coding
    pps.bBottomFieldPocInFrame = bits.Flag();
    // More than one slice group is refused.
    if (bits.Ue() != 0)
        return Fail("the video uses slice groups");
    // Stored counts are one more than coded; the default may be replaced per slice further on.
    const std::uint32_t nRefIdxL0 = bits.Ue() + 1;
    const std::uint32_t nRefIdxL1 = bits.Ue() + 1;
    pps.bWeightedPred = bits.Flag();
    // Only the value 1 puts explicit weights in B slices.
    pps.nWeightedBipred = static_cast<int>(bits.Bits(2));
    bits.Se(); // quantiser starts and offset
    bits.Se();
    bits.Se();
    bits.Flag(); // deblocking control
    bits.Flag(); // constrained intra prediction
    pps.bRedundantPicCount = bits.Flag();
    if (bits.Overrun() || nId > 255 || nSps > 31 || nRefIdxL0 > 32 || nRefIdxL1 > 32)
        return Fail("a picture parameter set cannot be read");
    pps.nSps = static_cast<int>(nSps);
    pps.nRefIdxL0 = static_cast<int>(nRefIdxL0);
    pps.nRefIdxL1 = static_cast<int>(nRefIdxL1);
    m_arrPps[nId] = pps;
    return true;
}

bool CH264PictureOrder::ReadSlice(const std::uint8_t* pData, std::size_t nSize, int nType, int nRefIdc,
                                  Slice& slice)
{
    CBitReader bits(pData, nSize, kHeaderBytes);
    bits.Ue(); // first macroblock
    const std::uint32_t nSliceType = bits.Ue();
    const std::uint32_t nPps = bits.Ue();
    // Slice types run 0 to 9. The named picture set and its sequence set must already have been
    // read, so PictureOrderCount can look them up without checks.
    if (bits.Overrun() || nSliceType > 9 || nPps > 255 || !m_arrPps[nPps] || !m_arrSps[m_arrPps[nPps]->nSps])
        return Fail("a slice refers to parameters the video does not hold");
    const Pps& pps = *m_arrPps[nPps];
    const Sps& sps = *m_arrSps[pps.nSps];
    if (sps.nPocType == 1)
        return Fail("the video counts its pictures' order by a cycle of offsets");
    const std::uint32_t nKind = nSliceType % 5;
    slice.nPps = static_cast<int>(nPps);
    slice.bIdr = nType == kIdrSliceUnit;
    slice.bReference = nRefIdc != 0;
    // The colour plane's two bits come before the frame number.
    if (sps.bSeparatePlanes)
        bits.Bits(2);
    slice.nFrameNum = static_cast<int>(bits.Bits(sps.nLog2MaxFrameNum));
    // The field flag exists only when the stream may hold fields.
    if (!sps.bFrameMbsOnly) {
        slice.bField = bits.Flag();
        if (slice.bField)
            bits.Flag(); // bottom field
    }
    if (slice.bIdr)
        slice.nIdrPicId = bits.Ue();
    if (sps.nPocType == 0) {
        // The bottom field's offset is coded only for a frame whose picture set asks for it. Count
        // type 2 codes nothing here.
        slice.nPocLsb = bits.Bits(sps.nLog2MaxPocLsb);
        if (pps.bBottomFieldPocInFrame && !slice.bField)
            slice.nDeltaBottom = bits.Se();
    }
    // A redundant slice is ignored by Add, so nothing after the count is read for it.
    if (pps.bRedundantPicCount && bits.Ue() > 0) {
        slice.bRedundant = true;
        return !bits.Overrun() || Fail("a slice header cannot be read");
    }
    // What stands between the count and the reference marking: its length
    // depends on all of it.
    if (nKind == kB)
        bits.Flag();
    int nRefIdxL0 = pps.nRefIdxL0;
    int nRefIdxL1 = pps.nRefIdxL1;
    // The B slice's direct flag is read above; an override here replaces the picture set's
    // reference counts.
    if (nKind == kP || nKind == kSP || nKind == kB) {
        if (bits.Flag()) {
            nRefIdxL0 = static_cast<int>(bits.Ue()) + 1;
            if (nKind == kB)
                nRefIdxL1 = static_cast<int>(bits.Ue()) + 1;
            if (nRefIdxL0 > 32 || nRefIdxL1 > 32)
                return Fail("a slice header cannot be read");
        }
    }
    // Only P, SP and B slices carry list changes; B has two lists.
    if (nKind != kI && nKind != kSI) {
        if (!SkipListModification(bits) || (nKind == kB && !SkipListModification(bits)))
            return Fail("a slice header cannot be read");
    }
    // The prediction weight table opens with the luma denominator, plus the chroma one when chroma
    // is present.
    if ((pps.bWeightedPred && (nKind == kP || nKind == kSP)) || (pps.nWeightedBipred == 1 && nKind == kB)) {
        bits.Ue();
        if (sps.nChromaArrayType != 0)
            bits.Ue();
        SkipWeights(bits, nRefIdxL0, sps.nChromaArrayType);
        if (nKind == kB)
            SkipWeights(bits, nRefIdxL1, sps.nChromaArrayType);
    }
    // Only reference pictures carry the marking. An IDR slice has two flags; the first says
    // earlier pictures are not shown.
    if (slice.bReference) {
        if (slice.bIdr) {
            slice.bDropsEarlier = bits.Flag();
            bits.Flag();
        } else if (bits.Flag()) {
            // Commands end at 0. Command 5 resets the count; 1 and 3 carry a difference, 2 a
            // long-term number, 3 and 6 a long-term index, and 4 a maximum index.
            for (int i = 0;; ++i) {
                const std::uint32_t nOperation = bits.Ue();
                if (nOperation == 0)
                    break;
                if (nOperation > 6 || i > 100 || bits.Overrun())
                    return Fail("a slice header cannot be read");
                if (nOperation == 5)
                    slice.bResetsCount = true;
                if (nOperation == 1 || nOperation == 3)
                    bits.Ue();
                if (nOperation == 2)
                    bits.Ue();
                if (nOperation == 3 || nOperation == 6)
                    bits.Ue();
                if (nOperation == 4)
                    bits.Ue();
            }
        }
    }
    // An overrun means the header ended before its fields did.
    if (bits.Overrun())
        return Fail("a slice header cannot be read");
    return true;
}

std::int64_t CH264PictureOrder::PictureOrderCount(const Slice& slice)
{
    const Sps& sps = *m_arrSps[m_arrPps[static_cast<std::size_t>(slice.nPps)]->nSps];
    // An IDR picture starts the count afresh, and so does each key, since m_nSequence grows with
    // it.
    if (slice.bIdr) {
        m_nPrevPocMsb = 0;
        m_nPrevPocLsb = 0;
        m_nPrevFrameNumOffset = 0;
        m_nPrevFrameNum = 0;
    }
    std::int64_t nCount = 0;
    if (sps.nPocType == 0) {
        const std::int64_t nMaxLsb = std::int64_t{1} << sps.nLog2MaxPocLsb;
        const std::int64_t nLsb = slice.nPocLsb;
        std::int64_t nMsb = m_nPrevPocMsb;
        // A jump of half the range or more is a wrap. With 4 bits (range 16), a previous value of
        // 14 and a new value of 2 differ by 12; the high part gains 16 and the count is 18.
        if (nLsb < m_nPrevPocLsb && m_nPrevPocLsb - nLsb >= nMaxLsb / 2)
            nMsb += nMaxLsb;
        else if (nLsb > m_nPrevPocLsb && nLsb - m_nPrevPocLsb > nMaxLsb / 2)
            nMsb -= nMaxLsb;
        const std::int64_t nTop = nMsb + nLsb;
        // A frame is placed by the earlier of its fields.
        nCount = std::min(nTop, nTop + slice.nDeltaBottom);
        // Only reference pictures move the base for the next count.
        if (slice.bReference) {
            m_nPrevPocMsb = nMsb;
            m_nPrevPocLsb = nLsb;
        }
    } else {
        // Type 2: a frame number lower than the last one means it wrapped. With range 16, 15 then
        // 0 adds 16, giving 32 for a reference picture and 31 otherwise; an IDR picture counts 0.
        const std::int64_t nMaxFrameNum = std::int64_t{1} << sps.nLog2MaxFrameNum;
        std::int64_t nOffset = m_nPrevFrameNumOffset;
        if (!slice.bIdr && m_nPrevFrameNum > slice.nFrameNum)
            nOffset += nMaxFrameNum;
        if (!slice.bIdr)
            nCount = 2 * (nOffset + slice.nFrameNum) - (slice.bReference ? 0 : 1);
        m_nPrevFrameNumOffset = nOffset;
        m_nPrevFrameNum = slice.nFrameNum;
    }
    return nCount;
}

std::optional<std::int64_t> CH264PictureOrder::Add(const std::uint8_t* pData, int nSize)
{
    if (!m_strWhyNot.empty())
        return std::nullopt;
    // The packet's picture: one frame, in any number of slices.
    std::optional<Slice> picture;
    std::int64_t nCount = 0;
    const auto unit = [&](const std::uint8_t* pUnit, std::size_t nUnit) {
        const int nType = pUnit[0] & 0x1F;
        const int nRefIdc = (pUnit[0] >> 5) & 3;
        if (nType == kSequenceParameters)
            return ReadSps(pUnit + 1, nUnit - 1);
        if (nType == kPictureParameters)
            return ReadPps(pUnit + 1, nUnit - 1);
        if (nType >= kPartitionA && nType <= kPartitionC)
            return Fail("the video's slices are split into partitions");
        if (nType != kSliceUnit && nType != kIdrSliceUnit)
            return true;
        Slice slice;
        if (!ReadSlice(pUnit + 1, nUnit - 1, nType, nRefIdc, slice))
            return false;
        if (slice.bRedundant)
            return true;
        // A slice with every identifying field equal is one more slice of the same picture.
        if (picture) {
            // Another slice of the same picture, or a second picture.
            if (slice.nPps == picture->nPps && slice.nFrameNum == picture->nFrameNum &&
                slice.bIdr == picture->bIdr && slice.bReference == picture->bReference &&
                slice.nIdrPicId == picture->nIdrPicId && slice.nPocLsb == picture->nPocLsb &&
                slice.nDeltaBottom == picture->nDeltaBottom)
                return true;
            return Fail("a packet holds more than one frame");
        }
        // A field's frame is shown once both fields are decoded, wherever
        // they lie: not followed here.
        if (slice.bField)
            return Fail("the video is coded in separate fields");
        if (slice.bResetsCount)
            return Fail("the video resets its pictures' order count partway through");
        // A later IDR picture that drops pictures not yet shown is refused; the stream's first is
        // allowed.
        if (slice.bIdr && slice.bDropsEarlier && !m_bFirst)
            return Fail("an IDR picture drops the pictures before it");
        if (m_bFirst && !slice.bIdr)
            return Fail("the video does not begin with an IDR picture");
        // Without a gap, a frame number is the last reference picture's or
        // the one after it.
        const Sps& sps = *m_arrSps[m_arrPps[static_cast<std::size_t>(slice.nPps)]->nSps];
        const int nMaxFrameNum = 1 << sps.nLog2MaxFrameNum;
        // An IDR picture's number is 0. Others equal the last reference picture's number or follow
        // it modulo the range: with range 16 and last 15, both 15 and 0 pass.
        if (slice.bIdr ? slice.nFrameNum != 0
                       : slice.nFrameNum != m_nPrevRefFrameNum &&
                             slice.nFrameNum != (m_nPrevRefFrameNum + 1) % nMaxFrameNum)
            return Fail("a gap in the video's frame numbers");
        m_bFirst = false;
        // Each IDR picture opens a new sequence, the key's high half.
        if (slice.bIdr)
            ++m_nSequence;
        if (slice.bReference)
            m_nPrevRefFrameNum = slice.nFrameNum;
        nCount = PictureOrderCount(slice);
        picture = slice;
        return true;
    };
    // A negative size is read as empty, which fails with no picture.
    if (!ForEachUnit(pData, static_cast<std::size_t>(std::max(nSize, 0)), unit)) {
        Fail("a packet's units do not add up");
        return std::nullopt;
    }
    if (!picture) {
        Fail("a packet holds no picture");
        return std::nullopt;
    }
    // Within these bounds nCount - INT32_MIN lies between 1 and 2^32 - 2, so it never reaches the
    // sequence bits.
    if (nCount <= INT32_MIN || nCount >= INT32_MAX) {
        Fail("a picture's order count is out of range");
        return std::nullopt;
    }
    // Any picture of a later sequence sorts after every earlier one. Sequence 1 with count 0 gives
    // 2^32 + 2^31.
    return (m_nSequence << 32) + (nCount - INT32_MIN);
}
