// The levels changed for viewing act on a copy of the decoded pixels as
// named, and are recorded in words.

#include "frames/CPictureAdjust.h"
#include "frames/CPlanarLevels.h"
#include "frames/PictureConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A picture of 32-bit pixels (B, G, R, X), each row given by a function.
struct Picture {
    int nWidth;
    int nHeight;
    std::vector<std::uint8_t> arrPixels;

    Picture(int nW, int nH, std::uint8_t nBlue, std::uint8_t nGreen, std::uint8_t nRed)
        : nWidth(nW), nHeight(nH), arrPixels(static_cast<std::size_t>(nW * nH) * 4)
    {
        for (std::size_t i = 0; i < arrPixels.size(); i += 4) {
            arrPixels[i] = nBlue;
            arrPixels[i + 1] = nGreen;
            arrPixels[i + 2] = nRed;
            // The fourth byte is set to 0xFF so that the checks can confirm Apply leaves it
            // untouched.
            arrPixels[i + 3] = 0xFF;
        }
    }
    // Byte offset of a pixel's blue byte is (y * nWidth + x) * 4; for example, (1, 1) in a 3-wide
    // picture starts at byte 16.
    std::uint8_t* At(int x, int y) { return &arrPixels[static_cast<std::size_t>(y * nWidth + x) * 4]; }
    // The pitch passed is nWidth * 4 because rows are packed with no padding, so a 3-pixel row is
    // 12 bytes.
    void Apply(const CPictureAdjust& adjust) { adjust.Apply(arrPixels.data(), nWidth, nHeight, nWidth * 4); }
};

} // namespace

TEST(PictureAdjust, EachLevelActsAsNamed)
{
    const struct {
        const char* pName;
        // Brace order is brightness, contrast, gamma in hundredths, then saturation; gamma 100 is
        // 1.00 and leaves levels unchanged.
        CPictureAdjust adjust;
        std::uint8_t nBlue, nGreen, nRed; // in
        // Expected values follow from the input: +20 brightness adds a fifth of 255, so 100
        // becomes 151; +100 contrast doubles 100's distance of 28 below 128, giving 72; a red of
        // 255 has luma 0.299 * 255, about 76; and the grey of (100, 100, 140) is about 112, so
        // doubling gives 88 and 168.
        int nBlueOut, nGreenOut, nRedOut; // out, within one level
    } arrCases[] = {
        {"brightness +20 lifts grey by a fifth of the range", {20, 0, 100, 0}, 100, 100, 100, 151, 151, 151},
        {"brightness -100 is black", {-100, 0, 100, 0}, 200, 200, 200, 0, 0, 0},
        {"contrast +100 doubles the distance from middle grey", {0, 100, 100, 0}, 100, 100, 100, 72, 72, 72},
        {"contrast -100 is middle grey", {0, -100, 100, 0}, 240, 240, 240, 128, 128, 128},
        {"gamma 2 lifts the middle", {0, 0, 200, 0}, 64, 64, 64, 128, 128, 128},
        {"gamma keeps white white", {0, 0, 250, 0}, 255, 255, 255, 255, 255, 255},
        {"saturation -100 leaves the luma as grey", {0, 0, 100, -100}, 0, 0, 255, 76, 76, 76},
        {"saturation +100 doubles a colour's distance from its grey",
         {0, 0, 100, 100},
         100,
         100,
         140,
         88,
         88,
         168},
    };
    for (const auto& testCase : arrCases) {
        SCOPED_TRACE(testCase.pName);
        // Every pixel starts with the same colour, so every pixel of the 3x2 picture must come out
        // the same.
        Picture picture(3, 2, testCase.nBlue, testCase.nGreen, testCase.nRed);
        picture.Apply(testCase.adjust);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* pPixel = picture.At(x, y);
                // EXPECT_NEAR allows one level of rounding either way.
                EXPECT_NEAR(pPixel[0], testCase.nBlueOut, 1);
                EXPECT_NEAR(pPixel[1], testCase.nGreenOut, 1);
                EXPECT_NEAR(pPixel[2], testCase.nRedOut, 1);
                EXPECT_EQ(pPixel[3], 0xFF);
            }
    }
}

TEST(PictureAdjust, DeinterlacingBlendsCombedLinesOnlyWhenOn)
{
    // Alternate lines of two fields far apart: 0 and 200.
    const auto combed = [] {
        Picture picture(4, 6, 0, 0, 0);
        for (int y = 1; y < 6; y += 2)
            for (int x = 0; x < 4; ++x)
                std::fill(picture.At(x, y), picture.At(x, y) + 3, std::uint8_t{200});
        return picture;
    };
    // Both Off and Auto must leave this strongly combed picture byte-for-byte unchanged; only On
    // blends it.
    for (const auto mode : {CPictureAdjust::Deinterlace::Off, CPictureAdjust::Deinterlace::Auto}) {
        Picture picture = combed();
        const std::vector<std::uint8_t> arrBefore = picture.arrPixels;
        CPictureAdjust adjust;
        adjust.deinterlace = mode;
        picture.Apply(adjust);
        // DeinterlaceText names the mode in a failure message, since the loop has no SCOPED_TRACE.
        EXPECT_EQ(picture.arrPixels, arrBefore) << CPictureAdjust::DeinterlaceText(mode);
    }
    Picture picture = combed();
    CPictureAdjust adjust;
    adjust.deinterlace = CPictureAdjust::Deinterlace::On;
    picture.Apply(adjust);
    // Inner lines: 0 between two 200s gives 100, 200 between two 0s gives 100.
    for (int y = 1; y < 5; ++y)
        EXPECT_EQ(picture.At(2, y)[1], 100) << "line " << y;
}

