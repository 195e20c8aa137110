#pragma once

#include "frames/AvHandles.h"

#include <cstdint>
#include <functional>
#include <string>

// What the clip's encoders share: a stream's decoder, and an encoder's
// packets written into the clip.

// The decoder of a stream, opened with as many threads as it takes; null
// with the reason.
AvCodecContextPtr OpenClipDecoder(const AVStream& stream, std::string& strError);

// Sends a frame (null: the end) to an encoder and writes what comes out
// into the clip's stream nStream. durationOf (optional) gives a packet's
// duration by its presentation time where the encoder leaves it out, so the
// clip's last frame lasts as long as the source's.
bool EncodeIntoClip(AVCodecContext& encoder, const AVFrame* pFrame, AVFormatContext& out, int nStream,
                    std::string& strError, const std::function<std::int64_t(std::int64_t)>& durationOf = {});
