#include "clips/CClipEndPictures.h"

#include "frames/PictureConversion.h"

bool CClipEndPictures::Open(const AVStream& stream, bool bTimesAreOwn, std::string& strError)
{
    // A field of a frame may be a packet of its own: skipped, it would
    // leave half a picture.
    m_bSkipUnshown = bTimesAreOwn && stream.codecpar->field_order == AV_FIELD_PROGRESSIVE;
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
    // Two threads: the recording's frames, decoded beside it, are fewer
    // than a long last group of the clip's, so they leave a core to it.
    m_pCodec->thread_count = 2;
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
    if (!m_pFirst) {
        m_pCodec->skip_frame = m_bSkipUnshown && (packet.flags & AV_PKT_FLAG_DISCARD) != 0
                                   ? AVDISCARD_NONREF
                                   : AVDISCARD_DEFAULT;
        Decode(&packet);
    }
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
    const AVPacket* pShownLast = nullptr;
    if (m_bSkipUnshown)
        for (const AvPacketPtr& pPacket : m_arrGroup) {
            if (pPacket->pts == AV_NOPTS_VALUE) {
                pShownLast = nullptr;
                break;
            }
            if ((pPacket->flags & AV_PKT_FLAG_DISCARD) == 0 &&
                (!pShownLast || pPacket->pts > pShownLast->pts))
                pShownLast = pPacket.get();
        }
    DecodeGroup(pShownLast);
    if (pShownLast && (!m_pLast || m_pLast->pts != pShownLast->pts))
        DecodeGroup(nullptr);
    m_arrGroup.clear();
    if (!m_pLast) {
        strError = "the clip's last picture cannot be decoded";
        return false;
    }
    return true;
}

void CClipEndPictures::DecodeGroup(const AVPacket* pShownLast)
{
    avcodec_flush_buffers(m_pCodec.get());
    m_pLast.reset();
    for (const AvPacketPtr& pPacket : m_arrGroup) {
        m_pCodec->skip_frame =
            pShownLast && pPacket.get() != pShownLast ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        Decode(pPacket.get());
        // What comes after it in the file is decoded after it: its picture
        // is whole without them.
        if (pPacket.get() == pShownLast)
            break;
    }
    m_pCodec->skip_frame = AVDISCARD_DEFAULT;
    Decode(nullptr);
}

std::unique_ptr<CFramePicture> CClipEndPictures::Convert(const AvFramePtr& pFrame)
{
    return pFrame ? ConvertToPicture(*pFrame, m_pScaler) : nullptr;
}
