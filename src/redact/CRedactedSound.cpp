#include "redact/CRedactedSound.h"

#include "redact/CCopyOutput.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr AVRational kMicroseconds{1, 1'000'000};

} // namespace

bool CRedactedSound::Open(const AVStream& stream, AVFormatContext& out, std::vector<SoundRange> arrRanges,
                          long long nStartMs, std::string& strError)
{
    m_arrRanges = std::move(arrRanges);
    m_nStartMs = nStartMs;
    const AVCodec* pDecoderCodec = avcodec_find_decoder(stream.codecpar->codec_id);
    m_pDecoder.reset(pDecoderCodec == nullptr ? nullptr : avcodec_alloc_context3(pDecoderCodec));
    if (!m_pDecoder || avcodec_parameters_to_context(m_pDecoder.get(), stream.codecpar) < 0) {
        strError = "no decoder for the recording's sound (" +
                   std::string(avcodec_get_name(stream.codecpar->codec_id)) + ")";
        return false;
    }
    m_pDecoder->pkt_timebase = stream.time_base;
    if (avcodec_open2(m_pDecoder.get(), pDecoderCodec, nullptr) < 0) {
        strError = "the sound's decoder could not be opened";
        return false;
    }
    const AVCodec* pCodec = avcodec_find_encoder_by_name(kEncoder);
    m_pEncoder.reset(pCodec == nullptr ? nullptr : avcodec_alloc_context3(pCodec));
    if (!m_pEncoder) {
        strError = "no AAC encoder";
        return false;
    }
    m_pEncoder->sample_rate = m_pDecoder->sample_rate;
    if (av_channel_layout_copy(&m_pEncoder->ch_layout, &m_pDecoder->ch_layout) < 0 ||
        m_pEncoder->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&m_pEncoder->ch_layout, 2);
    m_pEncoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_pEncoder->bit_rate = kBitsPerSecond;
    m_pEncoder->time_base = AVRational{1, m_pEncoder->sample_rate};
    if (out.oformat->flags & AVFMT_GLOBALHEADER)
        m_pEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (m_pEncoder->sample_rate <= 0 || avcodec_open2(m_pEncoder.get(), pCodec, nullptr) < 0) {
        strError = "the AAC encoder could not be opened";
        return false;
    }
    SwrContext* pSwr = nullptr;
    if (swr_alloc_set_opts2(&pSwr, &m_pEncoder->ch_layout, m_pEncoder->sample_fmt, m_pEncoder->sample_rate,
                            &m_pDecoder->ch_layout, m_pDecoder->sample_fmt, m_pDecoder->sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(pSwr) < 0) {
        swr_free(&pSwr);
        strError = "the sound cannot be converted";
        return false;
    }
    m_pSwr.reset(pSwr);
    m_pFifo.reset(av_audio_fifo_alloc(m_pEncoder->sample_fmt, m_pEncoder->ch_layout.nb_channels, 4096));
    AVStream* pOut = avformat_new_stream(&out, nullptr);
    if (!m_pFifo || pOut == nullptr ||
        avcodec_parameters_from_context(pOut->codecpar, m_pEncoder.get()) < 0) {
        strError = "out of memory";
        return false;
    }
    pOut->time_base = m_pEncoder->time_base;
    m_nStream = pOut->index;
    m_nTimeBase = stream.time_base;
    return true;
}

std::string CRedactedSound::Settings() const
{
    return std::string(kEncoder) + ", " + std::to_string(kBitsPerSecond / 1000) + " kb/s, " +
           std::to_string(m_pEncoder->sample_rate) + " Hz, " +
           std::to_string(m_pEncoder->ch_layout.nb_channels) + " channels";
}

bool CRedactedSound::Take(const AVPacket* pPacket, std::int64_t nFromUs, std::int64_t nToUs,
                          AVFormatContext& out, std::string& strError)
{
    if (avcodec_send_packet(m_pDecoder.get(), pPacket) < 0)
        return true; // a broken sound packet is left out, not the copy
    AvFramePtr pFrame(av_frame_alloc());
    while (avcodec_receive_frame(m_pDecoder.get(), pFrame.get()) >= 0) {
        const std::int64_t nPts = pFrame->best_effort_timestamp;
        if (nPts == AV_NOPTS_VALUE)
            continue;
        const int nRate = m_pDecoder->sample_rate;
        const std::int64_t nStartUs = av_rescale_q(nPts, m_nTimeBase, kMicroseconds);
        const std::int64_t nSkip = nStartUs < nFromUs ? (nFromUs - nStartUs) * nRate / 1'000'000 : 0;
        std::int64_t nKeep = pFrame->nb_samples - nSkip;
        nKeep = std::min(nKeep, (nToUs - nStartUs) * nRate / 1'000'000 - nSkip);
        if (nKeep > 0 && !Convert(*pFrame, static_cast<int>(nSkip), static_cast<int>(nKeep), strError))
            return false;
        av_frame_unref(pFrame.get());
    }
    return Drain(false, out, strError);
}

bool CRedactedSound::Finish(AVFormatContext& out, std::string& strError)
{
    return Drain(true, out, strError) && EncodeIntoCopy(*m_pEncoder, nullptr, out, m_nStream, strError);
}

bool CRedactedSound::Convert(const AVFrame& frame, int nSkip, int nKeep, std::string& strError)
{
    AvFramePtr pConverted(av_frame_alloc());
    pConverted->format = m_pEncoder->sample_fmt;
    pConverted->sample_rate = m_pEncoder->sample_rate;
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
    nKeep = std::min(nKeep, nGot - nSkip);
    if (nKeep <= 0)
        return true;
    void* arrPlanes[AV_NUM_DATA_POINTERS] = {};
    for (int i = 0; i < m_pEncoder->ch_layout.nb_channels && i < AV_NUM_DATA_POINTERS; ++i)
        arrPlanes[i] = pConverted->data[i] + static_cast<std::ptrdiff_t>(nSkip) * sizeof(float);
    return av_audio_fifo_write(m_pFifo.get(), arrPlanes, nKeep) == nKeep;
}

void CRedactedSound::Cover(AVFrame& frame) const
{
    const int nRate = m_pEncoder->sample_rate;
    const int nChannels = std::min(m_pEncoder->ch_layout.nb_channels, AV_NUM_DATA_POINTERS);
    for (const SoundRange& range : m_arrRanges) {
        // The range's samples of this frame, counted from the copy's first.
        const std::int64_t nFrom = (range.nFromMs - m_nStartMs) * nRate / 1000 - m_nSamples;
        const std::int64_t nTo = ((range.nToMs - m_nStartMs) * nRate + 999) / 1000 - m_nSamples;
        const int nFirst = static_cast<int>(std::clamp<std::int64_t>(nFrom, 0, frame.nb_samples));
        const int nEnd = static_cast<int>(std::clamp<std::int64_t>(nTo, 0, frame.nb_samples));
        for (int c = 0; c < nChannels; ++c) {
            // A recording of one channel has no left and right: the range
            // covers its one channel.
            if (nChannels > 1 && ((range.channels == SoundRange::Channels::left && c != 0) ||
                                  (range.channels == SoundRange::Channels::right && c != 1)))
                continue;
            auto* pSamples = reinterpret_cast<float*>(frame.data[c]);
            for (int i = nFirst; i < nEnd; ++i) {
                const double fSeconds = static_cast<double>(m_nSamples + i) / nRate;
                pSamples[i] = range.effect == SoundRange::Effect::mute
                                  ? 0.0f
                                  : static_cast<float>(kToneLevel *
                                                       std::sin(2 * std::numbers::pi * kToneHz * fSeconds));
            }
        }
    }
}

bool CRedactedSound::Drain(bool bAll, AVFormatContext& out, std::string& strError)
{
    const int nSize = m_pEncoder->frame_size > 0 ? m_pEncoder->frame_size : 1024;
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
        Cover(*pFrame);
        pFrame->pts = m_nSamples;
        m_nSamples += nTake;
        if (!EncodeIntoCopy(*m_pEncoder, pFrame.get(), out, m_nStream, strError))
            return false;
    }
    return true;
}
