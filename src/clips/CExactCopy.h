#pragma once

#include "clips/CCopiedVideo.h"
#include "clips/CCopyContainer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CFrameIndex;

// "Exact copy": the packets of a recording from the key frame at or before
// the first frame asked for up to the end of the last one's group of
// pictures, in the file's order and copied byte for byte (no picture is
// decoded), with the sound's packets of the same span. The pictures of the
// key frame's group that are shown before it but lean on the group before
// (an open group's leading pictures) are left out: nothing in the copy
// could decode them. The container is the recording's own where its writer
// keeps the packets as they are, else Matroska (CCopyContainer). A movie
// file gets an edit list that starts players at the first frame and stops
// them after the last; the other containers show every frame copied, and
// the frames before the first one and after the last are named.
class CExactCopy {
  public:
    struct Result {
        CCopyContainer container;
        std::string strFormat; // the writer's short name
        int nCopiedFrom = 0;   // the key frame the copy starts at
        int nCopiedTo = 0;     // the frame that ends the last frame's group
        std::int64_t nVideoPackets = 0;
        std::string strVideoSha256; // of the video packets' bytes, in the file's order
        std::int64_t nSoundPackets = 0;
        std::string strSoundSha256; // empty without sound
        bool bEditList = false;
        CCopiedVideo copied; // the video packets written, for the read-back
    };

    // The container an exact copy of the source is written in, or an empty
    // muxer with the reason.
    static CCopyContainer OutputContainer(const std::string& strSource, std::string& strWhyNot);

    // Writes the copy of frames nFirst..nLast (display order, from 0) into
    // the open file nFile. stop is looked at between packets; progress gets
    // the share done (0 to 1). False with the reason.
    static bool Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                      int nFile, const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                      Result& result, std::string& strError);
};
