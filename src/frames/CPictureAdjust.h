#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// How the picture's levels are changed for viewing: brightness, contrast
// and saturation from -100 to +100 (0: as recorded), gamma in hundredths
// (100: as recorded), and whether interlaced lines are blended. The same
// values go to the engine while playing and to the exact frame while
// paused. The recording itself is never changed: Apply works on a copy.
struct CPictureAdjust {
    enum class Deinterlace { Off, Auto, On };

    static constexpr int kMinLevel = -100;
    static constexpr int kMaxLevel = 100;
    static constexpr int kMinGamma = 10;
    static constexpr int kMaxGamma = 400;

    int nBrightness = 0;
    int nContrast = 0;
    int nGamma = 100;
    int nSaturation = 0;
    Deinterlace deinterlace = Deinterlace::Off;

    // Any level changed (deinterlacing aside: it is told apart).
    bool LevelsChanged() const;
    // Any value changed, deinterlacing on or automatic included.
    bool IsChanged() const { return LevelsChanged() || deinterlace != Deinterlace::Off; }
    // Every value within its range.
    CPictureAdjust Clamped() const;

    // The factors the engine takes: brightness, contrast and saturation
    // 0 .. 2 and gamma, each 1 as recorded.
    float BrightnessFactor() const { return 1.0f + nBrightness / 100.0f; }
    float ContrastFactor() const { return 1.0f + nContrast / 100.0f; }
    float SaturationFactor() const { return 1.0f + nSaturation / 100.0f; }
    float GammaFactor() const { return nGamma / 100.0f; }

    // "brightness +20, contrast 0, gamma 1.00, saturation 0, deinterlacing off".
    std::string Text() const;
    static const char* DeinterlaceText(Deinterlace mode);

    // The luma curve of brightness, contrast (about the middle grey) and
    // gamma: the new level of each full-range luma level.
    std::array<std::uint8_t, 256> LumaTable() const;

    // Changes 32-bit pixels (B, G, R, X; rows of nStride bytes) in place:
    // the levels, then, with deinterlacing on, each line blended with its
    // neighbours. Automatic deinterlacing leaves a still frame's lines as
    // decoded: a decoded frame does not say whether it was interlaced.
    void Apply(std::uint8_t* pPixels, int nWidth, int nHeight, int nStride) const;
};

bool operator==(const CPictureAdjust& left, const CPictureAdjust& right);
