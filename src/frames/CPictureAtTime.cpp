#include "frames/CPictureAtTime.h"

#include "frames/PictureConversion.h"

#include <algorithm>

namespace {

// A decoded picture's presentation time: its own, else the decoder's best
// reading of the packets' times.
std::int64_t TimeOf(const AVFrame& frame)
{
    return frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
}

} // namespace

CPictureAtTime::CPictureAtTime(std::string strPath, const std::atomic<bool>* pStop)
    : m_strPath(std::move(strPath)), m_pStop(pStop)
{
}

CPictureAtTime::~CPictureAtTime() = default;

bool CPictureAtTime::Open()
{
    if (m_bOpenTried)
        return m_pCodec != nullptr;
    m_bOpenTried = true;
    m_pInput = OpenVideoInput(m_strPath, m_nStream, m_strError, m_pStop);
    if (!m_pInput)
        return false;
    const AVStream& stream = *m_pInput->streams[m_nStream];
    m_timeBase = stream.time_base;
    if (m_timeBase.num <= 0 || m_timeBase.den <= 0) {
        m_strError = "the video has no time base";
        return false;
    }
    m_pCodec = OpenPictureDecoder(stream, m_strError);
    if (!m_pCodec)
        return false;
    m_pPacket.reset(av_packet_alloc());
    // Media time counts from the first picture the decoder gives.
    AvFramePtr pFirst(av_frame_alloc());
    if (!DecodeNext(*pFirst)) {
        if (m_strError.empty())
            m_strError = "the video gives no picture with a time";
        m_pCodec.reset();
        return false;
    }
    m_nOrigin = TimeOf(*pFirst);
    m_pAhead = std::move(pFirst);
    return true;
}

std::int64_t CPictureAtTime::MediaMsOf(std::int64_t nTicks) const
{
    return av_rescale_q_rnd(nTicks - m_nOrigin, m_timeBase, AVRational{1, 1000},
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

std::int64_t CPictureAtTime::TicksOf(std::int64_t nMediaMs) const
{
    return m_nOrigin + av_rescale_q(nMediaMs, AVRational{1, 1000}, m_timeBase);
}

bool CPictureAtTime::Seek(std::optional<std::int64_t> nTicks)
{
    m_pAhead.reset();
    m_bGiven = false;
    m_bKeySent = false;
    m_bDrained = false;
    bool bSeeked = false;
    if (nTicks) {
        bSeeked = av_seek_frame(m_pInput.get(), m_nStream, *nTicks, AVSEEK_FLAG_BACKWARD) >= 0;
    } else {
        // From the start: the file read anew, the one way to the first
        // packet that every container keeps.
        m_pInput = OpenAvInput(m_strPath, m_strError, m_pStop);
        bSeeked = m_pInput != nullptr;
        if (bSeeked)
            KeepOnlyStream(*m_pInput, m_nStream);
    }
    avcodec_flush_buffers(m_pCodec.get());
    return bSeeked;
}

bool CPictureAtTime::DecodeNext(AVFrame& frame)
{
    for (;;) {
        if (m_pStop != nullptr && m_pStop->load()) {
            m_strError = "stopped";
            return false;
        }
        const int nReceived = avcodec_receive_frame(m_pCodec.get(), &frame);
        if (nReceived == 0) {
            const bool bBroken = (frame.flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame.decode_error_flags != 0;
            if (!bBroken && TimeOf(frame) != AV_NOPTS_VALUE)
                return true;
            av_frame_unref(&frame);
            continue;
        }
        if (nReceived == AVERROR_EOF || m_bDrained)
            return false;
        if (nReceived != AVERROR(EAGAIN)) {
            m_strError = "the decoder failed";
            return false;
        }
        // The decoder wants input: the next packet of the video from a key
        // frame on, or the end.
        int nRead = 0;
        while ((nRead = av_read_frame(m_pInput.get(), m_pPacket.get())) >= 0 &&
               (m_pPacket->stream_index != m_nStream ||
                (!m_bKeySent && (m_pPacket->flags & AV_PKT_FLAG_KEY) == 0)))
            av_packet_unref(m_pPacket.get());
        if (nRead >= 0)
            m_bKeySent = true;
        else
            m_bDrained = true;
        const int nSent = avcodec_send_packet(m_pCodec.get(), nRead >= 0 ? m_pPacket.get() : nullptr);
        av_packet_unref(m_pPacket.get());
        if (nSent < 0 && nSent != AVERROR(EAGAIN) && nSent != AVERROR_INVALIDDATA && nSent != AVERROR_EOF) {
            m_strError = "the decoder refused a packet";
            return false;
        }
    }
}

std::unique_ptr<CFramePicture> CPictureAtTime::Give(const AVFrame& frame)
{
    auto pPicture = ConvertToPicture(frame, m_pScaler);
    if (!pPicture) {
        m_strError = "the picture cannot be converted";
        return nullptr;
    }
    pPicture->nFrame = -1;
    pPicture->nMediaMs = MediaMsOf(TimeOf(frame));
    m_bGiven = true;
    return pPicture;
}

std::unique_ptr<CFramePicture> CPictureAtTime::At(std::int64_t nMediaMs)
{
    if (!Open())
        return nullptr;
    const std::int64_t nTarget = TicksOf(std::max<std::int64_t>(nMediaMs, 0));
    // A container that seeks by decoding time, or lands on the key frame
    // after the time, gives a first picture after it: then from a second,
    // and ten seconds, earlier, and at last from the start.
    const std::int64_t arrBack[] = {0, av_rescale_q(1000, AVRational{1, 1000}, m_timeBase),
                                    av_rescale_q(10000, AVRational{1, 1000}, m_timeBase)};
    AvFramePtr pFrame(av_frame_alloc());
    AvFramePtr pBest;
    for (std::size_t nTry = 0; nTry <= std::size(arrBack); ++nTry) {
        const bool bFromStart = nTry == std::size(arrBack);
        if (!Seek(bFromStart ? std::nullopt : std::optional<std::int64_t>(nTarget - arrBack[nTry]))) {
            if (!m_pInput)
                return nullptr;
            continue;
        }
        bool bFirst = true;
        while (DecodeNext(*pFrame)) {
            if (TimeOf(*pFrame) > nTarget) {
                if (bFirst && !bFromStart) {
                    // Landed after the time: from further back.
                    av_frame_unref(pFrame.get());
                    break;
                }
                if (!pBest)
                    // A time before the first picture: the first picture.
                    return Give(*pFrame);
                // The picture after the one on screen: the next step.
                m_pAhead.reset(av_frame_clone(pFrame.get()));
                av_frame_unref(pFrame.get());
                return Give(*pBest);
            }
            bFirst = false;
            pBest.reset(av_frame_clone(pFrame.get()));
            av_frame_unref(pFrame.get());
        }
        if (pBest)
            // The video ends before the time: its last picture.
            return Give(*pBest);
        if (m_pStop != nullptr && m_pStop->load())
            return nullptr;
    }
    if (m_strError.empty())
        m_strError = "no picture is found at " + std::to_string(nMediaMs) + " ms";
    return nullptr;
}

std::unique_ptr<CFramePicture> CPictureAtTime::Next()
{
    if (!m_bGiven || !Open())
        return nullptr;
    if (m_pAhead) {
        const AvFramePtr pAhead = std::move(m_pAhead);
        return Give(*pAhead);
    }
    AvFramePtr pFrame(av_frame_alloc());
    if (!DecodeNext(*pFrame))
        return nullptr;
    return Give(*pFrame);
}
