#pragma once

#include "redact/CRedactionExport.h"
#include "review/DisclosureOutput.h"

// A redacted copy kept, as its package's disclosure record is to hold it:
// the copy with its log and checksum beside it, made from its recording,
// of the request's frames (the whole recording where the request leaves
// them open). The frames' times are the caller's to add.
DisclosureRequest RedactedCopyDisclosure(const CRedactionExport::Request& request,
                                         const CRedactionExport::Outcome& outcome);
