// The covering of a decoded picture: what lies inside the shape is covered
// in every plane, what lies outside is untouched, and mosaic cells and blur
// hide the detail.

#include "frames/AvHandles.h"
#include "redact/CRedactionRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A picture of fine detail: every pixel differs from its neighbours.
AvFramePtr DetailedPicture()
{
    AvFramePtr pFrame(av_frame_alloc());
    pFrame->format = AV_PIX_FMT_YUV420P;
    pFrame->width = kWidth;
    pFrame->height = kHeight;
    EXPECT_EQ(av_frame_get_buffer(pFrame.get(), 0), 0);
    for (int nPlane = 0; nPlane < 3; ++nPlane) {
        const int nShift = nPlane ? 1 : 0;
        for (int y = 0; y < kHeight >> nShift; ++y)
            for (int x = 0; x < kWidth >> nShift; ++x)
                pFrame->data[nPlane][y * pFrame->linesize[nPlane] + x] =
                    static_cast<std::uint8_t>(40 + (x * 37 + y * 91 + nPlane * 13) % 180);
    }
    return pFrame;
}

std::uint8_t At(const AVFrame& frame, int nPlane, int x, int y)
{
    return frame.data[nPlane][y * frame.linesize[nPlane] + x];
}

bool InEllipse(const RedactionBox& box, double x, double y)
{
    const double dx = (x - (box.x + box.w / 2.0)) / (box.w / 2.0);
    const double dy = (y - (box.y + box.h / 2.0)) / (box.h / 2.0);
    return dx * dx + dy * dy <= 1;
}

TEST(RedactionRenderer, CoversTheShapeInEveryPlaneAndNothingElse)
{
    // Odd edges, so a colour sample half inside must be covered.
    const RedactionBox box{41, 33, 151, 97};
    for (const RedactionShape shape : {RedactionShape::rectangle, RedactionShape::ellipse})
        for (const RedactionEffect effect :
             {RedactionEffect::solid, RedactionEffect::mosaic, RedactionEffect::blur}) {
            SCOPED_TRACE(std::string(ShapeName(shape)) + " " + EffectName(effect));
            const AvFramePtr pBefore = DetailedPicture();
            const AvFramePtr pAfter = DetailedPicture();
            CRedactionRenderer::Paint(*pAfter, box, shape, effect);
            int nChangedOutside = 0;
            int nInside = 0;
            int nUnchangedInside = 0;
            for (int nPlane = 0; nPlane < 3; ++nPlane) {
                const int nShift = nPlane ? 1 : 0;
                for (int y = 0; y < kHeight >> nShift; ++y)
                    for (int x = 0; x < kWidth >> nShift; ++x) {
                        const bool bChanged = At(*pBefore, nPlane, x, y) != At(*pAfter, nPlane, x, y);
                        // The picture pixels the sample spans.
                        bool bAnyInside = false;
                        for (int py = y << nShift; py < (y + 1) << nShift; ++py)
                            for (int px = x << nShift; px < (x + 1) << nShift; ++px)
                                bAnyInside = bAnyInside || (px >= box.x && px < box.x + box.w &&
                                                            py >= box.y && py < box.y + box.h &&
                                                            (shape == RedactionShape::rectangle ||
                                                             InEllipse(box, px + 0.5, py + 0.5)));
                        const bool bInBox =
                            (x << nShift) + (1 << nShift) > box.x && (x << nShift) < box.x + box.w &&
                            (y << nShift) + (1 << nShift) > box.y && (y << nShift) < box.y + box.h;
                        if (!bInBox) {
                            nChangedOutside += bChanged;
                        }
                        if (bAnyInside) {
                            ++nInside;
                            nUnchangedInside += !bChanged;
                        }
                        if (bAnyInside && effect == RedactionEffect::solid) {
                            EXPECT_EQ(At(*pAfter, nPlane, x, y), nPlane ? 128 : 16)
                                << nPlane << " " << x << "," << y;
                        }
                    }
            }
            EXPECT_EQ(nChangedOutside, 0);
            // A mean or a blur may land on a pixel's own value now and then.
            EXPECT_LT(nUnchangedInside, nInside / 50);
            if (shape == RedactionShape::ellipse) {
                // The box's corners lie outside the ellipse.
                EXPECT_EQ(At(*pAfter, 0, box.x, box.y), At(*pBefore, 0, box.x, box.y));
                EXPECT_EQ(At(*pAfter, 0, box.x + box.w - 1, box.y + box.h - 1),
                          At(*pBefore, 0, box.x + box.w - 1, box.y + box.h - 1));
            }
        }
}

TEST(RedactionRenderer, MosaicCellsAreConstantAndLargeEnough)
{
    const struct {
        RedactionBox box;
        int nCell;
    } cases[] = {
        {{40, 40, 60, 50}, 16},   // small: the 12-pixel floor, in whole blocks of 8
        {{10, 20, 200, 170}, 24}, // an eighth of 170 is 21.25: 24
        {{-30, -30, 100, 100}, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRedactionRenderer::Cell(c.box), c.nCell);
        const AvFramePtr pFrame = DetailedPicture();
        CRedactionRenderer::Paint(*pFrame, c.box, RedactionShape::rectangle, RedactionEffect::mosaic);
        // Every cell (on the grid from the picture's corner) holds one value.
        for (int y = std::max(c.box.y, 0); y < std::min(c.box.y + c.box.h, kHeight); ++y)
            for (int x = std::max(c.box.x, 0); x < std::min(c.box.x + c.box.w, kWidth); ++x) {
                const int nCellX = x / c.nCell * c.nCell;
                const int nCellY = y / c.nCell * c.nCell;
                const int nRefX = std::max({nCellX, c.box.x, 0}), nRefY = std::max({nCellY, c.box.y, 0});
                ASSERT_EQ(At(*pFrame, 0, x, y), At(*pFrame, 0, nRefX, nRefY)) << x << "," << y;
            }
    }
}

TEST(RedactionRenderer, BlurLeavesNoDetail)
{
    const RedactionBox box{60, 60, 120, 100};
    const AvFramePtr pFrame = DetailedPicture();
    CRedactionRenderer::Paint(*pFrame, box, RedactionShape::rectangle, RedactionEffect::blur);
    // Neighbouring pixels, 37 steps apart before, are within a step or two.
    int nLargest = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x + 1 < box.x + box.w; ++x)
            nLargest = std::max(nLargest, std::abs(At(*pFrame, 0, x, y) - At(*pFrame, 0, x + 1, y)));
    EXPECT_LE(nLargest, 2);
}

TEST(RedactionRenderer, BoxFarLargerThanThePictureCoversItAtOnce)
{
    for (const RedactionEffect effect :
         {RedactionEffect::solid, RedactionEffect::mosaic, RedactionEffect::blur}) {
        const AvFramePtr pFrame = DetailedPicture();
        CRedactionRenderer::Paint(*pFrame, {-1'000'000'000, -1'000'000'000, 2'000'000'000, 2'000'000'000},
                                  RedactionShape::ellipse, effect);
        // One colour over the whole picture (black, or the mean; the blur's
        // held ends leave it within a few steps of it).
        const int nFirst = At(*pFrame, 0, 0, 0);
        const int nSlack = effect == RedactionEffect::blur ? 4 : 0;
        EXPECT_NEAR(At(*pFrame, 0, kWidth - 1, kHeight - 1), nFirst, nSlack) << EffectName(effect);
        EXPECT_NEAR(At(*pFrame, 0, kWidth / 2, kHeight / 2), nFirst, nSlack) << EffectName(effect);
    }
}

} // namespace
