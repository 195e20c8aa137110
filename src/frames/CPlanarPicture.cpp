/*
 * Lays out a CPlanarPicture's three planes in one zeroed buffer: luma first, then the two
 * half-width colour planes, each at a pitch and line count padded up.
 */
#include "frames/CPlanarPicture.h"

namespace {

int RoundUp(int nValue, int nStep)
{
    // The smallest multiple of nStep not below nValue: 33 at 32 gives 64.
    return (nValue + nStep - 1) / nStep * nStep;
}

} // namespace

void CPlanarPicture::LayOut(int nNewWidth, int nNewHeight)
{
    if (nNewWidth <= 0 || nNewHeight <= 0) {
        *this = CPlanarPicture();
        return;
    }
    nWidth = nNewWidth;
    nHeight = nNewHeight;
    // Rows of 32 bytes and lines in sixteens: the engine's converters write
    // in blocks of those.
    const int nLumaLines = RoundUp(nHeight, 16);
    arrPitch = {RoundUp(nWidth, 32), RoundUp((nWidth + 1) / 2, 32), RoundUp((nWidth + 1) / 2, 32)};
    // The luma lines are a multiple of 16, so their half covers (nHeight + 1) / 2; a height of 17
    // gives 32 and 16.
    arrLines = {nLumaLines, nLumaLines / 2, nLumaLines / 2};
    std::size_t nOffset = 0;
    for (int i = 0; i < kPlanes; ++i) {
        arrOffset[std::size_t(i)] = nOffset;
        nOffset += std::size_t(arrPitch[std::size_t(i)]) * std::size_t(arrLines[std::size_t(i)]);
    }
    arrBytes.assign(nOffset, 0);
}
