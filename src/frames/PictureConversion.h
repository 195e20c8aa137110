#pragma once

#include "frames/AvHandles.h"
#include "frames/CFramePicture.h"
#include "frames/CPlanarLevels.h"
#include "frames/CPlanarPicture.h"

#include <memory>

// A decoded picture as the 32-bit pixels the window shows, at its own size
// and with the shape of its pixels; null when it cannot be converted. The
// scaler is reused between calls of one thread. The frame number and media
// time are left to the caller.
std::unique_ptr<CFramePicture> ConvertToPicture(const AVFrame& frame, SwsContextPtr& pScaler);

// A part of a picture, in the picture's pixels.
struct PicturePart {
    int nX = 0;
    int nY = 0;
    int nWidth = 0;
    int nHeight = 0;
};

// The part of a planar picture as the 32-bit pixels the window shows, at the
// picture's own resolution, converted as ConvertToPicture converts a whole
// decoded picture: within the part asked for, the pixels are the whole
// picture's. The part is clipped to the picture and widened by a few pixels
// and to begin on a colour sample and a whole block of memory; part is set
// to the part converted. Null when nothing of it lies in the picture.
// With pLevels, the part's samples are levelled on the way, in one pass
// before the conversion.
std::unique_ptr<CFramePicture> ConvertPartToPicture(const CPlanarPicture& picture, PicturePart& part,
                                                    SwsContextPtr& pScaler, CPlanarLevels* pLevels = nullptr);

// The part ConvertPartToPicture converts for part asked for: clipped,
// widened and aligned; false when nothing of it lies in the picture.
bool AlignPart(const CPlanarPicture& picture, PicturePart& part);
// The rows a converter may write for a part nWidth pixels wide: whole
// blocks of 16 pixels.
int ConvertedRowBytes(int nWidth);
// Converts an aligned part (AlignPart) into nHeight rows at pOut, nOutStride
// bytes apart, nOutStride at least ConvertedRowBytes(part.nWidth); false
// when the converter cannot be had.
bool ConvertAlignedPartInto(const CPlanarPicture& picture, const PicturePart& part, SwsContextPtr& pScaler,
                            CPlanarLevels* pLevels, std::uint8_t* pOut, int nOutStride);
