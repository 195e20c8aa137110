#pragma once

#include "writer/CFrameExactCopy.h"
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
// again as AAC (the loop of CFrameExactCopy, which draws the caption).
class CCaptionedCopy {
  public:
    // The encoder's settings, as the provenance names them.
    static constexpr const char* kVideoEncoder = kCopyVideoEncoder;
    static constexpr const char* kPreset = kCopyVideoPreset;
    static constexpr int kQuality = kCopyVideoQuality;

    using Result = CFrameExactCopy::Result;

    // Writes frames nFirst..nLast (display order, from 0) as an MP4 into the
    // open file nFile. pCaption: the caption's lines (null: none). stop is
    // looked at between packets; progress gets the share done (0 to 1).
    static bool Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                      const CClipCaption* pCaption, int nFile, const std::atomic<bool>& stop,
                      const std::function<void(double)>& progress, Result& result, std::string& strError);
};
