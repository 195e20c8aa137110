#pragma once

#include "frames/CPictureAdjust.h"

#include <array>
#include <cstdint>
#include <vector>

// The levels of CPictureAdjust applied to a playing picture before it is
// converted, on its luma and colour-difference samples: one table lookup a
// sample, a pixel and a half of samples for each pixel, where the same
// levels on the converted 32-bit pixels cost a luma sum and three clamped
// products for each. The luma goes through the same curve (brightness,
// contrast, gamma) as CPictureAdjust::Apply gives it, on the samples' video
// range (16 to 235); the colour differences are scaled about their middle
// by the saturation, as Apply scales each channel's difference from the
// luma. The two agree within rounding.
class CPlanarLevels {
  public:
    explicit CPlanarLevels(const CPictureAdjust& adjust);

    const CPictureAdjust& Adjust() const { return m_adjust; }

    // The nWidth x nHeight samples of the three planes (luma at full size,
    // colour differences at half size rounded up) at arrIn with arrInStride,
    // levelled into this object's own planes; arrOut and arrOutStride are
    // set to them. They stay valid until the next call.
    void Level(const std::uint8_t* const arrIn[3], const int arrInStride[3], int nWidth, int nHeight,
               const std::uint8_t* arrOut[3], int arrOutStride[3]);

  private:
    CPictureAdjust m_adjust;
    std::array<std::uint8_t, 256> m_arrLuma{};
    std::array<std::uint8_t, 256> m_arrChroma{};
    std::vector<std::uint8_t> m_arrPlanes;
};
