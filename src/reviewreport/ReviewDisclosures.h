#pragma once

#include "review/DisclosureDocument.h"
#include "review/DisclosureOutput.h"
#include "review/Marker.h"

#include <QString>

#include <string>
#include <vector>

// The package's disclosure record as it is kept for this user, read as it
// is: no entries when nothing is recorded; strProblem says what to print
// when it cannot be found or read (it is left for the window to keep aside).
struct PackageDisclosures {
    DisclosureDocument record;
    QString strProblem;
};
PackageDisclosures ReadPackageDisclosures(const std::string& strPackageDir);

// The "Disclosures" section of the printed review, as lines: one block for
// each output made from the package so far (its kind, file name, SHA-256,
// frames or times, who made it when, and its state now, each output hashed
// again), then the timeline check of each marked file (whole, or its gaps
// and repeats). sourceHashes: the package's files hashed already for this
// report, which are not read again.
std::vector<QString> ReviewDisclosureLines(const std::string& strPackageDir,
                                           const PackageDisclosures& disclosures,
                                           const std::vector<Marker>& markers, SourceHashes& sourceHashes);
