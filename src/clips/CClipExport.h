#pragma once

#include "clips/ClipRequest.h"

#include "common/CFileReplacement.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// Makes a clip with its provenance: the clip "NAME.EXT", "NAME.provenance.json"
// and "NAME.sha256" (one line in sha256sum's form) beside it. Nothing goes
// into the package, the recording's folder or a kept folder; each file is
// written to a work file and renamed over its name once whole (a link there
// is replaced, never followed; a folder, FIFO or device is refused); a
// failure or a stop leaves none of them.
class CClipExport {
  public:
    struct Outcome {
        std::string strClip;
        std::string strProvenance;
        std::string strChecksum;
        std::string strClipSha256;
        std::string strProvenanceText;
        int nFramesShown = 0;      // as the clip was read back
        long long nReadBackMs = 0; // how long reading it back took
    };

    // Why the clip may not go to strOut (empty when it may): checked before
    // anything is read or written.
    static std::string RefusalReason(const ClipRequest& request);
    // "NAME.provenance.json" and "NAME.sha256" for the clip "NAME.EXT".
    static std::string ProvenancePath(const std::string& strClip);
    static std::string ChecksumPath(const std::string& strClip);

    // Runs on the calling thread; stop is looked at between packets and
    // progress gets the share done (0 to 1). False with the reason.
    static bool Run(const ClipRequest& request, const std::atomic<bool>& stop,
                    const std::function<void(double)>& progress, Outcome& outcome, std::string& strError);

    // Run in two steps, for clips that are put in place together or not at
    // all: the clip, its provenance and checksum whole in their work files
    // (the outcome's hashes and provenance text filled in), then renamed
    // over their names. Work files not put in place are removed as the
    // object goes.
    struct Written {
        std::unique_ptr<CFileReplacement> pClip;
        std::unique_ptr<CFileReplacement> pProvenance;
        std::unique_ptr<CFileReplacement> pChecksum;
    };
    static bool Make(const ClipRequest& request, const std::atomic<bool>& stop,
                     const std::function<void(double)>& progress, Outcome& outcome, Written& written,
                     std::string& strError);
    static bool PutInPlace(Written& written, Outcome& outcome, std::string& strError);
    // Takes a clip put in place away again, with its provenance and checksum.
    static void Remove(const Outcome& outcome);
};
