/*
 * Builds two 256-entry lookup tables once, from a CPictureAdjust, at construction. Level then
 * passes every sample of a 4:2:0 picture's three planes through them into one buffer the object
 * owns. The planes are packed tightly, each stride equal to its width, and the pointers handed out
 * lie in that buffer, so they hold only until the next call resizes it.
 */
#include "frames/CPlanarLevels.h"

#include <algorithm>
#include <cmath>

namespace {

void LevelPlane(const std::uint8_t* pIn, int nInStride, std::uint8_t* pOut, int nWidth, int nHeight,
                const std::array<std::uint8_t, 256>& arrTable)
{
    for (int y = 0; y < nHeight; ++y) {
        // The multiply is done in ptrdiff_t, so y times a large stride cannot overflow int; output
        // rows are packed nWidth apart.
        const std::uint8_t* pRow = pIn + static_cast<std::ptrdiff_t>(y) * nInStride;
        std::uint8_t* pOutRow = pOut + static_cast<std::ptrdiff_t>(y) * nWidth;
        for (int x = 0; x < nWidth; ++x)
            pOutRow[x] = arrTable[pRow[x]];
    }
}

} // namespace

CPlanarLevels::CPlanarLevels(const CPictureAdjust& adjust) : m_adjust(adjust)
{
    const std::array<std::uint8_t, 256> arrCurve = adjust.LumaTable();
    for (int nSample = 0; nSample < 256; ++nSample) {
        // The video range's black (16) to white (235) is the curve's 0 to
        // 255; samples beyond it keep their distance past its ends.
        const double fFull = (nSample - 16) * 255.0 / 219.0;
        // Worked through: sample 240 gives fFull of about 260.8, level 255, and the 5.8 left over
        // is added to the curve's output; sample 0 gives about -18.6 on level 0.
        const int nLevel = static_cast<int>(std::clamp(std::lround(fFull), 0L, 255L));
        const double fOut = arrCurve[static_cast<std::size_t>(nLevel)] + (fFull - nLevel);
        m_arrLuma[static_cast<std::size_t>(nSample)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(16.0 + fOut * 219.0 / 255.0), 0L, 255L));
        // Scaled about 128 by the saturation: a factor of 1 gives back each sample unchanged, and
        // a factor of 0 gives 128 throughout.
        m_arrChroma[static_cast<std::size_t>(nSample)] = static_cast<std::uint8_t>(
            std::clamp(std::lround(128.0 + (nSample - 128) * adjust.SaturationFactor()), 0L, 255L));
    }
}

void CPlanarLevels::Level(const std::uint8_t* const arrIn[3], const int arrInStride[3], int nWidth, int nHeight,
                          const std::uint8_t* arrOut[3], int arrOutStride[3])
{
    // Half size rounded up: a width of 5 gives chroma rows of 3.
    const int nChromaWidth = (nWidth + 1) / 2;
    const int nChromaHeight = (nHeight + 1) / 2;
    const std::size_t nLuma = std::size_t(nWidth) * std::size_t(nHeight);
    const std::size_t nChroma = std::size_t(nChromaWidth) * std::size_t(nChromaHeight);
    // A converter reading whole blocks may read a little past a plane's end.
    constexpr std::size_t kPadding = 64;
    // resize keeps the capacity, so pictures of one size allocate once.
    m_arrPlanes.resize(nLuma + 2 * nChroma + kPadding);
    std::uint8_t* pLuma = m_arrPlanes.data();
    LevelPlane(arrIn[0], arrInStride[0], pLuma, nWidth, nHeight, m_arrLuma);
    LevelPlane(arrIn[1], arrInStride[1], pLuma + nLuma, nChromaWidth, nChromaHeight, m_arrChroma);
    LevelPlane(arrIn[2], arrInStride[2], pLuma + nLuma + nChroma, nChromaWidth, nChromaHeight, m_arrChroma);
    arrOut[0] = pLuma;
    arrOut[1] = pLuma + nLuma;
    arrOut[2] = pLuma + nLuma + nChroma;
    arrOutStride[0] = nWidth;
    arrOutStride[1] = nChromaWidth;
    arrOutStride[2] = nChromaWidth;
}
