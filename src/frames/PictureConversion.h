#pragma once

#include "frames/AvHandles.h"
#include "frames/CFramePicture.h"

#include <memory>

// A decoded picture as the 32-bit pixels the window shows, at its own size
// and with the shape of its pixels; null when it cannot be converted. The
// scaler is reused between calls of one thread. The frame number and media
// time are left to the caller.
std::unique_ptr<CFramePicture> ConvertToPicture(const AVFrame& frame, SwsContextPtr& pScaler);
