#pragma once

#include "redact/CRedactionRegion.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFrameIndex;

// "Find Faces" and "Find Plates" over a span of frames: the detectors look
// at every kLookEvery-th frame, on a picture of at most 720 lines, and the
// suggestions' trackers follow them on the frames between (see
// CSuggestionLinker). What comes out are suggested regions, none accepted:
// nothing is covered until the reviewer accepts it.
class CSuggestionFinder {
  public:
    static constexpr int kLookEvery = 12;

    struct Request {
        std::string strSource;
        std::shared_ptr<const CFrameIndex> pIndex;
        int nFirst = 0; // frames, from 0
        int nLast = 0;
        bool bFaces = true;
        bool bPlates = false;
        double fMargin = 0.15;
    };
    struct Outcome {
        std::vector<CRedactionRegion> arrRegions;
        // The detectors used and how ("dlib HOG frontal face detector on
        // every 12th frame at 1280x720, followed between by KCF").
        std::string strDetectors;
    };

    // False with the reason (a frame that cannot be decoded, a detector's
    // model missing, stopped). progress gets the share done (0 to 1).
    static bool Find(const Request& request, const std::atomic<bool>& stop,
                     const std::function<void(double)>& progress, Outcome& outcome, std::string& strError);
};
