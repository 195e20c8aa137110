/*
 * Writes frames nFirst to nLast of a recording as a new H.264 MP4, with the span's sound encoded
 * again where there is a stream to take it from. Write opens the input and its decoder, then the
 * video encoder at an even size, then the sound track, and writes the header once all streams
 * exist. It then seeks before the key frame and runs one packet loop: video packets go through
 * decode into takeFrame, and sound packets go to CClipSoundTrack, until both are done. takeFrame
 * and decode share nNext, bVideoDone and strFault, which the loop reads when a lambda returns
 * false. After the loop the decoder and encoders are flushed and the trailer is written.
 */
#include "writer/CFrameExactCopy.h"

#include "frames/CDecodeOrder.h"
#include "frames/CFrameIndex.h"
#include "writer/CAvFileOutput.h"
#include "writer/CKeyFrameReading.h"
#include "writer/ClipCoding.h"
#include "writer/ClipInput.h"

#include <algorithm>
#include <memory>

namespace {

// One scale for comparing sound packet times with the span's video times.
constexpr AVRational kMicroseconds{1, 1'000'000};

std::string SizeText(int nWidth, int nHeight)
{
    return std::to_string(nWidth) + "x" + std::to_string(nHeight);
}

// The clone shares the frame's buffers, so av_frame_make_writable copies them; the kept picture
// stays as it was when the reused conversion frame is overwritten later. Null if either step
// fails.
AvFramePtr Keep(const AVFrame& frame)
{
    AvFramePtr pCopy(av_frame_clone(&frame));
    if (pCopy && av_frame_make_writable(pCopy.get()) < 0)
        pCopy.reset();
    return pCopy;
}

// The YUVJ formats mean full range by the format alone, even where color_range is left unset.
bool IsFullRange(const AVFrame& frame)
{
    return frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P ||
           frame.format == AV_PIX_FMT_YUVJ422P || frame.format == AV_PIX_FMT_YUVJ444P;
}

} // namespace

