#pragma once

#include "writer/CopyVideoSettings.h"
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CClipCaption;
class CFrameIndex;

// "Frame-exact copy with captions": exactly the frames asked for, decoded
// and encoded again as H.264 at the source's size and times, each with the
// caption burnt in (when there is one); the sound of the same span encoded
// again as AAC.
class CCaptionedCopy {
  public:
    // The encoder's settings, as the provenance names them.
    static constexpr const char* kVideoEncoder = kCopyVideoEncoder;
    static constexpr const char* kPreset = kCopyVideoPreset;
    static constexpr int kQuality = kCopyVideoQuality;

    struct Result {
        int nFrames = 0;
        int nWidth = 0; // as encoded: even
        int nHeight = 0;
        int nPictureWidth = 0; // the recording's own (the rest is a black edge)
        int nPictureHeight = 0;
        bool bSound = false;
        std::string strVideoSettings; // "libx264, preset veryfast, crf 18, yuv420p, ..."
        std::string strSoundSettings; // empty without sound
    };

    // Writes frames nFirst..nLast (display order, from 0) as an MP4 into the
    // open file nFile. pCaption: the caption's lines (null: none). stop is
    // looked at between packets; progress gets the share done (0 to 1).
    static bool Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                      const CClipCaption* pCaption, int nFile, const std::atomic<bool>& stop,
                      const std::function<void(double)>& progress, Result& result, std::string& strError);
};
