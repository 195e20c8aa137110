/*
 * Adjusts a decoded 32-bit picture in place for viewing, and turns the settings into text and into
 * the engine's factors. Apply builds a 256-entry luma curve with LumaTable from contrast,
 * brightness and gamma. It maps each pixel's luma through that curve and rebuilds colour as the
 * new luma plus the old colour difference scaled by saturation. With deinterlacing on, BlendLines
 * then runs on the adjusted pixels. Clamped gives a copy with every value within its range.
 */
#include "frames/CPictureAdjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Rounds to the nearest integer and then clamps, so 255.6 becomes 256 and then 255.
std::uint8_t ToByte(double fValue)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(fValue), 0L, 255L));
}

// Each line the mean of itself and the lines above and below, weighted
// 1:2:1: the two fields of an interlaced frame no longer comb apart.
void BlendLines(std::uint8_t* pPixels, int nWidth, int nHeight, int nStride)
{
    // Fewer than three lines leaves no line with both neighbours; the first and last lines are
    // never changed.
    if (nHeight < 3)
        return;
    const std::size_t nRow = static_cast<std::size_t>(nWidth) * 4;
    // The line above has already been overwritten in place, so its original copy is kept here;
    // after each line the swap makes the current original the next line's above.
    std::vector<std::uint8_t> arrAbove(pPixels, pPixels + nRow);
    std::vector<std::uint8_t> arrThis(nRow);
    for (int y = 1; y + 1 < nHeight; ++y) {
        std::uint8_t* pLine = pPixels + static_cast<std::ptrdiff_t>(y) * nStride;
        const std::uint8_t* pBelow = pLine + nStride;
        std::copy(pLine, pLine + nRow, arrThis.begin());
        for (std::size_t i = 0; i < nRow; ++i)
            pLine[i] = static_cast<std::uint8_t>((arrAbove[i] + 2 * arrThis[i] + pBelow[i] + 2) / 4);
        arrAbove.swap(arrThis);
    }
}

} // namespace

bool CPictureAdjust::LevelsChanged() const
{
    return nBrightness != 0 || nContrast != 0 || nGamma != 100 || nSaturation != 0;
}

CPictureAdjust CPictureAdjust::Clamped() const
{
    CPictureAdjust clamped = *this;
    clamped.nBrightness = std::clamp(nBrightness, kMinLevel, kMaxLevel);
    clamped.nContrast = std::clamp(nContrast, kMinLevel, kMaxLevel);
    clamped.nSaturation = std::clamp(nSaturation, kMinLevel, kMaxLevel);
    clamped.nGamma = std::clamp(nGamma, kMinGamma, kMaxGamma);
    return clamped;
}

const char* CPictureAdjust::DeinterlaceText(Deinterlace mode)
{
    switch (mode) {
    case Deinterlace::Auto:
        return "automatic";
    case Deinterlace::On:
        return "on";
    case Deinterlace::Off:
        break;
    }
    return "off";
}

std::string CPictureAdjust::Text() const
{
    // If the text would not fit, snprintf cuts it short rather than overrunning the buffer.
    char text[160];
    std::snprintf(
        text, sizeof text, "brightness %+d, contrast %+d, gamma %d.%02d, saturation %+d, deinterlacing %s",
        nBrightness, nContrast, nGamma / 100, nGamma % 100, nSaturation, DeinterlaceText(deinterlace));
    return text;
}

std::array<std::uint8_t, 256> CPictureAdjust::LumaTable() const
{
    // The brightness (luma) of each level, through contrast about the
    // middle grey, the brightness offset and the gamma curve.
    std::array<std::uint8_t, 256> arrLuma{};
    const double fContrast = ContrastFactor();
    const double fOffset = nBrightness / 100.0 * 255.0;
    // The floor keeps 1 / fGamma finite when nGamma is zero or negative.
    const double fGamma = std::max(GammaFactor(), 0.01f);
    for (int nLevel = 0; nLevel < 256; ++nLevel) {
        // For example, contrast +100 gives a factor of 2, so level 200 becomes 72.5 * 2 + 127.5 =
        // 272.5, which clamps to 255; brightness +20 adds 51.
        const double fLevel = std::clamp((nLevel - 127.5) * fContrast + 127.5 + fOffset, 0.0, 255.0);
        // With gamma 2.00, level 64 becomes 255 * sqrt(64 / 255) ≈ 127.75, stored as 128.
        arrLuma[static_cast<std::size_t>(nLevel)] = ToByte(255.0 * std::pow(fLevel / 255.0, 1.0 / fGamma));
    }
    return arrLuma;
}

void CPictureAdjust::Apply(std::uint8_t* pPixels, int nWidth, int nHeight, int nStride) const
{
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0)
        return;
    if (LevelsChanged()) {
        const std::array<std::uint8_t, 256> arrLuma = LumaTable();
        // Colour is kept as its difference from the luma, scaled by the
        // saturation (in 1/256). Luma plus scaled difference lies within
        // -510 .. 765: one table clamps it to a byte, without branches.
        const int nChroma = static_cast<int>(std::clamp(std::lround(SaturationFactor() * 256.0), 0L, 512L));
        constexpr int kClampOffset = 512;
        // nNew lies in 512..767 and the scaled difference in -510..510, so the index stays within
        // 2..1277.
        std::array<std::uint8_t, 1280> arrClamp{};
        for (int i = 0; i < static_cast<int>(arrClamp.size()); ++i)
            arrClamp[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::clamp(i - kClampOffset, 0, 255));
        for (int y = 0; y < nHeight; ++y) {
            std::uint8_t* pPixel = pPixels + static_cast<std::ptrdiff_t>(y) * nStride;
            for (int x = 0; x < nWidth; ++x, pPixel += 4) {
                const int nBlue = pPixel[0];
                const int nGreen = pPixel[1];
                const int nRed = pPixel[2];
                // BT.601 luma in 1/1024.
                const int nLuma = (306 * nRed + 601 * nGreen + 117 * nBlue + 512) >> 10;
                const int nNew = arrLuma[static_cast<std::size_t>(nLuma)] + kClampOffset;
                pPixel[0] = arrClamp[static_cast<std::size_t>(nNew + (((nBlue - nLuma) * nChroma) >> 8))];
                pPixel[1] = arrClamp[static_cast<std::size_t>(nNew + (((nGreen - nLuma) * nChroma) >> 8))];
                pPixel[2] = arrClamp[static_cast<std::size_t>(nNew + (((nRed - nLuma) * nChroma) >> 8))];
            }
        }
    }
    if (deinterlace == Deinterlace::On)
        BlendLines(pPixels, nWidth, nHeight, nStride);
}

bool operator==(const CPictureAdjust& left, const CPictureAdjust& right)
{
    // Deinterlacing counts here, unlike in LevelsChanged.
    return left.nBrightness == right.nBrightness && left.nContrast == right.nContrast &&
           left.nGamma == right.nGamma && left.nSaturation == right.nSaturation &&
           left.deinterlace == right.deinterlace;
}
