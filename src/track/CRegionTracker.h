#pragma once

#include "redact/CRedactionRegion.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CTrackPictures;

// Follows what a box holds on one frame, frame by frame, forward or back,
// with OpenCV's KCF tracker: on the test recording it kept an overlap of at
// least 0.5 with the true box on every frame, as CSRT did, in about a
// seventh of CSRT's time (which alone is too slow for twice real time on
// 1280x720), and its answer on each frame says when the content is gone.
// Every box it gives is grown by a margin, so an edge of the content never
// shows past it.
class CRegionTracker {
  public:
    static constexpr double kMargin = 0.15; // of the box's width and height, half on each side

    struct Outcome {
        // One tracked key on each frame followed (not the frame started
        // from), in the order followed; the boxes grown by the margin and
        // cut to the picture.
        std::vector<RedactionKey> arrKeys;
        // The first frame where the tracker lost the content (-1: followed
        // to the end); it has no key.
        int nLostAt = -1;
        bool bStopped = false;
        // A frame that could not be decoded; nothing more was followed.
        std::string strError;
    };

    explicit CRegionTracker(CTrackPictures& pictures, double fMargin = kMargin);

    // Follows the content of box (the recording's pixels) on frame nFrom to
    // frame nTo: forward when nTo lies after nFrom, back when before.
    // progress (optional) gets each frame followed; stop is looked at
    // between frames.
    Outcome Follow(int nFrom, const RedactionBox& box, int nTo, const std::atomic<bool>& stop,
                   const std::function<void(int nFrame)>& progress = {});

  private:
    CTrackPictures& m_pictures;
    double m_fMargin;
};
