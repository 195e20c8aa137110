#pragma once

#include "redact/CRedactionRegion.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CFrameIndex;
class CTrackPictures;

// A region marked to be tracked, given its boxes by the tracker from its
// keyframes: back from the first keyframe to the region's first frame, and
// forward from each keyframe with a box to the next keyframe (or the
// region's last frame). Each frame followed gets a tracked key; where the
// tracker loses the content the frame gets a lost key (no box from there to
// the next keyframe), which the coverage check then names. The keys the
// reviewer gave (drawn or suggested, with a box or marked lost) stay; keys
// an earlier run tracked are replaced.
class CKeyframeTracking {
  public:
    struct Outcome {
        // "the tracker lost 'bystander 1' at frame 412" (frames from 1),
        // one for each place it lost it.
        std::vector<std::string> arrLosses;
        int nFramesFollowed = 0;
    };

    // False with strError when a frame could not be decoded or the run was
    // stopped; the region is then as it was. progress gets the share done.
    static bool Track(CRedactionRegion& region, CTrackPictures& pictures, double fMargin,
                      const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                      Outcome& outcome, std::string& strError);

    // The same on the recording's own pictures with the tracker's margin,
    // in the form a redacted copy's preparation calls it; arrNotes gets the
    // losses.
    static bool TrackInRecording(const std::string& strSource, const CFrameIndex& index,
                                 CRedactionRegion& region, const std::atomic<bool>& stop,
                                 const std::function<void(double)>& progress,
                                 std::vector<std::string>& arrNotes, std::string& strError);
};
