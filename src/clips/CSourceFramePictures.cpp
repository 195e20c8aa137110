/*
 * Decodes chosen frames straight from the recording, one key frame's group at a time. Before each
 * group the demuxer is sent back before its key frame, and CKeyFrameReading names the frame of
 * each video packet read. The take lambda collects what the decoder releases, keyed by the frame
 * its presentation time maps to.
 */
#include "clips/CSourceFramePictures.h"

#include "frames/PictureConversion.h"
#include "writer/CKeyFrameReading.h"
#include "writer/ClipInput.h"

std::map<int, std::unique_ptr<CFramePicture>> CSourceFramePictures::Decode(const std::string& strSource,
                                                                           const CFrameIndex& index,
                                                                           const std::set<int>& frames,
                                                                           const std::atomic<bool>& stop)
{
    std::map<int, std::unique_ptr<CFramePicture>> pictures;
    // No frames, or an index that keeps a decode order, give an empty map at once.
    if (frames.empty() || index.DecodeOrder() != nullptr)
        return pictures;
    ClipStreams streams;
    std::string strError;
    if (!OpenClipStreams(strSource, stop, streams, strError))
        return pictures;
    const AVStream& video = *streams.pInput->streams[streams.nVideo];
    // A field may be a packet of its own: skipped, it would leave half a
    // picture. A container that does not say takes the pictures' word.
    if (video.codecpar->field_order != AV_FIELD_PROGRESSIVE &&
        video.codecpar->field_order != AV_FIELD_UNKNOWN)
        return pictures;
    // Sound packets are discarded so av_read_frame yields video only; this is set again after each
    // seek.
    if (streams.nSound >= 0)
        streams.pInput->streams[streams.nSound]->discard = AVDISCARD_ALL;
    const AVCodec* pDecoder = avcodec_find_decoder(video.codecpar->codec_id);
    AvCodecContextPtr pCodec(pDecoder == nullptr ? nullptr : avcodec_alloc_context3(pDecoder));
    if (!pCodec || avcodec_parameters_to_context(pCodec.get(), video.codecpar) < 0)
        return pictures;
    // Keeps the frames' pts in the stream's time base, the same as the packets'.
    pCodec->pkt_timebase = video.time_base;
    // One thread: the clip's pictures are decoded beside it.
    pCodec->thread_count = 1;
    if (avcodec_open2(pCodec.get(), pDecoder, nullptr) < 0)
        return pictures;
    AvPacketPtr pPacket(av_packet_alloc());
    AvFramePtr pFrame(av_frame_alloc());
    SwsContextPtr pScaler;
    std::set<int> wanted;
    const auto take = [&] {
        while (avcodec_receive_frame(pCodec.get(), pFrame.get()) == 0) {
            const int nFrame = pFrame->pts == AV_NOPTS_VALUE ? -1 : index.FrameOfPts(pFrame->pts);
            // Only a picture decoded without error and not interlaced, of a frame wanted in this
            // group and not yet taken, is converted; the scaler is kept across frames.
            const bool bWhole = (pFrame->flags & AV_FRAME_FLAG_CORRUPT) == 0 &&
                                pFrame->decode_error_flags == 0 && pFrame->interlaced_frame == 0;
            if (bWhole && wanted.count(nFrame) != 0 && pictures.count(nFrame) == 0)
                if (std::unique_ptr<CFramePicture> pPicture = ConvertToPicture(*pFrame, pScaler)) {
                    pPicture->nFrame = nFrame;
                    pPicture->nMediaMs = index.MediaMs(nFrame);
                    pictures[nFrame] = std::move(pPicture);
                }
            av_frame_unref(pFrame.get());
        }
    };
    for (auto it = frames.begin(); it != frames.end() && !stop;) {
        // The frames asked for of one key frame's group.
        const int nKey = index.KeyFrameAtOrBefore(*it);
        wanted.clear();
        while (it != frames.end() && index.KeyFrameAtOrBefore(*it) == nKey)
            wanted.insert(*it++);
        // A failed seek ends the search, keeping what was decoded so far.
        if (!SeekBeforeKeyFrame(strSource, index, nKey, false, stop, streams, strError))
            break;
        if (streams.nSound >= 0)
            streams.pInput->streams[streams.nSound]->discard = AVDISCARD_ALL;
        // Clears the last group's pictures and the drained state left by the null packet below, so
        // decoding starts fresh at the key frame.
        avcodec_flush_buffers(pCodec.get());
        std::set<int> unsent = wanted;
        CKeyFrameReading reading(index, nKey);
        while (!unsent.empty() && !stop && av_read_frame(streams.pInput.get(), pPacket.get()) >= 0) {
            // Unrefs the packet on every path out of the iteration, continue and break included.
            const std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(pPacket.get(), av_packet_unref);
            if (pPacket->stream_index != streams.nVideo)
                continue;
            const CKeyFrameReading::Step step = reading.Next(streams, *pPacket);
            // Landed after the key frame: this group is left to the caller.
            if (step.at == CKeyFrameReading::At::PastKeyFrame)
                break;
            if (step.at == CKeyFrameReading::At::Before)
                continue;
            const int nFrame = step.nFrame;
            const bool bWanted = unsent.erase(nFrame) != 0;
            // Pictures not asked for are decoded only when others may refer to them.
            pCodec->skip_frame = bWanted ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
            avcodec_send_packet(pCodec.get(), pPacket.get());
            take();
        }
        pCodec->skip_frame = AVDISCARD_DEFAULT;
        // Sending null drains the pictures the decoder still holds for this group.
        avcodec_send_packet(pCodec.get(), nullptr);
        take();
    }
    return pictures;
}
