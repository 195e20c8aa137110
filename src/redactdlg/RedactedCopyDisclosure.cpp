#include "redactdlg/RedactedCopyDisclosure.h"

#include "library/CRecordingClock.h"
#include "review/DisclosureOutput.h"
#include "review/DisclosureQueue.h"
#include "review/RedactedCopyEntry.h"

void QueueRedactedCopyDisclosure(const CRedactionExport::Request& request,
                                 const CRedactionExport::Outcome& outcome, long long nFirstMs,
                                 long long nLastMs)
{
    if (request.strPackageDir.empty())
        return;
    DisclosureRequest disclosure = RedactedCopyDisclosure(request, outcome);
    const RecordingStart start = CRecordingClock().StartOf(request.strSource);
    disclosure.times = DisclosureTimesText(start, nFirstMs, nLastMs);
    QueueDisclosure(std::move(disclosure));
}
