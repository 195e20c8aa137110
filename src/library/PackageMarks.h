#pragma once

#include <string>

// What shows a folder to be a package: a package marker (NAME.qvplayer) or a
// checksum list. The names are looked for here only, so every reader of a
// package and every guard of the outputs take the same files for them.

// The folder's checksum list ("manifest-sha256.txt", "SHA256SUMS" or a
// "*.sha256", in that order; a regular file, never a link); empty when none.
std::string FindChecksumList(const std::string& strFolder);

// The folder's package marker (a "*.qvplayer" entry that is no folder);
// empty when none.
std::string FindPackageMarker(const std::string& strFolder);
