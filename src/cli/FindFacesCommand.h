#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// What qvvinspect --find-faces is given.
struct FindFacesOptions {
    std::string file;
    bool plates = false;
    std::optional<std::string> from; // a frame, media time or clock time; else the first frame
    std::optional<std::string> to;   // else the last frame
    std::string out;
    std::optional<std::string> package; // else the package the file lies in, if it shows as one
};

// qvvinspect --find-faces FILE [--plates] [--from A --to B] --out PLAN.json:
// faces (and plates) found over the frames, written as a redaction plan
// whose regions are all suggestions, none accepted. Never into the package;
// a link at the name is replaced, never followed; the plan is read back
// before it is put in place. 0 when written; 1 when the place cannot take
// it; 2 for a recording that cannot be read; 64 for options that do not fit
// it; 130 when stopped.
int FindFaces(const FindFacesOptions& options, std::ostream& out, std::ostream& err);
