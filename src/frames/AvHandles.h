#pragma once

// Owners of the demuxing and decoding library's objects.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <memory>
#include <string>

struct AvInputCloser {
    void operator()(AVFormatContext* pContext) const { avformat_close_input(&pContext); }
};
struct AvCodecContextFreer {
    void operator()(AVCodecContext* pContext) const { avcodec_free_context(&pContext); }
};
struct AvPacketFreer {
    void operator()(AVPacket* pPacket) const { av_packet_free(&pPacket); }
};
struct AvFrameFreer {
    void operator()(AVFrame* pFrame) const { av_frame_free(&pFrame); }
};
struct SwsContextFreer {
    void operator()(SwsContext* pContext) const { sws_freeContext(pContext); }
};

using AvInputPtr = std::unique_ptr<AVFormatContext, AvInputCloser>;
using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFreer>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFreer>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFreer>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFreer>;

// Opens a file for demuxing; null when it cannot be read as a container.
// Only regular files are opened: a FIFO or device named like a video would
// block or never end. pStop (optional), once set, breaks off the opening
// and every later read of the input; it must outlive the input.
AvInputPtr OpenAvInput(const std::string& strPath, std::string& strError,
                       const std::atomic<bool>* pStop = nullptr);
// The first video stream of an opened file, or -1.
int FirstVideoStream(const AVFormatContext& context);
// The same, reading the first packets where the container makes its streams
// as they come.
int FindVideoStream(AVFormatContext& context);
// Opens a file for its first video stream alone (see FindVideoStream and
// KeepOnlyStream): null, with the reason, when it has none. With pUncut,
// H.264 in a transport stream whose tables name it comes in the packets the
// file stores it in, not cut into pictures by the demuxer's parser
// (*pUncut says so; see CH264AccessUnits for when they are the same).
AvInputPtr OpenVideoInput(const std::string& strPath, int& nStream, std::string& strError,
                          const std::atomic<bool>* pStop = nullptr, bool* pUncut = nullptr);
// Makes the demuxer skip every stream but one: their packets are not read
// out.
void KeepOnlyStream(AVFormatContext& context, int nStream);
// A decoder of the stream's pictures, whole frames on the machine's cores,
// each picture with its own presentation time; null, with the reason, when
// there is none or it cannot be opened.
AvCodecContextPtr OpenPictureDecoder(const AVStream& stream, std::string& strError);