TEST(PictureAdjust, TextNamesEveryValueAndChangesAreToldApart)
{
    CPictureAdjust adjust;
    // A default-built adjust counts as unchanged, and Text still names every value, including the
    // zeros.
    EXPECT_FALSE(adjust.IsChanged());
    EXPECT_EQ(adjust.Text(), "brightness +0, contrast +0, gamma 1.00, saturation +0, deinterlacing off");
    adjust.nBrightness = 20;
    adjust.nGamma = 85;
    adjust.nSaturation = -35;
    adjust.deinterlace = CPictureAdjust::Deinterlace::Auto;
    EXPECT_TRUE(adjust.LevelsChanged());
    EXPECT_EQ(adjust.Text(),
              "brightness +20, contrast +0, gamma 0.85, saturation -35, deinterlacing automatic");
    CPictureAdjust onlyDeinterlaced;
    onlyDeinterlaced.deinterlace = CPictureAdjust::Deinterlace::On;
    // Deinterlacing alone makes IsChanged true but LevelsChanged false, so the two tests differ.
    EXPECT_FALSE(onlyDeinterlaced.LevelsChanged());
    EXPECT_TRUE(onlyDeinterlaced.IsChanged());
    // Clamped limits brightness, contrast and saturation to -100..+100 and gamma to 4.00 at most,
    // as the expected text shows.
    CPictureAdjust wild{500, -500, 9000, 101};
    EXPECT_EQ(wild.Clamped().Text(),
              "brightness +100, contrast -100, gamma 4.00, saturation +100, deinterlacing off");
}

// A playing picture is levelled on its samples before it is converted; the
// paused frame, on its converted pixels. Both must show the same picture.
TEST(PictureAdjust, APlayingPicturesLevelsAgreeWithTheFramesWithinRounding)
{
    // Greys from dark to light across, and colours of moderate strength
    // down, every one within what RGB can show: the samples a camera
    // records.
    CPlanarPicture planar;
    planar.LayOut(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            planar.Plane(0)[std::size_t(y) * std::size_t(planar.arrPitch[0]) + std::size_t(x)] =
                static_cast<std::uint8_t>(48 + x * 160 / 63);
    // The colour planes are half size, 32x16; plane 1 runs 112..142 down the picture and plane 2
    // runs 144..113 across it.
    for (int nPlane = 1; nPlane < 3; ++nPlane)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                planar.Plane(nPlane)[std::size_t(y) * std::size_t(planar.arrPitch[std::size_t(nPlane)]) +
                                     std::size_t(x)] =
                    static_cast<std::uint8_t>(nPlane == 1 ? 112 + y * 2 : 144 - x);
    const CPictureAdjust arrAdjusts[] = {
        {20, 0, 100, 0}, {0, 60, 100, 0}, {0, 0, 180, 0}, {0, 0, 100, -60}, {0, 0, 100, 60}, {-30, 25, 70, 40},
    };
    for (const CPictureAdjust& adjust : arrAdjusts) {
        SCOPED_TRACE(adjust.Text());
        SwsContextPtr pScaler;
        PicturePart whole{0, 0, 64, 32};
        // The frame path converts first and then levels the RGB pixels; the same scaler pointer is
        // handed to both conversions.
        std::unique_ptr<CFramePicture> pFrame = ConvertPartToPicture(planar, whole, pScaler);
        ASSERT_TRUE(pFrame);
        adjust.Apply(pFrame->arrPixels.data(), pFrame->nWidth, pFrame->nHeight, pFrame->nWidth * 4);
        CPlanarLevels levels(adjust);
        PicturePart part{0, 0, 64, 32};
        // The playing path instead hands the levels to the conversion, so they act on the planar
        // samples.
        std::unique_ptr<CFramePicture> pPlaying = ConvertPartToPicture(planar, part, pScaler, &levels);
        ASSERT_TRUE(pPlaying);
        ASSERT_EQ(pPlaying->arrPixels.size(), pFrame->arrPixels.size());
        int nWorst = 0;
        double fSum = 0;
        for (std::size_t i = 0; i < pFrame->arrPixels.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c) {
                const int nDiff = std::abs(int(pPlaying->arrPixels[i + c]) - int(pFrame->arrPixels[i + c]));
                nWorst = std::max(nWorst, nDiff);
                fSum += nDiff;
            }
        // The mean difference is taken over pixels times three colour bytes (size / 4 * 3), so the
        // alpha byte is left out.
        EXPECT_LE(fSum / double(pFrame->arrPixels.size() / 4 * 3), 2.0);
        // Single bytes may differ by up to 5, but the average difference must stay within 2.
        EXPECT_LE(nWorst, 5);
    }
}
