/*
 * Re-encodes one sound stream of a clip with the encoder named by kEncoder. Take decodes each
 * packet, cuts the samples to the clip's span in microseconds, converts them with swresample to
 * the encoder's planar float format and channel layout, and queues them in an audio FIFO. Drain
 * cuts the queue into encoder-sized frames that EncodeIntoClip writes to the output stream. Open
 * must succeed before Take, Settings or Finish, and Finish comes once, after the last packet. The
 * output timestamps count samples in a time base of one sample, so the sound starts at 0 whatever
 * the input's times were.
 */
#include "writer/CClipSoundTrack.h"

#include "writer/ClipCoding.h"

#include <algorithm>

namespace {

// The same unit as nFromUs and nToUs.
constexpr AVRational kMicroseconds{1, 1'000'000};

} // namespace

void CClipSoundTrack::SwrFreer::operator()(SwrContext* pContext) const
{
    swr_free(&pContext);
}

void CClipSoundTrack::FifoFreer::operator()(AVAudioFifo* pFifo) const
{
    av_audio_fifo_free(pFifo);
}

bool CClipSoundTrack::Open(const AVStream& stream, AVFormatContext& out, std::string& strError)
{
    m_pDecoder = OpenClipDecoder(stream, strError);
    if (!m_pDecoder)
        return false;
    const AVCodec* pCodec = avcodec_find_encoder_by_name(kEncoder);
    // With no codec found, m_pEncoder stays null, and the same test reports it.
    m_pEncoder.reset(pCodec == nullptr ? nullptr : avcodec_alloc_context3(pCodec));
    if (!m_pEncoder) {
        strError = "no AAC encoder";
        return false;
    }
    m_pEncoder->sample_rate = m_pDecoder->sample_rate;
    // The encoder takes a layout of named channels; a container that gives
    // only their count (an AVI's, an ASF's) gets the usual one for it.
    if (av_channel_layout_copy(&m_pEncoder->ch_layout, &m_pDecoder->ch_layout) < 0 ||
        m_pEncoder->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&m_pEncoder->ch_layout, 2);
    else if (m_pEncoder->ch_layout.order != AV_CHANNEL_ORDER_NATIVE) {
        // A layout of another order, such as six channels known only by their count, becomes the
        // default six-channel layout.
        const int nChannels = m_pEncoder->ch_layout.nb_channels;
        av_channel_layout_uninit(&m_pEncoder->ch_layout);
        av_channel_layout_default(&m_pEncoder->ch_layout, nChannels);
    }
    m_pEncoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_pEncoder->bit_rate = kBitsPerSecond;
    // One sample per tick lets pts in Drain be a plain count of samples.
    m_pEncoder->time_base = AVRational{1, m_pEncoder->sample_rate};
    // Set before avcodec_open2, so that the encoder puts its header in extradata for muxers that
    // want a global header.
    if (out.oformat->flags & AVFMT_GLOBALHEADER)
        m_pEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (m_pEncoder->sample_rate <= 0 || avcodec_open2(m_pEncoder.get(), pCodec, nullptr) < 0) {
        strError = "the AAC encoder could not be opened";
        return false;
    }
    SwrContext* pSwr = nullptr;
    // A count-only input layout is described with the encoder's layout, so the input and output
    // layouts match and no remixing is asked for.
    const bool bNamed = m_pDecoder->ch_layout.order == AV_CHANNEL_ORDER_NATIVE;
    if (swr_alloc_set_opts2(&pSwr, &m_pEncoder->ch_layout, m_pEncoder->sample_fmt, m_pEncoder->sample_rate,
                            bNamed ? &m_pDecoder->ch_layout : &m_pEncoder->ch_layout, m_pDecoder->sample_fmt,
                            m_pDecoder->sample_rate, 0, nullptr) < 0 ||
        swr_init(pSwr) < 0) {
        swr_free(&pSwr);
        strError = "the sound cannot be converted";
        return false;
    }
    m_pSwr.reset(pSwr);
    // 4096 samples is only the starting room; av_audio_fifo_write grows the queue when it needs
    // to.
    m_pFifo.reset(av_audio_fifo_alloc(m_pEncoder->sample_fmt, m_pEncoder->ch_layout.nb_channels, 4096));
    AVStream* pOut = avformat_new_stream(&out, nullptr);
    if (!m_pFifo || pOut == nullptr ||
        avcodec_parameters_from_context(pOut->codecpar, m_pEncoder.get()) < 0) {
        strError = "out of memory";
        return false;
    }
    pOut->time_base = m_pEncoder->time_base;
    m_nStream = pOut->index;
    // Kept so that Take can turn decoded timestamps into microseconds.
    m_nTimeBase = stream.time_base;
    return true;
}

std::string CClipSoundTrack::Settings() const
{
    return std::string(kEncoder) + ", " + std::to_string(kBitsPerSecond / 1000) + " kb/s, " +
           std::to_string(m_pEncoder->sample_rate) + " Hz, " +
           std::to_string(m_pEncoder->ch_layout.nb_channels) + " channels";
}

