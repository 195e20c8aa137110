#include "frames/CVideoPackets.h"

#include "frames/AvHandles.h"
#include "frames/CDisplayOrder.h"
#include "frames/CH264AccessUnits.h"

#include <vector>

namespace {

// Pictures of a group held while none of them has a time yet; beyond this
// they are given as they are.
constexpr std::size_t kMostHeld = 4096;

struct AvParserCloser {
    void operator()(AVCodecParserContext* pParser) const { av_parser_close(pParser); }
};
using AvParserPtr = std::unique_ptr<AVCodecParserContext, AvParserCloser>;

} // namespace

bool CVideoPackets::Read(const std::string& strPath, const std::atomic<bool>& stop, Stream& stream,
                         const std::function<void(const Packet&)>& visit, std::string& strError,
                         const std::function<void()>& forget)
{
    bool bCut = false;
    const bool bRead = ReadOnce(strPath, stop, stream, visit, strError, static_cast<bool>(forget), bCut);
    if (!bCut)
        return bRead;
    forget();
    return ReadOnce(strPath, stop, stream, visit, strError, false, bCut);
}

bool CVideoPackets::ReadOnce(const std::string& strPath, const std::atomic<bool>& stop, Stream& stream,
                             const std::function<void(const Packet&)>& visit, std::string& strError,
                             bool bUncut, bool& bCutInstead)
{
    bCutInstead = false;
    // A container without a header (a program stream) makes its streams as
    // their first packs come: they are read to find the video.
    int nStream = -1;
    bool bUncutNow = false;
    AvInputPtr pInput = OpenVideoInput(strPath, nStream, strError, &stop, bUncut ? &bUncutNow : nullptr);
    if (!pInput)
        return false;
    CH264AccessUnits units;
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

    // An MPEG-1/2 picture without a time of its own (a program stream gives
    // one only to the first picture that starts in each of its packets)
    // takes it from its temporal reference and a picture of its group
    // that has one, at the sequence's frame rate; those before the group's
    // first such picture wait for it.
    const bool bMpegVideo = video.codecpar->codec_id == AV_CODEC_ID_MPEG1VIDEO ||
                            video.codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO;
    AVRational frameRate = video.avg_frame_rate.num > 0 ? video.avg_frame_rate : video.r_frame_rate;
    bool bRateRead = false;
    struct Held {
        Packet packet;
        int nReference;
    };
    std::vector<Held> arrHeld;
    bool bAnchor = false;
    std::int64_t nAnchorPts = 0;
    int nAnchorReference = 0;
    const auto giveHeld = [&] {
        for (Held& held : arrHeld) {
            if (bAnchor)
                held.packet.nPts = CDisplayOrder::TimeFromTemporalReference(
                    nAnchorPts, nAnchorReference, held.nReference, frameRate, video.time_base);
            visit(held.packet);
        }
        arrHeld.clear();
    };
    const auto place = [&](Packet& packet, const AVPacket& data) {
        if (!bRateRead) {
            frameRate = CDisplayOrder::SequenceFrameRate(data.data, data.size, frameRate);
            bRateRead = true;
        }
        const CDisplayOrder::MpegPicture picture = CDisplayOrder::ReadMpegPicture(data.data, data.size);
        if (picture.bGroupStart) {
            giveHeld();
            bAnchor = false;
        }
        if (picture.nTemporalReference < 0 || frameRate.num <= 0 || frameRate.den <= 0) {
            giveHeld();
            visit(packet);
            return;
        }
        if (packet.nPts != kNoTime) {
            bAnchor = true;
            nAnchorPts = packet.nPts;
            nAnchorReference = picture.nTemporalReference;
            giveHeld();
            visit(packet);
            return;
        }
        if (bAnchor) {
            packet.nPts = CDisplayOrder::TimeFromTemporalReference(
                nAnchorPts, nAnchorReference, picture.nTemporalReference, frameRate, video.time_base);
            visit(packet);
            return;
        }
        if (arrHeld.size() == kMostHeld)
            giveHeld();
        arrHeld.push_back({packet, picture.nTemporalReference});
    };

    AvPacketPtr pPacket(av_packet_alloc());
    int nResult = 0;
    Packet packet;
    while (!stop && (nResult = av_read_frame(pInput.get(), pPacket.get())) >= 0) {
        if (pPacket->stream_index == nStream) {
            packet.nPts = pPacket->pts == AV_NOPTS_VALUE ? kNoTime : pPacket->pts;
            packet.nDts = pPacket->dts == AV_NOPTS_VALUE ? kNoTime : pPacket->dts;
            packet.nBytes = pPacket->size;
            packet.bKey = (pPacket->flags & AV_PKT_FLAG_KEY) != 0;
            CH264AccessUnits::Picture picture;
            // A picture without a time of its own is left to the parser,
            // whose reckoning of times the stored packets would not follow.
            if (bUncutNow &&
                (pPacket->pts == AV_NOPTS_VALUE || !units.Add(pPacket->data, pPacket->size, picture))) {
                bCutInstead = true;
                return false;
            }
            if (bUncutNow)
                packet.bKey = picture.bKey;
            packet.bOutsideEdit = (pPacket->flags & AV_PKT_FLAG_DISCARD) != 0;
            // Uncut H.264 states its size and rate only where its headers
            // change: the parser is spared the other pictures.
            if (pParser && (!bUncutNow || picture.bNewHeaders)) {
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
            if (bMpegVideo)
                place(packet, *pPacket);
            else
                visit(packet);
        }
        av_packet_unref(pPacket.get());
    }
    // A group that gave no picture a time: its pictures as they are.
    bAnchor = false;
    giveHeld();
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
