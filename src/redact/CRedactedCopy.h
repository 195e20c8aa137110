#pragma once

#include "frames/AvHandles.h"
#include "redact/CRedactionPlan.h"
#include "writer/CFrameExactCopy.h"
#include "writer/CopyVideoSettings.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CFrameIndex;

// The redacted copy of a recording: exactly the frames of the span, each
// decoded, matched to the frame index, covered where the regions say and
// encoded again as H.264 at the source's size and frame times; the sound of
// the same span encoded again as AAC with its ranges muted or toned (the
// loop of CFrameExactCopy, which paints the regions).
class CRedactedCopy {
  public:
    static constexpr const char* kVideoEncoder = kCopyVideoEncoder;
    static constexpr const char* kPreset = kCopyVideoPreset;
    static constexpr int kQuality = kCopyVideoQuality;

    // With the first and last pictures as encoded (planar YUV 4:2:0), for
    // the read-back.
    using Result = CFrameExactCopy::Result;

    // Writes frames nFirst..nLast (display order, from 0) as an MP4 into the
    // open file nFile. arrRegions: the regions to cover (all of them;
    // coverage checked before). stop is looked at between packets; progress
    // gets the share done (0 to 1).
    static bool Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                      const std::vector<const CRedactionRegion*>& arrRegions,
                      const std::vector<SoundRange>& arrSound, int nFile, const std::atomic<bool>& stop,
                      const std::function<void(double)>& progress, Result& result, std::string& strError);

    // Reads the copy at strPath back: it must hold nFrames pictures, and its
    // first and last pictures must match those encoded. False with the
    // reason.
    static bool ReadBack(const std::string& strPath, const Result& result, std::string& strError);
};
