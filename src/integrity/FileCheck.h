#pragma once

#include "integrity/EventFiles.h"
#include "integrity/FileHash.h"

#include <string>

class CPackageManifest;

// How a file's hash stands against the package's checksum list.
enum class Verification {
    verified,   // listed, and the hash is the listed one
    differs,    // listed with another hash
    notListed,  // the list does not name it
    noManifest, // the package carries no list
    notHashed,  // no hash (see the hash outcome)
};

// One file of an event as the tree, the printed report and qvvinspect show it.
struct FileCheck {
    std::string path;         // as the library lists it
    std::string relativePath; // below the package folder
    EventFileKind kind = EventFileKind::video;
    FileHashResult hash;
    FileIdentity identity; // as found, even when no hash could be made
    bool hasIdentity = false;
    std::string expected; // the listed hash, when listed
    Verification verification = Verification::notHashed;
};

// Puts a hash result against the list (nullptr: the package has none). A
// file that leads out of `packageDir` gets no hash, size or time whatever
// `hash` says.
FileCheck CheckFile(const EventFile& file, const std::string& packageDir, const CPackageManifest* manifest,
                    FileHashResult hash);

// "verified against manifest-sha256.txt", "DIFFERS from manifest-sha256.txt",
// "not listed in manifest-sha256.txt", "no checksum list in the package", or
// why there is no hash ("not a regular file", "changed while reading", ...).
std::string VerificationText(const FileCheck& check, const std::string& manifestName);

// "video", "audit log", "metadata".
const char* EventFileKindName(EventFileKind kind);
