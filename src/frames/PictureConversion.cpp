#include "frames/PictureConversion.h"

std::unique_ptr<CFramePicture> ConvertToPicture(const AVFrame& frame, SwsContextPtr& pScaler)
{
    pScaler.reset(sws_getCachedContext(pScaler.release(), frame.width, frame.height,
                                       static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!pScaler)
        return nullptr;
    auto pPicture = std::make_unique<CFramePicture>();
    pPicture->nWidth = frame.width;
    pPicture->nHeight = frame.height;
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0) {
        pPicture->nSarNum = frame.sample_aspect_ratio.num;
        pPicture->nSarDen = frame.sample_aspect_ratio.den;
    }
    pPicture->arrPixels.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    std::uint8_t* arrOut[1] = {pPicture->arrPixels.data()};
    const int arrOutStride[1] = {frame.width * 4};
    sws_scale(pScaler.get(), frame.data, frame.linesize, 0, frame.height, arrOut, arrOutStride);
    return pPicture;
}
