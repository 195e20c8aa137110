#pragma once

#include "redact/CRedactionRegion.h"

#include <optional>
#include <vector>

// A frame to show a copy's redactions on: the first frame of a span on
// which the most regions have a box.
struct BusiestFrame {
    int nFrame = 0;   // from 0
    int nRegions = 0; // how many regions have a box on it
};

// The first frame of nFirst..nLast (from 0) on which the most of the regions
// have a box; none when no region has a box there. A region's box comes and
// goes only at its first frame, at its keys and the frames after them, and
// after its last frame, so only those frames are looked at: the cost follows
// the keys, never the length of the span.
std::optional<BusiestFrame> FindBusiestFrame(const std::vector<const CRedactionRegion*>& arrRegions,
                                             int nFirst, int nLast);
