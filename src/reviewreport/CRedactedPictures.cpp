/*
 * Makes the picture a redacted copy's page shows. The source frame is decoded in planar form
 * through a CPackageVideo and brought to writable 4:2:0 by Coverable. Each region's box at that
 * frame is painted by CRedactionRenderer, and the result is converted to a CFramePicture through
 * m_pScaler.
 */
#include "reviewreport/CRedactedPictures.h"

#include "frames/PictureConversion.h"
#include "redact/CRedactionRenderer.h"
#include "reviewreport/RedactedCopyPage.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// The picture in the planar 4:2:0 form the renderer covers, writable.
AvFramePtr Coverable(AvFramePtr pPicture)
{
    // A picture already in a covered form is only made writable, which copies its data when it is
    // shared, so painting alters only this picture.
    if (CRedactionRenderer::Covers(*pPicture))
        return av_frame_make_writable(pPicture.get()) < 0 ? nullptr : std::move(pPicture);
    // Any other form is converted at the same size to YUV420P; the colour range and aspect ratio
    // are carried over by hand.
    SwsContextPtr pConvert(sws_getContext(
        pPicture->width, pPicture->height, static_cast<AVPixelFormat>(pPicture->format), pPicture->width,
        pPicture->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    AvFramePtr pConverted(av_frame_alloc());
    if (!pConvert || !pConverted)
        return nullptr;
    pConverted->format = AV_PIX_FMT_YUV420P;
    pConverted->width = pPicture->width;
    pConverted->height = pPicture->height;
    if (av_frame_get_buffer(pConverted.get(), 0) < 0)
        return nullptr;
    sws_scale(pConvert.get(), pPicture->data, pPicture->linesize, 0, pPicture->height, pConverted->data,
              pConverted->linesize);
    pConverted->color_range = pPicture->color_range;
    pConverted->sample_aspect_ratio = pPicture->sample_aspect_ratio;
    return pConverted;
}

} // namespace

CRedactedPictures::CRedactedPictures(std::string strPackageDir) : m_video(std::move(strPackageDir)) {}

std::unique_ptr<CFramePicture> CRedactedPictures::Picture(const RedactedCopyPage& page, std::string& strWhy)
{
    // A page that says why it has no picture, has no frame or names no source gets that reason,
    // which may be empty.
    if (!page.strNoPicture.isEmpty() || !page.frame || page.strSource.empty()) {
        strWhy = page.strNoPicture.toStdString();
        return nullptr;
    }
    // Open's reason gets this prefix; PlanarPicture's reason below is passed on as it is.
    if (!m_video.Open(page.strSource, strWhy)) {
        strWhy = "the source cannot be read: " + strWhy;
        return nullptr;
    }
    AvFramePtr pPlanar = m_video.PlanarPicture(page.frame->nFrame, strWhy);
    if (!pPlanar)
        return nullptr;
    AvFramePtr pCovered = Coverable(std::move(pPlanar));
    if (!pCovered) {
        strWhy = "the frame cannot be converted to be drawn on";
        return nullptr;
    }
    for (const RedactedCopyPage::DrawnRegion& drawn : page.arrRegions)
        if (const std::optional<RedactionBox> box = drawn.region.BoxAt(page.frame->nFrame))
            CRedactionRenderer::Paint(*pCovered, *box, drawn.region.m_shape, drawn.region.m_effect);
    std::unique_ptr<CFramePicture> pPicture = ConvertToPicture(*pCovered, m_pScaler);
    if (!pPicture) {
        strWhy = "the frame cannot be converted";
        return nullptr;
    }
    pPicture->nFrame = page.frame->nFrame;
    return pPicture;
}
