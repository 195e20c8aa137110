#include "frames/CDisplayOrder.h"

#include "frames/AvHandles.h"
#include "frames/CBitReader.h"
#include "frames/CPacketPlace.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>
#include <unordered_map>

bool CDisplayOrder::PacketTimesSuffice(AVCodecID codec, bool bEveryPts, bool bPtsAreDts)
{
    if (!bEveryPts)
        return false;
    if (!bPtsAreDts)
        return true;
    // Times equal to decoding times are display order only for a codec that
    // never reorders, or one whose containers always keep presentation
    // times apart (H.264 and HEVC need them to play at all). The older
    // codecs with B-pictures come in containers that keep none.
    switch (codec) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_MSMPEG4V3:
    case AV_CODEC_ID_VC1:
    case AV_CODEC_ID_WMV3:
        return false;
    default:
        return true;
    }
}

char CDisplayOrder::PictureType(const std::uint8_t* pData, int nSize)
{
    return ReadMpegPicture(pData, nSize).cType;
}

CDisplayOrder::MpegPicture CDisplayOrder::ReadMpegPicture(const std::uint8_t* pData, int nSize)
{
    // A group of pictures start code may come first; then the picture start
    // code, 10 bits of temporal reference and 3 of coding type.
    MpegPicture picture;
    for (int i = 0; i + 5 < nSize; ++i) {
        if (pData[i] != 0 || pData[i + 1] != 0 || pData[i + 2] != 1)
            continue;
        if (pData[i + 3] == 0xB8) {
            picture.bGroupStart = true;
            continue;
        }
        if (pData[i + 3] != 0)
            continue;
        picture.nTemporalReference = pData[i + 4] << 2 | pData[i + 5] >> 6;
        static const char arrTypes[] = {'?', 'I', 'P', 'B', '?', '?', '?', '?'};
        picture.cType = arrTypes[(pData[i + 5] >> 3) & 7];
        return picture;
    }
    return picture;
}

std::int64_t CDisplayOrder::TimeFromTemporalReference(std::int64_t nAnchorPts, int nAnchorReference,
                                                      int nReference, AVRational frameRate,
                                                      AVRational timeBase)
{
    int nFrames = (nReference - nAnchorReference) & 1023;
    if (nFrames >= 512)
        nFrames -= 1024;
    std::int64_t nPts = 0;
    if (__builtin_add_overflow(nAnchorPts, av_rescale_q(nFrames, av_inv_q(frameRate), timeBase), &nPts))
        return nFrames < 0 ? std::numeric_limits<std::int64_t>::min() + 1
                           : std::numeric_limits<std::int64_t>::max();
    return nPts;
}

std::vector<std::int64_t> CDisplayOrder::MpegTimes(const std::vector<Packet>& arrPackets,
                                                   AVRational frameRate, AVRational timeBase,
                                                   std::string& strError)
{
    std::vector<std::int64_t> arrTimes(arrPackets.size(), AV_NOPTS_VALUE);
    const std::int64_t nHalf = av_rescale_q(1, av_inv_q(frameRate), timeBase) / 2;
    const auto placed = [&](std::size_t nAnchor, std::size_t nPacket) {
        const Packet& anchor = arrPackets[nAnchor];
        return TimeFromTemporalReference(anchor.nPts, anchor.nTemporalReference,
                                         arrPackets[nPacket].nTemporalReference, frameRate, timeBase);
    };
    for (std::size_t nBegin = 0; nBegin < arrPackets.size();) {
        std::size_t nEnd = nBegin + 1;
        while (nEnd < arrPackets.size() && !arrPackets[nEnd].bGroupStart)
            ++nEnd;
        // Each picture of the group is placed from the nearest picture
        // before it that has a time of its own (those before the first such
        // from that one), and each time of its own must lie where its
        // temporal reference puts it, within half a frame.
        std::size_t nAnchor = nEnd;
        for (std::size_t k = nBegin; k < nEnd; ++k) {
            const Packet& packet = arrPackets[k];
            if (packet.nTemporalReference < 0) {
                strError = "a picture's temporal reference cannot be read";
                return {};
            }
            if (packet.nPts == AV_NOPTS_VALUE)
                continue;
            if (nAnchor == nEnd) {
                for (std::size_t j = nBegin; j < k; ++j)
                    arrTimes[j] = placed(k, j);
            } else {
                std::int64_t nOff = 0;
                if (__builtin_sub_overflow(packet.nPts, placed(nAnchor, k), &nOff) || nOff > nHalf ||
                    nOff < -nHalf) {
                    strError = "the pictures' times do not follow their temporal references";
                    return {};
                }
            }
            nAnchor = k;
            arrTimes[k] = packet.nPts;
        }
        if (nAnchor == nEnd) {
            strError = "a group of pictures carries no presentation time";
            return {};
        }
        for (std::size_t k = nBegin, nLast = nEnd; k < nEnd; ++k) {
            if (arrPackets[k].nPts != AV_NOPTS_VALUE)
                nLast = k;
            else if (nLast != nEnd)
                arrTimes[k] = placed(nLast, k);
        }
        nBegin = nEnd;
    }
    return arrTimes;
}

