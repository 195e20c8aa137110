#include "frames/CVideoPackets.h"

#include "frames/AvHandles.h"

namespace {

struct AvParserCloser {
    void operator()(AVCodecParserContext* pParser) const { av_parser_close(pParser); }
};
using AvParserPtr = std::unique_ptr<AVCodecParserContext, AvParserCloser>;

} // namespace

bool CVideoPackets::Read(const std::string& strPath, const std::atomic<bool>& stop, Stream& stream,
                         const std::function<void(const Packet&)>& visit, std::string& strError)
{
    AvInputPtr pInput = OpenAvInput(strPath, strError);
    if (!pInput)
        return false;
    const int nStream = FirstVideoStream(*pInput);
    if (nStream < 0) {
        strError = "no video stream";
        return false;
    }
    KeepOnlyStream(*pInput, nStream);
    const AVStream& video = *pInput->streams[nStream];
    stream.nTimeBaseNum = video.time_base.num;
    stream.nTimeBaseDen = video.time_base.den;
    stream.strCodec = avcodec_get_name(video.codecpar->codec_id);
    stream.strContainer = pInput->iformat->name;

    // The stream's headers (sequence parameters) are read by the codec's
    // parser from each packet's first units: the picture size and the frame
    // rate they state. A codec without a parser states none.
    AvParserPtr pParser(av_parser_init(video.codecpar->codec_id));
    AvCodecContextPtr pCodec(avcodec_alloc_context3(nullptr));
    if (pParser && pCodec && avcodec_parameters_to_context(pCodec.get(), video.codecpar) >= 0)
        pParser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    else
        pParser.reset();

    AvPacketPtr pPacket(av_packet_alloc());
    int nResult = 0;
    Packet packet;
    while (!stop && (nResult = av_read_frame(pInput.get(), pPacket.get())) >= 0) {
        if (pPacket->stream_index == nStream) {
            packet.nPts = pPacket->pts == AV_NOPTS_VALUE ? kNoTime : pPacket->pts;
            packet.nDts = pPacket->dts == AV_NOPTS_VALUE ? kNoTime : pPacket->dts;
            packet.nBytes = pPacket->size;
            packet.bKey = (pPacket->flags & AV_PKT_FLAG_KEY) != 0;
            packet.bOutsideEdit = (pPacket->flags & AV_PKT_FLAG_DISCARD) != 0;
            if (pParser) {
                std::uint8_t* pOut = nullptr;
                int nOut = 0;
                av_parser_parse2(pParser.get(), pCodec.get(), &pOut, &nOut, pPacket->data, pPacket->size,
                                 AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
                if (pParser->width > 0 && pParser->height > 0) {
                    packet.nWidth = pParser->width;
                    packet.nHeight = pParser->height;
                }
                if (pCodec->framerate.num > 0 && pCodec->framerate.den > 0) {
                    packet.nRateNum = pCodec->framerate.num;
                    packet.nRateDen = pCodec->framerate.den;
                }
            }
            visit(packet);
        }
        av_packet_unref(pPacket.get());
    }
    if (stop) {
        strError = "stopped";
        return false;
    }
    if (nResult != AVERROR_EOF) {
        strError = "the file could not be read to its end";
        return false;
    }
    return true;
}
