/*
 * Builds a Marker for review tests from fixed values; the id joins file, frame and title, so calls
 * that differ in any of these get distinct ids.
 */
#pragma once

#include "review/Marker.h"

#include <string>

namespace qvvtest {

// A marker as the view makes one, on frame nFrame of a 24-frame file.
inline Marker SampleMarker(const std::string& strFile, long long nFrame, const std::string& strTitle,
                           const std::string& strSha256 = std::string(64, 'a'))
{
    Marker marker;
    marker.id = "id-" + strFile + "-" + std::to_string(nFrame) + "-" + strTitle;
    marker.file = strFile;
    marker.fileSha256 = strSha256;
    marker.camera = "BWC21";
    marker.event = "Event1";
    marker.frameCount = 24;
    marker.start.frame = nFrame;
    // Twelve frames a second, frame 1 at 0 ms: frame 2 gives 1000 / 12 = 83 ms, truncated, and
    // frame 13 gives 1000 ms; the clock time adds that, in microseconds, to a fixed base.
    marker.start.mediaTimeMs = (nFrame - 1) * 1000 / 12;
    marker.start.clockTimeUs = 1434037500000000LL + marker.start.mediaTimeMs * 1000;
    marker.start.clockSource = "camera clock, from the file name";
    marker.title = strTitle;
    marker.note = "note on " + strTitle;
    marker.author = "Reviewer A";
    marker.created = "2026-12-14T05:41:23Z";
    return marker;
}

} // namespace qvvtest
