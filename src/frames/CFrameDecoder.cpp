#include "frames/CFrameDecoder.h"

#include "frames/PictureConversion.h"

#include <algorithm>
#include <thread>

namespace {

std::size_t FrameBytes(const AVFrame& frame)
{
    std::size_t nBytes = 0;
    for (const AVBufferRef* pBuffer : frame.buf)
        if (pBuffer != nullptr)
            nBytes += pBuffer->size;
    return nBytes;
}

} // namespace

CFrameDecoder::CFrameDecoder(std::string strPath, std::shared_ptr<const CFrameIndex> pIndex,
                             std::size_t nKeptBytes, const std::atomic<bool>* pStop)
    : m_strPath(std::move(strPath)), m_pIndex(std::move(pIndex)), m_nKeptBytes(nKeptBytes), m_pStop(pStop)
{
}

CFrameDecoder::~CFrameDecoder() = default;

bool CFrameDecoder::Open()
{
    if (m_bOpenTried)
        return m_pCodec != nullptr;
    m_bOpenTried = true;
    m_pInput = OpenVideoInput(m_strPath, m_nStream, m_strError);
    if (!m_pInput)
        return false;
    // Whole frames on the machine's cores; pictures come out in display
    // order with their own presentation times.
    m_pCodec = OpenPictureDecoder(*m_pInput->streams[m_nStream], m_strError);
    if (!m_pCodec)
        return false;
    m_pPacket.reset(av_packet_alloc());
    m_pFrame.reset(av_frame_alloc());
    return true;
}

const AVFrame* CFrameDecoder::FindKept(int nFrame) const
{
    for (const Kept& kept : m_arrKept)
        if (kept.nFrame == nFrame && kept.bChecked)
            return kept.pFrame.get();
    return nullptr;
}

void CFrameDecoder::MarkChecked(int nFrame)
{
    for (Kept& kept : m_arrKept)
        if (kept.nFrame == nFrame)
            kept.bChecked = true;
}

std::size_t CFrameDecoder::KeptBytes() const
{
    std::size_t nBytes = 0;
    for (const Kept& kept : m_arrKept)
        nBytes += FrameBytes(*kept.pFrame);
    return nBytes;
}

void CFrameDecoder::Keep(int nFrame, AVFrame& frame)
{
    for (const Kept& kept : m_arrKept)
        if (kept.nFrame == nFrame)
            return;
    m_arrKept.push_back({nFrame, AvFramePtr(av_frame_clone(&frame)), false});
    // The oldest go first; the two newest always stay (the frame asked for
    // and its neighbour).
    const std::size_t nEach = FrameBytes(frame);
    while (m_arrKept.size() > 2 && m_arrKept.size() * nEach > m_nKeptBytes)
        m_arrKept.pop_front();
}

bool CFrameDecoder::SeekToKeyFrame(int nKeyFrame, bool bEarlier)
{
    bool bSeeked = false;
    if (nKeyFrame == 0) {
        // From the start: the file read anew, the one way to the first
        // packet that every container keeps (a transport stream's seek by
        // time may land a whole interval late).
        m_pInput = OpenAvInput(m_strPath, m_strError);
        bSeeked = m_pInput != nullptr;
        if (bSeeked)
            KeepOnlyStream(*m_pInput, m_nStream);
    } else {
        // A container that seeks by decoding time (a transport stream) lands
        // after a key frame whose pictures are reordered: the earlier try
        // aims ten frames before it.
        // A video whose display order came from its decoder is sought by
        // the key frame's decoding time.
        const CDecodeOrder* pOrder = m_pIndex->DecodeOrder();
        std::int64_t nTarget = pOrder != nullptr
                                   ? pOrder->SeekTime(nKeyFrame).value_or(m_pIndex->Pts(nKeyFrame))
                                   : m_pIndex->Pts(nKeyFrame);
        if (bEarlier)
            nTarget -= m_pIndex->Pts(std::min(nKeyFrame + 10, m_pIndex->Count() - 1)) - nTarget;
        bSeeked = av_seek_frame(m_pInput.get(), m_nStream, nTarget, AVSEEK_FLAG_BACKWARD) >= 0;
    }
    avcodec_flush_buffers(m_pCodec.get());
    m_place.Reset();
    m_nLastGiven = -1;
    m_bDrained = false;
    m_nTrustFrom = nKeyFrame;
    ++m_nSeeks;
    return bSeeked;
}

int CFrameDecoder::FrameOfPicture(const AVFrame& frame) const
{
    // The picture carries what its packet was known by in the index: its
    // presentation time, or its place in the file. A picture without it is
    // no frame of the index: never a guess.
    if (frame.pts == AV_NOPTS_VALUE)
        return -1;
    if (const CDecodeOrder* pOrder = m_pIndex->DecodeOrder())
        return pOrder->FrameOfPosition(frame.pts);
    return m_pIndex->FrameOfPts(frame.pts);
}

