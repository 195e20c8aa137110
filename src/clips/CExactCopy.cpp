/*
 * Writes an exact copy of the recording's frames nFirst to nLast. The video packets are copied
 * unchanged from the key frame at or before nFirst, into the container CCopyContainer picks.
 * FindSpan reads the video alone to learn which packets, by frame, make up whole groups covering
 * the range. Write then seeks the same way again, checks that the same frames come in the same
 * order, and writes them with the sound of that stretch. Times are rewritten according to the
 * container's Times. Write records hashes and a CCopiedVideo for the clip's read-back, and for MP4
 * it sets the edit's end after the trailer.
 */
#include "clips/CExactCopy.h"

#include "clips/CMovieEditEnd.h"
#include "frames/AvHandles.h"
#include "frames/CFrameIndex.h"
#include "integrity/CSha256.h"
#include "writer/CAvFileOutput.h"
#include "writer/CKeyFrameReading.h"
#include "writer/ClipInput.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr AVRational kMicroseconds{1, 1'000'000};

// The span copied, in the file's order: each packet's frame.
struct Span {
    std::vector<int> arrFrames; // by packet, in the file's order
    int nFrom = 0;              // the lowest frame
    int nTo = 0;                // the highest
    bool bFromStart = false;    // read from the file's start
};

// Reads the video packets from the key frame on until every frame asked for
// has come and the next key frame after them begins; false with the reason.
bool FindSpan(const std::string& strSource, const CFrameIndex& index, int nKey, int nFirst, int nLast,
              const std::atomic<bool>& stop, ClipStreams& streams, Span& span, std::string& strError)
{
    // The first try seeks near the key frame. The second reads from the file's start and runs only
    // when the first did not land on the key frame.
    for (int nTry = 0; nTry < 2; ++nTry) {
        span = Span();
        span.bFromStart = nTry == 1;
        if (!SeekBeforeKeyFrame(strSource, index, nKey, span.bFromStart, stop, streams, strError))
            return false;
        // The span is found from the video alone: the demuxer drops the
        // sound's packets without handing them out (a program stream's
        // without parsing them).
        if (streams.nSound >= 0)
            streams.pInput->streams[streams.nSound]->discard = AVDISCARD_ALL;
        // arrSeen is indexed by frame minus nFirst, so a frame that comes twice counts down
        // nMissing once.
        std::vector<bool> arrSeen(static_cast<std::size_t>(nLast - nFirst + 1), false);
        int nMissing = nLast - nFirst + 1;
        CKeyFrameReading reading(index, nKey);
        bool bStarted = false;
        bool bLanded = true;
        AvPacketPtr pPacket(av_packet_alloc());
        for (;;) {
            if (stop) {
                strError = "cancelled";
                return false;
            }
            const int nRead = av_read_frame(streams.pInput.get(), pPacket.get());
            if (nRead == AVERROR_EOF)
                break;
            if (nRead < 0) {
                strError = "the recording could not be read: " + AvErrorText(nRead);
                return false;
            }
            const std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(pPacket.get(), av_packet_unref);
            if (pPacket->stream_index != streams.nVideo)
                continue;
            const CKeyFrameReading::Step step = reading.Next(streams, *pPacket);
            const int nFrame = step.nFrame;
            // The seek passed the key frame, so the span is read again from the file's start.
            if (step.at == CKeyFrameReading::At::PastKeyFrame) {
                bLanded = false; // the seek went past the key frame
                break;
            }
            if (step.at == CKeyFrameReading::At::Before)
                continue;
            bStarted = true;
            if (nFrame < 0) {
                strError = "a packet among the frames asked for is no frame of the recording's index";
                return false;
            }
            // The span ends at the first key frame after nLast once every frame asked for has
            // come. Example: key frames 8 and 20 with frames 10 to 12 asked for give the span 8 to
            // 19, whole groups; the packet of frame 20 is left out.
            if (nMissing == 0 && index.IsKeyFrame(nFrame) && nFrame > nLast)
                break;
            // An open group's leading pictures: shown before the key frame,
            // decoded from the group before it.
            if (nFrame < nKey)
                continue;
            if (nFrame >= nFirst && nFrame <= nLast && !arrSeen[static_cast<std::size_t>(nFrame - nFirst)]) {
                arrSeen[static_cast<std::size_t>(nFrame - nFirst)] = true;
                --nMissing;
            }
            span.arrFrames.push_back(nFrame);
        }
        // Nothing was read from the key frame on a seek's first try: this is treated as a missed
        // landing, and the read is retried from the start.
        if (!bStarted && bLanded && !span.bFromStart)
            bLanded = false;
        if (!bLanded)
            continue;
        if (!bStarted) {
            strError = "the key frame before the first frame asked for is not found in the file";
            return false;
        }
        if (nMissing > 0) {
            strError = "the file does not hold every frame asked for after its key frame";
            return false;
        }
        // The sorted frames must run without a gap: 8, 9, 10, 11 passes, while 8, 10 fails. Their
        // ends give nFrom and nTo.
        std::vector<int> arrSorted = span.arrFrames;
        std::sort(arrSorted.begin(), arrSorted.end());
        for (std::size_t i = 1; i < arrSorted.size(); ++i)
            if (arrSorted[i] != arrSorted[i - 1] + 1) {
                strError = "the copied groups of pictures do not hold one run of frames";
                return false;
            }
        span.nFrom = arrSorted.front();
        span.nTo = arrSorted.back();
        return true;
    }
    strError = "the key frame before the first frame asked for is not found in the file";
    return false;
}

