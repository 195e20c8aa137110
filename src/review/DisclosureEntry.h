#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What an output made from a package is.
enum class DisclosureKind {
    clipExact,       // a clip copied frame for frame
    clipCaptioned,   // a clip with captions drawn in
    cameraClips,     // the clips of the cameras side by side, made together
    snapshot,        // a saved still picture
    snapshotPage,    // a snapshot page, saved or printed
    auditReport,     // the printed audit log
    reviewReport,    // the printed review
    integrityReport, // the printed integrity check
    markers,         // the markers exported to a file
    redactedCopy,    // a copy with parts blacked out
};

// The name kept in the record ("clip-exact"), and the name shown ("clip,
// exact copy").
const char* DisclosureKindKey(DisclosureKind kind);
const char* DisclosureKindName(DisclosureKind kind);
std::optional<DisclosureKind> DisclosureKindFromKey(const std::string& strKey);

// One file an output consists of, as it was read back once it was kept.
struct DisclosedFile {
    std::string path; // absolute, as written
    std::string sha256;
    std::int64_t size = 0;
    bool operator==(const DisclosedFile&) const = default;
};

// A file of the package an output was made from, as it stood then.
struct DisclosureSource {
    std::string file;   // relative to the package folder
    std::string sha256; // empty when it could not be hashed then
    std::string
        checksumList; // "verified against manifest-sha256.txt", "no checksum list in the package", ...
    bool operator==(const DisclosureSource&) const = default;
};

// One output made from a package: what, where, from which files, of which
// moments, by whom, when and with which program. A print on a printer has
// no files: the printer's name and the pages instead.
struct DisclosureEntry {
    DisclosureKind kind = DisclosureKind::clipExact;
    std::vector<DisclosedFile> files;
    std::vector<DisclosureSource> sources;
    std::string frames;  // "frames 101 to 250", "frame 17", or empty
    std::string times;   // the clock or media times of those frames, or empty
    std::string who;     // the reviewer's name, as the review gives it
    std::string when;    // local time with its offset, "2026-12-14T06:41:23+01:00"
    std::string program; // "qvvplayer 1.4.0", "qvvinspect 1.4.0"
    std::string printer; // only for a print on a printer
    int pages = 0;       // likewise
    bool operator==(const DisclosureEntry&) const = default;

    bool IsPrint() const { return !printer.empty(); }
};

// The time now in local time with its offset from UTC,
// "2026-12-14T06:41:23+01:00".
std::string LocalNowWithOffset();
