#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CFrameIndex;

// "Exact copy": the packets of a recording from the key frame at or before
// the first frame asked for up to the frame that ends the last one's group
// of pictures, copied byte for byte (no picture is decoded). A movie file
// gets an edit list that starts players at the first frame and stops them
// after the last; a transport stream starts at the key frame with the
// source's own times, and the frames before the first one are named.
class CExactCopy {
  public:
    struct Result {
        std::string strFormat; // "mp4" or "mpegts"
        int nCopiedFrom = 0;   // the key frame the copy starts at
        int nCopiedTo = 0;     // the frame that ends the last frame's group
        std::int64_t nVideoPackets = 0;
        std::string strVideoSha256; // of the video packets' bytes, in the file's order
        std::int64_t nSoundPackets = 0;
        std::string strSoundSha256; // empty without sound
        bool bEditList = false;
    };

    // The container an exact copy of the source is written in ("mp4" for a
    // movie file, "mpegts" for a transport stream), or empty with the reason.
    static std::string OutputFormat(const std::string& strSource, std::string& strWhyNot);

    // Writes the copy of frames nFirst..nLast (display order, from 0) into
    // the open file nFile. stop is looked at between packets; progress gets
    // the share done (0 to 1). False with the reason.
    static bool Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                      int nFile, const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                      Result& result, std::string& strError);
};
