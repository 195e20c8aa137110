/*
 * Copies a payload without the emulation-prevention 3 after two zero bytes, then reads it most
 * significant bit first, with Exp-Golomb codes; reading past the end flags an overrun and yields
 * 0.
 */
#include "frames/CBitReader.h"

#include <algorithm>

CBitReader::CBitReader(const std::uint8_t* pData, std::size_t nSize, std::size_t nMaxBytes)
{
    m_arrBytes.reserve(std::min(nSize, nMaxBytes));
    int nZeros = 0;
    for (std::size_t i = 0; i < nSize && m_arrBytes.size() < nMaxBytes; ++i) {
        // Bytes 00 00 03 01 are kept as 00 00 01. The zero count restarts after a dropped 3, and
        // nMaxBytes caps the bytes kept, not the bytes read.
        if (nZeros >= 2 && pData[i] == 3) {
            nZeros = 0;
            continue;
        }
        nZeros = pData[i] == 0 ? nZeros + 1 : 0;
        m_arrBytes.push_back(pData[i]);
    }
}

std::uint32_t CBitReader::Bits(int nCount)
{
    std::uint32_t nValue = 0;
    for (int i = 0; i < nCount; ++i) {
        const std::size_t nByte = m_nBit / 8;
        if (nByte >= m_arrBytes.size()) {
            m_bOverrun = true;
            return 0;
        }
        nValue = (nValue << 1) | ((m_arrBytes[nByte] >> (7 - m_nBit % 8)) & 1u);
        ++m_nBit;
    }
    return nValue;
}

std::uint32_t CBitReader::Ue()
{
    int nZeros = 0;
    while (!Flag()) {
        if (m_bOverrun || ++nZeros > 31) {
            m_bOverrun = true;
            return 0;
        }
    }
    // For bits 00111: two zeros, then 11 read as 3, gives 4 - 1 + 3 = 6.
    return static_cast<std::uint32_t>((std::uint64_t{1} << nZeros) - 1 + Bits(nZeros));
}

std::int32_t CBitReader::Se()
{
    const std::uint32_t nCode = Ue();
    // Codes 1, 2, 3 and 4 map to 1, -1, 2 and -2; 0 stays 0.
    const std::int64_t nMagnitude = (static_cast<std::int64_t>(nCode) + 1) / 2;
    return static_cast<std::int32_t>(nCode % 2 == 1 ? nMagnitude : -nMagnitude);
}
