/*
 * Covers a frame the way the redacted copy will. Cover takes a 32-bit BGR0 picture to YUV 4:2:0
 * with swscale, has CRedactionRenderer paint each region's box, converts back, and copies only the
 * areas around the boxes into a copy of the original. CoverPlaying paints straight into a copy of
 * a picture that is already planar. Both return null whenever nothing was covered. The two swscale
 * contexts are kept between calls and reused as long as the picture size stays the same.
 */
#include "redactwin/CRedactionPreview.h"

#include "frames/PictureConversion.h"
#include "redact/CRedactionRenderer.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

std::shared_ptr<const CFramePicture>
CRedactionPreview::Cover(const CFramePicture& picture, int nFrame,
                         const std::vector<const CRedactionRegion*>& arrRegions)
{
    // Boxes are gathered first, so frames where no region has a box skip the costly conversion.
    std::vector<std::pair<RedactionBox, const CRedactionRegion*>> arrBoxes;
    for (const CRedactionRegion* pRegion : arrRegions)
        if (const std::optional<RedactionBox> box = pRegion->BoxAt(nFrame))
            arrBoxes.emplace_back(*box, pRegion);
    // Counted in size_t to avoid int overflow at 4 bytes a pixel; 1920 by 1080 needs 8,294,400
    // bytes.
    const std::size_t nBytes = std::size_t(picture.nWidth) * std::size_t(picture.nHeight) * 4u;
    if (arrBoxes.empty() || picture.nWidth <= 0 || picture.nHeight <= 0 || picture.arrPixels.size() < nBytes)
        return nullptr;

    AvFramePtr pPlanar(av_frame_alloc());
    if (!pPlanar)
        return nullptr;
    pPlanar->format = AV_PIX_FMT_YUV420P;
    pPlanar->width = picture.nWidth;
    pPlanar->height = picture.nHeight;
    // Alignment 0 lets libav choose it, so the plane linesizes may be larger than the width.
    if (av_frame_get_buffer(pPlanar.get(), 0) < 0)
        return nullptr;
    // The old context is released into sws_getCachedContext, which reuses it while the sizes match
    // or replaces it; the result is owned by m_pToPlanar again.
    m_pToPlanar.reset(sws_getCachedContext(m_pToPlanar.release(), picture.nWidth, picture.nHeight,
                                           AV_PIX_FMT_BGR0, picture.nWidth, picture.nHeight,
                                           AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_pToPlanar)
        return nullptr;
    const std::uint8_t* const arrSource[1] = {picture.arrPixels.data()};
    // Rows are read as tightly packed, 4 bytes a pixel, which the size check above allows.
    const int arrSourcePitch[1] = {picture.nWidth * 4};
    sws_scale(m_pToPlanar.get(), arrSource, arrSourcePitch, 0, picture.nHeight, pPlanar->data,
              pPlanar->linesize);
    // When the renderer says it cannot cover this planar frame, null leaves the picture as
    // decoded.
    if (!CRedactionRenderer::Covers(*pPlanar))
        return nullptr;
    for (const auto& [box, pRegion] : arrBoxes)
        CRedactionRenderer::Paint(*pPlanar, box, pRegion->m_shape, pRegion->m_effect);
    // Back to 32-bit RGB through the second cached context; the size check keeps the copy below
    // within the buffer.
    const std::unique_ptr<CFramePicture> pConverted = ConvertToPicture(*pPlanar, m_pToPicture);
    if (!pConverted || pConverted->arrPixels.size() < nBytes)
        return nullptr;
    // Only the boxes (and the colour sample around them) come from the
    // round trip: the rest of the picture stays as it was decoded.
    auto pCovered = std::make_shared<CFramePicture>(picture);
    const int nPitch = picture.nWidth * 4;
    for (const auto& entry : arrBoxes) {
        const RedactionBox& box = entry.first;
        // Each box grows by 2 pixels on every side and is clamped to the picture. A box at x 5,
        // width 10 copies columns 3 to 16. Because right and bottom are clamped to at least left
        // and top, a box off the picture copies nothing.
        const int nLeft = std::clamp(box.x - 2, 0, picture.nWidth);
        const int nRight = std::clamp(box.x + box.w + 2, nLeft, picture.nWidth);
        const int nTop = std::clamp(box.y - 2, 0, picture.nHeight);
        const int nBottom = std::clamp(box.y + box.h + 2, nTop, picture.nHeight);
        for (int y = nTop; y < nBottom; ++y) {
            // Both buffers share the same tightly packed layout, so one offset fits both.
            const std::size_t nAt = std::size_t(y) * std::size_t(nPitch) + std::size_t(nLeft) * 4u;
            std::copy_n(pConverted->arrPixels.data() + nAt, std::size_t(nRight - nLeft) * 4u,
                        pCovered->arrPixels.data() + nAt);
        }
    }
    return pCovered;
}

std::shared_ptr<const CPlanarPicture>
CRedactionPreview::CoverPlaying(const CPlanarPicture& picture, int nFrame,
                                const std::vector<const CRedactionRegion*>& arrRegions)
{
    // Empty or sizeless pictures are never copied.
    if (picture.nWidth <= 0 || picture.nHeight <= 0 || picture.arrBytes.empty())
        return nullptr;
    // The copy and its frame are made only at the first region with a box, so a frame without
    // boxes returns null and costs no copy.
    std::shared_ptr<CPlanarPicture> pCovered;
    AvFramePtr pFrame;
    for (const CRedactionRegion* pRegion : arrRegions) {
        const std::optional<RedactionBox> box = pRegion->BoxAt(nFrame);
        if (!box)
            continue;
        if (!pCovered) {
            pCovered = std::make_shared<CPlanarPicture>(picture);
            // The copy's planes seen as a decoded picture; the frame owns no
            // buffer of them.
            pFrame.reset(av_frame_alloc());
            if (!pFrame)
                return nullptr;
            pFrame->format = AV_PIX_FMT_YUV420P;
            pFrame->width = picture.nWidth;
            pFrame->height = picture.nHeight;
            for (int i = 0; i < CPlanarPicture::kPlanes; ++i) {
                // The frame's data pointers are the copy's own planes, so Paint writes straight
                // into the picture returned.
                pFrame->data[i] = pCovered->Plane(i);
                pFrame->linesize[i] = pCovered->arrPitch[std::size_t(i)];
            }
        }
        CRedactionRenderer::Paint(*pFrame, *box, pRegion->m_shape, pRegion->m_effect);
    }
    // Null when no region had a box at nFrame.
    return pCovered;
}
