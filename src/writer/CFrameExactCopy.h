#pragma once

#include "frames/AvHandles.h"
#include "writer/CClipSoundTrack.h"

#include <atomic>
#include <functional>
#include <string>

class CFrameIndex;

// The loop every frame-exact copy runs (a clip with captions, a redacted
// copy): frames nFirst..nLast of a recording (display order, from 0)
// decoded from the key frame at or before the first, each matched to the
// frame index, handed to the copy to draw on, and encoded again as H.264 at
// the recording's frame times into an MP4; the sound of the same span
// decoded and encoded again as AAC, the copy's sound cover given each of its
// frames. A copy supplies only what it draws on a picture and does to the
// sound.
//
// The pictures are encoded as planar 4:2:0 at an even size: an odd size is
// padded with a black edge on the right and at the bottom, no pixel of the
// picture dropped. A picture whose size changes within the span stops the
// copy.
class CFrameExactCopy {
  public:
    // Draws on the picture of frame nFrame (planar 4:2:0, 8 bits, writable,
    // at the encoder's size; the recording's picture, of the result's
    // nPictureWidth x nPictureHeight, at its top left). False with the
    // reason stops the copy.
    using Draw = std::function<bool(AVFrame& picture, int nFrame, std::string& strFault)>;

    struct Request {
        std::string strSource;
        const CFrameIndex* pIndex = nullptr;
        int nFirst = 0;
        int nLast = 0;
        Draw draw;                         // optional
        CClipSoundTrack::Cover soundCover; // optional
        // The copy's colour range: the video range (full-range pictures, a
        // JPEG's, converted to it), or unspecified: the recording's own.
        AVColorRange range = AVCOL_RANGE_MPEG;
        bool bKeepEnds = false; // keep the first and last pictures as encoded
        // The copy, as its errors name it ("clip", "copy").
        std::string strCopyName = "copy";
    };

    struct Result {
        int nFrames = 0;
        int nWidth = 0; // as encoded: even
        int nHeight = 0;
        int nPictureWidth = 0;  // the recording's own (the rest is a black edge),
        int nPictureHeight = 0; // set before the first picture is drawn
        bool bSound = false;
        // Whether a failure lay in the recording (a frame that cannot be
        // decoded, a picture size that changes), not in the writing.
        bool bSourceFault = false;
        std::string strVideoSettings; // "libx264, preset veryfast, crf 18, yuv420p, ..."
        std::string strSoundSettings; // empty without sound
        // With bKeepEnds: the first and last pictures as encoded (planar
        // YUV 4:2:0).
        AvFramePtr pFirst;
        AvFramePtr pLast;
    };

    // Writes the copy into the open file nFile. stop is looked at between
    // packets; progress gets the share done (0 to 1). False with the reason.
    static bool Write(const Request& request, int nFile, const std::atomic<bool>& stop,
                      const std::function<void(double)>& progress, Result& result, std::string& strError);
};
