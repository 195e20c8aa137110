#pragma once

#include "frames/AvHandles.h"
#include "writer/CopyVideoSettings.h"

#include <cstdint>
#include <functional>
#include <string>

// What the frame-exact copies' encoders share: a stream's decoder, the
// picture encoder, and an encoder's packets written into the copy.

// The decoder of a stream, opened with as many threads as it takes; null
// with the reason.
AvCodecContextPtr OpenClipDecoder(const AVStream& stream, std::string& strError);

// Sends a frame (null: the end) to an encoder and writes what comes out
// into the clip's stream nStream. durationOf (optional) gives a packet's
// duration by its presentation time where the encoder leaves it out, so the
// clip's last frame lasts as long as the source's.
bool EncodeIntoClip(AVCodecContext& encoder, const AVFrame* pFrame, AVFormatContext& out, int nStream,
                    std::string& strError, const std::function<std::int64_t(std::int64_t)>& durationOf = {});

// The H.264 encoder of a frame-exact copy at nWidth x nHeight, with the
// source stream's times and frame rate and the decoder's colours (in the
// colour range given), and the copy's picture stream made from it in out
// (pVideoOut); null with the reason.
AvCodecContextPtr OpenCopyVideoEncoder(const AVCodecContext& decoder, const AVStream& source, int nWidth,
                                       int nHeight, AVColorRange range, AVFormatContext& out,
                                       AVStream*& pVideoOut, std::string& strError);
