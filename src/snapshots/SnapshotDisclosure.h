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

// A snapshot page printed, as the record is to hold it: to a PDF file
// (strFile, read back), or on a printer (strFile empty: strPrinter and its
// one page). Recorded only where a saved snapshot would be.
void QueueSnapshotPageDisclosure(const CSnapshotRequest& request, const QString& strFile,
                                 const QString& strPrinter, const QString& strPackageDir);
