#pragma once

#include "review/DisclosureEntry.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

// An output just kept, as the record is to hold it.
struct DisclosureRequest {
    DisclosureKind kind = DisclosureKind::clipExact;
    std::string packageDir;
    std::vector<std::string> outputs; // the files written (none for a print on a printer)
    std::vector<std::string> sources; // the package's files it was made from (paths as for outputs)
    std::string frames;
    std::string times;
    std::string who;     // empty: the user's name as the review gives it
    std::string program; // "qvvplayer 1.4.0"
    std::string printer; // a print on a printer: its name and the pages
    int pages = 0;
};

// The entry for an output: each output file read back and hashed as it now
// lies, each source hashed inside the package (never through a link out of
// it) and put against the package's checksum list. False with the reason
// when an output cannot be read back.
bool DescribeDisclosure(const DisclosureRequest& request, DisclosureEntry& entry, std::string& error,
                        const std::atomic<bool>* pStop = nullptr);

// Describes the output and appends it to its package's record in the user's
// reviews folder, one writer at a time (the window and qvvinspect may both
// be at it). Empty when it was recorded; else what to tell the user: why it
// was not recorded, or what was found in the record's place and kept aside.
std::string RecordDisclosure(const DisclosureRequest& request, const std::atomic<bool>* pStop = nullptr);

struct RecordingStart;
// The times of an output's first and last frames: "clock times 2015-06-11
// 15:45:12.500 to ..." where the recording has a clock, else "media times
// 1200 ms to 5400 ms".
std::string DisclosureTimesText(const RecordingStart& start, long long nFirstMs, long long nLastMs);

struct Marker;
// A printed review as the record is to hold it: made from the marked files,
// of the markers' frames (strReport empty for a print on a printer).
DisclosureRequest ReviewReportDisclosure(const std::string& strPackageDir, const std::string& strReport,
                                         const std::vector<Marker>& markers, const std::string& strWho,
                                         const std::string& strProgram);
// Enters a printed review in its package's record: made from the marked
// files, of the markers' frames. program is "qvvplayer" or "qvvinspect".
std::string RecordReviewReport(const std::string& strPackageDir, const std::string& strReport,
                               const std::vector<Marker>& markers, const std::string& strWho,
                               const std::string& strProgram);

// How an output stands now against its entry.
enum class DisclosureState {
    unchanged,     // every file is where it was, with the same SHA-256
    changed,       // a file is there with other content
    gone,          // a file is no longer there (moved, renamed or removed)
    sourceChanged, // the output is as made, but a source no longer hashes the same
    printed,       // a print on paper: nothing to hash
    unreadable,    // a file could not be read (see the detail)
    notChecked,    // not looked at yet
};

// "unchanged", "changed since it was made", "moved or gone", "its source no
// longer matches", ...
const char* DisclosureStateText(DisclosureState state);

struct DisclosureCheck {
    DisclosureState state = DisclosureState::notChecked;
    std::string detail; // which file, and why
};

// The sources' hashes found so far in one check (relative path -> SHA-256,
// "-" for a missing file, "" for one that could not be read), so a file
// many outputs were made from is read once.
using SourceHashes = std::map<std::string, std::string>;

// Hashes an entry's files again, and its sources inside packageDir (none
// when it is empty). The worst finding wins: gone, changed, unreadable,
// then a source that no longer matches.
DisclosureCheck CheckDisclosure(const DisclosureEntry& entry, const std::string& packageDir,
                                SourceHashes& sourceHashes, const std::atomic<bool>* pStop = nullptr);
