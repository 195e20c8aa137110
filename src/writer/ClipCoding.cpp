#include "writer/ClipCoding.h"

#include "writer/CAvFileOutput.h"

AvCodecContextPtr OpenClipDecoder(const AVStream& stream, std::string& strError)
{
    const AVCodec* pCodec = avcodec_find_decoder(stream.codecpar->codec_id);
    AvCodecContextPtr pDecoder(pCodec == nullptr ? nullptr : avcodec_alloc_context3(pCodec));
    if (!pDecoder || avcodec_parameters_to_context(pDecoder.get(), stream.codecpar) < 0) {
        strError =
            "no decoder for the recording's " + std::string(avcodec_get_name(stream.codecpar->codec_id));
        return nullptr;
    }
    pDecoder->pkt_timebase = stream.time_base;
    pDecoder->thread_count = 0;
    if (avcodec_open2(pDecoder.get(), pCodec, nullptr) < 0) {
        strError = "the decoder could not be opened";
        return nullptr;
    }
    return pDecoder;
}

bool EncodeIntoClip(AVCodecContext& encoder, const AVFrame* pFrame, AVFormatContext& out, int nStream,
                    std::string& strError, const std::function<std::int64_t(std::int64_t)>& durationOf)
{
    int nResult = avcodec_send_frame(&encoder, pFrame);
    if (nResult < 0) {
        strError = "the encoder refused a frame: " + AvErrorText(nResult);
        return false;
    }
    AvPacketPtr pPacket(av_packet_alloc());
    for (;;) {
        nResult = avcodec_receive_packet(&encoder, pPacket.get());
        if (nResult == AVERROR(EAGAIN) || nResult == AVERROR_EOF)
            return true;
        if (nResult < 0) {
            strError = "the encoder failed: " + AvErrorText(nResult);
            return false;
        }
        if (pPacket->duration <= 0 && durationOf && pPacket->pts != AV_NOPTS_VALUE)
            pPacket->duration = durationOf(pPacket->pts);
        av_packet_rescale_ts(pPacket.get(), encoder.time_base, out.streams[nStream]->time_base);
        pPacket->stream_index = nStream;
        nResult = av_interleaved_write_frame(&out, pPacket.get());
        if (nResult < 0) {
            strError = "the clip could not be written: " + AvErrorText(nResult);
            return false;
        }
    }
}
