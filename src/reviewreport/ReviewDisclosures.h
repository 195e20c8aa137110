#pragma once

#include "review/Marker.h"

#include <QString>

#include <string>
#include <vector>

// The "Disclosures" section of the printed review, as lines: one block for
// each output made from the package so far (its kind, file name, SHA-256,
// frames or times, who made it when, and its state now, each output hashed
// again), then the timeline check of each marked file (whole, or its gaps
// and repeats). The record is read as it is: one that cannot be read is
// named, and left for the window to keep aside.
std::vector<QString> ReviewDisclosureLines(const std::string& strPackageDir,
                                           const std::vector<Marker>& markers);