int CDisplayOrder::VopTimeIncrementBits(const std::uint8_t* pData, int nSize)
{
    // A video object layer start code (00 00 01 20 to 2F), then the fields
    // up to the VOP time increment's resolution.
    for (int i = 0; i + 4 < nSize; ++i) {
        if (pData[i] != 0 || pData[i + 1] != 0 || pData[i + 2] != 1)
            continue;
        // A layer's header comes before its VOPs.
        if (pData[i + 3] == 0xB6)
            return 0;
        if ((pData[i + 3] & 0xF0) != 0x20)
            continue;
        CBitReader bits(pData + i + 4, static_cast<std::size_t>(nSize - i - 4), 64);
        bits.Flag();  // random accessible
        bits.Bits(8); // object type
        std::uint32_t nVerId = 1;
        if (bits.Flag()) {
            nVerId = bits.Bits(4);
            bits.Bits(3);
        }
        if (bits.Bits(4) == 15) // extended pixel aspect ratio
            bits.Bits(16);
        if (bits.Flag()) {
            bits.Bits(3);    // chroma format, low delay
            if (bits.Flag()) // buffer parameters
                bits.Bits(79);
        }
        const std::uint32_t nShape = bits.Bits(2);
        if (nShape == 3 && nVerId != 1)
            bits.Bits(4);
        const bool bMarker = bits.Flag();
        const std::uint32_t nResolution = bits.Bits(16);
        // Only rectangular layers: the others' VOP headers hold more.
        if (bits.Overrun() || !bMarker || nShape != 0 || nResolution == 0)
            return 0;
        int nBits = 1;
        while ((1u << nBits) < nResolution)
            ++nBits;
        return nBits;
    }
    return 0;
}

char CDisplayOrder::VopType(const std::uint8_t* pData, int nSize, int nTimeIncrementBits)
{
    if (nTimeIncrementBits <= 0)
        return '?';
    char cType = '?';
    int nVops = 0;
    for (int i = 0; i + 4 < nSize; ++i) {
        // No start code begins at i, i + 1 or i + 2 where the third byte is
        // above 1: the scan of a large picture's packet skips ahead.
        if (pData[i + 2] > 1) {
            i += 2;
            continue;
        }
        if (pData[i] != 0 || pData[i + 1] != 0 || pData[i + 2] != 1 || pData[i + 3] != 0xB6)
            continue;
        if (++nVops > 1)
            return '?';
        CBitReader bits(pData + i + 4, static_cast<std::size_t>(nSize - i - 4), 64);
        static const char arrTypes[] = {'I', 'P', 'B', 'S'};
        cType = arrTypes[bits.Bits(2)];
        // The seconds passed (ones ended by a zero), a marker, the time
        // increment, a marker, then whether the VOP is coded at all.
        for (int nSeconds = 0; bits.Flag(); ++nSeconds)
            if (nSeconds > 60 || bits.Overrun())
                return '?';
        const bool bMarker = bits.Flag();
        bits.Bits(nTimeIncrementBits);
        const bool bMarker2 = bits.Flag();
        const bool bCoded = bits.Flag();
        if (bits.Overrun() || !bMarker || !bMarker2 || !bCoded)
            return '?';
        i += 3;
    }
    return cType;
}

