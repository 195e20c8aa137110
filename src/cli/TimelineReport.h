#pragma once

#include <iosfwd>
#include <string>

// Exit status of --timeline when a video's timeline has a finding.
constexpr int kExitTimelineFindings = 1;

// qvvinspect --timeline PACKAGE_OR_FILE [--json]: per video, its frames,
// length, usual rate and every finding of the timeline check; for a package
// also the holes and overlaps between the numbered files of each camera.
// 0 when nothing is found, 1 when something is, 2 when a file cannot be read
// (each with its reason).
int InspectTimeline(const std::string& target, bool json, std::ostream& out, std::ostream& err);

// qvvinspect --frames FILE [--json]: one line per frame in the order shown,
// numbered as the window numbers them: presentation and decoding time (s of
// the stream's clock), key frame or not, packet size in bytes. 2 when the
// file cannot be read.
int ListFrames(const std::string& file, bool json, std::ostream& out, std::ostream& err);