bool CFrameDecoder::DecodeUntil(int nFrame)
{
    for (;;) {
        const int nReceived = avcodec_receive_frame(m_pCodec.get(), m_pFrame.get());
        if (nReceived == 0) {
            const int nGot = FrameOfPicture(*m_pFrame);
            const bool bBroken =
                (m_pFrame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || m_pFrame->decode_error_flags != 0;
            // Pictures before the key frame decoding started from may lean
            // on what was never decoded; they are not trusted.
            if (nGot >= m_nTrustFrom) {
                if (m_nLastGiven < 0 && nGot > nFrame) {
                    // The seek landed after the frame: try from further back.
                    av_frame_unref(m_pFrame.get());
                    return false;
                }
                if (m_nLastGiven >= 0 && nGot != m_nLastGiven + 1) {
                    // From a key frame on, the decoder gives out every
                    // picture in display order: one that skips a frame of
                    // the index or comes back to one shows that the index's
                    // times are not the pictures' own. No picture is given
                    // under a number any more.
                    av_frame_unref(m_pFrame.get());
                    m_strError = "the decoder shows the frames in another order than the frame index";
                    m_bOrderContradicted = true;
                    return false;
                }
                // A picture followed by the next frame of the index is
                // checked to be its frame.
                MarkChecked(m_nLastGiven);
                m_nLastGiven = nGot;
                if (!bBroken)
                    Keep(nGot, *m_pFrame);
            }
            av_frame_unref(m_pFrame.get());
            if (m_nLastGiven > nFrame)
                return FindKept(nFrame) != nullptr;
            continue;
        }
        if (nReceived == AVERROR_EOF) {
            // The last frame of the index is checked by nothing after it.
            m_bDrained = true;
            if (m_nLastGiven == m_pIndex->Count() - 1)
                MarkChecked(m_nLastGiven);
            return FindKept(nFrame) != nullptr;
        }
        if (nReceived != AVERROR(EAGAIN) || (m_pStop != nullptr && m_pStop->load()))
            return false;
        // The decoder wants input: the next packet of the video, or the end.
        int nRead = 0;
        while ((nRead = av_read_frame(m_pInput.get(), m_pPacket.get())) >= 0 &&
               m_pPacket->stream_index != m_nStream)
            av_packet_unref(m_pPacket.get());
        if (nRead >= 0 && m_pIndex->DecodeOrder() != nullptr) {
            // Its pictures are known by their packets' places in the file.
            const std::int64_t nPlace = m_place.Next(m_pPacket->pos);
            m_pPacket->pts = nPlace < 0 ? AV_NOPTS_VALUE : nPlace;
            m_pPacket->dts = AV_NOPTS_VALUE;
        }
        const int nSent = avcodec_send_packet(m_pCodec.get(), nRead >= 0 ? m_pPacket.get() : nullptr);
        av_packet_unref(m_pPacket.get());
        if (nSent < 0 && nSent != AVERROR(EAGAIN) && nSent != AVERROR_INVALIDDATA && nRead >= 0)
            return false;
        if (nRead < 0 && nSent == AVERROR_EOF)
            return false;
    }
}

std::unique_ptr<CFramePicture> CFrameDecoder::Picture(int nFrame)
{
    const AVFrame* pDecoded = Decoded(nFrame);
    return pDecoded != nullptr ? Convert(nFrame, *pDecoded) : nullptr;
}

AvFramePtr CFrameDecoder::PlanarPicture(int nFrame)
{
    const AVFrame* pDecoded = Decoded(nFrame);
    return AvFramePtr(pDecoded != nullptr ? av_frame_clone(pDecoded) : nullptr);
}

const AVFrame* CFrameDecoder::Decoded(int nFrame)
{
    if (nFrame < 0 || nFrame >= m_pIndex->Count() || m_bOrderContradicted || !Open())
        return nullptr;
    if (const AVFrame* pKept = FindKept(nFrame))
        return pKept;
    const int nKey = m_pIndex->KeyFrameAtOrBefore(nFrame);
    // Ahead in the interval being decoded: go on from there.
    if (m_nLastGiven >= 0 && !m_bDrained && m_nLastGiven <= nFrame && nKey <= m_nLastGiven &&
        DecodeUntil(nFrame))
        return FindKept(nFrame);
    if (m_bOrderContradicted)
        return nullptr;
    // Told to give up: the decoder stays where it is, so the next request
    // for a frame ahead goes on from there instead of from a key frame.
    if (m_pStop != nullptr && m_pStop->load()) {
        m_strError = "stopped";
        return nullptr;
    }
    // Else from its key frame; where the container's seek lands after the
    // frame, from a little before the key frame, then from the key frame
    // before, and at last from the start.
    int nFrom = nKey;
    for (int nTry = 0;; ++nTry) {
        if (SeekToKeyFrame(nFrom, nTry == 1) && DecodeUntil(nFrame))
            return FindKept(nFrame);
        if (m_bOrderContradicted)
            return nullptr;
        if (nFrom == 0 || !m_pInput || (m_pStop != nullptr && m_pStop->load()))
            break;
        if (nTry >= 1)
            nFrom = nTry == 1 ? m_pIndex->KeyFrameAtOrBefore(nFrom - 1) : 0;
    }
    m_strError = "frame " + std::to_string(nFrame + 1) + " cannot be decoded";
    return nullptr;
}

std::unique_ptr<CFramePicture> CFrameDecoder::Convert(int nFrame, const AVFrame& frame)
{
    auto pPicture = ConvertToPicture(frame, m_pScaler);
    if (pPicture) {
        pPicture->nFrame = nFrame;
        pPicture->nMediaMs = m_pIndex->MediaMs(nFrame);
    }
    return pPicture;
}
