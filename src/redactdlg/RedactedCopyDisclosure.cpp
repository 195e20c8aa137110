/*
 * Turns a finished redacted copy into a disclosure request for its package and queues it. Frame
 * numbers count from 1. Times are clock times when the recording's start is known on a clock,
 * otherwise media milliseconds.
 */
#include "redactdlg/RedactedCopyDisclosure.h"

#include "library/CRecordingClock.h"
#include "review/DisclosureQueue.h"

void QueueRedactedCopyDisclosure(const CRedactionExport::Request& request,
                                 const CRedactionExport::Outcome& outcome, long long nFirstMs,
                                 long long nLastMs)
{
    if (request.strPackageDir.empty())
        return;
    DisclosureRequest disclosure;
    disclosure.kind = DisclosureKind::redactedCopy;
    disclosure.packageDir = request.strPackageDir;
    disclosure.outputs = {outcome.strCopy, outcome.strLog, outcome.strChecksum};
    disclosure.sources = {request.strSource};
    // E.g. nFirst 0 and nLast 299 read "frames 1 to 300".
    disclosure.frames =
        "frames " + std::to_string(request.nFirst + 1) + " to " + std::to_string(request.nLast + 1);
    const RecordingStart start = CRecordingClock().StartOf(request.strSource);
    disclosure.times =
        start.HasClock()
            ? "clock times " + start.ClockText(nFirstMs) + " to " + start.ClockText(nLastMs)
            : "media times " + std::to_string(nFirstMs) + " ms to " + std::to_string(nLastMs) + " ms";
    disclosure.program = request.strProgram;
    QueueDisclosure(std::move(disclosure));
}
