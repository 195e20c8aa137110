#pragma once

#include "redact/CRedactionPlan.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CFrameIndex;

// "Redacted Copy": checks a plan against a recording, makes the copy, reads
// it back, and puts it in place with its redaction log (NAME.redaction.json)
// and checksum (NAME.sha256) beside it. Never into the package; a link at a
// name is replaced, never followed; nothing is left behind when it fails or
// is cancelled.
class CRedactionExport {
  public:
    // Gives a region marked "track" its boxes from its keyframes (the
    // tracker lives above this floor; the caller hands it in). False with
    // strError when it could not run; arrNotes gets a line for each place
    // the tracker lost the content (the gap it leaves is then named as any
    // other). progress gets the share of the region done.
    using RegionTracking =
        std::function<bool(const std::string& strSource, const CFrameIndex& index, CRedactionRegion& region,
                           const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                           std::vector<std::string>& arrNotes, std::string& strError)>;

    struct Request {
        std::string strSource;
        std::string strPackageDir; // empty: the recording is not read from a package
        std::string strPlan;       // the plan's path, as the log names it
        std::string strOut;
        bool bAcceptSuggested = false;
        std::string strProgram; // "qvvinspect 1.2.3"
        // The frames copied (from 0, display order); -1: from the first, or
        // to the last. Regions and sound ranges outside them are not in the
        // copy, and only these frames are checked for boxes.
        int nFirst = -1;
        int nLast = -1;
        // Empty: a tracked region is copied with the keys it has.
        RegionTracking trackRegion;
    };
    struct Outcome {
        std::string strCopy;
        std::string strLog;
        std::string strChecksum;
        std::string strCopySha256;
        std::string strSourceSha256;
        int nFrames = 0;
        // Set when the run failed for the plan or the recording (a plan that
        // does not fit it, a recording without exact frames), not the place.
        bool bBadInput = false;
        // Boxes cut to the picture, suggestions left out.
        std::vector<std::string> arrNotes;
        // Set when the copy was refused for frames without a box: one line
        // per gap ("Region 'bystander 1' has no box on frames 412 to 418: ...").
        std::vector<std::string> arrGaps;
    };

    static std::string LogPath(const std::string& strCopy);
    static std::string ChecksumPath(const std::string& strCopy);
    // Empty when the copy may be written at the request's name; else why not.
    static std::string RefusalReason(const Request& request);

    static bool Run(const Request& request, const CRedactionPlan& plan, const std::atomic<bool>& stop,
                    const std::function<void(double)>& progress, Outcome& outcome, std::string& strError);
};
