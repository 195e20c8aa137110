#include "frames/CH264AccessUnits.h"

#include <cstring>

namespace {

enum NalType : int {
    kSlice = 1,
    kPartitionA = 2,
    kPartitionB = 3,
    kPartitionC = 4,
    kIdrSlice = 5,
    kSei = 6,
    kSequenceSet = 7,
    kPictureSet = 8,
    kDelimiter = 9,
};
constexpr int kRecoveryPoint = 6; // an SEI message's type

// Where the next start code (00 00 01) from nFrom begins, or nSize. Within a
// unit the bytes 00 00 01 never come (the stream's escape bytes see to it).
int NextStartCode(const std::uint8_t* pData, int nSize, int nFrom)
{
    int i = nFrom + 2;
    while (i < nSize) {
        const void* pOne = std::memchr(pData + i, 1, static_cast<std::size_t>(nSize - i));
        if (pOne == nullptr)
            return nSize;
        i = static_cast<int>(static_cast<const std::uint8_t*>(pOne) - pData);
        if (pData[i - 1] == 0 && pData[i - 2] == 0)
            return i - 2;
        ++i;
    }
    return nSize;
}

// A slice's first macroblock, read from the bytes after its unit header as
// they stand (as the parser reads them), or -1 when it needs more than the
// first four bytes or the unit ends first.
std::int64_t FirstMacroblock(const std::uint8_t* pBytes, int nSize)
{
    std::uint32_t nBits = 0;
    for (int i = 0; i < 4; ++i)
        nBits = (nBits << 8) | (i < nSize ? pBytes[i] : 0u);
    if ((nBits >> 16) == 0)
        return -1; // sixteen zeros or more: beyond what is read here
    const int nZeros = __builtin_clz(nBits);
    const int nLength = 2 * nZeros + 1;
    if ((nLength + 7) / 8 > nSize)
        return -1;
    return static_cast<std::int64_t>(nBits >> (32 - nLength)) - 1;
}

// The bytes of a unit's payload with its escape bytes (the 03 after two
// zeros) left out.
class CPayload {
  public:
    CPayload(const std::uint8_t* pData, int nSize) : m_pData(pData), m_nSize(nSize) {}
    bool AtEnd() const { return m_nAt >= m_nSize; }
    int Next()
    {
        if (m_nAt >= m_nSize)
            return -1;
        if (m_nZeros >= 2 && m_pData[m_nAt] == 3) {
            m_nZeros = 0;
            if (++m_nAt >= m_nSize)
                return -1;
        }
        const int nByte = m_pData[m_nAt++];
        m_nZeros = nByte == 0 ? m_nZeros + 1 : 0;
        return nByte;
    }

  private:
    const std::uint8_t* m_pData;
    int m_nSize;
    int m_nAt = 0;
    int m_nZeros = 0;
};

// The picture parameter set a slice names: its third number, after the
// first macroblock and the slice type; -1 when the unit ends first.
std::int64_t PictureSetOfSlice(const std::uint8_t* pData, int nSize)
{
    CPayload payload(pData, nSize);
    std::uint64_t nBits = 0; // read, not yet taken, at the top
    int nHave = 0;
    std::int64_t nValue = -1;
    for (int n = 0; n < 3; ++n) {
        // Each number fits 32 bits here or the slice is beyond this reader.
        while (nHave <= 56) {
            const int nByte = payload.Next();
            if (nByte < 0)
                break;
            nBits |= static_cast<std::uint64_t>(nByte) << (56 - nHave);
            nHave += 8;
        }
        if (nBits == 0)
            return -1;
        const int nZeros = __builtin_clzll(nBits);
        const int nLength = 2 * nZeros + 1;
        if (nZeros > 31 || nLength > nHave)
            return -1;
        nValue = static_cast<std::int64_t>(nBits >> (64 - nLength)) - 1;
        nBits = nLength == 64 ? 0 : nBits << nLength;
        nHave -= nLength;
    }
    return nValue;
}

// An SEI unit's messages walked to its stop bit: true when they hold no
// recovery point and each ends within the unit.
bool SeiWithoutRecoveryPoint(const std::uint8_t* pData, int nSize)
{
    // Zeros after the stop bit pad the unit to the next start code.
    while (nSize > 0 && pData[nSize - 1] == 0)
        --nSize;
    if (nSize == 0 || pData[nSize - 1] != 0x80)
        return false;
    CPayload payload(pData, nSize - 1);
    // An escape byte just before the stop byte would make the count off by
    // one; the walk then ends short or beyond and answers false.
    while (!payload.AtEnd()) {
        const auto readNumber = [&]() -> long {
            long nValue = 0;
            int nByte = 0;
            while ((nByte = payload.Next()) == 0xFF)
                nValue += 255;
            return nByte < 0 ? -1 : nValue + nByte;
        };
        const long nType = readNumber();
        const long nLength = readNumber();
        if (nType < 0 || nLength < 0 || nType == kRecoveryPoint)
            return false;
        for (long i = 0; i < nLength; ++i)
            if (payload.Next() < 0)
                return false;
    }
    return true;
}

} // namespace

