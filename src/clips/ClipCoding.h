#pragma once

#include "frames/AvHandles.h"

#include <string>

// What the clip's encoders share: a stream's decoder, and an encoder's
// packets written into the clip.

// The decoder of a stream, opened with as many threads as it takes; null
// with the reason.
AvCodecContextPtr OpenClipDecoder(const AVStream& stream, std::string& strError);

// Sends a frame (null: the end) to an encoder and writes what comes out
// into the clip's stream nStream.
bool EncodeIntoClip(AVCodecContext& encoder, const AVFrame* pFrame, AVFormatContext& out, int nStream,
                    std::string& strError);
