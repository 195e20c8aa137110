#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// What qvvinspect --redact is given.
struct RedactOptions {
    std::string file;
    std::string plan;
    std::string out;
    bool acceptSuggested = false;
    std::optional<std::string> package; // else the package the file lies in, if it shows as one
    bool record = true;                 // enter the copy in its package's disclosure record
};

// qvvinspect --redact FILE --plan PLAN.json --out OUT.mp4 [--accept-suggested]:
// the redacted copy of the whole recording with its redaction log and
// checksum beside it. Status 1 with the uncovered frames on stderr when a
// region leaves frames without a box; 2 for a plan or recording that cannot
// be used. A copy made from a package is entered in its disclosure record
// (the copy, its log and its checksum, as read back) unless options.record
// is false.
int MakeRedactedCopy(const RedactOptions& options, std::ostream& out, std::ostream& err);
