#pragma once

#include <string>

// Where the program's outputs (report files, saved and printed snapshots)
// may go. The package is evidence: nothing is ever written inside it, by
// whatever path or link the user names the place.

// Whether a file written at strDestination would lie inside strFolder (or be
// strFolder itself). The destination's folder and strFolder are compared
// with every link resolved; the destination's own name is not followed,
// since an output replaces a link at its place and never writes through it.
// A folder that does not exist holds nothing; an empty strFolder is none.
bool IsInsideFolder(const std::string& strDestination, const std::string& strFolder);
