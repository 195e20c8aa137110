#include "frames/PictureConversion.h"

#include <algorithm>
#include <cstring>

namespace {

// One way of converting for every picture, whole or part, so that a part
// shows the whole picture's pixels.
constexpr int kConversionFlags = SWS_BILINEAR;

// Converts nHeight rows into out as rows of nWidth 32-bit pixels without
// padding. The converter's fast paths write whole blocks of 16 pixels, past
// the end of a row whose width is not a multiple of 16 (an 854-wide picture
// would spill 10 pixels beyond the last row): it writes into rows padded to
// 16 pixels, closed up afterwards.
void ConvertRows(SwsContext* pScaler, const std::uint8_t* const arrIn[], const int arrInStride[], int nWidth,
                 int nHeight, std::vector<std::uint8_t>& out)
{
    const std::size_t nRow = std::size_t(nWidth) * 4;
    const std::size_t nPaddedRow = (std::size_t(nWidth) + 15) / 16 * 16 * 4;
    out.resize(nPaddedRow * std::size_t(nHeight));
    std::uint8_t* arrOut[1] = {out.data()};
    const int arrOutStride[1] = {static_cast<int>(nPaddedRow)};
    sws_scale(pScaler, arrIn, arrInStride, 0, nHeight, arrOut, arrOutStride);
    if (nPaddedRow == nRow)
        return;
    for (std::size_t y = 1; y < std::size_t(nHeight); ++y)
        std::memmove(out.data() + y * nRow, out.data() + y * nPaddedRow, nRow);
    out.resize(nRow * std::size_t(nHeight));
}

} // namespace

std::unique_ptr<CFramePicture> ConvertToPicture(const AVFrame& frame, SwsContextPtr& pScaler)
{
    pScaler.reset(sws_getCachedContext(pScaler.release(), frame.width, frame.height,
                                       static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                       AV_PIX_FMT_BGRA, kConversionFlags, nullptr, nullptr, nullptr));
    if (!pScaler)
        return nullptr;
    auto pPicture = std::make_unique<CFramePicture>();
    pPicture->nWidth = frame.width;
    pPicture->nHeight = frame.height;
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0) {
        pPicture->nSarNum = frame.sample_aspect_ratio.num;
        pPicture->nSarDen = frame.sample_aspect_ratio.den;
    }
    ConvertRows(pScaler.get(), frame.data, frame.linesize, frame.width, frame.height, pPicture->arrPixels);
    return pPicture;
}

bool AlignPart(const CPlanarPicture& picture, PicturePart& part)
{
    const int nLeft = std::clamp(part.nX, 0, picture.nWidth);
    const int nTop = std::clamp(part.nY, 0, picture.nHeight);
    const int nRight = std::clamp(part.nX + std::max(part.nWidth, 0), nLeft, picture.nWidth);
    const int nBottom = std::clamp(part.nY + std::max(part.nHeight, 0), nTop, picture.nHeight);
    if (nRight <= nLeft || nBottom <= nTop)
        return false;
    // The converter blends each pixel's colour from the colour samples
    // around it: a margin of samples on each side gives the part's pixels
    // the colours the whole picture has there. The part then begins on a
    // column of 32 and an even line: on a colour sample and on aligned
    // memory, which the converter's fast paths need.
    constexpr int kMargin = 4;
    part.nX = std::max(nLeft - kMargin, 0) & ~31;
    part.nY = std::max(nTop - kMargin, 0) & ~1;
    // Even sizes too: the colour samples then lie two to a pixel both
    // ways, as in the whole picture, not spread over an odd count.
    part.nWidth = std::min((nRight + kMargin + 1) & ~1, picture.nWidth) - part.nX;
    part.nHeight = std::min((nBottom + kMargin + 1) & ~1, picture.nHeight) - part.nY;
    return true;
}

int ConvertedRowBytes(int nWidth)
{
    return (nWidth + 15) / 16 * 16 * 4;
}

bool ConvertAlignedPartInto(const CPlanarPicture& picture, const PicturePart& part, SwsContextPtr& pScaler,
                            CPlanarLevels* pLevels, std::uint8_t* pOut, int nOutStride)
{
    pScaler.reset(sws_getCachedContext(pScaler.release(), part.nWidth, part.nHeight, AV_PIX_FMT_YUV420P,
                                       part.nWidth, part.nHeight, AV_PIX_FMT_BGRA, kConversionFlags, nullptr,
                                       nullptr, nullptr));
    if (!pScaler)
        return false;
    const std::uint8_t* arrIn[3];
    int arrInStride[3];
    for (int i = 0; i < CPlanarPicture::kPlanes; ++i) {
        const int nShift = i == 0 ? 0 : 1;
        arrIn[i] = picture.Plane(i) +
                   std::size_t(part.nY >> nShift) * std::size_t(picture.arrPitch[std::size_t(i)]) +
                   std::size_t(part.nX >> nShift);
        arrInStride[i] = picture.arrPitch[std::size_t(i)];
    }
    const std::uint8_t* arrLevelled[3];
    int arrLevelledStride[3];
    if (pLevels != nullptr) {
        pLevels->Level(arrIn, arrInStride, part.nWidth, part.nHeight, arrLevelled, arrLevelledStride);
        std::copy(arrLevelled, arrLevelled + 3, arrIn);
        std::copy(arrLevelledStride, arrLevelledStride + 3, arrInStride);
    }
    std::uint8_t* arrOut[1] = {pOut};
    const int arrOutStride[1] = {nOutStride};
    sws_scale(pScaler.get(), arrIn, arrInStride, 0, part.nHeight, arrOut, arrOutStride);
    return true;
}

std::unique_ptr<CFramePicture> ConvertPartToPicture(const CPlanarPicture& picture, PicturePart& part,
                                                    SwsContextPtr& pScaler, CPlanarLevels* pLevels)
{
    if (!AlignPart(picture, part))
        return nullptr;
    auto pPicture = std::make_unique<CFramePicture>();
    pPicture->nWidth = part.nWidth;
    pPicture->nHeight = part.nHeight;
    // Converted into rows padded to whole blocks, closed up afterwards.
    const std::size_t nRow = std::size_t(part.nWidth) * 4;
    const std::size_t nPaddedRow = std::size_t(ConvertedRowBytes(part.nWidth));
    std::vector<std::uint8_t>& out = pPicture->arrPixels;
    out.resize(nPaddedRow * std::size_t(part.nHeight));
    if (!ConvertAlignedPartInto(picture, part, pScaler, pLevels, out.data(), static_cast<int>(nPaddedRow)))
        return nullptr;
    if (nPaddedRow != nRow) {
        for (std::size_t y = 1; y < std::size_t(part.nHeight); ++y)
            std::memmove(out.data() + y * nRow, out.data() + y * nPaddedRow, nRow);
        out.resize(nRow * std::size_t(part.nHeight));
    }
    return pPicture;
}