// Up to the file's first 16 bytes; fewer for a shorter file, and none when it cannot be read.
std::string FileHead(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    char head[16] = {};
    file.read(head, sizeof head);
    return std::string(head, static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
}

} // namespace

// The recording is opened only to read its demuxer's names. On failure the result is a default
// container, with the reason in strWhyNot.
CCopyContainer CExactCopy::OutputContainer(const std::string& strSource, std::string& strWhyNot)
{
    const std::atomic<bool> stop{false};
    AvInputPtr pInput = OpenAvInput(strSource, strWhyNot, &stop);
    if (!pInput)
        return {};
    return CCopyContainer::ForDemuxer(pInput->iformat->name,
                                      pInput->iformat->long_name != nullptr ? pInput->iformat->long_name : "",
                                      FileHead(strSource));
}

bool CExactCopy::Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                       int nFile, const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                       Result& result, std::string& strError)
{
    ClipStreams streams;
    if (!OpenClipStreams(strSource, index, nFirst, nLast, stop, streams, strError))
        return false;
    const CCopyContainer container = CCopyContainer::ForDemuxer(
        streams.pInput->iformat->name,
        streams.pInput->iformat->long_name != nullptr ? streams.pInput->iformat->long_name : "",
        FileHead(strSource));
    const int nKey = index.KeyFrameAtOrBefore(nFirst);
    Span span;
    if (!FindSpan(strSource, index, nKey, nFirst, nLast, stop, streams, span, strError))
        return false;
    const int nVideo = streams.nVideo;
    const int nSound = streams.nSound;
    const AVRational videoBase = streams.pInput->streams[nVideo]->time_base;

    // Each packet's presentation time is its frame's; decoding times go up
    // by the frames' steps, held back by as much as the most reordered
    // picture comes early.
    const std::size_t nPackets = span.arrFrames.size();
    // nHeldBack is the largest amount by which the k-th presentation slot comes after packet k's
    // own frame. Example: file order 0, 3, 1, 2 at ticks 0 to 3 gives 1-3, 2-1 and 3-2 after k=0's
    // zero, so 1. The decode times -1, 0, 1, 2 then stay at or below the presentation times 0, 3,
    // 1, 2.
    std::int64_t nHeldBack = 0;
    for (std::size_t k = 0; k < nPackets; ++k)
        nHeldBack =
            std::max(nHeldBack, index.Pts(span.nFrom + static_cast<int>(k)) - index.Pts(span.arrFrames[k]));
    const std::int64_t nStartUs = av_rescale_q(index.Pts(span.nFrom), videoBase, kMicroseconds);
    // The span ends where the frame after it begins. A span that reaches the recording's last
    // frame ends at the recording's duration instead.
    const std::int64_t nEndUs = span.nTo + 1 < index.Count()
                                    ? av_rescale_q(index.Pts(span.nTo + 1), videoBase, kMicroseconds)
                                    : nStartUs + (index.DurationMs() - index.MediaMs(span.nFrom)) * 1000;
    // What the copy's times are moved by (in the video's time base).
    std::int64_t nShift = 0;
    // EditList puts frame nFirst at 0, with the earlier frames hidden by the edit list. FromZero
    // puts the first decode time at 0: with the example above, nShift is 0 - 1 = -1, so the decode
    // times become 0 to 3.
    if (container.times == CCopyContainer::Times::EditList)
        nShift = index.Pts(nFirst);
    else if (container.times == CCopyContainer::Times::FromZero)
        nShift = index.Pts(span.nFrom) - nHeldBack;
    // The length shown, frames nFirst to nLast, from which the edit's end is set.
    const std::int64_t nShownUs =
        nLast + 1 < index.Count()
            ? av_rescale_q(index.Pts(nLast + 1) - index.Pts(nFirst), videoBase, kMicroseconds)
            : (index.DurationMs() - index.MediaMs(nFirst)) * 1000;

    CAvFileOutput output(nFile, container.strMuxer.c_str());
    if (!output.IsOpen()) {
        strError = output.Error();
        return false;
    }
    AVFormatContext& out = output.Context();
    // The output stream's index for the input's video (0) and sound (1); -1 where there is no
    // sound.
    int arrOutStream[2] = {-1, -1}; // video, sound
    for (int nWhich = 0; nWhich < 2; ++nWhich) {
        const int nIn = nWhich == 0 ? nVideo : nSound;
        if (nIn < 0)
            continue;
        const AVStream& in = *streams.pInput->streams[nIn];
        AVStream* pOut = avformat_new_stream(&out, nullptr);
        if (pOut == nullptr || avcodec_parameters_copy(pOut->codecpar, in.codecpar) < 0) {
            strError = "out of memory";
            return false;
        }
        // The tag stays where the container is the source's own (an AVI's
        // FourCC, which its players go by).
        if (!container.bOwn || container.strMuxer == "mp4")
            pOut->codecpar->codec_tag = 0;
        pOut->time_base = in.time_base;
        pOut->avg_frame_rate = in.avg_frame_rate;
        pOut->r_frame_rate = in.r_frame_rate;
        pOut->disposition = in.disposition;
        arrOutStream[nWhich] = pOut->index;
    }
    AVDictionary* pOptions = nullptr;
    // Only the MP4 writer is asked for an edit list.
    if (container.times == CCopyContainer::Times::EditList)
        av_dict_set(&pOptions, "use_editlist", "1", 0);
    const int nHeader = avformat_write_header(&out, &pOptions);
    av_dict_free(&pOptions);
    if (nHeader < 0) {
        strError =
            "the clip's header could not be written (" + container.strName + "): " + AvErrorText(nHeader);
        return false;
    }
    // FindSpan discarded the sound; it is read again before the second seek.
    if (nSound >= 0)
        streams.pInput->streams[nSound]->discard = AVDISCARD_DEFAULT;
    if (!SeekBeforeKeyFrame(strSource, index, nKey, span.bFromStart, stop, streams, strError))
        return false;

    // The setup recorded is the input's, the same parameters that were copied to the output's
    // video stream.
    result.copied.SetSetup(*streams.pInput->streams[nVideo]->codecpar);
    CKeyFrameReading reading(index, nKey);
    CSha256 videoHash;
    CSha256 soundHash;
    std::size_t nNext = 0; // the span's next packet
    bool bStarted = false;
    bool bSoundTaking = false;
    AvPacketPtr pPacket(av_packet_alloc());
    // Without sound the loop ends once the span's last packet is taken. With sound it goes on
    // until the sound passes the span's end.
    while (!stop && !(nNext >= nPackets && nSound < 0)) {
        const int nRead = av_read_frame(streams.pInput.get(), pPacket.get());
        if (nRead == AVERROR_EOF)
            break;
        if (nRead < 0) {
            strError = "the recording could not be read: " + AvErrorText(nRead);
            return false;
        }
        const std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(pPacket.get(), av_packet_unref);
        const bool bIsVideo = pPacket->stream_index == nVideo;
        if (!bIsVideo && pPacket->stream_index != nSound)
            continue;
        const AVRational base = streams.pInput->streams[pPacket->stream_index]->time_base;
        bool bTake = false;
        if (bIsVideo) {
            const CKeyFrameReading::Step step = reading.Next(streams, *pPacket);
            const int nFrame = step.nFrame;
            bStarted = step.at == CKeyFrameReading::At::FromKeyFrame;
            // Video is read on for up to 5 seconds past the span's end so that the interleaved
            // sound around it is reached.
            if (!bStarted || nNext >= nPackets) {
                if (bStarted && pPacket->pts != AV_NOPTS_VALUE &&
                    av_rescale_q(pPacket->pts, base, kMicroseconds) > nEndUs + 5'000'000)
                    break; // well past the end: the span's sound is read
                continue;
            }
            if (nFrame >= 0 && nFrame < nKey)
                continue; // a leading picture of the key frame's group
            // The second reading must give the span's frames in the same order as FindSpan found
            // them.
            if (nFrame != span.arrFrames[nNext]) {
                strError = "the recording's packets came in another order on the second reading";
                return false;
            }
            if (container.times != CCopyContainer::Times::Source) {
                // The presentation time is the frame's own time. The decode time is the k-th
                // presentation slot held back by nHeldBack; both are moved by nShift.
                pPacket->pts = index.Pts(nFrame) - nShift;
                pPacket->dts = index.Pts(span.nFrom + static_cast<int>(nNext)) - nHeldBack - nShift;
            }
            ++nNext;
            bTake = true;
        } else {
            // Sound from the first frame copied to the end of the last; a
            // packet without a time goes with the one before it.
            if (pPacket->pts != AV_NOPTS_VALUE) {
                const std::int64_t nUs = av_rescale_q(pPacket->pts, base, kMicroseconds);
                if (nUs >= nEndUs && nNext >= nPackets)
                    break;
                // The taking state carries over, so a packet without a time is taken or left with
                // the one before it.
                bSoundTaking = nUs >= nStartUs && nUs < nEndUs;
            }
            bTake = bSoundTaking;
            if (bTake && container.times != CCopyContainer::Times::Source) {
                // The shift is rescaled to the sound's base: 90000 ticks at 1/90000 become 48000
                // at 1/48000.
                const std::int64_t nSoundShift = av_rescale_q(nShift, videoBase, base);
                if (pPacket->pts != AV_NOPTS_VALUE)
                    pPacket->pts -= nSoundShift;
                if (pPacket->dts != AV_NOPTS_VALUE)
                    pPacket->dts -= nSoundShift;
            }
        }
        if (!bTake)
            continue;
        if (bIsVideo) {
            videoHash.Update(pPacket->data, static_cast<std::size_t>(pPacket->size));
            // nNext has already moved on, so the packet's frame is at nNext - 1.
            result.copied.Add(span.arrFrames[nNext - 1], pPacket->data, pPacket->size);
            ++result.nVideoPackets;
            // The progress is the share of the span's video packets written.
            if (progress)
                progress(static_cast<double>(result.nVideoPackets) / static_cast<double>(nPackets));
        } else {
            soundHash.Update(pPacket->data, static_cast<std::size_t>(pPacket->size));
            ++result.nSoundPackets;
        }
        const int nOut = arrOutStream[bIsVideo ? 0 : 1];
        // The writer may set its stream's time base at the header, so times are rescaled from the
        // input's base.
        av_packet_rescale_ts(pPacket.get(), base, out.streams[nOut]->time_base);
        pPacket->stream_index = nOut;
        // A position in the recording means nothing in the clip.
        pPacket->pos = -1;
        const int nWrite = av_interleaved_write_frame(&out, pPacket.get());
        if (nWrite < 0) {
            strError = "the clip could not be written (" + container.strName + "): " + AvErrorText(nWrite);
            return false;
        }
    }
    if (stop) {
        strError = "cancelled";
        return false;
    }
    // The second reading ended before every packet of the span came.
    if (nNext != nPackets) {
        strError = "the recording's packets came short on the second reading";
        return false;
    }
    const int nTrailer = av_write_trailer(&out);
    if (nTrailer < 0) {
        strError = "the clip could not be finished: " + AvErrorText(nTrailer);
        return false;
    }
    // The written bytes reach the file before CMovieEditEnd changes it through nFile.
    avio_flush(out.pb);
    const bool bEditList = container.times == CCopyContainer::Times::EditList;
    if (bEditList && !CMovieEditEnd::Apply(nFile, nShownUs, strError))
        return false;
    result.container = container;
    result.strFormat = container.strMuxer;
    // The range copied is whole groups, so it can start before nFirst and end after nLast.
    result.nCopiedFrom = span.nFrom;
    result.nCopiedTo = span.nTo;
    result.strVideoSha256 = videoHash.FinishHex();
    if (result.nSoundPackets > 0)
        result.strSoundSha256 = soundHash.FinishHex();
    result.bEditList = bEditList;
    return true;
}
