#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the bits of one coded unit of a video stream, most significant bit
// first: fixed-width numbers and the Exp-Golomb codes its headers use. The
// unit's escape bytes (a 3 after two zero bytes, which keeps start codes out
// of the payload) are taken out as it is built. Reading past the end gives
// zeros and marks the reader overrun: the header did not hold what it
// claimed.
class CBitReader {
  public:
    // At most nMaxBytes of the unit's payload are kept: a header lies in its
    // first bytes.
    CBitReader(const std::uint8_t* pData, std::size_t nSize, std::size_t nMaxBytes);

    std::uint32_t Bits(int nCount);
    bool Flag() { return Bits(1) != 0; }
    // Unsigned Exp-Golomb; a code longer than 32 bits overruns.
    std::uint32_t Ue();
    // Signed Exp-Golomb.
    std::int32_t Se();
    bool Overrun() const { return m_bOverrun; }

  private:
    std::vector<std::uint8_t> m_arrBytes;
    std::size_t m_nBit = 0;
    bool m_bOverrun = false;
};
