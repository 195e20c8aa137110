/*
 * Writes a redacted copy and then checks it. Write hands CFrameExactCopy a request whose picture
 * callback paints each region that covers the frame, and whose sound callback lets CRedactedSound
 * mute the sound ranges or replace them with a tone. ReadBack decodes the finished file, counts
 * its pictures and compares the first and last of them with the ones kept in the Result, using
 * MeanLumaDifference.
 */
#include "redact/CRedactedCopy.h"

#include "frames/CFrameIndex.h"
#include "redact/CRedactedSound.h"
#include "redact/CRedactionRenderer.h"

#include <cmath>
#include <optional>

namespace {

// How close a picture read back must be to the one encoded: the mean
// difference of its brightness, on the 0..255 scale. The encoder's loss at
// crf 18 stays well within it; another frame does not.
constexpr double kReadBackTolerance = 3.0;

// Averages the absolute difference of the first plane, which holds the brightness in planar YUV,
// over every pixel. Rows are stepped by each frame's own linesize, so any row padding is skipped.
// Pictures of different sizes give 255, the largest possible mean, which fails any tolerance.
// Example: four pixels that differ by 0, 2, 4 and 6 give 12 / 4 = 3.0, which still passes, because
// ReadBack refuses only a value above kReadBackTolerance.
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

} // namespace

bool CRedactedCopy::Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                          const std::vector<const CRedactionRegion*>& arrRegions,
                          const std::vector<SoundRange>& arrSound, int nFile, const std::atomic<bool>& stop,
                          const std::function<void(double)>& progress, Result& result, std::string& strError)
{
    CFrameExactCopy::Request request;
    request.strSource = strSource;
    request.pIndex = &index;
    request.nFirst = nFirst;
    request.nLast = nLast;
    // The recording's own colours, range and all.
    request.range = AVCOL_RANGE_UNSPECIFIED;
    request.bKeepEnds = true;
    request.strCopyName = "copy";
    // Regions are painted in their order in arrRegions, so where two overlap the later one is
    // painted over the earlier one. A region is skipped on frames outside its own span before any
    // box is asked for.
    request.draw = [&arrRegions](AVFrame& picture, int nFrame, std::string& strFault) {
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
            CRedactionRenderer::Paint(picture, *box, pRegion->m_shape, pRegion->m_effect);
        }
        return true;
    };
    // The two lambdas hold references to arrRegions and sound. Both stay alive for the whole call
    // to CFrameExactCopy::Write below.
    const CRedactedSound sound(arrSound, index.MediaMs(nFirst));
    request.soundCover = [&sound](AVFrame& frame, std::int64_t nFirstSample, int nRate, int nChannels) {
        sound.Cover(frame, nFirstSample, nRate, nChannels);
    };
    return CFrameExactCopy::Write(request, nFile, stop, progress, result, strError);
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
    // Pulls every picture the decoder has ready. It runs after each packet and once more after the
    // flush. The first picture is compared as soon as it arrives, and each later picture replaces
    // pLast, so after the flush pLast holds the last picture decoded.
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
    // A null packet flushes the decoder, so the pictures it still holds back for reordering are
    // counted as well.
    avcodec_send_packet(pDecoder.get(), nullptr);
    drain();
    if (nFrames != result.nFrames) {
        strError = "the copy reads back with " + std::to_string(nFrames) + " frames, not " +
                   std::to_string(result.nFrames);
        return false;
    }
    // When no picture was decoded, pLast is empty and the last picture counts as 255, which fails
    // the check.
    const double fLast = pLast ? MeanLumaDifference(*pLast, *result.pLast) : 255;
    if (fFirst > kReadBackTolerance || fLast > kReadBackTolerance) {
        strError = std::string("the copy's ") + (fFirst > kReadBackTolerance ? "first" : "last") +
                   " picture reads back unlike the one encoded";
        return false;
    }
    return true;
}
