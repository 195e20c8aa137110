#include "redact/CRedactedCopy.h"

#include "frames/CFrameIndex.h"
#include "redact/CRedactedSound.h"
#include "redact/CRedactionRenderer.h"
#include "writer/CAvFileOutput.h"
#include "writer/ClipCoding.h"

#include <cmath>
#include <memory>

namespace {

constexpr AVRational kMicroseconds{1, 1'000'000};
// How close a picture read back must be to the one encoded: the mean
// difference of its brightness, on the 0..255 scale. The encoder's loss at
// crf 18 stays well within it; another frame does not.
constexpr double kReadBackTolerance = 3.0;

std::string SizeText(int nWidth, int nHeight)
{
    return std::to_string(nWidth) + "x" + std::to_string(nHeight);
}

double MeanLumaDifference(const AVFrame& a, const AVFrame& b)
{
    if (a.width != b.width || a.height != b.height)
        return 255;
    double fSum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            fSum += std::abs(a.data[0][static_cast<std::ptrdiff_t>(y) * a.linesize[0] + x] -
                             b.data[0][static_cast<std::ptrdiff_t>(y) * b.linesize[0] + x]);
    return fSum / (static_cast<double>(a.width) * a.height);
}

AvFramePtr Keep(const AVFrame& frame)
{
    AvFramePtr pCopy(av_frame_clone(&frame));
    if (pCopy && av_frame_make_writable(pCopy.get()) < 0)
        pCopy.reset();
    return pCopy;
}

} // namespace

