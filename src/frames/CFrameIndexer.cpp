#include "frames/CFrameIndexer.h"

#include "frames/AvHandles.h"
#include "frames/CDisplayOrder.h"
#include "frames/CH264AccessUnits.h"
#include "frames/CH264PictureOrder.h"
#include "frames/CMovieSampleTables.h"
#include "frames/CPacketPlace.h"

#include <limits>
#include <memory>
#include <vector>

namespace {

// How far a decoding time went back, held within 64 bits.
std::int64_t BackBy(std::int64_t nLast, std::int64_t nNow)
{
    std::int64_t nBack = 0;
    return __builtin_sub_overflow(nLast, nNow, &nBack) ? std::numeric_limits<std::int64_t>::max() : nBack;
}

std::optional<CFrameIndex> ReadPacketsOnce(const std::string& strPath, const std::atomic<bool>& stop,
                                           std::string& strError, int nMaxFrames, bool bUncut,
                                           bool& bCutInstead);

} // namespace

CFrameIndexer::CFrameIndexer(std::string strPath, std::function<void()> done)
    : m_pShared(std::make_shared<Shared>())
{
    m_pShared->strPath = std::move(strPath);
    m_pShared->done = std::move(done);
    std::thread([pShared = m_pShared] { Run(pShared); }).detach();
}

CFrameIndexer::~CFrameIndexer()
{
    // The window that asked goes on at once; a callback under way (it only
    // posts) is let finish first, and none comes after.
    m_pShared->bStop = true;
    std::lock_guard<std::mutex> guard(m_pShared->lockDone);
    m_pShared->done = nullptr;
}

std::shared_ptr<const CFrameIndex> CFrameIndexer::Index() const
{
    return GetState() == State::Ready ? m_pShared->pIndex : nullptr;
}

std::string CFrameIndexer::Error() const
{
    return GetState() == State::Failed ? m_pShared->strError : std::string();
}

bool CFrameIndexer::Refused() const
{
    return GetState() == State::Failed && m_pShared->bRefused;
}

void CFrameIndexer::Run(const std::shared_ptr<Shared>& pShared)
{
    std::string strError;
    bool bRefused = false;
    std::optional<CFrameIndex> index = Read(pShared->strPath, pShared->bStop, strError, &bRefused);
    if (pShared->bStop)
        return;
    if (index) {
        pShared->pIndex = std::make_shared<const CFrameIndex>(std::move(*index));
        pShared->state = State::Ready;
    } else {
        pShared->strError = strError;
        pShared->bRefused = bRefused;
        pShared->state = State::Failed;
    }
    std::lock_guard<std::mutex> guard(pShared->lockDone);
    if (pShared->done)
        pShared->done();
}

std::optional<CFrameIndex> CFrameIndexer::Read(const std::string& strPath, const std::atomic<bool>& stop,
                                               std::string& strError, bool* pRefused)
{
    // A movie file's header holds every frame's time: read in a few reads
    // of the file instead of all its packets. What it does not make plain
    // is read packet by packet; a header that claims more than the file
    // holds, or more frames than an index holds, is not.
    if (stop) {
        strError = "stopped";
        return std::nullopt;
    }
    std::string strWhyNot;
    CMovieSampleTables::Verdict verdict = CMovieSampleTables::Verdict::ReadPackets;
    std::optional<CFrameIndex> index = CMovieSampleTables::Read(strPath, strWhyNot, &verdict, &stop);
    if (stop) {
        strError = "stopped";
        return std::nullopt;
    }
    if (pRefused != nullptr)
        *pRefused = verdict == CMovieSampleTables::Verdict::Refused;
    if (verdict == CMovieSampleTables::Verdict::Refused || verdict == CMovieSampleTables::Verdict::TooLarge) {
        strError = strWhyNot;
        return std::nullopt;
    }
    if (!index)
        index = ReadPackets(strPath, stop, strError);
    if (!index)
        return std::nullopt;
    for (int i = 1; i < index->Count(); ++i)
        if (index->Pts(i) == index->Pts(i - 1)) {
            strError = "two video frames carry the same presentation time";
            return std::nullopt;
        }
    return index;
}

std::optional<CFrameIndex> CFrameIndexer::ReadPackets(const std::string& strPath,
                                                      const std::atomic<bool>& stop, std::string& strError,
                                                      int nMaxFrames)
{
    // H.264 in a transport stream is read in its stored packets first; when
    // they are not its pictures one by one, the parser cuts them on a second
    // read.
    bool bCut = false;
    std::optional<CFrameIndex> index = ReadPacketsOnce(strPath, stop, strError, nMaxFrames, true, bCut);
    if (bCut)
        index = ReadPacketsOnce(strPath, stop, strError, nMaxFrames, false, bCut);
    return index;
}

