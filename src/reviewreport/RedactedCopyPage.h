#pragma once

#include "redact/BusiestFrame.h"
#include "redact/CRedactionRegion.h"
#include "review/DisclosureOutput.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

// What the printed review says of one redacted copy of the package: the
// copy and its SHA-256 read from it now against its log's, the source with
// its SHA-256 and checksum-list state as the log states them (and what the
// source in the package hashes now), the frames, the regions and sound
// ranges of the log, and which frame of the source shows its redactions.
struct RedactedCopyPage {
    struct Line {
        QString strText;
        bool bWarning = false; // drawn in red: something no longer holds
        bool bHeading = false;
    };
    QString strName;            // the copy's file name
    std::vector<Line> facts;    // above the picture
    std::vector<Line> contents; // below it: the regions, the sound ranges, the notes
    // The frame shown: the source inside the package (relative to it), the
    // frame, and the regions drawn on it; strNoPicture, when set, says why no
    // frame is shown (no log, a source gone or no longer the one redacted).
    struct DrawnRegion {
        std::size_t nNumber = 0; // its number in the list of regions, from 1
        CRedactionRegion region;
    };
    std::string strSource;
    std::optional<BusiestFrame> frame;
    std::vector<DrawnRegion> arrRegions;
    QString strNoPicture;
};

// The page of a redacted copy's entry in the disclosure record. Reads the
// copy's log (bounded) and hashes the copy; the source is hashed inside the
// package alone, once for all the entries that share sourceHashes. Text
// from the log is kept as plain text, a very long one cut.
RedactedCopyPage DescribeRedactedCopy(const DisclosureEntry& entry, const std::string& strPackageDir,
                                      SourceHashes& sourceHashes);
