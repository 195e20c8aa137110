#include "clips/CExactCopy.h"

#include "clips/CAvFileOutput.h"
#include "clips/CMovieEditEnd.h"
#include "clips/ClipInput.h"
#include "frames/AvHandles.h"
#include "frames/CFrameIndex.h"
#include "integrity/CSha256.h"

#include <cstring>
#include <memory>

namespace {

constexpr AVRational kMicroseconds{1, 1'000'000};

// The muxer for a demuxer's name, or null.
const char* CopyFormatOf(const char* pDemuxer)
{
    if (pDemuxer == nullptr)
        return nullptr;
    if (std::strstr(pDemuxer, "mp4") != nullptr || std::strstr(pDemuxer, "mov") != nullptr)
        return "mp4";
    if (std::strcmp(pDemuxer, "mpegts") == 0)
        return "mpegts";
    return nullptr;
}

} // namespace

std::string CExactCopy::OutputFormat(const std::string& strSource, std::string& strWhyNot)
{
    const std::atomic<bool> stop{false};
    AvInputPtr pInput = OpenAvInput(strSource, strWhyNot, &stop);
    if (!pInput)
        return {};
    const char* pFormat = CopyFormatOf(pInput->iformat->name);
    if (pFormat == nullptr) {
        strWhyNot =
            std::string("an exact copy is made of MP4 and MPEG transport stream recordings; this one is ") +
            pInput->iformat->long_name;
        return {};
    }
    return pFormat;
}