namespace {

std::optional<CFrameIndex> ReadPacketsOnce(const std::string& strPath, const std::atomic<bool>& stop,
                                           std::string& strError, int nMaxFrames, bool bUncut,
                                           bool& bCutInstead)
{
    bCutInstead = false;
    // The other streams' packets are skipped by the demuxer, not copied.
    int nStream = -1;
    bool bUncutNow = false;
    AvInputPtr pInput = OpenVideoInput(strPath, nStream, strError, &stop, bUncut ? &bUncutNow : nullptr);
    if (!pInput)
        return std::nullopt;
    CH264AccessUnits units;
    const AVStream& stream = *pInput->streams[nStream];
    const AVRational timeBase = stream.time_base;
    const AVCodecID codec = stream.codecpar->codec_id;
    const bool bMpegVideo = codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO;

    // MPEG-1/2 video tells its frame rate in its sequence header; the
    // container often does not.
    AVRational frameRate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    std::vector<CDisplayOrder::Packet> arrPackets;
    bool bEveryPts = true;
    bool bPtsAreDts = true;
    // MPEG-4 Part 2 VOP headers need the time increment's width its layer
    // header tells (in the extra data, or in the stream).
    int nVopTimeBits =
        codec == AV_CODEC_ID_MPEG4
            ? CDisplayOrder::VopTimeIncrementBits(stream.codecpar->extradata, stream.codecpar->extradata_size)
            : 0;
    // H.264 tells its display order in its slice headers: read while the
    // packets' own times may not give it, and only then.
    std::unique_ptr<CH264PictureOrder> pPictureOrder;
    if (codec == AV_CODEC_ID_H264)
        pPictureOrder =
            std::make_unique<CH264PictureOrder>(stream.codecpar->extradata, stream.codecpar->extradata_size);
    AvPacketPtr pPacket(av_packet_alloc());
    CPacketPlace place;
    int nResult = 0;
    while (!stop && (nResult = av_read_frame(pInput.get(), pPacket.get())) >= 0) {
        // Every packet of the video counts for its place in the file, as
        // the decoder counts them.
        const std::int64_t nPlace = pPacket->stream_index == nStream ? place.Next(pPacket->pos) : -1;
        // A packet the container marks as outside its edit is decoded
        // for the frames after it but never shown: it is no frame.
        if (pPacket->stream_index == nStream && (pPacket->flags & AV_PKT_FLAG_DISCARD) == 0) {
            CDisplayOrder::Packet packet;
            packet.nPts = pPacket->pts;
            packet.nDts = pPacket->dts;
            packet.nPosition = nPlace;
            packet.bKey = (pPacket->flags & AV_PKT_FLAG_KEY) != 0;
            CH264AccessUnits::Picture stored;
            // A picture without a time of its own is left to the parser,
            // whose reckoning of times the stored packets would not follow.
            if (bUncutNow &&
                (pPacket->pts == AV_NOPTS_VALUE || !units.Add(pPacket->data, pPacket->size, stored))) {
                bCutInstead = true;
                return std::nullopt;
            }
            if (bUncutNow)
                packet.bKey = stored.bKey;
            packet.bEmpty = pPacket->size <= 0;
            if (bMpegVideo) {
                const CDisplayOrder::MpegPicture picture =
                    CDisplayOrder::ReadMpegPicture(pPacket->data, pPacket->size);
                packet.cType = picture.cType;
                packet.nTemporalReference = static_cast<std::int16_t>(picture.nTemporalReference);
                packet.bGroupStart = picture.bGroupStart;
                if (arrPackets.empty())
                    frameRate = CDisplayOrder::SequenceFrameRate(pPacket->data, pPacket->size, frameRate);
            }
            if (codec == AV_CODEC_ID_MPEG4) {
                if (const int nBits = CDisplayOrder::VopTimeIncrementBits(pPacket->data, pPacket->size))
                    nVopTimeBits = nBits;
                packet.cType = CDisplayOrder::VopType(pPacket->data, pPacket->size, nVopTimeBits);
            }
            // Within the index's budget, whatever the file's size or its
            // packets' claims.
            if (arrPackets.size() >= static_cast<std::size_t>(nMaxFrames)) {
                strError =
                    "more than " + std::to_string(nMaxFrames) + " frames, more than a frame index holds";
                return std::nullopt;
            }
            bEveryPts = bEveryPts && packet.nPts != AV_NOPTS_VALUE;
            bPtsAreDts = bPtsAreDts && packet.nPts == packet.nDts;
            if (pPictureOrder && CDisplayOrder::PacketTimesSuffice(codec, bEveryPts, bPtsAreDts))
                pPictureOrder.reset();
            if (pPictureOrder)
                packet.nOrderKey = pPictureOrder->Add(pPacket->data, pPacket->size).value_or(-1);
            arrPackets.push_back(packet);
        }
        av_packet_unref(pPacket.get());
    }
    if (stop) {
        strError = "stopped";
        return std::nullopt;
    }
    if (nResult != AVERROR_EOF) {
        strError = "the file could not be read to its end";
        return std::nullopt;
    }
    if (arrPackets.empty()) {
        strError = "no video frames";
        return std::nullopt;
    }
    pInput.reset();
    if (!CDisplayOrder::PacketTimesSuffice(codec, bEveryPts, bPtsAreDts)) {
        // The packets' times do not give display order: the pictures do.
        return CDisplayOrder::Read(strPath, nStream, codec, arrPackets, frameRate, timeBase, stop, strError,
                                   pPictureOrder ? pPictureOrder->WhyNot() : std::string());
    }
    std::vector<std::int64_t> arrPts;
    std::vector<std::int64_t> arrKeyPts;
    std::vector<CFrameIndex::Reversal> arrReversals;
    std::int64_t nLastDts = AV_NOPTS_VALUE;
    arrPts.reserve(arrPackets.size());
    for (const CDisplayOrder::Packet& packet : arrPackets) {
        arrPts.push_back(packet.nPts);
        if (packet.bKey)
            arrKeyPts.push_back(packet.nPts);
        if (packet.nDts == AV_NOPTS_VALUE)
            continue;
        if (nLastDts != AV_NOPTS_VALUE && packet.nDts < nLastDts &&
            arrReversals.size() < CFrameIndex::kMaxReversals)
            arrReversals.push_back({packet.nPts, BackBy(nLastDts, packet.nDts)});
        nLastDts = packet.nDts;
    }
    CFrameIndex index(std::move(arrPts), arrKeyPts, timeBase.num, timeBase.den);
    index.SetReversals(std::move(arrReversals));
    return index;
}

} // namespace
