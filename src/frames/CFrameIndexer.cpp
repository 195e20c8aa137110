#include "frames/CFrameIndexer.h"

#include "frames/AvHandles.h"
#include "frames/CDisplayOrder.h"
#include "frames/CMovieSampleTables.h"

#include <vector>

CFrameIndexer::CFrameIndexer(std::string strPath, std::function<void()> done)
    : m_strPath(std::move(strPath)), m_done(std::move(done))
{
    m_thread = std::thread([this] { Run(); });
}

CFrameIndexer::~CFrameIndexer()
{
    m_bStop = true;
    m_thread.join();
}

std::shared_ptr<const CFrameIndex> CFrameIndexer::Index() const
{
    return m_state.load() == State::Ready ? m_pIndex : nullptr;
}

std::string CFrameIndexer::Error() const
{
    return m_state.load() == State::Failed ? m_strError : std::string();
}

void CFrameIndexer::Run()
{
    std::string strError;
    std::optional<CFrameIndex> index = Read(m_strPath, m_bStop, strError);
    if (m_bStop)
        return;
    if (index) {
        m_pIndex = std::make_shared<const CFrameIndex>(std::move(*index));
        m_state = State::Ready;
    } else {
        m_strError = strError;
        m_state = State::Failed;
    }
    if (m_done)
        m_done();
}

std::optional<CFrameIndex> CFrameIndexer::Read(const std::string& strPath, const std::atomic<bool>& stop,
                                               std::string& strError)
{
    // A movie file's header holds every frame's time: read in a few reads
    // of the file instead of all its packets. What it does not make plain
    // is read packet by packet.
    if (stop) {
        strError = "stopped";
        return std::nullopt;
    }
    std::string strWhyNot;
    std::optional<CFrameIndex> index = CMovieSampleTables::Read(strPath, strWhyNot);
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
                                                      const std::atomic<bool>& stop, std::string& strError)
{
    AvInputPtr pInput = OpenAvInput(strPath, strError);
    if (!pInput)
        return std::nullopt;
    const int nStream = FindVideoStream(*pInput);
    if (nStream < 0) {
        strError = "no video stream";
        return std::nullopt;
    }
    // The other streams' packets are skipped by the demuxer, not copied.
    for (unsigned i = 0; i < pInput->nb_streams; ++i)
        if (static_cast<int>(i) != nStream)
            pInput->streams[i]->discard = AVDISCARD_ALL;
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
    AvPacketPtr pPacket(av_packet_alloc());
    int nResult = 0;
    while (!stop && (nResult = av_read_frame(pInput.get(), pPacket.get())) >= 0) {
        // A packet the container marks as outside its edit is decoded
        // for the frames after it but never shown: it is no frame.
        if (pPacket->stream_index == nStream && (pPacket->flags & AV_PKT_FLAG_DISCARD) == 0) {
            CDisplayOrder::Packet packet;
            packet.nPts = pPacket->pts;
            packet.nDts = pPacket->dts;
            packet.nPosition = pPacket->pos;
            packet.bKey = (pPacket->flags & AV_PKT_FLAG_KEY) != 0;
            packet.bEmpty = pPacket->size <= 0;
            if (bMpegVideo) {
                packet.cType = CDisplayOrder::PictureType(pPacket->data, pPacket->size);
                if (arrPackets.empty())
                    frameRate = CDisplayOrder::SequenceFrameRate(pPacket->data, pPacket->size, frameRate);
            }
            bEveryPts = bEveryPts && packet.nPts != AV_NOPTS_VALUE;
            bPtsAreDts = bPtsAreDts && packet.nPts == packet.nDts;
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
        return CDisplayOrder::Read(strPath, nStream, codec, arrPackets, frameRate, timeBase, stop, strError);
    }
    std::vector<std::int64_t> arrPts;
    std::vector<std::int64_t> arrKeyPts;
    arrPts.reserve(arrPackets.size());
    for (const CDisplayOrder::Packet& packet : arrPackets) {
        arrPts.push_back(packet.nPts);
        if (packet.bKey)
            arrKeyPts.push_back(packet.nPts);
    }
    return CFrameIndex(std::move(arrPts), arrKeyPts, timeBase.num, timeBase.den);
}
