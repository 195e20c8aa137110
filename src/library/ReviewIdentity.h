#pragma once

#include <string>

// What recognises a package across copies and runs, so its review is found
// again: the SHA-256 of its checksum list when it carries one (a copy made
// byte for byte has the same list), else the SHA-256 of the sorted list of
// its files' relative paths and sizes. Neither changes when a byte of a
// video does: the markers then say their file changed, rather than the
// review being lost. Read by review/PackageReviewIdentity.h's functions; a package
// keeps its own (CPackage::Identity).
struct ReviewIdentity {
    std::string sha256; // empty when the package could not be read (see error)
    std::string source; // "checksum list manifest-sha256.txt", "file paths and sizes"
    std::string error;
};