AVRational CDisplayOrder::SequenceFrameRate(const std::uint8_t* pData, int nSize, AVRational otherwise)
{
    // The sequence header code, 12 bits of width, 12 of height, 4 of
    // aspect ratio and 4 of frame rate code.
    static const AVRational arrRates[] = {{0, 1},  {24000, 1001}, {24, 1},       {25, 1}, {30000, 1001},
                                          {30, 1}, {50, 1},       {60000, 1001}, {60, 1}};
    for (int i = 0; i + 7 < nSize; ++i)
        if (pData[i] == 0 && pData[i + 1] == 0 && pData[i + 2] == 1 && pData[i + 3] == 0xB3) {
            const int nCode = pData[i + 7] & 0x0F;
            return nCode >= 1 && nCode <= 8 ? arrRates[nCode] : otherwise;
        }
    return otherwise;
}

std::vector<int> CDisplayOrder::OrderOfPictureTypes(const std::vector<Packet>& arrPackets)
{
    std::vector<int> arrOrder;
    arrOrder.reserve(arrPackets.size());
    int nHeld = -1;
    for (int i = 0; i < static_cast<int>(arrPackets.size()); ++i) {
        const char cType = arrPackets[static_cast<std::size_t>(i)].cType;
        if (cType == '?')
            return {};
        if (cType == 'B') {
            arrOrder.push_back(i);
            continue;
        }
        if (nHeld >= 0)
            arrOrder.push_back(nHeld);
        nHeld = i;
    }
    if (nHeld >= 0)
        arrOrder.push_back(nHeld);
    return arrOrder;
}

std::vector<int> CDisplayOrder::OrderOfKeys(const std::vector<Packet>& arrPackets)
{
    std::vector<int> arrOrder(arrPackets.size());
    for (std::size_t i = 0; i < arrPackets.size(); ++i) {
        if (arrPackets[i].nOrderKey < 0)
            return {};
        arrOrder[i] = static_cast<int>(i);
    }
    const auto key = [&](int n) { return arrPackets[static_cast<std::size_t>(n)].nOrderKey; };
    std::sort(arrOrder.begin(), arrOrder.end(), [&](int a, int b) { return key(a) < key(b); });
    for (std::size_t k = 1; k < arrOrder.size(); ++k)
        if (key(arrOrder[k]) == key(arrOrder[k - 1]))
            return {};
    return arrOrder;
}