bool CClipSoundTrack::Take(const AVPacket* pPacket, std::int64_t nFromUs, std::int64_t nToUs,
                           AVFormatContext& out, std::string& strError)
{
    if (avcodec_send_packet(m_pDecoder.get(), pPacket) < 0)
        return true; // a broken sound packet is left out, not the clip
    AvFramePtr pFrame(av_frame_alloc());
    while (avcodec_receive_frame(m_pDecoder.get(), pFrame.get()) >= 0) {
        const std::int64_t nPts = pFrame->best_effort_timestamp;
        // A frame without a timestamp cannot be placed in the span, so it is dropped.
        if (nPts == AV_NOPTS_VALUE)
            continue;
        const int nRate = m_pDecoder->sample_rate;
        const std::int64_t nStartUs = av_rescale_q(nPts, m_nTimeBase, kMicroseconds);
        // At 48000 Hz, a frame starting at 990000 µs, with the clip from 1000000 µs, skips 10000 ×
        // 48000 / 1000000 = 480 samples, and of 1024 it keeps 544.
        std::int64_t nSkip = nStartUs < nFromUs ? (nFromUs - nStartUs) * nRate / 1'000'000 : 0;
        std::int64_t nKeep = pFrame->nb_samples - nSkip;
        if (nToUs != INT64_MAX) {
            // INT64_MAX means no end. nUntil is the number of samples from the frame's start to
            // the end; a frame that starts after the end gives a negative count, so nothing is
            // kept.
            const std::int64_t nUntil = (nToUs - nStartUs) * nRate / 1'000'000;
            nKeep = std::min(nKeep, nUntil - nSkip);
        }
        if (nKeep > 0 && !Convert(*pFrame, static_cast<int>(nSkip), static_cast<int>(nKeep), strError))
            return false;
        av_frame_unref(pFrame.get());
    }
    // Only whole encoder frames go out here; the rest waits in the FIFO for the next packet.
    return Drain(false, out, strError);
}

bool CClipSoundTrack::Finish(AVFormatContext& out, std::string& strError)
{
    // Drain(true) sends the last partial frame, and then EncodeIntoClip gets no frame at all,
    // which marks the end of input.
    return Drain(true, out, strError) && EncodeIntoClip(*m_pEncoder, nullptr, out, m_nStream, strError);
}

bool CClipSoundTrack::Convert(const AVFrame& frame, int nSkip, int nKeep, std::string& strError)
{
    AvFramePtr pConverted(av_frame_alloc());
    pConverted->format = m_pEncoder->sample_fmt;
    pConverted->sample_rate = m_pEncoder->sample_rate;
    // 256 extra samples of room for output that swresample carries over from earlier input.
    pConverted->nb_samples = frame.nb_samples + 256;
    av_channel_layout_copy(&pConverted->ch_layout, &m_pEncoder->ch_layout);
    if (av_frame_get_buffer(pConverted.get(), 0) < 0) {
        strError = "out of memory";
        return false;
    }
    const int nGot = swr_convert(m_pSwr.get(), pConverted->data, pConverted->nb_samples,
                                 const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    if (nGot < 0) {
        strError = "the sound could not be converted";
        return false;
    }
    // For example, when swresample returns nGot 1000 and nSkip is 480, at most 520 samples are
    // kept.
    nKeep = std::min(nKeep, nGot - nSkip);
    if (nKeep <= 0)
        return true;
    void* arrPlanes[AV_NUM_DATA_POINTERS] = {};
    // Each plane is planar float, so skipping means moving every plane's pointer nSkip floats
    // forward.
    for (int i = 0; i < m_pEncoder->ch_layout.nb_channels && i < AV_NUM_DATA_POINTERS; ++i)
        arrPlanes[i] = pConverted->data[i] + static_cast<std::ptrdiff_t>(nSkip) * sizeof(float);
    // A short write to the FIFO returns false.
    return av_audio_fifo_write(m_pFifo.get(), arrPlanes, nKeep) == nKeep;
}

bool CClipSoundTrack::Drain(bool bAll, AVFormatContext& out, std::string& strError)
{
    // An encoder that reports no frame size gets 1024 samples per frame.
    const int nSize = m_pEncoder->frame_size > 0 ? m_pEncoder->frame_size : 1024;
    // With bAll false only whole frames leave the FIFO; with bAll true the final partial frame
    // goes as well.
    while (av_audio_fifo_size(m_pFifo.get()) >= (bAll ? 1 : nSize)) {
        const int nTake = std::min(nSize, av_audio_fifo_size(m_pFifo.get()));
        AvFramePtr pFrame(av_frame_alloc());
        pFrame->format = m_pEncoder->sample_fmt;
        pFrame->sample_rate = m_pEncoder->sample_rate;
        pFrame->nb_samples = nTake;
        av_channel_layout_copy(&pFrame->ch_layout, &m_pEncoder->ch_layout);
        if (av_frame_get_buffer(pFrame.get(), 0) < 0 ||
            av_audio_fifo_read(m_pFifo.get(), reinterpret_cast<void**>(pFrame->data), nTake) != nTake) {
            strError = "out of memory";
            return false;
        }
        // m_cover, when set, may change the samples before encoding; it gets the index of the
        // frame's first sample, the rate and the channel count.
        if (m_cover)
            m_cover(*pFrame, m_nSamples, m_pEncoder->sample_rate, m_pEncoder->ch_layout.nb_channels);
        // pts is the number of samples sent before this frame.
        pFrame->pts = m_nSamples;
        m_nSamples += nTake;
        if (!EncodeIntoClip(*m_pEncoder, pFrame.get(), out, m_nStream, strError))
            return false;
    }
    return true;
}
