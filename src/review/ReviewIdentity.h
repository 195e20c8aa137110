#pragma once

#include <atomic>
#include <string>

// What recognises a package across copies and runs, so its review is found
// again: the SHA-256 of its checksum list when it carries one (a copy made
// byte for byte has the same list), else the SHA-256 of the sorted list of
// its files' relative paths and sizes. Neither changes when a byte of a
// video does: the markers then say their file changed, rather than the
// review being lost.
struct ReviewIdentity {
    std::string sha256; // empty when the package could not be read (see error)
    std::string source; // "checksum list manifest-sha256.txt", "file paths and sizes"
    std::string error;
};

ReviewIdentity PackageReviewIdentity(const std::string& packageDir);

// What recognises one video opened outside any package: its own SHA-256, so
// its markers are found again wherever a copy of it lies. The review is
// then of that one video.
ReviewIdentity VideoReviewIdentity(const std::string& videoPath, const std::atomic<bool>* cancel = nullptr);