bool CExactCopy::Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                       int nFile, const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                       Result& result, std::string& strError)
{
    ClipStreams streams;
    if (!OpenClipStreams(strSource, index, nFirst, nLast, stop, streams, strError))
        return false;
    const AvInputPtr& pInput = streams.pInput;
    const int nVideo = streams.nVideo;
    const int nSound = streams.nSound;
    const char* pFormat = CopyFormatOf(pInput->iformat->name);
    if (pFormat == nullptr) {
        strError = "an exact copy is made of MP4 and MPEG transport stream recordings";
        return false;
    }
    const bool bMovie = std::strcmp(pFormat, "mp4") == 0;

    // The span copied: the key frame's group up to the end of the last
    // frame's group, in display order.
    const int nKey = index.KeyFrameAtOrBefore(nFirst);
    int nNextKey = nLast + 1;
    while (nNextKey < index.Count() && !index.IsKeyFrame(nNextKey))
        ++nNextKey;
    const bool bToEnd = nNextKey >= index.Count();
    const AVRational videoBase = pInput->streams[nVideo]->time_base;
    const std::int64_t nStartUs = av_rescale_q(index.Pts(nKey), videoBase, kMicroseconds);
    const std::int64_t nEndUs =
        bToEnd ? INT64_MAX : av_rescale_q(index.Pts(nNextKey), videoBase, kMicroseconds);
    const std::int64_t nFirstUs = av_rescale_q(index.Pts(nFirst), videoBase, kMicroseconds);
    const std::int64_t nShownUs =
        nLast + 1 < index.Count() ? av_rescale_q(index.Pts(nLast + 1), videoBase, kMicroseconds) - nFirstUs
                                  : (index.DurationMs() - index.MediaMs(nFirst)) * 1000;

    CAvFileOutput output(nFile, pFormat);
    if (!output.IsOpen()) {
        strError = output.Error();
        return false;
    }
    AVFormatContext& out = output.Context();
    int arrOutStream[2] = {-1, -1}; // video, sound
    for (int nWhich = 0; nWhich < 2; ++nWhich) {
        const int nIn = nWhich == 0 ? nVideo : nSound;
        if (nIn < 0)
            continue;
        AVStream* pOut = avformat_new_stream(&out, nullptr);
        if (pOut == nullptr || avcodec_parameters_copy(pOut->codecpar, pInput->streams[nIn]->codecpar) < 0) {
            strError = "out of memory";
            return false;
        }
        pOut->codecpar->codec_tag = 0;
        pOut->time_base = pInput->streams[nIn]->time_base;
        pOut->disposition = pInput->streams[nIn]->disposition;
        arrOutStream[nWhich] = pOut->index;
    }
    AVDictionary* pOptions = nullptr;
    if (bMovie)
        av_dict_set(&pOptions, "use_editlist", "1", 0);
    const int nHeader = avformat_write_header(&out, &pOptions);
    av_dict_free(&pOptions);
    if (nHeader < 0) {
        strError = "the clip's header could not be written: " + AvErrorText(nHeader);
        return false;
    }

    // From a little before the key frame, so sound stored ahead of it is
    // not missed.
    const std::int64_t nSeekTo = index.Pts(nKey) - av_rescale_q(2'000'000, kMicroseconds, videoBase);
    if (av_seek_frame(pInput.get(), nVideo, nSeekTo, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(pInput.get(), nVideo, INT64_MIN, AVSEEK_FLAG_BACKWARD);

    CSha256 videoHash;
    CSha256 soundHash;
    const std::int64_t nWanted = nNextKey - nKey;
    bool bVideoStarted = false;
    bool bVideoEnded = false;
    AvPacketPtr pPacket(av_packet_alloc());
    while (!stop) {
        const int nRead = av_read_frame(pInput.get(), pPacket.get());
        if (nRead == AVERROR_EOF)
            break;
        if (nRead < 0) {
            strError = "the recording could not be read: " + AvErrorText(nRead);
            return false;
        }
        const std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(pPacket.get(), av_packet_unref);
        const bool bIsVideo = pPacket->stream_index == nVideo;
        const AVRational base = pInput->streams[pPacket->stream_index]->time_base;
        const std::int64_t nPts = pPacket->pts;
        bool bTake = false;
        if (bIsVideo) {
            const bool bKey = (pPacket->flags & AV_PKT_FLAG_KEY) != 0;
            if (!bVideoStarted && nPts == index.Pts(nKey) && bKey)
                bVideoStarted = true;
            if (bVideoStarted && !bToEnd && bKey && nPts == index.Pts(nNextKey))
                bVideoEnded = true;
            bTake = bVideoStarted && !bVideoEnded;
            // Well past the end: whatever sound belongs to the span is read.
            if (bVideoEnded && nPts != AV_NOPTS_VALUE &&
                av_rescale_q(nPts, base, kMicroseconds) > nEndUs + 5'000'000)
                break;
        } else if (nPts != AV_NOPTS_VALUE) {
            const std::int64_t nUs = av_rescale_q(nPts, base, kMicroseconds);
            bTake = nUs >= nStartUs && nUs < nEndUs;
            if (bVideoEnded && nUs >= nEndUs)
                break;
        }
        if (!bTake)
            continue;
        if (bIsVideo) {
            videoHash.Update(pPacket->data, static_cast<std::size_t>(pPacket->size));
            ++result.nVideoPackets;
            if (progress)
                progress(static_cast<double>(result.nVideoPackets) / static_cast<double>(nWanted));
        } else {
            soundHash.Update(pPacket->data, static_cast<std::size_t>(pPacket->size));
            ++result.nSoundPackets;
        }
        if (bMovie) {
            // The first frame asked for is shown at time 0; the frames of
            // its group before it come earlier and the edit list skips them.
            const std::int64_t nShift = av_rescale_q(index.Pts(nFirst), videoBase, base);
            if (pPacket->pts != AV_NOPTS_VALUE)
                pPacket->pts -= nShift;
            if (pPacket->dts != AV_NOPTS_VALUE)
                pPacket->dts -= nShift;
        }
        const int nOut = arrOutStream[bIsVideo ? 0 : 1];
        av_packet_rescale_ts(pPacket.get(), base, out.streams[nOut]->time_base);
        pPacket->stream_index = nOut;
        pPacket->pos = -1;
        const int nWrite = av_interleaved_write_frame(&out, pPacket.get());
        if (nWrite < 0) {
            strError = "the clip could not be written: " + AvErrorText(nWrite);
            return false;
        }
    }
    if (stop) {
        strError = "cancelled";
        return false;
    }
    if (result.nVideoPackets != nWanted) {
        strError = "the recording's packets do not match its frames (" +
                   std::to_string(result.nVideoPackets) + " packets for " + std::to_string(nWanted) +
                   " frames)";
        return false;
    }
    const int nTrailer = av_write_trailer(&out);
    if (nTrailer < 0) {
        strError = "the clip could not be finished: " + AvErrorText(nTrailer);
        return false;
    }
    avio_flush(out.pb);
    if (bMovie && !CMovieEditEnd::Apply(nFile, nShownUs, strError))
        return false;
    result.strFormat = pFormat;
    result.nCopiedFrom = nKey;
    result.nCopiedTo = nNextKey - 1;
    result.strVideoSha256 = videoHash.FinishHex();
    if (result.nSoundPackets > 0)
        result.strSoundSha256 = soundHash.FinishHex();
    result.bEditList = bMovie;
    return true;
}
