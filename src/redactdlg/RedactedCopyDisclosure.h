#pragma once

#include "redact/CRedactionExport.h"

// A redacted copy kept, as its package's disclosure record is to hold it:
// the copy with its log and checksum beside it, its recording, its frames
// (the request's, set) and their media times nFirstMs and nLastMs, given as
// clock times where the recording has a clock. Queued on the record's own
// thread; a copy of no package is recorded nowhere.
void QueueRedactedCopyDisclosure(const CRedactionExport::Request& request,
                                 const CRedactionExport::Outcome& outcome, long long nFirstMs,
                                 long long nLastMs);
