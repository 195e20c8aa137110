#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// What qvvinspect --clip is given.
struct ClipOptions {
    std::string file;
    std::string from; // a frame number, media time or clock time, read as "Go To Frame" reads it
    std::string to;   // the last frame of the clip, read the same way
    std::string out;
    std::optional<std::string> captions; // "clock,camera,frame,name": a copy with captions
    std::optional<std::string> package;  // else the package the file lies in, if it shows as one
    std::optional<std::string> camera;   // else the name of the file's folder
    bool record = true;                  // entered in the package's disclosure record
};

// Exit status when the clip was stopped (Ctrl+C, a termination signal).
constexpr int kExitStopped = 130;

// qvvinspect --clip FILE --from A --to B --out OUT.mp4 [--captions LIST]:
// the exact copy (or, with --captions, the frame-exact copy with captions)
// of frames A to B, with its provenance and checksum beside it. A progress
// line shows at a terminal; Ctrl+C or a termination signal stops the run
// and leaves nothing.
int MakeClip(const ClipOptions& options, std::ostream& out, std::ostream& err);