std::vector<int> CDisplayOrder::OrderOfDecoder(const std::string& strPath, int nStream,
                                               const std::vector<Packet>& arrPackets,
                                               const std::atomic<bool>& stop, std::string& strError)
{
    AvInputPtr pInput = OpenAvInput(strPath, strError);
    if (!pInput)
        return {};
    if (FindVideoStream(*pInput) != nStream) {
        strError = "the video stream is not found again";
        return {};
    }
    KeepOnlyStream(*pInput, nStream);
    const AVCodecParameters& parameters = *pInput->streams[nStream]->codecpar;
    const AVCodec* pDecoder = avcodec_find_decoder(parameters.codec_id);
    AvCodecContextPtr pCodec(pDecoder != nullptr ? avcodec_alloc_context3(pDecoder) : nullptr);
    if (!pCodec || avcodec_parameters_to_context(pCodec.get(), &parameters) < 0) {
        strError = "no decoder for the video";
        return {};
    }
    // Only the order of the pictures is wanted, not their pixels: the
    // cheapest decoding that still gives every picture out.
    pCodec->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    pCodec->skip_loop_filter = AVDISCARD_ALL;
    pCodec->skip_idct = AVDISCARD_ALL;
    pCodec->lowres = pDecoder->max_lowres;
    if (avcodec_open2(pCodec.get(), pDecoder, nullptr) < 0) {
        strError = "the decoder cannot be opened";
        return {};
    }
    std::unordered_map<std::int64_t, int> packetAt;
    packetAt.reserve(arrPackets.size());
    for (int i = 0; i < static_cast<int>(arrPackets.size()); ++i)
        packetAt.emplace(arrPackets[static_cast<std::size_t>(i)].nPosition, i);

    std::vector<int> arrOrder;
    arrOrder.reserve(arrPackets.size());
    std::vector<bool> arrGiven(arrPackets.size(), false);
    bool bOrderBroken = false;
    AvPacketPtr pPacket(av_packet_alloc());
    AvFramePtr pFrame(av_frame_alloc());
    const auto receive = [&] {
        while (avcodec_receive_frame(pCodec.get(), pFrame.get()) == 0) {
            // Each picture carries the position of the packet it came from.
            const auto it = packetAt.find(pFrame->pts);
            if (it == packetAt.end() || arrGiven[static_cast<std::size_t>(it->second)])
                bOrderBroken = true;
            else {
                arrGiven[static_cast<std::size_t>(it->second)] = true;
                arrOrder.push_back(it->second);
            }
            av_frame_unref(pFrame.get());
        }
    };
    CPacketPlace place;
    int nRead = 0;
    while (!stop && (nRead = av_read_frame(pInput.get(), pPacket.get())) >= 0) {
        // Every packet of the video counts for its place, as the index
        // counted them; an empty one is not decoded.
        const std::int64_t nPlace = pPacket->stream_index == nStream ? place.Next(pPacket->pos) : -1;
        if (pPacket->stream_index == nStream && pPacket->size > 0) {
            pPacket->pts = nPlace < 0 ? AV_NOPTS_VALUE : nPlace;
            pPacket->dts = AV_NOPTS_VALUE;
            const int nSent = avcodec_send_packet(pCodec.get(), pPacket.get());
            if (nSent < 0 && nSent != AVERROR_INVALIDDATA) {
                strError = "the decoder refused a packet";
                return {};
            }
        }
        av_packet_unref(pPacket.get());
        receive();
    }
    if (stop) {
        strError = "stopped";
        return {};
    }
    avcodec_send_packet(pCodec.get(), nullptr);
    receive();
    if (bOrderBroken || arrOrder.size() != arrPackets.size()) {
        strError = "the decoder gave " + std::to_string(arrOrder.size()) + " pictures for " +
                   std::to_string(arrPackets.size()) + " frames";
        return {};
    }
    return arrOrder;
}

