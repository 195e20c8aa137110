#pragma once

#include "review/Marker.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

// The text a marker shows when its file is no longer the one it was made on.
inline constexpr const char* kFileChangedText = "file changed since it was marked";

// How a marker's file stands now against the hash it was marked with.
enum class MarkedFileState {
    unchanged, // the same SHA-256
    changed,   // another SHA-256, or the file is gone
    unknown,   // not hashed (yet), or it could not be read
};

// The state of one marker's file given what its file hashes to now: the
// SHA-256, "" while not known, or kFileGone when the file is no longer there.
inline constexpr const char* kFileGone = "-";
MarkedFileState StateOfMarkedFile(const Marker& marker, const std::string& strCurrentSha256);

// Hashes each file the markers name once, inside the package only (a file
// that leads out of it is not read): relative path -> SHA-256, kFileGone for
// a file that is missing, "" for one that could not be hashed (or when
// pStop was set meanwhile).
std::map<std::string, std::string> HashMarkedFiles(const std::string& strPackageDir,
                                                   const std::vector<Marker>& markers,
                                                   const std::atomic<bool>* pStop = nullptr);
