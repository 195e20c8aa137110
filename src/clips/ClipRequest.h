#pragma once

#include "clips/CClipCaption.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a clip is cut from and where it goes.
struct ClipRequest {
    enum class Way { ExactCopy, Captions };

    std::string strSource;     // the recording
    std::string strPackageDir; // the package it belongs to (empty: none)
    // Folders besides the package and the recording's own that no output
    // may go into (the package open in the window, the folder of the video
    // being played).
    std::vector<std::string> arrKeptFolders;
    int nFirst = 0; // display order, from 0
    int nLast = 0;
    Way way = Way::ExactCopy;
    CClipCaption::Items captions; // for Way::Captions; none: no caption
    std::string strCamera;        // for the caption and the provenance (may be empty)
    std::string strOut;           // the clip; its provenance and checksum go beside it
    std::string strSourceSha256;  // the source's hash when already known (else it is read)
    std::string strProgram;       // who makes it: "qvvinspect 3.1.2.0"
    // The source's frame index when the caller has read it (else it is read).
    std::shared_ptr<const CFrameIndex> pIndex;

    // A clip of one of an event's cameras, cut with the others over one
    // range of the shared clock.
    struct SideBySide {
        std::string strEvent;
        // The range's first and last moments on the shared clock, with the
        // clock's source ("2015-06-12 09:30:01.000 (cameras' clocks)").
        std::string strFrom;
        std::string strTo;
        // The whole frames the reviewer shifted this camera by.
        int nOffsetFrames = 0;
        std::vector<std::string> arrCameras;
    };
    std::optional<SideBySide> sideBySide;
};

// The ways' names, as the provenance and the window say them.
inline const char* WayName(ClipRequest::Way way)
{
    return way == ClipRequest::Way::ExactCopy ? "Exact copy" : "Frame-exact copy with captions";
}
