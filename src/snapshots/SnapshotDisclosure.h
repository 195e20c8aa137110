#pragma once

#include "snapshots/CSnapshotRequest.h"

#include <QString>

// A snapshot saved, as its package's disclosure record is to hold it: the
// picture file, the recording it was taken from and its frame and clock
// time. Queued on the record's own thread; a snapshot of a recording that
// lies in no open package (strPackageDir empty, or the recording outside
// it) is recorded nowhere, as is a picture of all cameras as one.
void QueueSnapshotDisclosure(const CSnapshotRequest& request, const QString& strSaved,
                             const QString& strPackageDir);
