#include "clips/CClipEndPictures.h"

#include "frames/PictureConversion.h"

bool CClipEndPictures::Open(const AVStream& stream, std::string& strError)
{
    const AVCodec* pDecoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (pDecoder == nullptr) {
        strError = "no decoder for the clip's video";
        return false;
    }
    m_pCodec.reset(avcodec_alloc_context3(pDecoder));
    if (!m_pCodec || avcodec_parameters_to_context(m_pCodec.get(), stream.codecpar) < 0) {
        strError = "the decoder cannot be set up";
        return false;
    }
    m_pCodec->pkt_timebase = stream.time_base;
    // One thread: the pictures are wanted in turn while the packets are
    // read, and the recording's own frames are decoded beside it.
    m_pCodec->thread_count = 1;
    if (avcodec_open2(m_pCodec.get(), pDecoder, nullptr) < 0) {
        strError = "the decoder cannot be opened";
        return false;
    }
    m_pPicture.reset(av_frame_alloc());
    return m_pPicture != nullptr;
}

void CClipEndPictures::Decode(const AVPacket* pPacket)
{
    if (avcodec_send_packet(m_pCodec.get(), pPacket) < 0 && pPacket == nullptr)
        return;
    while (avcodec_receive_frame(m_pCodec.get(), m_pPicture.get()) == 0) {
        if (!m_pFirst) {
            m_pFirst.reset(av_frame_alloc());
            if (m_pFirst)
                av_frame_ref(m_pFirst.get(), m_pPicture.get());
        }
        if (!m_pLast)
            m_pLast.reset(av_frame_alloc());
        if (m_pLast) {
            av_frame_unref(m_pLast.get());
            av_frame_move_ref(m_pLast.get(), m_pPicture.get());
        }
        av_frame_unref(m_pPicture.get());
    }
}

void CClipEndPictures::Add(const AVPacket& packet)
{
    if (!m_pCodec)
        return;
    // Until the first picture has come, every packet goes to the decoder.
    if (!m_pFirst)
        Decode(&packet);
    if ((packet.flags & AV_PKT_FLAG_KEY) != 0)
        m_arrGroup.clear();
    AvPacketPtr pKept(av_packet_clone(&packet));
    if (pKept)
        m_arrGroup.push_back(std::move(pKept));
}

bool CClipEndPictures::Finish(std::string& strError)
{
    if (!m_pCodec) {
        strError = "the clip's video cannot be decoded";
        return false;
    }
    // A clip shorter than the decoder's delay gives its first picture only
    // at its end.
    if (!m_pFirst)
        Decode(nullptr);
    if (!m_pFirst) {
        strError = "the clip's first picture cannot be decoded";
        return false;
    }
    avcodec_flush_buffers(m_pCodec.get());
    m_pLast.reset();
    for (const AvPacketPtr& pPacket : m_arrGroup)
        Decode(pPacket.get());
    Decode(nullptr);
    m_arrGroup.clear();
    if (!m_pLast) {
        strError = "the clip's last picture cannot be decoded";
        return false;
    }
    return true;
}

std::unique_ptr<CFramePicture> CClipEndPictures::Convert(const AvFramePtr& pFrame)
{
    return pFrame ? ConvertToPicture(*pFrame, m_pScaler) : nullptr;
}
