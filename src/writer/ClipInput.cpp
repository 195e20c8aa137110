/*
 * Opens a recording for cutting and picks its video and sound streams. Maps each video packet to
 * an index frame by file place or by pts. Positions the reading before a key frame, falling back
 * to reopening the file when seeking is not possible or not wanted.
 */
#include "writer/ClipInput.h"

AvInputPtr OpenClipInput(const std::string& strPath, std::string& strError, const std::atomic<bool>& stop)
{
    AvInputPtr pInput = OpenAvInput(strPath, strError, &stop);
    if (!pInput)
        return nullptr;
    // A movie header states every stream's parameters; the first packets are
    // decoded only where it does not (a transport stream's sound).
    bool bStated = true;
    for (unsigned i = 0; i < pInput->nb_streams; ++i) {
        const AVCodecParameters& parameters = *pInput->streams[i]->codecpar;
        if ((parameters.codec_type == AVMEDIA_TYPE_AUDIO &&
             (parameters.sample_rate <= 0 || parameters.ch_layout.nb_channels <= 0)) ||
            (parameters.codec_type == AVMEDIA_TYPE_VIDEO &&
             (parameters.width <= 0 || parameters.height <= 0)))
            bStated = false;
    }
    if (!bStated) {
        // Probing is bounded to 1 MiB and one second (AV_TIME_BASE is one second in microseconds).
        pInput->probesize = 1 << 20;
        pInput->max_analyze_duration = AV_TIME_BASE;
        avformat_find_stream_info(pInput.get(), nullptr);
    }
    return pInput;
}

bool OpenClipStreams(const std::string& strPath, const std::atomic<bool>& stop, ClipStreams& streams,
                     std::string& strError)
{
    streams.pInput = OpenClipInput(strPath, strError, stop);
    if (!streams.pInput)
        return false;
    AVFormatContext& input = *streams.pInput;
    streams.nVideo = FindVideoStream(input);
    if (streams.nVideo < 0) {
        strError = "no video stream";
        return false;
    }
    // The audio stream that best matches the video; any negative error becomes -1.
    streams.nSound = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, streams.nVideo, nullptr, 0);
    if (streams.nSound < 0)
        streams.nSound = -1;
    // Discarded streams are dropped by the demuxer, so the packet loops see only video and the
    // chosen sound.
    for (unsigned i = 0; i < input.nb_streams; ++i)
        if (static_cast<int>(i) != streams.nVideo && static_cast<int>(i) != streams.nSound)
            input.streams[i]->discard = AVDISCARD_ALL;
    return true;
}

bool OpenClipStreams(const std::string& strPath, const CFrameIndex& index, int nFirst, int nLast,
                     const std::atomic<bool>& stop, ClipStreams& streams, std::string& strError)
{
    // Refuses an empty or reversed range and frames past the index's end before opening anything.
    if (nFirst < 0 || nLast < nFirst || nLast >= index.Count()) {
        strError = "the frames asked for are not in the recording";
        return false;
    }
    return OpenClipStreams(strPath, stop, streams, strError);
}

int FrameOfClipPacket(const CFrameIndex& index, const AVPacket& packet, std::int64_t nPlace)
{
    // Packets flagged for discard lie outside the container's edit and have no frame.
    if ((packet.flags & AV_PKT_FLAG_DISCARD) != 0)
        return -1;
    if (const CDecodeOrder* pOrder = index.DecodeOrder())
        return nPlace < 0 ? -1 : pOrder->FrameOfPosition(nPlace);
    return packet.pts == AV_NOPTS_VALUE ? -1 : index.FrameOfPts(packet.pts);
}

std::int64_t NextClipPacketPlace(ClipStreams& streams, const AVPacket& packet)
{
    return streams.place.Next(packet.pos);
}

bool SeekBeforeKeyFrame(const std::string& strPath, const CFrameIndex& index, int nKey, bool bFromStart,
                        const std::atomic<bool>& stop, ClipStreams& streams, std::string& strError)
{
    // Resetting streams also restarts the place count, which must count from a fresh open.
    if (bFromStart || nKey == 0) {
        // The file read anew: the one way to the first packet every
        // container keeps.
        streams = ClipStreams();
        return OpenClipStreams(strPath, stop, streams, strError);
    }
    const AVRational videoBase = streams.pInput->streams[streams.nVideo]->time_base;
    const CDecodeOrder* pOrder = index.DecodeOrder();
    // Aims 2 s before the key frame. Example: time base 1/90000 and key pts 900000 give 900000 -
    // 180000 = 720000.
    const std::int64_t nTarget =
        (pOrder != nullptr ? pOrder->SeekTime(nKey).value_or(index.Pts(nKey)) : index.Pts(nKey)) -
        av_rescale_q(2'000'000, AVRational{1, 1'000'000}, videoBase);
    // A failed seek falls back to reading from the start.
    if (av_seek_frame(streams.pInput.get(), streams.nVideo, nTarget, AVSEEK_FLAG_BACKWARD) < 0)
        return SeekBeforeKeyFrame(strPath, index, nKey, true, stop, streams, strError);
    // Places count from the seek point, so the counter starts over here.
    streams.place.Reset();
    return true;
}
