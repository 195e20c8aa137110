// Decoded pictures become the pixels the window shows: a whole frame, or
// only the part of a playing picture that is on screen, with the same
// pixels as the whole would have there.

#include "frames/PictureConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// A planar picture whose samples vary along both axes, so that a part
// taken from the wrong place or a column left out shows.
CPlanarPicture Gradient(int nWidth, int nHeight)
{
    CPlanarPicture picture;
    picture.LayOut(nWidth, nHeight);
    for (int i = 0; i < CPlanarPicture::kPlanes; ++i) {
        const int nShift = i == 0 ? 0 : 1;
        for (int y = 0; y < (nHeight + nShift) >> nShift; ++y)
            for (int x = 0; x < (nWidth + nShift) >> nShift; ++x)
                picture.Plane(
                    i)[std::size_t(y) * std::size_t(picture.arrPitch[std::size_t(i)]) + std::size_t(x)] =
                    static_cast<std::uint8_t>(i == 0 ? 16 + (x * 3 + y * 5) % 220
                                                     : 40 + (x * 7 + y * (i * 3)) % 180);
    }
    return picture;
}

std::uint32_t PixelAt(const CFramePicture& picture, int x, int y)
{
    const std::uint8_t* pPixel =
        &picture.arrPixels[(std::size_t(y) * std::size_t(picture.nWidth) + std::size_t(x)) * 4];
    return std::uint32_t(pPixel[0]) | std::uint32_t(pPixel[1]) << 8 | std::uint32_t(pPixel[2]) << 16;
}

} // namespace

// Widths that are no multiple of 16 among them: the converter's fast paths
// write whole blocks of 16 pixels, which must not spill past the picture
// (the sanitizer build sees such a spill).
TEST(PictureConversion, APartHoldsTheWholePicturesPixelsAtItsPlace)
{
    for (const int nWidth : {854, 320, 90, 37}) {
        const CPlanarPicture picture = Gradient(nWidth, 50);
        SwsContextPtr pScaler;
        PicturePart all{0, 0, nWidth, 50};
        const auto pWhole = ConvertPartToPicture(picture, all, pScaler);
        ASSERT_NE(pWhole, nullptr);
        ASSERT_EQ(pWhole->nWidth, nWidth);
        ASSERT_EQ(pWhole->nHeight, 50);
        ASSERT_EQ(pWhole->arrPixels.size(), std::size_t(nWidth) * 50 * 4);

        const struct {
            PicturePart wanted;
        } arrCases[] = {{{5, 3, 11, 7}},          {{nWidth / 2, 17, nWidth / 3, 20}},
                        {{nWidth - 3, 47, 3, 2}}, {{33, 1, nWidth, 60}},
                        {{-8, -8, 20, 20}},       {{0, 0, 1, 1}}};
        for (const auto& test : arrCases) {
            PicturePart part = test.wanted;
            const auto pPart = ConvertPartToPicture(picture, part, pScaler);
            const int nRight = std::min(test.wanted.nX + test.wanted.nWidth, nWidth);
            const int nBottom = std::min(test.wanted.nY + test.wanted.nHeight, 50);
            if (test.wanted.nX >= nWidth) {
                EXPECT_EQ(pPart, nullptr);
                continue;
            }
            ASSERT_NE(pPart, nullptr) << nWidth << " " << test.wanted.nX;
            // The part holds what was wanted of the picture, from a colour
            // sample on, and within the picture.
            const int nLeft = std::max(test.wanted.nX, 0);
            const int nTop = std::max(test.wanted.nY, 0);
            EXPECT_EQ(part.nX % 2, 0);
            EXPECT_EQ(part.nY % 2, 0);
            EXPECT_TRUE(part.nX >= 0 && part.nX <= nLeft);
            EXPECT_TRUE(part.nY >= 0 && part.nY <= nTop);
            EXPECT_TRUE(part.nX + part.nWidth >= nRight && part.nX + part.nWidth <= nWidth);
            EXPECT_TRUE(part.nY + part.nHeight >= nBottom && part.nY + part.nHeight <= 50);
            ASSERT_EQ(pPart->nWidth, part.nWidth);
            ASSERT_EQ(pPart->nHeight, part.nHeight);
            ASSERT_EQ(pPart->arrPixels.size(), std::size_t(part.nWidth) * std::size_t(part.nHeight) * 4);
            int nLargest = 0;
            for (int y = nTop - part.nY; y < nBottom - part.nY; ++y)
                for (int x = nLeft - part.nX; x < nRight - part.nX; ++x)
                    for (int c = 0; c < 3; ++c)
                        nLargest = std::max(
                            nLargest,
                            std::abs(int(PixelAt(*pPart, x, y) >> (8 * c) & 0xFF) -
                                     int(PixelAt(*pWhole, part.nX + x, part.nY + y) >> (8 * c) & 0xFF)));
            EXPECT_EQ(nLargest, 0) << "width " << nWidth << ", part at " << part.nX << "," << part.nY << " "
                                   << part.nWidth << "x" << part.nHeight;
        }
        PicturePart outside{nWidth, 0, 10, 10};
        EXPECT_EQ(ConvertPartToPicture(picture, outside, pScaler), nullptr);
    }
}