bool CRedactedCopy::Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                          const std::vector<const CRedactionRegion*>& arrRegions,
                          const std::vector<SoundRange>& arrSound, int nFile, const std::atomic<bool>& stop,
                          const std::function<void(double)>& progress, Result& result, std::string& strError)
{
    AvInputPtr pInput = OpenAvInput(strSource, strError, &stop);
    if (!pInput)
        return false;
    const int nVideo = FindVideoStream(*pInput);
    if (nVideo < 0) {
        strError = "the recording has no video";
        return false;
    }
    const int nSound = av_find_best_stream(pInput.get(), AVMEDIA_TYPE_AUDIO, -1, nVideo, nullptr, 0);
    for (unsigned i = 0; i < pInput->nb_streams; ++i)
        if (static_cast<int>(i) != nVideo && static_cast<int>(i) != nSound)
            pInput->streams[i]->discard = AVDISCARD_ALL;
    // A stream that names its size only in its pictures (a transport
    // stream) is read a little for it; the copy is encoded at that size.
    if (pInput->streams[nVideo]->codecpar->width <= 0)
        avformat_find_stream_info(pInput.get(), nullptr);
    const AVStream& videoStream = *pInput->streams[nVideo];
    AvCodecContextPtr pDecoder = OpenPictureDecoder(videoStream, strError);
    if (!pDecoder)
        return false;

    CAvFileOutput output(nFile, "mp4");
    if (!output.IsOpen()) {
        strError = output.Error();
        return false;
    }
    AVFormatContext& out = output.Context();
    AVStream* pVideoOut = nullptr;
    AvCodecContextPtr pEncoder =
        OpenCopyVideoEncoder(*pDecoder, videoStream, pDecoder->width, pDecoder->height, pDecoder->color_range,
                             out, pVideoOut, strError);
    if (!pEncoder)
        return false;
    CRedactedSound sound;
    const bool bSound =
        nSound >= 0 && sound.Open(*pInput->streams[nSound], out, arrSound, index.MediaMs(nFirst), strError);
    if (nSound >= 0 && !bSound)
        return false;
    const int nHeader = avformat_write_header(&out, nullptr);
    if (nHeader < 0) {
        strError = "the copy's header could not be written: " + AvErrorText(nHeader);
        return false;
    }

    const std::int64_t nFirstPts = index.Pts(nFirst);
    const std::int64_t nFromUs = av_rescale_q(nFirstPts, videoStream.time_base, kMicroseconds);
    const std::int64_t nToUs = nLast + 1 < index.Count()
                                   ? av_rescale_q(index.Pts(nLast + 1), videoStream.time_base, kMicroseconds)
                                   : nFromUs + (index.DurationMs() - index.MediaMs(nFirst)) * 1000;
    // Decoding starts at the key frame's own packet; the seek goes a little
    // before it, since a stream sought by its times may land after it.
    const std::int64_t nKeyPts = index.Pts(index.KeyFrameAtOrBefore(nFirst));
    const std::int64_t nSeekTo = nKeyPts - av_rescale_q(2'000'000, kMicroseconds, videoStream.time_base);
    if (av_seek_frame(pInput.get(), nVideo, nSeekTo, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(pInput.get(), nVideo, INT64_MIN, AVSEEK_FLAG_BACKWARD);
    bool bAtKey = false;

    SwsContextPtr pConvert;
    AvFramePtr pConverted;
    int nNext = nFirst;
    bool bVideoDone = false;
    std::string strFault;
    const auto takeFrame = [&](AVFrame& frame) {
        const std::int64_t nPts = frame.best_effort_timestamp;
        if (nPts == AV_NOPTS_VALUE || nPts < nFirstPts || bVideoDone)
            return true;
        const int nFrame = index.FrameOfPts(nPts);
        if (nFrame != nNext) {
            result.bSourceFault = true;
            strFault = nFrame < 0 ? "a decoded picture has a time the frame index does not know"
                                  : "frame " + std::to_string(nNext + 1) + " could not be decoded";
            return false;
        }
        if (frame.width != pEncoder->width || frame.height != pEncoder->height) {
            result.bSourceFault = true;
            strFault = "the picture size changes at frame " + std::to_string(nFrame + 1) + ", from " +
                       SizeText(pEncoder->width, pEncoder->height) + " to " +
                       SizeText(frame.width, frame.height) + ": a redacted copy keeps one size";
            return false;
        }
        AVFrame* pPicture = &frame;
        if (!CRedactionRenderer::Covers(frame)) {
            if (!pConvert) {
                pConvert.reset(sws_getContext(
                    frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), pEncoder->width,
                    pEncoder->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
                pConverted.reset(av_frame_alloc());
                pConverted->format = AV_PIX_FMT_YUV420P;
                pConverted->width = pEncoder->width;
                pConverted->height = pEncoder->height;
                if (!pConvert || av_frame_get_buffer(pConverted.get(), 0) < 0) {
                    strFault = "the picture cannot be converted";
                    return false;
                }
            }
            if (av_frame_make_writable(pConverted.get()) < 0)
                return false;
            sws_scale(pConvert.get(), frame.data, frame.linesize, 0, frame.height, pConverted->data,
                      pConverted->linesize);
            pConverted->color_range = frame.color_range;
            pPicture = pConverted.get();
        } else if (av_frame_make_writable(&frame) < 0) {
            strFault = "out of memory";
            return false;
        }
        for (const CRedactionRegion* pRegion : arrRegions) {
            if (nFrame < pRegion->m_nFrom || nFrame > pRegion->m_nTo)
                continue;
            const std::optional<RedactionBox> box = pRegion->BoxAt(nFrame);
            if (!box) {
                // Coverage is checked before the copy starts; a gap found
                // here stops it all the same, never a frame left open.
                strFault = pRegion->GapText({nFrame, nFrame});
                return false;
            }
            CRedactionRenderer::Paint(*pPicture, *box, pRegion->m_shape, pRegion->m_effect);
        }
        pPicture->pts = nPts - nFirstPts;
        pPicture->pict_type = AV_PICTURE_TYPE_NONE;
        if (nNext == nFirst)
            result.pFirst = Keep(*pPicture);
        if (nNext == nLast)
            result.pLast = Keep(*pPicture);
        if (!EncodeIntoClip(*pEncoder, pPicture, out, pVideoOut->index, strFault))
            return false;
        ++result.nFrames;
        if (progress)
            progress(static_cast<double>(nNext - nFirst + 1) / (nLast - nFirst + 1));
        bVideoDone = nNext == nLast;
        ++nNext;
        return true;
    };
    const auto decode = [&](const AVPacket* pPacket) {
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
        const std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(pPacket.get(), av_packet_unref);
        if (pPacket->stream_index == nVideo) {
            bAtKey = bAtKey || (pPacket->pts == nKeyPts && (pPacket->flags & AV_PKT_FLAG_KEY) != 0);
            if (bAtKey && !bVideoDone && !decode(pPacket.get())) {
                strError = strFault;
                return false;
            }
        } else if (pPacket->stream_index == nSound && !bSoundDone) {
            const AVRational base = pInput->streams[nSound]->time_base;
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
    if (!bVideoDone && !decode(nullptr)) {
        strError = strFault;
        return false;
    }
    if (nNext != nLast + 1) {
        result.bSourceFault = true;
        strError = "frame " + std::to_string(nNext + 1) + " could not be decoded";
        return false;
    }
    if (!EncodeIntoClip(*pEncoder, nullptr, out, pVideoOut->index, strError) ||
        (bSound && !sound.Finish(out, strError)))
        return false;
    const int nTrailer = av_write_trailer(&out);
    if (nTrailer < 0) {
        strError = "the copy could not be finished: " + AvErrorText(nTrailer);
        return false;
    }
    avio_flush(out.pb);
    result.nWidth = pEncoder->width;
    result.nHeight = pEncoder->height;
    result.bSound = bSound;
    result.strVideoSettings = std::string(kVideoEncoder) + ", preset " + kPreset + ", crf " +
                              std::to_string(kQuality) + ", yuv420p, " +
                              SizeText(pEncoder->width, pEncoder->height) + ", the source's frame times";
    if (bSound)
        result.strSoundSettings = sound.Settings();
    return true;
}

bool CRedactedCopy::ReadBack(const std::string& strPath, const Result& result, std::string& strError)
{
    if (!result.pFirst || !result.pLast) {
        strError = "the copy's first and last pictures were not kept";
        return false;
    }
    int nStream = -1;
    AvInputPtr pInput = OpenVideoInput(strPath, nStream, strError);
    if (!pInput)
        return false;
    AvCodecContextPtr pDecoder = OpenPictureDecoder(*pInput->streams[nStream], strError);
    if (!pDecoder)
        return false;
    int nFrames = 0;
    double fFirst = -1;
    AvFramePtr pLast;
    AvFramePtr pFrame(av_frame_alloc());
    AvPacketPtr pPacket(av_packet_alloc());
    const auto drain = [&] {
        while (avcodec_receive_frame(pDecoder.get(), pFrame.get()) >= 0) {
            if (nFrames++ == 0)
                fFirst = MeanLumaDifference(*pFrame, *result.pFirst);
            pLast.reset(av_frame_clone(pFrame.get()));
            av_frame_unref(pFrame.get());
        }
    };
    while (av_read_frame(pInput.get(), pPacket.get()) >= 0) {
        if (pPacket->stream_index == nStream)
            avcodec_send_packet(pDecoder.get(), pPacket.get());
        av_packet_unref(pPacket.get());
        drain();
    }
    avcodec_send_packet(pDecoder.get(), nullptr);
    drain();
    if (nFrames != result.nFrames) {
        strError = "the copy reads back with " + std::to_string(nFrames) + " frames, not " +
                   std::to_string(result.nFrames);
        return false;
    }
    const double fLast = pLast ? MeanLumaDifference(*pLast, *result.pLast) : 255;
    if (fFirst > kReadBackTolerance || fLast > kReadBackTolerance) {
        strError = std::string("the copy's ") + (fFirst > kReadBackTolerance ? "first" : "last") +
                   " picture reads back unlike the one encoded";
        return false;
    }
    return true;
}