bool CFrameExactCopy::Write(const Request& request, int nFile, const std::atomic<bool>& stop,
                            const std::function<void(double)>& progress, Result& result,
                            std::string& strError)
{
    const CFrameIndex& index = *request.pIndex;
    const std::string& strSource = request.strSource;
    const int nFirst = request.nFirst;
    const int nLast = request.nLast;
    const std::string& strCopy = request.strCopyName;
    ClipStreams streams;
    if (!OpenClipStreams(strSource, index, nFirst, nLast, stop, streams, strError))
        return false;
    const AvInputPtr& pInput = streams.pInput;
    const int nVideo = streams.nVideo;
    const int nSound = streams.nSound;
    const AVStream& videoStream = *pInput->streams[nVideo];
    AvCodecContextPtr pDecoder = OpenClipDecoder(videoStream, strError);
    if (!pDecoder)
        return false;

    CAvFileOutput output(nFile, "mp4");
    if (!output.IsOpen()) {
        strError = output.Error();
        return false;
    }
    AVFormatContext& out = output.Context();
    // The encoder takes an even size.
    const int nPictureWidth = pDecoder->width;
    const int nPictureHeight = pDecoder->height;
    result.nPictureWidth = nPictureWidth;
    result.nPictureHeight = nPictureHeight;
    // Only an explicit video range converts; unspecified keeps the recording's range.
    const bool bToVideoRange = request.range == AVCOL_RANGE_MPEG;
    AVStream* pVideoOut = nullptr;
    // Rounds up to even: 1281 x 721 becomes 1282 x 722, and 1280 x 720 stays as it is.
    AvCodecContextPtr pEncoder = OpenCopyVideoEncoder(
        *pDecoder, videoStream, (nPictureWidth + 1) & ~1, (nPictureHeight + 1) & ~1,
        bToVideoRange ? AVCOL_RANGE_MPEG : pDecoder->color_range, out, pVideoOut, strError);
    if (!pEncoder)
        return false;
    CClipSoundTrack sound(request.soundCover);
    // A sound stream that cannot be opened fails the whole copy rather than leaving it without
    // sound.
    const bool bSound = nSound >= 0 && sound.Open(*pInput->streams[nSound], out, strError);
    if (nSound >= 0 && !bSound)
        return false;
    // The header is written only after both streams are added, because the muxer fixes its stream
    // list here.
    const int nHeader = avformat_write_header(&out, nullptr);
    if (nHeader < 0) {
        strError = "the " + strCopy + "'s header could not be written: " + AvErrorText(nHeader);
        return false;
    }

    // The span in microseconds. The end is the pts of the frame after nLast; for the recording's
    // last frame it is the start plus the index's remaining duration. Example: time base 1/90000,
    // first pts 90000 gives nFromUs 1,000,000.
    const std::int64_t nFirstPts = index.Pts(nFirst);
    const std::int64_t nFromUs = av_rescale_q(nFirstPts, videoStream.time_base, kMicroseconds);
    const std::int64_t nToUs = nLast + 1 < index.Count()
                                   ? av_rescale_q(index.Pts(nLast + 1), videoStream.time_base, kMicroseconds)
                                   : nFromUs + (index.DurationMs() - index.MediaMs(nFirst)) * 1000;
    // Decoding starts at the key frame's own packet, read from a little
    // before it (or from the file's start where the seek lands after it).
    const int nKey = index.KeyFrameAtOrBefore(nFirst);
    if (!SeekBeforeKeyFrame(strSource, index, nKey, false, stop, streams, strError))
        return false;
    CKeyFrameReading reading(index, nKey);
    bool bAtKey = false;
    bool bFromStart = nKey == 0;
    // Where display order came from the decoder, each picture is known by
    // the place of its packet in the file.
    const CDecodeOrder* pOrder = index.DecodeOrder();
    // Encoder packet times are relative to nFirstPts (see where the picture's pts is set), so that
    // offset is added back to find the index frame. The result is the gap to the next frame, or
    // the previous gap for the last frame, and 0 if the frame is unknown. Example: pts 3003 and
    // 6006 give 3003.
    const auto durationOf = [&index, nFirstPts](std::int64_t nPts) -> std::int64_t {
        const int nFrame = index.FrameOfPts(nPts + nFirstPts);
        if (nFrame < 0)
            return 0;
        return nFrame + 1 < index.Count() ? index.Pts(nFrame + 1) - index.Pts(nFrame)
                                          : (nFrame > 0 ? index.Pts(nFrame) - index.Pts(nFrame - 1) : 0);
    };

    // Made at the first picture that needs conversion, then reused for every later picture.
    SwsContextPtr pConvert;
    AvFramePtr pConverted;
    int nNext = nFirst;
    bool bVideoDone = false;
    std::string strFault;
    // Each decoded picture must be exactly frame nNext, so frames go nFirst to nLast in display
    // order with no gap. Returns false with strFault set to stop the copy.
    const auto takeFrame = [&](AVFrame& frame) {
        if (bVideoDone)
            return true;
        // With a decode order, the packet's pts was replaced by its file place before decoding, so
        // frame.pts carries that place rather than a time.
        const std::int64_t nPts = pOrder != nullptr ? frame.pts : frame.best_effort_timestamp;
        const int nFrame = nPts == AV_NOPTS_VALUE
                               ? -1
                               : (pOrder != nullptr ? pOrder->FrameOfPosition(nPts) : index.FrameOfPts(nPts));
        // Pictures before the first (the key frame's group, an open
        // group's leading pictures) are decoded only to reach it.
        if (nFrame >= 0 && nFrame < nFirst)
            return true;
        // Before the first frame is reached, a picture that cannot be placed is dropped: with a
        // decode order any unknown one, else one with no time or a time earlier than the first.
        if (nFrame < 0 && nNext == nFirst &&
            (pOrder != nullptr || nPts == AV_NOPTS_VALUE || nPts < nFirstPts))
            return true;
        // A skipped or repeated frame stops the copy. Example: nNext 10 with frame 11 arriving
        // reports "frame 11 could not be decoded" (messages count from 1).
        if (nFrame != nNext) {
            result.bSourceFault = true;
            strFault = nFrame < 0 ? "a decoded picture has a time the frame index does not know"
                                  : "frame " + std::to_string(nNext + 1) + " could not be decoded";
            return false;
        }
        // The expected size is the decoder context's, taken before any picture was decoded.
        if (frame.width != nPictureWidth || frame.height != nPictureHeight) {
            result.bSourceFault = true;
            strFault = "the picture size changes at frame " + std::to_string(nFrame + 1) + ", from " +
                       SizeText(nPictureWidth, nPictureHeight) + " to " +
                       SizeText(frame.width, frame.height) + ": a frame-exact " + strCopy + " keeps one size";
            return false;
        }
        AVFrame* pPicture = &frame;
        const bool bFullRange = IsFullRange(frame);
        // Conversion is needed for another pixel format, for full range going to video range, or
        // for padding an odd size.
        if (frame.format != AV_PIX_FMT_YUV420P || (bFullRange && bToVideoRange) ||
            frame.width != pEncoder->width || frame.height != pEncoder->height) {
            if (!pConvert) {
                pConvert.reset(sws_getContext(
                    frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
                    frame.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
                if (pConvert) {
                    // The source's range as it is; the copy's is the video
                    // range, or the source's own.
                    int* pInverse = nullptr;
                    int nSourceRange = 0;
                    int* pTable = nullptr;
                    int nCopyRange = 0;
                    int nBrightness = 0;
                    int nContrast = 0;
                    int nSaturation = 0;
                    // Keeps the library's matrices and levels and sets only the two range flags:
                    // the source's as detected, and full out only where the copy keeps full range.
                    if (sws_getColorspaceDetails(pConvert.get(), &pInverse, &nSourceRange, &pTable,
                                                 &nCopyRange, &nBrightness, &nContrast, &nSaturation) >= 0)
                        sws_setColorspaceDetails(pConvert.get(), pInverse, bFullRange ? 1 : 0, pTable,
                                                 bFullRange && !bToVideoRange ? 1 : 0, nBrightness, nContrast,
                                                 nSaturation);
                }
                pConverted.reset(av_frame_alloc());
                pConverted->format = AV_PIX_FMT_YUV420P;
                pConverted->width = pEncoder->width;
                pConverted->height = pEncoder->height;
                if (!pConvert || av_frame_get_buffer(pConverted.get(), 0) < 0) {
                    strFault = "the picture cannot be converted";
                    return false;
                }
            }
            if (av_frame_make_writable(pConverted.get()) < 0) {
                strFault = "out of memory";
                return false;
            }
            sws_scale(pConvert.get(), frame.data, frame.linesize, 0, frame.height, pConverted->data,
                      pConverted->linesize);
            // The padding: black, in the copy's range.
            const std::uint8_t nBlack = bFullRange && !bToVideoRange ? 0 : 16;
            for (int y = 0; y < pEncoder->height; ++y) {
                std::uint8_t* pRow =
                    pConverted->data[0] + static_cast<std::ptrdiff_t>(y) * pConverted->linesize[0];
                // Rows inside the picture are filled from its right edge; rows below it are filled
                // whole. Example: width 1281 into 1282 fills one column.
                const int nFrom = y < frame.height ? frame.width : 0;
                std::fill(pRow + nFrom, pRow + pEncoder->width, nBlack);
            }
            for (int nPlane = 1; nPlane < 3; ++nPlane)
                for (int y = (frame.height + 1) / 2; y < pEncoder->height / 2; ++y) {
                    std::uint8_t* pRow = pConverted->data[nPlane] +
                                         static_cast<std::ptrdiff_t>(y) * pConverted->linesize[nPlane];
                    std::fill(pRow, pRow + pEncoder->width / 2, std::uint8_t{128});
                }
            pConverted->color_range = bToVideoRange ? AVCOL_RANGE_MPEG : frame.color_range;
            pPicture = pConverted.get();
        } else if (av_frame_make_writable(&frame) < 0) {
            strFault = "out of memory";
            return false;
        }
        if (request.draw && !request.draw(*pPicture, nFrame, strFault))
            return false;
        // Times start at 0 in the copy. Clearing pict_type keeps the decoder's frame types from
        // being forced onto the encoder.
        pPicture->pts = index.Pts(nFrame) - nFirstPts;
        pPicture->pict_type = AV_PICTURE_TYPE_NONE;
        // Kept after drawing and before encoding, so these are the pictures as encoded.
        if (request.bKeepEnds && nNext == nFirst)
            result.pFirst = Keep(*pPicture);
        if (request.bKeepEnds && nNext == nLast)
            result.pLast = Keep(*pPicture);
        if (!EncodeIntoClip(*pEncoder, pPicture, out, pVideoOut->index, strFault, durationOf))
            return false;
        ++result.nFrames;
        // Example: nFirst 10, nLast 19, after frame 14 gives 5/10 = 0.5.
        if (progress)
            progress(static_cast<double>(nNext - nFirst + 1) / (nLast - nFirst + 1));
        // After the last frame, later pictures are ignored (see the first check in takeFrame).
        bVideoDone = nNext == nLast;
        ++nNext;
        return true;
    };
    const auto decode = [&](const AVPacket* pPacket) {
        // A rejected real packet is skipped; the frame it held then shows up as a gap in
        // takeFrame. A null packet is the flush, and the frames it releases are still received.
        if (avcodec_send_packet(pDecoder.get(), pPacket) < 0 && pPacket != nullptr)
            return true; // a broken packet: its frame is found missing
        AvFramePtr pFrame(av_frame_alloc());
        while (avcodec_receive_frame(pDecoder.get(), pFrame.get()) >= 0) {
            if (!takeFrame(*pFrame))
                return false;
            av_frame_unref(pFrame.get());
        }
        return true;
    };

    AvPacketPtr pPacket(av_packet_alloc());
    // The loop ends when both video and sound are done, at end of file, or on stop.
    bool bSoundDone = !bSound;
    while (!stop && !(bVideoDone && bSoundDone)) {
        const int nRead = av_read_frame(pInput.get(), pPacket.get());
        if (nRead == AVERROR_EOF)
            break;
        if (nRead < 0) {
            result.bSourceFault = true;
            strError = "the recording could not be read: " + AvErrorText(nRead);
            return false;
        }
        // Releases the packet on every path out of this iteration, including continue and return.
        const std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(pPacket.get(), av_packet_unref);
        if (pPacket->stream_index == nVideo) {
            // Next is called for every video packet, before any is skipped, because it counts each
            // packet's place in the file.
            const CKeyFrameReading::Step step = reading.Next(streams, *pPacket);
            const std::int64_t nPlace = step.nPlace;
            if (!bAtKey) {
                bAtKey = step.at == CKeyFrameReading::At::FromKeyFrame;
                // bFromStart allows only one reopen. pInput is a reference to streams.pInput, so
                // it follows the reopened input.
                if (step.at == CKeyFrameReading::At::PastKeyFrame && !bFromStart) {
                    // The seek landed after the key frame: from the start.
                    bFromStart = true;
                    if (!SeekBeforeKeyFrame(strSource, index, nKey, true, stop, streams, strError))
                        return false;
                    continue;
                }
            }
            // The decoder passes pts through to the frame; giving it the file place lets takeFrame
            // find the frame through the decode order. dts would no longer be on the same scale,
            // so it is cleared.
            if (bAtKey && !bVideoDone && pOrder != nullptr) {
                pPacket->pts = nPlace < 0 ? AV_NOPTS_VALUE : nPlace;
                pPacket->dts = AV_NOPTS_VALUE;
            }
            // Packets before the key frame's own are read for their place but not decoded.
            if (bAtKey && !bVideoDone && !decode(pPacket.get())) {
                strError = strFault;
                return false;
            }
        } else if (!bSoundDone) {
            const AVRational base = pInput->streams[nSound]->time_base;
            // The first timed sound packet at or after nToUs ends the sound. Packets without a
            // time, and earlier ones, go to Take, which trims to the span.
            if (pPacket->pts != AV_NOPTS_VALUE && av_rescale_q(pPacket->pts, base, kMicroseconds) >= nToUs)
                bSoundDone = true;
            else if (!sound.Take(pPacket.get(), nFromUs, nToUs, out, strError))
                return false;
        }
    }
    if (stop) {
        strError = "cancelled";
        return false;
    }
    // The flush returns pictures the decoder still holds for reordering.
    if (!bVideoDone && !decode(nullptr)) {
        strError = strFault;
        return false;
    }
    // Fewer frames than asked for: nNext is the first frame that never came.
    if (nNext != nLast + 1) {
        result.bSourceFault = true;
        strError = "frame " + std::to_string(nNext + 1) + " could not be decoded";
        return false;
    }
    // The video encoder is flushed first, then the sound, before the trailer.
    if (!EncodeIntoClip(*pEncoder, nullptr, out, pVideoOut->index, strError, durationOf) ||
        (bSound && !sound.Finish(out, strError)))
        return false;
    const int nTrailer = av_write_trailer(&out);
    if (nTrailer < 0) {
        strError = "the " + strCopy + " could not be finished: " + AvErrorText(nTrailer);
        return false;
    }
    avio_flush(out.pb);
    result.nWidth = pEncoder->width;
    result.nHeight = pEncoder->height;
    result.bSound = bSound;
    // Describes the encoding actually used, from the shared settings and the encoded size.
    result.strVideoSettings = std::string(kCopyVideoEncoder) + ", preset " + kCopyVideoPreset + ", crf " +
                              std::to_string(kCopyVideoQuality) + ", yuv420p, " +
                              SizeText(pEncoder->width, pEncoder->height) + ", the source's frame times";
    if (bSound)
        result.strSoundSettings = sound.Settings();
    return true;
}
