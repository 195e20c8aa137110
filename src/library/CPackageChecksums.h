#pragma once

#include <string>

// The checksum state of the open package's files as the window knows it now:
// each file's SHA-256 once it was hashed, and the package's checksum list.
// Whoever hashes the package's files keeps it; the package holds it
// (CPackage::Checksums) for those that ask, on the window's thread.
class CPackageChecksums {
  public:
    virtual ~CPackageChecksums() = default;

    // The SHA-256 of a file as it is now; empty when not (yet) known.
    virtual std::string KnownSha256(const std::string& strPath) const = 0;
    // "manifest-sha256.txt", or empty while none was read.
    virtual std::string ManifestName() const = 0;
};
