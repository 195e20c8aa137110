#pragma once

#include "integrity/FileCheck.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class CHashProgress;
class CPackageManifest;
class ParentFolder;

// Exit status of --hash when a file could not be hashed, and of --verify
// when a listed file differs, is missing or cannot be read.
constexpr int kExitNotVerified = 1;

// Hashes the files of one event (the progress line shows how far) and puts
// them against the list (nullptr: none).
std::vector<FileCheck> CheckEventFiles(const ParentFolder& event, const std::string& packageDir,
                                       const CPackageManifest* manifest, CHashProgress& progress);

// The event's checks as the JSON array the --hash --json document gives each event.
void PrintFileChecksJson(const std::vector<FileCheck>& checks, const std::string& manifestName,
                         std::ostream& out);

// qvvinspect --hash [--json] PACKAGE: every event file's SHA-256, as the
// checksum tools print it (so their check accepts the output), or inside the
// library's JSON document. 1 when any file could not be hashed.
int HashPackage(const std::string& packageDir, bool json, std::ostream& out, std::ostream& err);

// qvvinspect --verify PACKAGE: every file the package's checksum list names,
// hashed and compared. 0 when all match, 1 when one differs, is missing or
// cannot be read (or the list has bad lines), 2 when there is no list.
int VerifyPackage(const std::string& packageDir, std::ostream& out, std::ostream& err);

// Whether standard error is a terminal (for the progress line).
bool ErrorIsTerminal();
