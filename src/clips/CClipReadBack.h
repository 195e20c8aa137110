#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CCopiedVideo;
class CFrameIndex;

// A clip read back before it is kept, as a player plays it (edit lists
// applied): its frames counted, its first and last pictures decoded and
// matched to the source's frames they must be, and (for an exact copy) its
// packets hashed as they lie in the file, the edit list ignored. What it
// finds is what the provenance states; a clip that does not hold what was
// asked for is not kept.
class CClipReadBack {
  public:
    struct Expected {
        int nFirst = 0; // the source's frames the clip must show first and last
        int nLast = 0;
        // An exact copy's pictures are the source's own; a copy encoded
        // again only looks like them (its caption, at the bottom, left out).
        bool bSamePictures = true;
        bool bHashPackets = false;
        // An exact copy's packets as it wrote them: where the clip is read
        // with the recording's decoder setup, the frames it shows first and
        // last are known from its packets (CCopiedVideo) instead of decoded.
        const CCopiedVideo* pCopied = nullptr;
    };
    struct Result {
        int nFrames = 0;
        int nFirstSource = -1; // the source's frame the first picture is
        int nLastSource = -1;
        std::int64_t nVideoPackets = 0;
        std::string strVideoSha256;
        std::int64_t nSoundPackets = 0;
        std::string strSoundSha256;
        // The first and last frames shown were known from the packets the
        // copy wrote, not from pictures decoded and compared.
        bool bPlacedByPackets = false;
    };

    // nClipFile: the clip, whole and open. False with the reason the clip is
    // not what it should be (or cannot be read).
    static bool Check(int nClipFile, const std::string& strSource,
                      const std::shared_ptr<const CFrameIndex>& pSourceIndex, const Expected& expected,
                      const std::atomic<bool>& stop, Result& result, std::string& strWhyNot);
};
