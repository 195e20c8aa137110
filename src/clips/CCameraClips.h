#pragma once

#include "clips/CClipExport.h"
#include "clips/ClipRequest.h"
#include "library/CRecordingChain.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFrameIndex;

// Clips of an event's cameras over one range of the shared clock: each
// camera's clip starts on the frame that camera shows at the range's first
// moment and ends on the one it shows at the last (with the camera's start
// and the reviewer's shift). A camera whose recording is split into numbered
// files gives a clip of each file the range reaches, since a clip and its
// provenance are of one file. All are put in place together, or none.
class CCameraClips {
  public:
    struct Camera {
        std::string strName;
        // The files of its recording on its media time (one at least).
        std::vector<CRecordingChain::File> arrFiles;
        // The shared time at which its media time 0 shows.
        std::int64_t nStartShared = 0;
        int nOffsetFrames = 0;
    };
    // One clip: a file of a camera, and the media times within that file
    // the range's first and last moments fall on (the first may lie before
    // the file's start, the last after its end).
    struct Piece {
        ClipRequest request;
        std::int64_t nFromMs = 0;
        std::int64_t nToMs = 0;
    };

    // The clips of the range [nFrom, nTo] (shared times), each request made
    // from common with its source, camera and side by side facts, named
    // "CAMERA_FILE_SUFFIX.EXT" in strFolder (.ts for an exact copy of a
    // transport stream, else .mp4). Cameras that do not record in the range
    // are named in arrSkipped.
    static std::vector<Piece> Plan(const std::vector<Camera>& arrCameras, std::int64_t nFrom,
                                   std::int64_t nTo, const ClipRequest& common, const std::string& strFolder,
                                   const std::string& strSuffix, std::vector<std::string>& arrSkipped);
    // The clip's name for the way: its extension made to fit.
    static std::string NameFor(const std::string& strName, const std::string& strSource,
                               ClipRequest::Way way);

    // The frames a file's index shows from nFromMs to nToMs (media times in
    // that file): the one on screen at each moment, the first frame for a
    // moment before it.
    static std::pair<int, int> FramesOf(const CFrameIndex& index, std::int64_t nFromMs, std::int64_t nToMs);

    // Reads each piece's frame index, cuts it at its frames, and makes every
    // clip in work files; once all are whole, puts all in place. A failure
    // or a stop leaves none of them. progress gets the share of the whole
    // set; each outcome in the pieces' order.
    static bool Run(std::vector<Piece>& arrPieces, const std::atomic<bool>& stop,
                    const std::function<void(double)>& progress,
                    std::vector<CClipExport::Outcome>& arrOutcomes, std::string& strError);
};
