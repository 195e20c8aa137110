#pragma once

#include "integrity/FileHash.h"

#include <string>

// What every copy's provenance (a clip's, a redacted copy's) states the same
// way: the names beside the copy, the copy's own SHA-256, the source against
// the package's checksum list, who made it and when.

// "clip.mp4" of "/out/clip.mp4".
std::string CopyFileName(const std::string& strPath);

// The path without its extension (the whole path when the name has none).
std::string CopyStem(const std::string& strPath);

// The SHA-256 of what the open file holds, read from its start; false with
// "the <strWhat> could not be read back: ..." when it cannot be read.
bool HashOpenCopy(int nFile, const std::string& strWhat, std::string& strSha256, std::string& strError);

// How the source stands against the checksum list of the package it was read
// from ("verified against ...", "the recording is not read from a package").
// strRelative: the source's path in the package, or as given when it is not
// inside it.
std::string SourceListState(const std::string& strSource, const std::string& strPackageDir,
                            const FileHashResult& hash, std::string& strRelative);

// The user the program runs as ("uid N" when the name cannot be found).
std::string CopyMakerName();

// "2026-03-01T14:05:09.250Z": now, in UTC.
std::string CopyMadeAtText();
