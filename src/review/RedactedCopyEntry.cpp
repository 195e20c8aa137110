/*
 * Turns a finished redaction export into a disclosure request. The copy, log and checksum are the
 * outputs, the recording is the source, and the frames text uses numbers counted from 1.
 */
#include "review/RedactedCopyEntry.h"

#include <string>

DisclosureRequest RedactedCopyDisclosure(const CRedactionExport::Request& request,
                                         const CRedactionExport::Outcome& outcome)
{
    DisclosureRequest disclosure;
    disclosure.kind = DisclosureKind::redactedCopy;
    disclosure.packageDir = request.strPackageDir;
    disclosure.outputs = {outcome.strCopy, outcome.strLog, outcome.strChecksum};
    disclosure.sources = {request.strSource};
    // Frames counted from 1; an open end is the copy's first or last frame.
    const int nFirst = request.nFirst < 0 ? 1 : request.nFirst + 1;
    // Example: request.nFirst 99 gives frame 100. With nLast open and 50 frames copied, the last
    // frame is 149.
    const int nLast = request.nLast < 0 ? nFirst + outcome.nFrames - 1 : request.nLast + 1;
    disclosure.frames = "frames " + std::to_string(nFirst) + " to " + std::to_string(nLast);
    disclosure.program = request.strProgram;
    return disclosure;
}