bool CH264AccessUnits::Add(const std::uint8_t* pData, int nSize, Picture& picture)
{
    picture = {};
    // The parser cuts a picture at the start code before its first unit,
    // taking up to two zeros before the 00 00 01 with it; a packet that
    // ends in a zero could lend it to the next picture.
    if (pData == nullptr || nSize < 4 || pData[nSize - 1] == 0)
        return false;
    int nUnit = 0;
    if (pData[0] == 0 && pData[1] == 0 && pData[2] == 1)
        nUnit = 3;
    else if (pData[0] == 0 && pData[1] == 0 && pData[2] == 0 && pData[3] == 1)
        nUnit = 4;
    if (nUnit == 0 || nUnit >= nSize)
        return false;
    bool bSlice = false;
    bool bFirst = true;
    std::int64_t nLastMb = -1;
    std::int64_t nPictureSet = -1;
    for (;;) {
        const int nEnd = NextStartCode(pData, nSize, nUnit);
        const int nType = pData[nUnit] & 0x1F;
        const std::uint8_t* pPayload = pData + nUnit + 1;
        const int nPayload = nEnd - nUnit - 1;
        switch (nType) {
        case kSei:
            if (bSlice || !SeiWithoutRecoveryPoint(pPayload, nPayload))
                return false;
            break;
        case kSequenceSet:
        case kPictureSet:
            picture.bNewHeaders = true;
            [[fallthrough]];
        case kDelimiter:
            // After a slice, these start the next picture.
            if (bSlice)
                return false;
            break;
        case kSlice:
        case kIdrSlice: {
            const std::int64_t nMb = FirstMacroblock(pPayload, nPayload);
            if (nMb < 0)
                return false;
            // A slice that starts further on than the one before it belongs
            // to the same picture: the packet's first one continues the
            // previous packet's picture, a later one is one more slice.
            if (bSlice ? nMb <= nLastMb : bFirst && m_nLastMb >= 0 && nMb > m_nLastMb)
                return false;
            if (!bSlice) {
                picture.bKey = nType == kIdrSlice;
                nPictureSet = PictureSetOfSlice(pPayload, nPayload);
            }
            bSlice = true;
            nLastMb = nMb;
            break;
        }
        case kPartitionA:
        case kPartitionB:
        case kPartitionC:
            return false;
        default:
            // Units the parser does not cut at: not as a packet's first.
            if (bFirst && m_nLastMb >= 0)
                return false;
            break;
        }
        bFirst = false;
        if (nEnd >= nSize)
            break;
        // A start code that ends the packet would go with the next picture.
        nUnit = nEnd + 3;
        if (nUnit >= nSize)
            return false;
    }
    // A packet without a slice is joined to the next picture.
    if (!bSlice)
        return false;
    m_nLastMb = nLastMb;
    if (nPictureSet < 0 || nPictureSet != m_nLastPictureSet)
        picture.bNewHeaders = true;
    m_nLastPictureSet = nPictureSet;
    return true;
}
