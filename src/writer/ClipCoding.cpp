/*
 * Shared coding steps for the clips: opening a stream's decoder, opening the H.264 encoder
 * together with its output stream, and moving an encoder's packets into the muxer. EncodeIntoClip
 * is called once per frame and once with null to drain the encoder.
 */
#include "writer/ClipCoding.h"

#include "writer/CAvFileOutput.h"

extern "C" {
#include <libavutil/opt.h>
}

AvCodecContextPtr OpenClipDecoder(const AVStream& stream, std::string& strError)
{
    const AVCodec* pCodec = avcodec_find_decoder(stream.codecpar->codec_id);
    AvCodecContextPtr pDecoder(pCodec == nullptr ? nullptr : avcodec_alloc_context3(pCodec));
    if (!pDecoder || avcodec_parameters_to_context(pDecoder.get(), stream.codecpar) < 0) {
        strError =
            "no decoder for the recording's " + std::string(avcodec_get_name(stream.codecpar->codec_id));
        return nullptr;
    }
    // Tells the decoder what time base its packets use; a thread count of 0 lets the library pick
    // the number of threads.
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
    // A null frame starts draining; the loop then collects packets until AVERROR_EOF.
    int nResult = avcodec_send_frame(&encoder, pFrame);
    if (nResult < 0) {
        strError = "the encoder refused a frame: " + AvErrorText(nResult);
        return false;
    }
    AvPacketPtr pPacket(av_packet_alloc());
    for (;;) {
        nResult = avcodec_receive_packet(&encoder, pPacket.get());
        // EAGAIN means the encoder wants more input; EOF comes after a drain. Neither is an error.
        if (nResult == AVERROR(EAGAIN) || nResult == AVERROR_EOF)
            return true;
        if (nResult < 0) {
            strError = "the encoder failed: " + AvErrorText(nResult);
            return false;
        }
        // Filled only where the encoder left the duration out, and before rescaling, because
        // durationOf works in the encoder's time base, which is the source's.
        if (pPacket->duration <= 0 && durationOf && pPacket->pts != AV_NOPTS_VALUE)
            pPacket->duration = durationOf(pPacket->pts);
        // Needed because the muxer may change the stream's time base when it writes the header.
        av_packet_rescale_ts(pPacket.get(), encoder.time_base, out.streams[nStream]->time_base);
        pPacket->stream_index = nStream;
        nResult = av_interleaved_write_frame(&out, pPacket.get());
        if (nResult < 0) {
            strError = "the clip could not be written: " + AvErrorText(nResult);
            return false;
        }
    }
}

AvCodecContextPtr OpenCopyVideoEncoder(const AVCodecContext& decoder, const AVStream& source, int nWidth,
                                       int nHeight, AVColorRange range, AVFormatContext& out,
                                       AVStream*& pVideoOut, std::string& strError)
{
    const AVCodec* pCodec = avcodec_find_encoder_by_name(kCopyVideoEncoder);
    AvCodecContextPtr pEncoder(pCodec == nullptr ? nullptr : avcodec_alloc_context3(pCodec));
    if (!pEncoder) {
        strError = "no H.264 encoder (libx264)";
        return nullptr;
    }
    pEncoder->width = nWidth;
    pEncoder->height = nHeight;
    pEncoder->pix_fmt = AV_PIX_FMT_YUV420P;
    pEncoder->sample_aspect_ratio = decoder.sample_aspect_ratio;
    // Same time base as the source, so index pts values go to the encoder unchanged.
    pEncoder->time_base = source.time_base;
    pEncoder->framerate = source.avg_frame_rate;
    pEncoder->color_range = range;
    pEncoder->colorspace = decoder.colorspace;
    pEncoder->color_primaries = decoder.color_primaries;
    pEncoder->color_trc = decoder.color_trc;
    // MP4 keeps the codec headers in the container, so the encoder has to put them in extradata.
    if (out.oformat->flags & AVFMT_GLOBALHEADER)
        pEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // As many encoding threads as the encoder finds cores for, as the
    // command-line encoders do (the library's default is one).
    pEncoder->thread_count = 0;
    av_opt_set(pEncoder->priv_data, "preset", kCopyVideoPreset, 0);
    av_opt_set_int(pEncoder->priv_data, "crf", kCopyVideoQuality, 0);
    // A size of zero or less is refused here rather than passed to avcodec_open2.
    if (pEncoder->width <= 0 || pEncoder->height <= 0 || avcodec_open2(pEncoder.get(), pCodec, nullptr) < 0) {
        strError = "the H.264 encoder could not be opened";
        return nullptr;
    }
    pVideoOut = avformat_new_stream(&out, nullptr);
    if (pVideoOut == nullptr || avcodec_parameters_from_context(pVideoOut->codecpar, pEncoder.get()) < 0) {
        strError = "out of memory";
        return nullptr;
    }
    // Only a request: the muxer may pick another time base at the header, which is why packets are
    // rescaled on write.
    pVideoOut->time_base = pEncoder->time_base;
    pVideoOut->avg_frame_rate = source.avg_frame_rate;
    return pEncoder;
}