std::optional<CFrameIndex> CDisplayOrder::Read(const std::string& strPath, int nStream, AVCodecID codec,
                                               const std::vector<Packet>& arrPackets, AVRational frameRate,
                                               AVRational timeBase, const std::atomic<bool>& stop,
                                               std::string& strError, const std::string& strNoKeys)
{
    if (frameRate.num <= 0 || frameRate.den <= 0 || timeBase.num <= 0 || timeBase.den <= 0) {
        strError = "the video's frames have no time of their own and it tells no frame rate";
        return std::nullopt;
    }
    // One frame's time in ticks of the time base; frames must lie apart.
    const AVRational frameTime = av_inv_q(frameRate);
    if (av_rescale_q(1, frameTime, timeBase) < 1) {
        strError = "the video's frame rate is finer than its time base";
        return std::nullopt;
    }
    bool bPtsAreDts = true;
    for (const Packet& packet : arrPackets) {
        if (packet.bEmpty) {
            // An empty packet repeats the picture before it: a frame with no
            // picture of its own.
            strError = "a video frame is left empty";
            return std::nullopt;
        }
        if (packet.nPosition < 0) {
            strError = "a video frame has no place in the file";
            return std::nullopt;
        }
        bPtsAreDts = bPtsAreDts && packet.nPts == packet.nDts;
    }
    for (std::size_t i = 1; i < arrPackets.size(); ++i)
        if (arrPackets[i].nPosition <= arrPackets[i - 1].nPosition) {
            strError = "two video frames share their place in the file";
            return std::nullopt;
        }

    std::vector<int> arrOrder;
    // MPEG-1/2 pictures without a time of their own take it from their
    // temporal reference, where the packets carry times at all.
    std::vector<std::int64_t> arrMpegTimes;
    const bool bMpegVideo = codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO;
    if (bMpegVideo && !bPtsAreDts) {
        arrMpegTimes = MpegTimes(arrPackets, frameRate, timeBase, strError);
        if (arrMpegTimes.empty())
            return std::nullopt;
    }
    if (bMpegVideo) {
        arrOrder = OrderOfPictureTypes(arrPackets);
        if (arrOrder.empty()) {
            strError = "a picture's coding type cannot be read";
            return std::nullopt;
        }
    } else {
        if (codec == AV_CODEC_ID_H264)
            arrOrder = OrderOfKeys(arrPackets);
        else if (codec == AV_CODEC_ID_MPEG4)
            arrOrder = OrderOfPictureTypes(arrPackets);
        if (arrOrder.empty())
            arrOrder = OrderOfDecoder(strPath, nStream, arrPackets, stop, strError);
        if (arrOrder.empty()) {
            if (!strNoKeys.empty())
                strError += " (the slice headers: " + strNoKeys + ")";
            return std::nullopt;
        }
    }

    // Each frame's time from the frame rate, from the first frame's own
    // presentation time where it has one; the presentation times the
    // packets do carry (unless they are only their decoding times) must
    // fall on those of the frame rate, within half a frame.
    const auto ownTime = [&](int nPacket) {
        const Packet& packet = arrPackets[static_cast<std::size_t>(nPacket)];
        return bPtsAreDts ? AV_NOPTS_VALUE : packet.nPts;
    };
    const std::int64_t nHalf = av_rescale_q(1, frameTime, timeBase) / 2;
    std::int64_t nBase = 0;
    for (std::size_t k = 0; k < arrOrder.size(); ++k)
        if (ownTime(arrOrder[k]) != AV_NOPTS_VALUE) {
            nBase = ownTime(arrOrder[k]) - av_rescale_q(static_cast<std::int64_t>(k), frameTime, timeBase);
            break;
        }
    std::vector<std::int64_t> arrPts;
    std::vector<std::int64_t> arrKeyPts;
    std::vector<std::int64_t> arrPositions;
    std::vector<std::pair<int, std::int64_t>> arrKeySeek;
    arrPts.reserve(arrOrder.size());
    arrPositions.reserve(arrOrder.size());
    for (std::size_t k = 0; k < arrOrder.size(); ++k) {
        const Packet& packet = arrPackets[static_cast<std::size_t>(arrOrder[k])];
        std::int64_t nPts = 0;
        if (!arrMpegTimes.empty()) {
            nPts = arrMpegTimes[static_cast<std::size_t>(arrOrder[k])];
        } else {
            nPts = nBase + av_rescale_q(static_cast<std::int64_t>(k), frameTime, timeBase);
            const std::int64_t nOwn = ownTime(arrOrder[k]);
            if (nOwn != AV_NOPTS_VALUE) {
                std::int64_t nOff = 0;
                if (__builtin_sub_overflow(nOwn, nPts, &nOff) || nOff > nHalf || nOff < -nHalf) {
                    strError = "the video's frame times do not follow its frame rate";
                    return std::nullopt;
                }
                nPts = nOwn;
            }
        }
        if (!arrPts.empty() && nPts <= arrPts.back()) {
            strError = arrMpegTimes.empty() ? "the video's frame times do not follow its frame rate"
                                            : "the pictures' times do not follow their temporal references";
            return std::nullopt;
        }
        arrPts.push_back(nPts);
        arrPositions.push_back(packet.nPosition);
        // A key frame is sought by its decoding time; one without is
        // reached from the key frame before it.
        const std::int64_t nSeek = packet.nDts != AV_NOPTS_VALUE ? packet.nDts : packet.nPts;
        if (packet.bKey && nSeek != AV_NOPTS_VALUE) {
            arrKeyPts.push_back(nPts);
            arrKeySeek.emplace_back(static_cast<int>(k), nSeek);
        }
    }
    if (arrKeyPts.empty() || arrKeySeek.front().first != 0) {
        // The first frame is always a way in: decoding starts there.
        arrKeyPts.insert(arrKeyPts.begin(), arrPts.front());
        arrKeySeek.insert(arrKeySeek.begin(), {0, 0});
    }
    CFrameIndex index(std::move(arrPts), arrKeyPts, timeBase.num, timeBase.den);
    index.SetDecodeOrder(std::make_shared<const CDecodeOrder>(arrPositions, std::move(arrKeySeek)));
    return index;
}
