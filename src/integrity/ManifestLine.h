#pragma once

#include <string>
#include <string_view>

// One line of a checksum list in the form the common checksum tools write
// and check: "HASH  path" (or "HASH *path"), with a leading backslash when
// the path holds a backslash, a line break or a carriage return, written as
// "\\", "\n" and "\r"; the
// tagged form "SHA256 (path) = HASH" is read too. Lines starting with '#'
// and empty lines are no entries.
struct ManifestEntry {
    std::string sha256; // 64 lower-case hex digits
    std::string path;   // relative, normalised: no "." parts, no doubled separators
};

enum class ManifestLineKind { entry, ignored, bad };

struct ParsedManifestLine {
    ManifestLineKind kind = ManifestLineKind::bad;
    ManifestEntry entry;     // for an entry
    const char* reason = ""; // for a bad line
};

// Reads one line (without its line break; a trailing carriage return is
// dropped). A path that is absolute or climbs with ".." is a bad line: the
// list never names anything outside its package.
ParsedManifestLine ParseManifestLine(std::string_view line);

// The relative path normalised, or an empty text with `reason` set.
std::string NormaliseManifestPath(std::string_view path, const char*& reason);

// The line the checksum tools write for this hash and path, with its line break.
std::string FormatManifestLine(std::string_view sha256, std::string_view path);
