#pragma once

#include "frames/CFrameIndex.h"
#include "frames/CFramePicture.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

// A few frames of a recording decoded as they are compared with a clip's:
// from the key frame before each, on the caller's thread, the pictures
// nothing is decoded from skipped unless they are asked for, and nothing
// read after the last one asked for of a group. Only for a recording whose
// packets carry their pictures' presentation times (its frame index made
// from them) and whose pictures are whole frames (an interlaced picture is
// not taken); each picture is known by the time it comes out with.
class CSourceFramePictures {
  public:
    // The pictures of the frames asked for that came out whole, by frame;
    // the others are left out, for the caller to decode the way that
    // always serves.
    static std::map<int, std::unique_ptr<CFramePicture>> Decode(const std::string& strSource,
                                                                const CFrameIndex& index,
                                                                const std::set<int>& frames,
                                                                const std::atomic<bool>& stop);
};
